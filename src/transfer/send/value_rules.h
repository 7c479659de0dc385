#pragma once

// The value rules of the configuration blocks: how a stored table text
// becomes the value bytes of an item. Every rule keeps its bytes at 0x10 or
// above (or printable text), so that no frame carries 0x00 and no payload
// carries the end-of-payload byte 0x03. A rule that cannot encode a value
// answers nothing (std::nullopt); the block encoders turn that into a refusal
// naming the field. The reading side decodes with the inverse rules.

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// A record index: index + 0x10 (0x10 for the first record), for 0 to 0xEF.
std::optional<quint8> IndexByte(int index);

// The position of `text` in `list` + `base` (0x10, or 0x11 where a block
// counts from 0x11); a text in no entry gives the list size + `base`.
quint8 ListByte(const QString &text, const QStringList &list, quint8 base);

// The same where a text in no entry counts as the first entry.
quint8 ListByteOrFirst(const QString &text, const QStringList &list, quint8 base);

// Whether a byte can be the value of an item, as a central's reply carries
// it and a frame takes it back: any from 0x05 but the item marker (0x0A)
// and CR (0x0D, the end of a modem's line). The bytes below are the frame's
// own: NUL, the start of a frame (0x01, where a serial reader starts
// afresh), of its payload, its end and the end of the frame.
bool IsItemValueByte(quint8 byte);

// Whether the text is the form the read keeps a byte outside a field's
// table in, in a column wider than two characters: "#" and two upper-case
// hexadecimal digits ("#14").
bool IsKeptForm(const QString &text);

// A byte that a central holds outside a field's table, kept as stored by the
// read in a column of `width` characters (OutsideTableText): the byte of
// "#" and its two hexadecimal digits in a column wider than two, of the
// character itself in a narrower one. Nothing for a text of any other form:
// any other text, a character in a wide column included, is no kept byte.
std::optional<quint8> OutsideTableByte(const QString &text, int width);
// What the send makes of a field's text that may hold such a byte: the byte,
// refused below 0x10 as every value byte is; `other` for any other text.
std::optional<quint8> OutsideTableByteOr(const QString &text, int width, std::optional<quint8> other);

// ListByte, and ListByteOrFirst, of a field whose table a central may
// overstep, in a column of `width` characters: a byte kept outside the
// table goes back as it came, refused below 0x10 as every value byte is.
std::optional<quint8> TableByte(const QString &text, const QStringList &list, quint8 base, int width);
std::optional<quint8> TableByteOrFirst(const QString &text, const QStringList &list, quint8 base, int width);

// A flag stored "O"/"N" or "OUI"/"NON", sent as its first letter.
std::optional<quint8> FlagByte(const QString &text);

// The first character of the text in Windows-1252, whatever it is ("OUI"
// 'O', a sector "3" '3'). A column keeps a blank as empty, so an empty text
// gives the blank 0x20. Refused for a character whose byte lies below 0x10
// (it would end or split the item) or outside Windows-1252.
std::optional<quint8> FirstCharacter(const QString &text);

// A one-letter choice: the first character's code + 0xC2, modulo 256 ("N"
// 0x10, "O" 0x11, "P" 0x12, "Q" 0x13, "R" 0x14 ...). An empty text gives the
// code of its terminating NUL, 0xC2. Refused where the byte would lie below
// 0x10 ("A" would give the end-of-payload byte 0x03).
std::optional<quint8> LetterIndexByte(const QString &text);

// A decimal number of 0 to 0xEF: number + 0x10. A negative number is one a
// central holds below the range, as the read stores it ("-1" 0x0F): it goes
// back as that byte, down to 0x05 (IsItemValueByte).
std::optional<quint8> NumberByte(const QString &text);

// A delay of 0 to 240: number + 0x0F; a negative one as NumberByte's.
std::optional<quint8> DelayByte(const QString &text);

// The text in Windows-1252, no terminator, no padding; an empty text gives
// no byte. Refused when wider than `width` characters or holding a byte
// below 0x10 (the item marker 0x0A and the frame's own bytes lie there);
// 0x10 and above are sent as they are.
std::optional<QByteArray> TextBytes(const QString &text, int width);

// Up to four characters, left-padded with "0" to exactly four ("7" gives
// "0007"), each as TextBytes takes it: the digits the editors store, or
// whatever the central holds; an empty text gives no byte.
std::optional<QByteArray> ZeroPad4(const QString &text);

// ZeroPad4 of one to four characters ("5" gives "0005"); an empty text gives
// the four 0x10 bytes of an empty slot, the item keeping its length.
std::optional<QByteArray> FourDigitNumber(const QString &text);

// The text followed by 0x10 bytes up to `width`; refused as TextBytes, and
// for a text holding the pad byte 0x10 itself.
std::optional<QByteArray> PaddedText(const QString &text, int width);

// The state of the sectors that a transmitter setting applies in:
// "Marche" 0x11, "Arrêt" 0x12, any other text (the stored "Indifférent")
// 0x49, the letter I.
quint8 ConditionByte(const QString &text);
// The same, with "Non transmis" 0xEF.
quint8 EventConditionByte(const QString &text);

// A transmission code: empty or "NON" 0xFF (not transmitted), "OUI" 0xFE
// (transmitted without code), else a decimal code n as n + 0x10. Digital
// codes run 00-99 and voice codes are word numbers 0-229, 230 the code
// editor's number for a word it does not know; a central may hold any code
// up to 237 (0xFD), the last below the two reserved bytes.
std::optional<quint8> CodeByte(const QString &text);

// The condition of a sector, from the first character of the stored text:
// "I" (Indifférent) 0x49, "M" (Marche) 0x11, "A" (Arrêt) 0x12, and an empty
// text (a condition the central holds as 0x10) 0x10; a byte kept outside
// the table in a column of `width` characters goes back as it came. Any
// other text would send no byte and shorten the item, so it is refused.
std::optional<quint8> ChoiceByte(const QString &text, int width);

// A time "HHhMM" as two bytes 0x80 + BCD(HH), 0x80 + BCD(MM), characters 1,
// 2, 4 and 5 each sent as the nibble of its code less '0': a time the
// central holds past 23h59 ("25h15" A5 95, "0:h30" 8A B0) goes back as it
// came. A tens digit 7 goes without the top bit (0x7n), which would make
// its nibble 0xF, the mark of no digit. A time that stops early, as the
// central's own stops at a nibble 0xF ("07h", "07h1", "0"), has 0xF for
// each digit it lacks. A field that holds no time (empty, or blanks around
// the h: "  h  ", or "  h" as the tables return it) gives FF FF. Any other
// text is refused.
std::optional<QByteArray> HourBytes(const QString &text);

// The two state words of a schedule: the block's first word gives 1, its
// second 2.
struct StateWords {
    QString first;
    QString second;
};
StateWords FamilleStateWords(); // "NON", "OUI"
StateWords MesAutoStateWords(); // "Marche", "Arrêt"
StateWords HorlogeStateWords(); // "ON", "OFF"

// The day in the high nibble ("Lundi" 1 .. "Dimanche" 7, 0xF for any other
// text) and the state in the low nibble (1, 2, or 0xF for any other text).
// A day that the read kept as the central holds it ("#08", "#00") goes back
// as its nibble.
quint8 DayStateByte(const QString &day, const QString &state, const StateWords &words);

// One schedule slot: DayStateByte, then HourBytes of its time. Refused for
// a day kept as 0 with a state, whose byte (0x01, 0x02) is the frame's own.
std::optional<QByteArray> ScheduleSlot(const QString &day, const QString &state, const QString &time,
                                       const StateWords &words);

// A date as the tables return it ("dd/MM/yyyy") as the six digits DDMMYY; an
// empty date gives no byte.
std::optional<QByteArray> DateBytes(const QString &text);

// The number of a numbered row ("001" ...) less one, for rows 1 to `count`.
std::optional<int> NumberedRecordIndex(const QString &text, int count);

// The position of `key` among the first `searched` entries of `keys`;
// nothing when it is not among them.
std::optional<int> KeyedRecordIndex(const QString &key, const QStringList &keys, int searched);

// ---- Read back: the inverse rules ------------------------------------------
//
// How the value bytes of a central's reply become the stored text again.
// Where a byte has one reading whatever it holds (a character, a text, a
// time), every byte gets it, as the central may hold what the send never
// makes. A rule answers nothing for a byte that names no entry of its table
// or range: the reading side keeps a byte outside a table as the central
// holds it (OutsideTableText), and refuses the whole reply for a byte
// outside a range rather than store a wrong value.

// The entry of `list` at byte - `base`; nothing outside the list.
std::optional<QString> ListEntryOfByte(quint8 byte, const QStringList &list, quint8 base);

// A byte outside a field's table, kept as the central holds it so that the
// send gives it back: "#" and its two hexadecimal digits ("#14"), shown as
// such by the editors and the reports; in a column narrower than that, the
// byte as its one character.
QString OutsideTableText(quint8 byte, int width);

// The inverse of ListByteOrFirst: a byte outside the list reads as its
// first entry.
QString ListEntryOrFirstOfByte(quint8 byte, const QStringList &list, quint8 base);

// The byte as a one-character text in Windows-1252, whatever byte the
// central holds (the inverse of FirstCharacter).
QString CharacterOfByte(quint8 byte);

// A flag stored "OUI"/"NON": 'O' gives "OUI", any other byte "NON".
QString YesNoOfByte(quint8 byte);

// The inverse of LetterIndexByte: 0x10 "N" .. 0x13 "Q", and for any byte
// the character of byte + 0x3E, kept to 8 bits.
QString LetterOfIndexByte(quint8 byte);

// The inverse of NumberByte (`offset` 0x10) and DelayByte (0x0F): byte -
// `offset` in decimal, at least `digits` long with leading zeros ("07"). A
// byte below `offset` is a number below the range, as the central holds
// it: negative ("-1", "-01" in three digits).
QString NumberTextOfByte(quint8 byte, int offset, int digits = 1);

// Windows-1252 text, cut to `width` characters (a column holds no more).
QString TextOfBytes(QByteArrayView bytes, int width);

// A condition of a sector: 0x10 the empty text, 0x11 "Marche", 0x12
// "Arrêt", 0x13 and 'I' (what ChoiceByte sends) "Indifférent".
std::optional<QString> ChoiceOfByte(quint8 byte);

// The inverse of HourBytes: "HHhMM" from 0x80 + BCD(HH), 0x80 + BCD(MM)
// (the top bit of a tens digit is not looked at). A nibble 0xF is no digit
// and ends the time there: an hour byte 0xFF gives the empty time, 0x87
// 0xF3 "07h".
QString HourOfBytes(quint8 hour, quint8 minute);

// One schedule slot read back: the inverse of ScheduleSlot. A day nibble
// 0xF gives no day, and any other outside 1-7 is kept as the central holds
// it, "#" and the nibble in two hexadecimal digits ("#08"); a state nibble
// other than 1 and 2 gives the empty state. Nothing when the slot is not
// three bytes.
struct ScheduleSlotTexts {
    QString day;
    QString state;
    QString time;
};
std::optional<ScheduleSlotTexts> ScheduleSlotOfBytes(QByteArrayView slot, const StateWords &words);

// The inverse of DateBytes: six digits DDMMYY as a date in 2000-2099; no
// byte gives the null date (no expiry).
std::optional<QDate> DateOfBytes(QByteArrayView bytes);

// Reading back: the transmitter, option and network blocks. The inverses of
// the rules above, as the central's replies carry the values. A rule that
// meets a byte no stored value can come from answers nothing, so that the
// reply is refused rather than a wrong text stored.

// The text of a fixed slot (the inverse of PaddedText): its bytes up to the
// first 0x10 or the slot's end, in Windows-1252.
QString SlotText(QByteArrayView slot);

// "Marche" for 0x11, "Arrêt" for 0x12, "Indifférent" for any other byte.
QString ConditionText(quint8 byte);
// The same with "Non transmis" for 0xEF.
QString EventConditionText(quint8 byte);

// A transmission code byte: 0xFF not transmitted, 0xFE transmitted without
// a code, any byte from 0x10 the code or word number byte - 0x10. Nothing
// for a byte below 0x10.
struct TransmissionCode {
    enum class Kind { NotTransmitted, WithoutCode, Number };
    Kind kind = Kind::NotTransmitted;
    int number = 0;
};
std::optional<TransmissionCode> TransmissionCodeOf(quint8 byte);
