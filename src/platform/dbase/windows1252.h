#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace dbase {

// Table text is one byte per character in Windows-1252. The five bytes that
// code page leaves undefined map to the C1 controls of the same value, so that
// every byte survives a read and a write unchanged.
QString fromWindows1252(QByteArrayView bytes);

// Nothing when the text holds a character that Windows-1252 cannot store.
std::optional<QByteArray> toWindows1252(const QString &text);
// The first character of text that Windows-1252 cannot store (both halves
// of one past U+FFFF); empty when there is none.
QString firstUnstorableCharacter(const QString &text);

// A stored text as a window or a page shows it: each control character,
// which no face draws, by its code ("<0x05>"), the rest as it is.
QString ShownText(const QString &text);

} // namespace dbase
