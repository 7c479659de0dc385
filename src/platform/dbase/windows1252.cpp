/*
 * Converts between table bytes and text, one character per byte. Decoding maps bytes 0x80 to 0x9F
 * through a 32-entry table and every other byte to the code point of its value. Encoding reverses
 * this with a linear search of the same table. firstUnstorableCharacter and ShownText build on the
 * encoder and on Qt's character categories to name what a text cannot store or cannot show.
 */
#include "windows1252.h"

#include <array>

namespace dbase {

namespace {

// Bytes 0x80 to 0x9F; every other byte is the Latin-1 character of its value.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::optional<char> encodeChar(char16_t c)
{
    // Below 0x80, and from 0xA0 to 0xFF, a character is its own byte; for example, U+00E9 is byte
    // 0xE9.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // Any other character is found by its position in the table: a match at index i is byte 0x80 +
    // i.
    for (size_t i = 0; i < kHighTable.size(); ++i) {
        if (kHighTable[i] == c)
            return char(0x80 + i);
    }
    return std::nullopt;
}

} // namespace

QString fromWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHighTable[b - 0x80]) : QChar(b);
    }
    return text;
}

std::optional<QByteArray> toWindows1252(const QString &text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = encodeChar(text.at(i).unicode());
        if (!c)
            return std::nullopt;
        bytes[i] = *c;
    }
    return bytes;
}

QString firstUnstorableCharacter(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!encodeChar(text.at(i).unicode()))
            return text.mid(i, text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1);
    }
    return {};
}

QString ShownText(const QString &text)
{
    QString shown;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            shown += QStringLiteral("<0x%1>").arg(QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0'));
        else
            shown += c;
    }
    return shown;
}

} // namespace dbase
