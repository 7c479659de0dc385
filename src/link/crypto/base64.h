#pragma once

// Base64 of RFC 4648: alphabet A-Z a-z 0-9 + /, '=' padding, no line breaks.

#include <QByteArray>
#include <QByteArrayView>

// Writes ((size + 2) / 3) * 4 characters to `out`.
void Base64Encode(const void *in, char *out, qsizetype size);
QByteArray Base64EncodeStr(QByteArrayView in);

// Decodes the size / 4 whole groups of `in` (a shorter trailing group is
// ignored) into `out`, which must hold (size / 4) * 3 bytes, and returns the
// number of bytes written. A character outside the alphabet counts as 0.
qsizetype Base64Decode(const char *in, void *out, qsizetype size);
QByteArray Base64DecodeStr(QByteArrayView in);
