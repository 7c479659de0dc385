/*
 * Turns the texts of a site's table rows into the bytes of frame items, and turns received bytes
 * back into texts. Text, list and number values go out at 0x10 or above, and each encoder returns
 * nullopt when a text cannot be carried. A value that the central holds outside the program's
 * lists keeps a form of its own: "#" and two uppercase hex digits, or one character in fields
 * narrower than three. OutsideTableByte and OutsideTableText convert that form in each direction.
 * The read-back functions below the marker undo the encodings above them.
 */
#include "transfer/send/value_rules.h"

#include "platform/dbase/windows1252.h"
#include "site/time_text.h"

#include <QDate>

#include <algorithm>

namespace {

// The highest value that a byte of the form value + offset can carry.
constexpr int kByteMax = 0xFF;
// No value byte lies below it: the item marker and the frame's own bytes do.
constexpr quint8 kLowestValueByte = 0x10;
// The highest code number: the byte below the two reserved ones (0xFE, 0xFF).
constexpr int kHighestCode = 0xFD - 0x10;

// The Windows-1252 byte of a character; nothing outside the code page.
std::optional<quint8> characterCode(QChar c)
{
    // A character outside the code page gives nullopt; otherwise the single character's byte is
    // taken.
    const std::optional<QByteArray> byte = dbase::toWindows1252(QString(c));
    if (!byte)
        return std::nullopt;
    return quint8(byte->front());
}

bool isDigit(QChar c)
{
    // Only ASCII digits pass, so signs, blanks and digits of other scripts are refused.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allDigits(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), isDigit);
}

// A whole decimal number of digits only (no sign, no blank), small enough
// for a byte.
std::optional<int> smallDecimal(const QString &text)
{
    // Nine digits at most keeps toInt inside int (999999999 fits); callers check the range they
    // need.
    if (text.isEmpty() || text.size() > 9 || !allDigits(text))
        return std::nullopt;
    return text.toInt();
}

std::optional<quint8> offsetByte(const QString &text, int offset)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    const std::optional<int> magnitude = smallDecimal(negative ? text.mid(1) : text);
    if (!magnitude)
        return std::nullopt;
    // Example with offset 0x10: "-3" gives 0x0D, refused below, while "-5" gives 0x0B, which
    // passes.
    const int byte = (negative ? -*magnitude : *magnitude) + offset;
    if (byte < 0 || byte > kByteMax || !IsItemValueByte(quint8(byte)))
        return std::nullopt;
    return quint8(byte);
}

bool isHexDigits(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        // Only uppercase hex letters count, so "#0a" is not a kept form.
        return isDigit(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    });
}


// The days of a schedule slot, Monday first.
const QStringList &dayNames()
{
    static const QStringList days{QStringLiteral("Lundi"),   QStringLiteral("Mardi"),    QStringLiteral("Mercredi"),
                                  QStringLiteral("Jeudi"),   QStringLiteral("Vendredi"), QStringLiteral("Samedi"),
                                  QStringLiteral("Dimanche")};
    return days;
}

} // namespace

std::optional<quint8> IndexByte(int index)
{
    // Index 0 gives 0x10; 239 gives 0xFF, and 240 or more is refused.
    if (index < 0 || index + 0x10 > kByteMax)
        return std::nullopt;
    return quint8(index + 0x10);
}

quint8 ListByte(const QString &text, const QStringList &list, quint8 base)
{
    const qsizetype position = list.indexOf(text);
    // Unknown text takes the byte one past the last entry: with the transmitter's five line kinds
    // at base 0x10, any other text gives 0x15.
    return quint8(base + (position < 0 ? list.size() : position));
}

quint8 ListByteOrFirst(const QString &text, const QStringList &list, quint8 base)
{
    // indexOf's -1 is raised to 0, so unknown text takes the first entry's byte.
    return quint8(base + std::max<qsizetype>(list.indexOf(text), 0));
}

bool IsItemValueByte(quint8 byte)
{
    // Bytes below 0x05, 0x0A and 0x0D are refused; the rest pass, 0x05 to 0x0F among them.
    return byte >= 0x05 && byte != 0x0A && byte != 0x0D;
}

bool IsKeptForm(const QString &text)
{
    return text.size() == 3 && text.startsWith(QLatin1Char('#')) && isHexDigits(text.mid(1));
}

std::optional<quint8> OutsideTableByte(const QString &text, int width)
{
    // A field narrower than three cannot hold "#hh", so there a value is one character sent as its
    // Windows-1252 byte.
    if (width < 3)
        return text.size() == 1 ? characterCode(text.front()) : std::nullopt;
    if (!IsKeptForm(text))
        return std::nullopt;
    // Two hex digits give 0x00 to 0xFF; "#1F" gives 0x1F.
    return quint8(text.mid(1).toUInt(nullptr, 16));
}

std::optional<quint8> OutsideTableByteOr(const QString &text, int width, std::optional<quint8> other)
{
    // Three outcomes: text that is no kept form gives `other`; a kept byte below 0x10 is refused
    // even when `other` is set ("#05"); otherwise the kept byte ("#20" gives 0x20).
    const std::optional<quint8> kept = OutsideTableByte(text, width);
    if (!kept)
        return other;
    if (*kept < kLowestValueByte)
        return std::nullopt;
    return kept;
}

std::optional<quint8> TableByte(const QString &text, const QStringList &list, quint8 base, int width)
{
    if (list.contains(text))
        return ListByte(text, list, base);
    // An unlisted text is first tried as a kept form, and only then takes the one-past-end byte.
    return OutsideTableByteOr(text, width, ListByte(text, list, base));
}

std::optional<quint8> TableByteOrFirst(const QString &text, const QStringList &list, quint8 base, int width)
{
    if (list.contains(text))
        return ListByteOrFirst(text, list, base);
    // As TableByte, but an unlisted text that is no kept form falls back to the first entry's
    // byte.
    return OutsideTableByteOr(text, width, ListByteOrFirst(text, list, base));
}

std::optional<quint8> FlagByte(const QString &text)
{
    // Both the short and the long spelling are taken; the result is the letter byte 'O' or 'N'.
    if (text == u"O" || text == u"OUI")
        return quint8('O');
    if (text == u"N" || text == u"NON")
        return quint8('N');
    return std::nullopt;
}

std::optional<quint8> FirstCharacter(const QString &text)
{
    // An empty text goes out as a blank, and a first character whose byte is below 0x10 is
    // refused.
    const std::optional<quint8> code = characterCode(text.isEmpty() ? QChar(u' ') : text.front());
    if (!code || *code < kLowestValueByte)
        return std::nullopt;
    return code;
}

std::optional<quint8> LetterIndexByte(const QString &text)
{
    // An empty text's first character is its terminating NUL.
    const std::optional<quint8> code = text.isEmpty() ? quint8(0) : characterCode(text.front());
    if (!code)
        return std::nullopt;
    // The addition wraps at 256: "N" (0x4E) gives 0x10 and "O" gives 0x11, while "A" to "M" wrap
    // below 0x10 and are refused; an empty text gives 0xC2.
    const quint8 byte = quint8(*code + 0xC2);
    if (byte < kLowestValueByte)
        return std::nullopt;
    return byte;
}

std::optional<quint8> NumberByte(const QString &text)
{
    // A number goes out as value plus 0x10: "5" gives 0x15.
    return offsetByte(text, 0x10);
}

std::optional<quint8> DelayByte(const QString &text)
{
    // A delay sits one lower: "1" gives 0x10 and "0" gives 0x0F.
    return offsetByte(text, 0x0F);
}

std::optional<QByteArray> TextBytes(const QString &text, int width)
{
    if (text.size() > width)
        return std::nullopt;
    std::optional<QByteArray> bytes = dbase::toWindows1252(text);
    // A byte below 0x10 would end or split the item (the item marker and the
    // frame's own bytes lie there).
    if (bytes && std::any_of(bytes->cbegin(), bytes->cend(), [](char b) { return quint8(b) < kLowestValueByte; }))
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> ZeroPad4(const QString &text)
{
    // An empty text gives no bytes at all; "7" becomes "0007".
    if (text.isEmpty())
        return QByteArray();
    return TextBytes(text.rightJustified(4, QLatin1Char('0')), 4);
}

std::optional<QByteArray> FourDigitNumber(const QString &text)
{
    // The central keeps an empty slot as its pad bytes, which read back empty.
    if (text.isEmpty())
        return PaddedText(text, 4);
    // Empty text gives four 0x10 pad bytes here, not the empty array ZeroPad4 returns.
    return ZeroPad4(text);
}

std::optional<QByteArray> PaddedText(const QString &text, int width)
{
    std::optional<QByteArray> bytes = TextBytes(text, width);
    // The pad byte inside the text would end it there.
    if (!bytes || bytes->contains(char(kLowestValueByte)))
        return std::nullopt;
    // The text is filled with 0x10 up to the width: "12" at width 4 gives '1', '2', 0x10, 0x10;
    // SlotText cuts at the first 0x10 on read-back.
    bytes->append(QByteArray(width - bytes->size(), char(kLowestValueByte)));
    return bytes;
}

quint8 ConditionByte(const QString &text)
{
    // Any other text, "Indifférent" and the empty text among them, goes out as the letter 'I'.
    if (text == u"Marche")
        return 0x11;
    if (text == u"Arrêt")
        return 0x12;
    return quint8('I');
}

quint8 EventConditionByte(const QString &text)
{
    return text == u"Non transmis" ? 0xEF : ConditionByte(text);
}

std::optional<quint8> CodeByte(const QString &text)
{
    // Empty or "NON" gives 0xFF (not transmitted) and "OUI" 0xFE (sent without a code); numbers 0
    // to 237 give 0x10 to 0xFD, so "237" gives 0xFD and "238" is refused.
    if (text.isEmpty() || text == u"NON")
        return 0xFF;
    if (text == u"OUI")
        return 0xFE;
    const std::optional<int> code = smallDecimal(text);
    if (!code || *code > kHighestCode)
        return std::nullopt;
    return quint8(*code + 0x10);
}

std::optional<quint8> ChoiceByte(const QString &text, int width)
{
    if (text.isEmpty())
        return quint8(0x10);
    // Only the first character is read: "Marche" gives 0x11 through 'M', and 'I' goes out as the
    // letter itself.
    switch (text.front().unicode()) {
    case 'I':
        return quint8('I');
    case 'M':
        return quint8(0x11);
    case 'A':
        return quint8(0x12);
    default:
        return OutsideTableByteOr(text, width, std::nullopt);
    }
}

std::optional<QByteArray> HourBytes(const QString &text)
{
    if (IsNoTime(text, TimeTextForm::WithSeparator))
        return QByteArray(2, char(0xFF));
    // Hours and minutes, each a tens and a units digit, the h between them.
    if (text.size() > 5 || (text.size() >= 3 && text[2] != QLatin1Char('h')) || text.size() == 2)
        return std::nullopt;
    // The 'h' is dropped: "08h30" becomes "0830".
    const QString digits = text.left(2) + text.mid(3);
    int nibbles[4] = {0xF, 0xF, 0xF, 0xF};
    for (int n = 0; n < digits.size(); ++n) {
        const int value = digits[n].unicode() - '0';
        // A tens digit takes three bits (the top one is the byte's own), a
        // units digit four, 0xF being no digit.
        if (value < 0 || value > (n % 2 == 0 ? 7 : 0xE))
            return std::nullopt;
        nibbles[n] = value;
    }
    QByteArray bytes;
    for (int n = 0; n < 4; n += 2) {
        // Adding 8 to a tens 7 would give 0xF, the no-digit nibble, so 7 stays as it is; "08h30"
        // gives 0x88 0xB0, and "1" gives 0x9F 0xFF.
        const int tens = nibbles[n] == 7 || nibbles[n] == 0xF ? nibbles[n] : 8 + nibbles[n];
        bytes.append(char(tens * 16 + nibbles[n + 1]));
    }
    return bytes;
}

StateWords FamilleStateWords()
{
    // The first word sets state nibble 1 and the second 2 in DayStateByte.
    return {QStringLiteral("NON"), QStringLiteral("OUI")};
}

StateWords MesAutoStateWords()
{
    return {QStringLiteral("Marche"), QStringLiteral("Arrêt")};
}

StateWords HorlogeStateWords()
{
    return {QStringLiteral("ON"), QStringLiteral("OFF")};
}

namespace {

// A day kept as the central holds it ("#08"); 0xF for any other text.
int keptDay(const QString &text)
{
    // Kept days above 0xF, such as "#1F", fall back to 0xF.
    const int nibble = IsKeptForm(text) ? int(text.mid(1).toUInt(nullptr, 16)) : 0xF;
    return nibble <= 0xF ? nibble : 0xF;
}

} // namespace

quint8 DayStateByte(const QString &day, const QString &state, const StateWords &words)
{
    const qsizetype dayPosition = dayNames().indexOf(day);
    // Day in the high nibble (Lundi 1 to Dimanche 7), state in the low: "Mardi" with "Arrêt" under
    // MesAutoStateWords gives 0x22; an unknown state gives nibble 0xF.
    const int high = dayPosition < 0 ? keptDay(day) : int(dayPosition) + 1;
    const int low = state == words.first ? 1 : state == words.second ? 2 : 0xF;
    return quint8(high * 16 + low);
}

std::optional<QByteArray> ScheduleSlot(const QString &day, const QString &state, const QString &time,
                                       const StateWords &words)
{
    const quint8 dayState = DayStateByte(day, state, words);
    const std::optional<QByteArray> hours = HourBytes(time);
    // A kept day "#00" with a state word gives 0x01 or 0x02, below the value bytes, so the slot is
    // refused.
    if (!hours || !IsItemValueByte(dayState))
        return std::nullopt;
    return QByteArray(1, char(dayState)) + *hours;
}

std::optional<QByteArray> DateBytes(const QString &text)
{
    if (text.isEmpty())
        return QByteArray();
    const QDate date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        return std::nullopt;
    // Two digits each of day, month and year, with no separators.
    return date.toString(QStringLiteral("ddMMyy")).toLatin1();
}

std::optional<int> NumberedRecordIndex(const QString &text, int count)
{
    const std::optional<int> number = smallDecimal(text);
    // Numbers run from 1 to count and give zero-based indexes.
    if (!number || *number < 1 || *number > count)
        return std::nullopt;
    return *number - 1;
}

std::optional<int> KeyedRecordIndex(const QString &key, const QStringList &keys, int searched)
{
    const qsizetype position = keys.indexOf(key);
    // Only the first `searched` keys count; a key found after them is refused.
    if (position < 0 || position >= searched)
        return std::nullopt;
    return int(position);
}

// ---- Read back: the inverse rules ------------------------------------------

namespace {

// One digit of a clock byte: the nibble, the top bit of a tens nibble
// dropped as the central's clock bytes carry it; nothing for 0xF, which
// ends the time. A nibble past 9 gives the character after '9' of its
// value, so that the time keeps its five characters.
std::optional<QChar> clockDigit(int nibble, bool tens)
{
    if (nibble == 0xF)
        return std::nullopt;
    return QChar('0' + (tens ? nibble & 7 : nibble));
}

} // namespace

std::optional<QString> ListEntryOfByte(quint8 byte, const QStringList &list, quint8 base)
{
    // An inverse of ListByte in which the one-past-end byte gives nullopt rather than a text.
    const int position = int(byte) - base;
    if (position < 0 || position >= list.size())
        return std::nullopt;
    return list.at(position);
}

QString ListEntryOrFirstOfByte(quint8 byte, const QStringList &list, quint8 base)
{
    // The list must not be empty, since out-of-range bytes fall back to its first entry.
    return ListEntryOfByte(byte, list, base).value_or(list.first());
}

QString OutsideTableText(quint8 byte, int width)
{
    if (width < 3)
        return CharacterOfByte(byte);
    // Uppercased so that IsKeptForm accepts the text again: 0x1F gives "#1F".
    return QStringLiteral("#%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

QString CharacterOfByte(quint8 byte)
{
    const char character = char(byte);
    return dbase::fromWindows1252(QByteArrayView(&character, 1));
}

QString YesNoOfByte(quint8 byte)
{
    return byte == 'O' ? QStringLiteral("OUI") : QStringLiteral("NON");
}

QString LetterOfIndexByte(quint8 byte)
{
    // Undoes LetterIndexByte: 0x10 gives 'N', and 0xC2 wraps to byte 0.
    return CharacterOfByte(quint8(byte + 0x3E));
}

QString NumberTextOfByte(quint8 byte, int offset, int digits)
{
    const int number = byte - offset;
    // A negative value keeps one of the digits for the sign: with offset 0x10 and two digits, 0x0F
    // gives "-1" and 0x15 gives "05".
    if (number < 0)
        return QLatin1Char('-') + QString::number(-number).rightJustified(digits - 1, QLatin1Char('0'));
    return QString::number(number).rightJustified(digits, QLatin1Char('0'));
}

QString TextOfBytes(QByteArrayView bytes, int width)
{
    // The bytes are cut to the width before decoding.
    return dbase::fromWindows1252(bytes.first(std::min<qsizetype>(bytes.size(), width)));
}

std::optional<QString> ChoiceOfByte(quint8 byte)
{
    switch (byte) {
    case 0x10:
        // 0x10 reads back empty; 0x13 and 'I' both read as "Indifférent".
        return QString();
    case 0x11:
        return QStringLiteral("Marche");
    case 0x12:
        return QStringLiteral("Arrêt");
    case 0x13:
    case 'I':
        return QStringLiteral("Indifférent");
    default:
        return std::nullopt;
    }
}

QString HourOfBytes(quint8 hour, quint8 minute)
{
    const std::optional<QChar> digits[] = {clockDigit(hour >> 4, true), clockDigit(hour & 0xF, false),
                                           clockDigit(minute >> 4, true), clockDigit(minute & 0xF, false)};
    QString time;
    // Reading stops at the first missing digit, and 'h' follows only once both hour digits are
    // read: 0x88 0xB0 gives "08h30", 0x9F 0xFF gives "1".
    for (int n = 0; n < 4 && digits[n]; ++n) {
        time += *digits[n];
        if (n == 1)
            time += QLatin1Char('h');
    }
    return time;
}

std::optional<ScheduleSlotTexts> ScheduleSlotOfBytes(QByteArrayView slot, const StateWords &words)
{
    if (slot.size() != 3)
        return std::nullopt;
    const quint8 dayState = quint8(slot[0]);
    const int day = dayState >> 4;
    const int state = dayState & 0xF;
    // Day nibbles outside 1 to 7 read back in kept form, such as "#08"; 0xF reads back empty.
    const QString keptDay = day == 0xF ? QString() : OutsideTableText(quint8(day), 3);
    return ScheduleSlotTexts{
        day >= 1 && day <= 7 ? dayNames().at(day - 1) : keptDay,
        state == 1 ? words.first : state == 2 ? words.second : QString(),
        HourOfBytes(quint8(slot[1]), quint8(slot[2])),
    };
}

std::optional<QDate> DateOfBytes(QByteArrayView bytes)
{
    // No bytes give an invalid QDate for no date, apart from nullopt, which marks bytes that
    // cannot be read.
    if (bytes.isEmpty())
        return QDate();
    const QString digits = QString::fromLatin1(bytes);
    if (digits.size() != 6 || !allDigits(digits))
        return std::nullopt;
    // Two digits of year: the century is the one the central runs in.
    const QDate date(2000 + digits.mid(4, 2).toInt(), digits.mid(2, 2).toInt(), digits.left(2).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString SlotText(QByteArrayView slot)
{
    // Reading ends at the first 0x10 pad byte, undoing PaddedText.
    const qsizetype end = slot.indexOf(char(0x10));
    return dbase::fromWindows1252(end < 0 ? slot : slot.first(end));
}

QString ConditionText(quint8 byte)
{
    if (byte == 0x11)
        return QStringLiteral("Marche");
    if (byte == 0x12)
        return QStringLiteral("Arrêt");
    // Any byte other than 0x11 and 0x12 reads as "Indifférent".
    return QStringLiteral("Indifférent");
}

QString EventConditionText(quint8 byte)
{
    return byte == 0xEF ? QStringLiteral("Non transmis") : ConditionText(byte);
}

std::optional<TransmissionCode> TransmissionCodeOf(quint8 byte)
{
    if (byte == 0xFF)
        return TransmissionCode{TransmissionCode::Kind::NotTransmitted, 0};
    if (byte == 0xFE)
        return TransmissionCode{TransmissionCode::Kind::WithoutCode, 0};
    // From 0x10 the byte gives the code byte minus 0x10, so 0x10 is code 0 and 0xFD code 237.
    if (byte < 0x10)
        return std::nullopt;
    return TransmissionCode{TransmissionCode::Kind::Number, byte - 0x10};
}
