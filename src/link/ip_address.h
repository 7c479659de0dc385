#pragma once

#include <QString>

// A dotted quad of four decimal numbers 0-255 ("192.168.1.10").
bool IsDottedQuad(const QString &text);

// A TCP port number, 1 to 65535, in at most five digits.
bool IsPortNumber(const QString &text);
