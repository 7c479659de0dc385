#include "transfer/read/readout_text.h"

#include "platform/dbase/windows1252.h"

#include <QList>

#include <algorithm>
#include <optional>

namespace {

const QByteArray RichTextSignature = QByteArrayLiteral("{\\rtf");

// Groups whose text is not shown: tables, document properties, pictures,
// fields' instructions and every group that starts with \*.
bool IsHiddenDestination(QByteArrayView word)
{
    static const QByteArrayList hidden{"fonttbl", "colortbl",  "stylesheet", "info",     "pict",     "header",
                                       "footer",  "headerl",   "headerr",    "headerf",  "footerl",  "footerr",
                                       "footerf", "footnote",  "object",     "fldinst",  "listtable", "listoverridetable",
                                       "rsidtbl", "generator", "xmlnstbl",   "themedata", "datastore", "latentstyles"};
    return hidden.contains(word.toByteArray());
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Deepest nesting followed; deeper groups are read as part of their parent.
constexpr int MaxDepth = 256;
// Longest control word and number taken; the rest of an overlong one is text.
constexpr int MaxWordLength = 32;
constexpr int MaxNumberLength = 10;

// Copied into each new group at '{', so a group inherits its parent's state and its own changes
// vanish at its '}'.
struct GroupState {
    bool hidden = false;
    int unicodeSkip = 1; // \ucN: fallback characters that follow a \uN
};

} // namespace

bool IsRichText(QByteArrayView bytes)
{
    return bytes.startsWith(RichTextSignature);
}

QString RichTextPlainText(QByteArrayView rtf)
{
    QString text;
    QList<GroupState> groups{GroupState{}};
    int skip = 0; // fallback characters still to skip after a \uN
    qsizetype i = 0;
    const qsizetype n = rtf.size();
    auto put = [&](QChar c) {
        if (skip > 0) {
            --skip;
            return;
        }
        if (!groups.last().hidden && !c.isNull())
            text += c;
    };
    while (i < n) {
        const char c = rtf[i];
        if (c == '{') {
            if (groups.size() < MaxDepth)
                groups.append(groups.last());
            skip = 0;
            ++i;
        } else if (c == '}') {
            // The outermost state has no brace of its own and is never removed, so an unmatched
            // '}' does nothing.
            if (groups.size() > 1)
                groups.removeLast();
            skip = 0;
            ++i;
        } else if (c == '\r' || c == '\n') {
            ++i; // line ends of the file are not text
        } else if (c != '\\') {
            // Windows-1252 is one byte a character, so each byte is decoded alone.
            put(QChar(dbase::fromWindows1252(rtf.sliced(i, 1)).at(0)));
            ++i;
        } else if (i + 1 >= n) {
            ++i;
        } else if (const char s = rtf[i + 1]; !IsLetter(s)) {
            // Any control symbol not handled below, such as \-, is dropped with its two bytes.
            i += 2;
            if (s == '\'') {
                // Both hex digits must be there; otherwise the bytes after the quote are read as
                // text. For \'e9 the byte is 14 × 16 + 9 = 0xE9.
                const int high = i < n ? HexDigit(rtf[i]) : -1;
                const int low = i + 1 < n ? HexDigit(rtf[i + 1]) : -1;
                if (high >= 0 && low >= 0) {
                    const char byte = char(high * 16 + low);
                    put(dbase::fromWindows1252(QByteArrayView(&byte, 1)).at(0));
                    i += 2;
                }
            } else if (s == '*') {
                // \* hides the rest of the group, whatever destination follows.
                groups.last().hidden = true;
            } else if (s == '\\' || s == '{' || s == '}') {
                put(QChar(s));
            } else if (s == '~') {
                put(QChar(0x00A0));
            } else if (s == '\r' || s == '\n') {
                // A backslash before a line end is a paragraph mark, unlike a bare line end, which
                // is skipped.
                put(QChar('\n'));
            }
        } else {
            // A control word: letters, an optional signed number, and one
            // space that belongs to it.
            ++i;
            const qsizetype wordStart = i;
            // The letters of a word longer than MaxWordLength are then read as text.
            while (i < n && IsLetter(rtf[i]) && i - wordStart < MaxWordLength)
                ++i;
            const QByteArrayView word = rtf.sliced(wordStart, i - wordStart);
            std::optional<long> number;
            // A '-' counts only before a digit, and the sign is part of the MaxNumberLength
            // characters taken.
            if (i < n && (IsDigit(rtf[i]) || (rtf[i] == '-' && i + 1 < n && IsDigit(rtf[i + 1])))) {
                const qsizetype numberStart = i;
                ++i;
                while (i < n && IsDigit(rtf[i]) && i - numberStart < MaxNumberLength)
                    ++i;
                number = rtf.sliced(numberStart, i - numberStart).toByteArray().toLong();
            }
            // The delimiting space is not text: "\par Hello" gives a line end, then "Hello".
            if (i < n && rtf[i] == ' ')
                ++i;
            if (word == "par" || word == "line") {
                put(QChar('\n'));
            } else if (word == "tab") {
                put(QChar('\t'));
            } else if (word == "uc" && number) {
                groups.last().unicodeSkip = int(std::clamp(*number, 0L, 16L));
            } else if (word == "u" && number) {
                // A negative value is the UTF-16 unit as a signed number.
                const char16_t unit = char16_t(*number < 0 ? *number + 65536 : *number);
                // Cleared first so an earlier fallback cannot swallow this character, then set so
                // the next unicodeSkip characters are dropped.
                skip = 0;
                put(QChar(unit));
                skip = groups.last().unicodeSkip;
            } else if (IsHiddenDestination(word)) {
                // Hides the rest of its group; text already put before the word stays.
                groups.last().hidden = true;
            }
        }
    }
    return text;
}

QStringList ReadoutLogLines(QByteArrayView bytes)
{
    QString text = IsRichText(bytes) ? RichTextPlainText(bytes) : dbase::fromWindows1252(bytes);
    // CR LF goes first, so the pair becomes one break and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The last line's end leaves nothing after it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray ReadoutLogBytes(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        for (const QChar c : line) {
            // Each character is encoded alone, and one the code page lacks becomes '?'.
            const std::optional<QByteArray> byte = dbase::toWindows1252(QString(c));
            bytes += byte ? *byte : QByteArray("?");
        }
        // The last line gets CR LF too, which ReadoutLogLines drops again on reading.
        bytes += "\r\n";
    }
    return bytes;
}

