// The value rules of the configuration blocks, each with awkward inputs and
// its refusals.

#include "transfer/send/value_rules.h"

#include <QDate>
#include <QTest>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

// What a rule makes of a text: its bytes, or nothing when it refuses.
using Rule = std::function<std::optional<QByteArray>(const QString &)>;

// Adapts a rule that yields an optional quint8 into a Rule that yields an optional one-byte
// QByteArray. Single-byte and multi-byte rules can then share one table and one test body. A
// refusal (empty optional) passes through as std::nullopt, and char(*byte) keeps all 8 bits, so
// 0xE9 becomes a one-byte array holding 0xE9.
template <typename ByteRule>
Rule oneByte(ByteRule rule)
{
    return [rule](const QString &text) -> std::optional<QByteArray> {
        const std::optional<quint8> byte = rule(text);
        return byte ? std::optional<QByteArray>(QByteArray(1, char(*byte))) : std::nullopt;
    };
}

// Looks a rule up by the name the rules_data rows give it. A name missing from the table yields a
// default-constructed std::function. Calling that throws std::bad_function_call, so a mistyped
// rule name in a row fails the test instead of passing quietly.
Rule ruleNamed(const QString &name)
{
    // Built once, on the first call, and shared by every row. "choice" and "choice of one
    // character" differ only in the column width they pass to ChoiceByte (11 or 1). That width
    // decides whether a lone character such as "X" counts as a kept byte.
    static const QHash<QString, Rule> rules{
        {"flag", oneByte(FlagByte)},
        {"first character", oneByte(FirstCharacter)},
        {"letter index", oneByte(LetterIndexByte)},
        {"number", oneByte(NumberByte)},
        {"delay", oneByte(DelayByte)},
        {"choice", oneByte([](const QString &t) { return ChoiceByte(t, 11); })},
        {"choice of one character", oneByte([](const QString &t) { return ChoiceByte(t, 1); })},
        {"zero pad", ZeroPad4},
        {"text 16", [](const QString &t) { return TextBytes(t, 16); }},
        {"hour", HourBytes},
        {"date", DateBytes},
        {"code", oneByte(CodeByte)},
    };
    return rules.value(name);
}

// Turns a hex spelling such as "e9" into the raw bytes, so rows can name bytes that are not
// printable or not plain ASCII.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace

// QTest pairs each X_data slot with X: the data slot declares the columns and rows, and the test
// slot runs once per row, fetching that row's values.
class TestValueRules : public QObject {
    Q_OBJECT

private slots:
    void rules_data();
    void rules();
    void indexByte_data();
    void indexByte();
    void listBytes();
    void dayStateByte_data();
    void dayStateByte();
    void scheduleSlot();
    void recordIndexes();

    // Read back: the inverse rules.
    void readBack_data();
    void readBack();
    void readBackUndoesTheSend();
    void scheduleSlotReadBack_data();
    void scheduleSlotReadBack();
    void readBackRules();
};

// Each row names a rule, the input text, whether the rule must encode it, and the bytes expected.
// Refused rows carry an empty array that rules() never compares.
void TestValueRules::rules_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("encoded");
    QTest::addColumn<QByteArray>("bytes");

    // Row for a text the rule accepts; the rule name is Latin-1 because every name in the table is
    // plain ASCII.
    const auto sends = [](const char *name, const char *rule, const QString &text, const QByteArray &bytes) {
        QTest::newRow(name) << QString::fromLatin1(rule) << text << true << bytes;
    };
    // Row for a text the rule must refuse; only the has_value check matters for it.
    const auto refuses = [](const char *name, const char *rule, const QString &text) {
        QTest::newRow(name) << QString::fromLatin1(rule) << text << false << QByteArray();
    };

    // A flag keeps the first letter of a full word, so "NON" sends "N" and "OUI" sends "O". Lower
    // case, other letters and longer words such as "OUIX" are refused.
    sends("flag O", "flag", "O", "O");
    sends("flag NON", "flag", "NON", "N");
    sends("flag OUI", "flag", "OUI", "O");
    refuses("flag empty", "flag", "");
    refuses("flag lower case", "flag", "o");
    refuses("flag other letter", "flag", "X");
    refuses("flag longer word", "flag", "OUIX");

    // Whatever character the text begins with, as a central may hold it.
    sends("first character of a word", "first character", "OUI", "O");
    sends("first character digit", "first character", "8", "8");
    sends("first character other letter", "first character", "X", "X");
    // Characters go out in Windows-1252, so "é" is the single byte 0xE9.
    sends("first character Windows-1252", "first character", QStringLiteral("é"), hex("e9"));
    sends("first character 0x10", "first character", QStringLiteral("\x10"), hex("10"));
    sends("first character 0x1F", "first character", QStringLiteral("\x1f"), hex("1f"));
    sends("first character undefined in Windows-1252", "first character", QStringLiteral("\u0081"), hex("81"));
    // A column keeps a blank as empty.
    sends("first character empty", "first character", "", " ");
    // 0x10 and 0x1F are accepted but 0x0F is not, so the lowest character this rule sends is 0x10.
    refuses("first character below 0x10", "first character", QStringLiteral("\x0f"));
    refuses("first character outside Windows-1252", "first character", QStringLiteral("Ω"));

    // The byte is the Windows-1252 code plus 0xC2, kept to 8 bits (the same as minus 0x3E). 'N'
    // 0x4E gives 0x10 and 'X' 0x58 gives 0x1A. 'œ' 0x9C gives 0x15E, kept as 0x5E, and a blank
    // 0x20 gives 0xE2.
    sends("letter N", "letter index", "N", hex("10"));
    sends("letter Q", "letter index", "Q", hex("13"));
    sends("letter R", "letter index", "R", hex("14"));
    sends("letter X", "letter index", "X", hex("1a"));
    sends("letter œ", "letter index", QStringLiteral("œ"), hex("5e"));
    sends("letter blank", "letter index", " ", hex("e2"));
    // The first character of an empty text is its terminating NUL.
    sends("letter empty", "letter index", "", hex("c2"));
    sends("letter NUL", "letter index", QStringLiteral("\0"), hex("c2"));
    // "A" + 0xC2 would be the end-of-payload byte 0x03, "M" 0x0F.
    refuses("letter A", "letter index", "A");
    refuses("letter M", "letter index", "M");
    refuses("letter outside Windows-1252", "letter index", QStringLiteral("Ω"));

    // A number n goes out as n + 0x10. "60" gives 0x4C and "239" gives 0xFF, the top of a byte, so
    // "240" is refused. Leading zeros are allowed: "007" gives 0x17.
    sends("number 0", "number", "0", hex("10"));
    sends("number 60", "number", "60", hex("4c"));
    sends("number 239", "number", "239", hex("ff"));
    sends("number leading zeros", "number", "007", hex("17"));
    refuses("number 240", "number", "240");
    refuses("number empty", "number", "");
    // Below the range: the byte a central holds there, as the read keeps it.
    sends("number -1", "number", "-1", hex("0f"));
    sends("number -2", "number", "-2", hex("0e"));
    sends("number -11", "number", "-11", hex("05"));
    sends("number -0", "number", "-0", hex("10"));
    // Bytes no item can carry as a value: the item marker, CR, the frame's own.
    refuses("number -6, the item marker", "number", "-6");
    refuses("number -3, CR", "number", "-3");
    refuses("number -12, the end of the frame", "number", "-12");
    refuses("number -13, the end of the payload", "number", "-13");
    refuses("number -15, the start of a frame", "number", "-15");
    refuses("number -16, NUL", "number", "-16");
    refuses("number -17", "number", "-17");
    // Only an optional single minus sign followed by digits is a number. Signs alone, doubled, a
    // plus sign, blanks, letters and values too large for an int are all refused.
    refuses("number minus alone", "number", "-");
    refuses("number two minus signs", "number", "--1");
    refuses("number plus sign", "number", "+1");
    refuses("number with blank", "number", " 5");
    refuses("number letters", "number", "1a");
    refuses("number huge", "number", "99999999999999999999");

    // A delay d goes out as d + 0x0F, one below the number rule. So 0 gives 0x0F and 240 gives
    // 0xFF, while 241 is past a byte.
    sends("delay 0", "delay", "0", hex("0f"));
    sends("delay 30", "delay", "30", hex("2d"));
    sends("delay 240", "delay", "240", hex("ff"));
    refuses("delay 241", "delay", "241");
    // Negatives follow the same sum: -1 gives 0x0E, -10 gives 0x05, -5 would give 0x0A, -14 0x01
    // and -15 0x00.
    sends("delay -1", "delay", "-1", hex("0e"));
    sends("delay -10", "delay", "-10", hex("05"));
    refuses("delay -14, the start of a frame", "delay", "-14");
    refuses("delay -5, the item marker", "delay", "-5");
    refuses("delay -15, NUL", "delay", "-15");
    refuses("delay empty", "delay", "");

    // A known choice goes out by its first letter's table entry. "Indifférent" and "I" both give
    // 0x49, "M" gives 0x11 and "Arrêt" gives 0x12, so a full word and its initial agree.
    sends("choice I", "choice", "I", hex("49"));
    sends("choice Indifférent", "choice", "Indifférent", hex("49"));
    sends("choice M", "choice", "M", hex("11"));
    sends("choice Arrêt", "choice", "Arrêt", hex("12"));
    // A condition the central holds outside the table, kept as it came: as
    // its code, or in a column of one character as that character.
    sends("choice kept 0x14", "choice", "#14", hex("14"));
    sends("choice X of one character", "choice of one character", "X", "X");
    sends("choice M of one character", "choice of one character", "M", hex("11"));
    refuses("choice kept 0x14 of one character", "choice of one character", "#14");
    // A character is no kept byte in a wider column: it sends no byte.
    refuses("choice X", "choice", "X");
    refuses("choice kept below 0x10", "choice", "#05");
    // A text that would send no byte and shorten the item.
    refuses("choice Xy", "choice", "Xy");
    // A condition the central holds as 0x10, read back empty.
    sends("choice empty", "choice", "", hex("10"));

    // Left-pads the text with '0' to four characters: "7" gives "0007". An empty text stays empty,
    // and five characters are refused.
    sends("pad 7", "zero pad", "7", "0007");
    sends("pad 600", "zero pad", "600", "0600");
    sends("pad 3600", "zero pad", "3600", "3600");
    sends("pad empty", "zero pad", "", "");
    refuses("pad five digits", "zero pad", "12345");
    // Whatever four characters a central holds go back as they came.
    sends("pad letters", "zero pad", "12a", "012a");
    sends("pad blank", "zero pad", "1 2", "01 2");
    sends("pad 0x10", "zero pad", QStringLiteral("\x10\x10"), hex("30301010"));
    refuses("pad below 0x10", "zero pad", QStringLiteral("1\x0f"));

    // Windows-1252 text of at most 16 characters, sent unpadded. "Entrée €" ends with 0x80 for the
    // euro sign, and 17 characters are refused.
    sends("text", "text 16", "GARDE", "GARDE");
    sends("text empty", "text 16", "", "");
    sends("text Windows-1252", "text 16", QStringLiteral("Entrée €"), hex("456e7472e96520") + hex("80"));
    sends("text leading blank", "text 16", " A", " A");
    sends("text full width", "text 16", QString(16, 'x'), QByteArray(16, 'x'));
    refuses("text wider", "text 16", QString(17, 'x'));
    // 0x03, 0x0A ('\n') and 0x0F all lie below 0x10 and are refused inside a text.
    refuses("text with ETX", "text 16", QStringLiteral("A\x03"));
    refuses("text with item marker", "text 16", QStringLiteral("A\nB"));
    refuses("text with 0x0F", "text 16", QStringLiteral("A\x0f"));
    refuses("text outside Windows-1252", "text 16", QStringLiteral("Ω"));
    // Bytes from 0x10 on end no item: sent as the central holds them.
    sends("text with 0x10", "text 16", QStringLiteral("A\x10"), hex("4110"));
    sends("text with 0x15", "text 16", QStringLiteral("A\x15" "B"), hex("411542"));
    sends("text with 0x1F", "text 16", QStringLiteral("\x1f"), hex("1f"));
    sends("text with DEL", "text 16", QStringLiteral("A\x7f"), hex("417f"));
    sends("text with a C1 control", "text 16", QStringLiteral("A\u009d"), hex("419d"));

    // Characters 1, 2, 4 and 5 become nibbles, each pair giving one byte of 0x80 + tens*16 +
    // units. "08h30" gives 0x80+8 = 0x88 and 0x80+0x30 = 0xB0; "23h59" gives 0xA3 and 0xD9.
    sends("hour 08h30", "hour", "08h30", hex("88b0"));
    sends("hour 23h59", "hour", "23h59", hex("a3d9"));
    sends("hour 00h00", "hour", "00h00", hex("8080"));
    sends("hour 12h05", "hour", "12h05", hex("9285"));
    // An empty time, or one whose digit places are all blank (with or without trailing blanks),
    // gives FF FF.
    sends("hour empty", "hour", "", hex("ffff"));
    sends("hour blank form", "hour", "  h  ", hex("ffff"));
    sends("hour blank form stripped", "hour", "  h", hex("ffff"));
    sends("hour all blanks", "hour", "     ", hex("ffff"));
    // Characters 1, 2, 4 and 5 as nibbles, as a central may hold them.
    sends("hour 24h00", "hour", "24h00", hex("a480"));
    sends("hour 12h60", "hour", "12h60", hex("92e0"));
    sends("hour 25h15", "hour", "25h15", hex("a595"));
    sends("hour units past 9", "hour", "0:h30", hex("8ab0"));
    sends("minute units past 9", "hour", "08h3>", hex("88be"));
    // 0x80 + 0x70 would be the nibble 0xF, no digit.
    sends("hour tens 7", "hour", "75h15", hex("7595"));
    sends("minute tens 7", "hour", "08h75", hex("8875"));
    // A time that stops early: 0xF for each digit it lacks.
    sends("hour without minute", "hour", "07h", hex("87ff"));
    sends("hour without minute units", "hour", "07h1", hex("879f"));
    sends("hour tens alone", "hour", "0", hex("8fff"));
    // Tens 8 would already have the top bit, and '?' would be nibble 0xF, so both are refused.
    refuses("hour tens 8", "hour", "80h00");
    refuses("hour units past 0xE", "hour", "0?h00");
    // Only the five-character form with 'h' in the middle is accepted, apart from the shortened
    // forms above. Two digits, four characters, a colon, half-blank minutes and letters are
    // refused.
    refuses("hour two digits without h", "hour", "07");
    refuses("hour four characters", "hour", "8h30");
    refuses("hour colon", "hour", "08:30");
    refuses("hour half blank", "hour", "08h  ");
    refuses("hour letters", "hour", "ABhCD");

    // A dd/MM/yyyy date goes out as six characters ddMMyy; an empty date sends nothing.
    sends("date", "date", "31/12/2012", "311212");
    sends("date early", "date", "01/02/2003", "010203");
    sends("date empty", "date", "", "");
    // The date must exist: 31 February is refused, as is any other layout.
    refuses("date impossible", "date", "31/02/2012");
    refuses("date other form", "date", "20121231");

    // "NON" gives 0xFF and "OUI" gives 0xFE. A number c gives c + 0x10, so "05" gives 0x15 and
    // "237" gives 0xFD. "238" would land on 0xFE, the byte of "OUI", and is refused.
    sends("code NON", "code", "NON", hex("ff"));
    sends("code OUI", "code", "OUI", hex("fe"));
    sends("code 05", "code", "05", hex("15"));
    sends("code 230", "code", "230", hex("f6"));
    // Codes a central holds past the vocabulary, below the reserved bytes.
    sends("code 231", "code", "231", hex("f7"));
    sends("code 237", "code", "237", hex("fd"));
    refuses("code 238", "code", "238");
}

// The rule's presence or absence of a result must match the row, and the bytes are compared only
// when the row expects an encoding.
void TestValueRules::rules()
{
    QFETCH(QString, rule);
    QFETCH(QString, text);
    QFETCH(bool, encoded);
    QFETCH(QByteArray, bytes);
    const std::optional<QByteArray> result = ruleNamed(rule)(text);
    QCOMPARE(result.has_value(), encoded);
    if (encoded)
        QCOMPARE(*result, bytes);
}

// Refused indexes are written as -1 so one int column holds both outcomes.
void TestValueRules::indexByte_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("byte"); // -1: refused
    // Index i gives byte i + 0x10, so 0 gives 0x10 and 0xEF gives 0xFF. 0xF0 would pass a byte,
    // and a negative index is refused.
    QTest::newRow("first") << 0 << 0x10;
    QTest::newRow("input 158") << 127 << 0x8F;
    QTest::newRow("last") << 0xEF << 0xFF;
    QTest::newRow("past a byte") << 0xF0 << -1;
    QTest::newRow("negative") << -1 << -1;
}

void TestValueRules::indexByte()
{
    QFETCH(int, index);
    QFETCH(int, byte);
    const std::optional<quint8> result = IndexByte(index);
    QCOMPARE(result ? int(*result) : -1, byte);
}

// ListByte gives base plus the list position, so "Modification" at position 3 with base 0x10 gives
// 0x13. Any text not found, including the same word in another case, gives base plus the list
// size: 0x10 + 4 = 0x14, and 0x11 + 4 = 0x15 for "".
void TestValueRules::listBytes()
{
    const QStringList list{"Aucun", "Armement", "Consultation", "Modification"};
    QCOMPARE(ListByte("Aucun", list, 0x10), quint8(0x10));
    QCOMPARE(ListByte("Modification", list, 0x10), quint8(0x13));
    QCOMPARE(ListByte("modification", list, 0x10), quint8(0x14)); // compared with case
    QCOMPARE(ListByte("", list, 0x11), quint8(0x15));
    // The OrFirst form falls back to the base, the first entry, instead of the past-the-list byte.
    QCOMPARE(ListByteOrFirst("Armement", list, 0x10), quint8(0x11));
    QCOMPARE(ListByteOrFirst("Autre", list, 0x10), quint8(0x10));
    // A byte the read kept outside the list goes back as it came.
    QCOMPARE(TableByte("Modification", list, 0x10, 12), std::optional<quint8>(0x13));
    // In a column 12 wide, "#" followed by two upper-case hex digits yields that byte when it is
    // at least 0x10. Lower case or a non-hex digit makes it an ordinary text outside the list
    // (0x14), and "#0F" is refused.
    QCOMPARE(TableByte("#14", list, 0x10, 12), std::optional<quint8>(0x14));
    QCOMPARE(TableByte("#E9", list, 0x10, 12), std::optional<quint8>(0xE9));
    QCOMPARE(TableByte("#e9", list, 0x10, 12), std::optional<quint8>(0x14)); // as the read writes it only
    QCOMPARE(TableByte("#1G", list, 0x10, 12), std::optional<quint8>(0x14));
    QCOMPARE(TableByte("Autre", list, 0x10, 12), std::optional<quint8>(0x14));
    QCOMPARE(TableByte("#0F", list, 0x10, 12), std::nullopt);
    QCOMPARE(TableByteOrFirst("#18", list, 0x10, 12), std::optional<quint8>(0x18));
    QCOMPARE(TableByteOrFirst("Autre", list, 0x10, 12), std::optional<quint8>(0x10));
    // A character is a kept byte only in a column of one or two characters,
    // where the read keeps a byte as its character; in a wider one it is a
    // text outside the list, and "#14" one in a narrow one.
    QCOMPARE(TableByte("$", list, 0x10, 12), std::optional<quint8>(0x14));
    QCOMPARE(TableByte("$", list, 0x10, 2), std::optional<quint8>(0x24));
    QCOMPARE(TableByte("#14", list, 0x10, 2), std::optional<quint8>(0x14));
    QCOMPARE(TableByte("$$", list, 0x10, 2), std::optional<quint8>(0x14));
    QCOMPARE(TableByteOrFirst("$", list, 0x10, 12), std::optional<quint8>(0x10));
    QCOMPARE(TableByteOrFirst("$", list, 0x10, 1), std::optional<quint8>(0x24));
    // OutsideTableText writes a byte outside the table the way TableByte reads it back. Three or
    // more columns get "#XX"; narrower columns get the Windows-1252 character itself, so 0xE9
    // becomes "é".
    QCOMPARE(OutsideTableText(0x14, 11), QStringLiteral("#14"));
    QCOMPARE(OutsideTableText(0xE9, 3), QStringLiteral("#E9"));
    QCOMPARE(OutsideTableText(0x24, 2), QStringLiteral("$"));
    QCOMPARE(OutsideTableText(0xE9, 1), QStringLiteral("é"));
}

void TestValueRules::dayStateByte_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("state");
    // Picks the state vocabulary from the array built in dayStateByte.
    QTest::addColumn<int>("words"); // 0 families, 1 automatic arming, 2 clocks
    QTest::addColumn<int>("byte");
    // The day fills the high nibble and the state the low one. Lundi is 1, Mardi 2, Mercredi 3 and
    // Dimanche 7. The state is its position in the chosen words plus one, so NON/OUI give 1/2 for
    // families, Arrêt gives 2 for automatic arming, and ON/OFF give 1/2 for clocks.
    QTest::newRow("Mardi OUI") << "Mardi"
                               << "OUI" << 0 << 0x22;
    QTest::newRow("Lundi NON") << "Lundi"
                               << "NON" << 0 << 0x11;
    QTest::newRow("Dimanche Arrêt") << "Dimanche"
                                    << "Arrêt" << 1 << 0x72;
    QTest::newRow("Lundi ON") << "Lundi"
                              << "ON" << 2 << 0x11;
    QTest::newRow("Mercredi OFF") << "Mercredi"
                                  << "OFF" << 2 << 0x32;
    // A state word from another vocabulary, an empty state or an unknown day becomes nibble 0xF.
    // Days are compared with case, so "lundi" gives 0xF1.
    QTest::newRow("Lundi, no state word") << "Lundi"
                                          << "OUI" << 2 << 0x1F;
    QTest::newRow("empty day and state") << ""
                                         << "" << 1 << 0xFF;
    QTest::newRow("day in lower case") << "lundi"
                                       << "ON" << 2 << 0xF1;
    // As the read keeps a day or state the program does not name.
    QTest::newRow("day kept 0") << "#00"
                                << "ON" << 2 << 0x01;
    QTest::newRow("day kept 8, no state") << "#08"
                                          << "" << 0 << 0x8F;
    QTest::newRow("state in the kept form") << "Lundi"
                                            << "#03" << 0 << 0x1F;
    QTest::newRow("day kept 14") << "#0E"
                                 << "Marche" << 1 << 0xE1;
    QTest::newRow("day kept past a nibble") << "#18"
                                            << "ON" << 2 << 0xF1;
    QTest::newRow("day kept in lower case") << "#0e"
                                            << "ON" << 2 << 0xF1;
}

void TestValueRules::dayStateByte()
{
    QFETCH(QString, day);
    QFETCH(QString, state);
    QFETCH(int, words);
    QFETCH(int, byte);
    // The index order must follow the words column: 0 families, 1 automatic arming, 2 clocks.
    const StateWords all[] = {FamilleStateWords(), MesAutoStateWords(), HorlogeStateWords()};
    QCOMPARE(DayStateByte(day, state, all[words]), quint8(byte));
}

// A slot is the day/state byte followed by the two hour bytes. "Mercredi" "OFF" "23h59" gives 32
// A3 D9.
void TestValueRules::scheduleSlot()
{
    QCOMPARE(ScheduleSlot("Mercredi", "OFF", "23h59", HorlogeStateWords()), std::optional(hex("32a3d9")));
    QCOMPARE(ScheduleSlot("", "", "  h", HorlogeStateWords()), std::optional(hex("ffffff")));
    // A slot with its day and state but no time.
    QCOMPARE(ScheduleSlot("Lundi", "Marche", "", MesAutoStateWords()), std::optional(hex("11ffff")));
    // A refused time ("7h30" is four characters) refuses the whole slot.
    QCOMPARE(ScheduleSlot("Lundi", "Marche", "7h30", MesAutoStateWords()), std::nullopt);
    // A day the read kept as the central holds it.
    QCOMPARE(ScheduleSlot("#08", "ON", "07h30", HorlogeStateWords()), std::optional(hex("8187b0")));
    // Day 0 with no state gives 0x0F, which is accepted; the same day with ON gives 0x01 and is
    // refused.
    QCOMPARE(ScheduleSlot("#00", "", "", HorlogeStateWords()), std::optional(hex("0fffff")));
    // Day 0 with a state would be a byte of the frame's own.
    QCOMPARE(ScheduleSlot("#00", "ON", "", HorlogeStateWords()), std::nullopt);
}

// KeyedRecordIndex returns the key's position only when it is below the given count. "SECTEUR 5"
// at position 4 passes with a count of 5 but not with 4, and the match is case-sensitive.
void TestValueRules::recordIndexes()
{
    const QStringList sectors{"SECTEUR 1", "SECTEUR 2", "SECTEUR 3", "SECTEUR 4", "SECTEUR 5"};
    QCOMPARE(KeyedRecordIndex("SECTEUR 2", sectors, 4), std::optional(1));
    QCOMPARE(KeyedRecordIndex("SECTEUR 5", sectors, 4), std::nullopt);
    QCOMPARE(KeyedRecordIndex("SECTEUR 5", sectors, 5), std::optional(4));
    QCOMPARE(KeyedRecordIndex("secteur 1", sectors, 4), std::nullopt);

    // NumberedRecordIndex turns a 1-based number text into a 0-based index. "001" gives 0 and
    // "100" with count 100 gives 99, while 0, numbers past the count, empty text and non-digits
    // are refused.
    QCOMPARE(NumberedRecordIndex("001", 20), std::optional(0));
    QCOMPARE(NumberedRecordIndex("100", 100), std::optional(99));
    QCOMPARE(NumberedRecordIndex("021", 20), std::nullopt);
    QCOMPARE(NumberedRecordIndex("000", 20), std::nullopt);
    QCOMPARE(NumberedRecordIndex("", 20), std::nullopt);
    QCOMPARE(NumberedRecordIndex("1a", 20), std::nullopt);
}

// ---- Read back: the inverse rules ------------------------------------------

namespace {

// What an inverse rule makes of bytes: the text, or nothing when it refuses.
using ReadRule = std::function<std::optional<QString>(const QByteArray &)>;

// Feeds the single byte of the array to a byte-level read rule. Any other size throws
// std::logic_error, so a row given the wrong width fails the test loudly instead of reading only
// its first byte.
template <typename ByteRule>
ReadRule ofOneByte(ByteRule rule)
{
    return [rule](const QByteArray &bytes) -> std::optional<QString> {
        if (bytes.size() != 1)
            throw std::logic_error("a one-byte rule takes one byte");
        return rule(quint8(bytes[0]));
    };
}

// Built once and shared like ruleNamed's table. An unknown name again yields an empty
// std::function that throws when called.
ReadRule readRuleNamed(const QString &name)
{
    // Two list entries read from base 0x11: 0x11 is the first and 0x12 the second.
    static const QStringList functions{"01 ARRET", "02 TEMPO E/S"};
    static const QHash<QString, ReadRule> rules{
        {"list", ofOneByte([](quint8 b) { return ListEntryOfByte(b, functions, 0x11); })},
        {"list or first", ofOneByte([](quint8 b) { return std::optional(ListEntryOrFirstOfByte(b, functions, 0x11)); })},
        {"character", ofOneByte([](quint8 b) { return std::optional(CharacterOfByte(b)); })},
        {"yes no", ofOneByte([](quint8 b) { return std::optional(YesNoOfByte(b)); })},
        {"letter index", ofOneByte(LetterOfIndexByte)},
        {"number", ofOneByte([](quint8 b) { return std::optional(NumberTextOfByte(b, 0x10)); })},
        {"number of two digits", ofOneByte([](quint8 b) { return std::optional(NumberTextOfByte(b, 0x10, 2)); })},
        {"number of three digits", ofOneByte([](quint8 b) { return std::optional(NumberTextOfByte(b, 0x10, 3)); })},
        {"delay", ofOneByte([](quint8 b) { return std::optional(NumberTextOfByte(b, 0x0F)); })},
        {"choice", ofOneByte(ChoiceOfByte)},
        {"text 16", [](const QByteArray &b) { return TextOfBytes(b, 16); }},
        {"text 4", [](const QByteArray &b) { return TextOfBytes(b, 4); }},
        {"hour", [](const QByteArray &b) { return HourOfBytes(quint8(b[0]), quint8(b[1])); }},
        {"date",
         [](const QByteArray &b) -> std::optional<QString> {
             // DateOfBytes separates a refusal (no optional) from "no date" (a null QDate). The
             // first becomes a refused row, and the second is shown as an empty text.
             const std::optional<QDate> date = DateOfBytes(b);
             if (!date)
                 return std::nullopt;
             return date->isNull() ? QString() : date->toString("dd/MM/yyyy");
         }},
    };
    return rules.value(name);
}

} // namespace

// Each row names an inverse rule, the bytes read, whether they decode, and the text expected.
void TestValueRules::readBack_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("decoded");
    QTest::addColumn<QString>("text");

    const auto reads = [](const char *name, const char *rule, const QByteArray &bytes, const QString &text) {
        QTest::newRow(name) << QString::fromLatin1(rule) << bytes << true << text;
    };
    const auto refuses = [](const char *name, const char *rule, const QByteArray &bytes) {
        QTest::newRow(name) << QString::fromLatin1(rule) << bytes << false << QString();
    };

    // Bytes outside base .. base + size - 1 are refused by "list". "list or first" shows the first
    // entry for them instead.
    reads("list first", "list", hex("11"), "01 ARRET");
    reads("list last", "list", hex("12"), "02 TEMPO E/S");
    refuses("list below", "list", hex("10"));
    refuses("list one past", "list", hex("13"));
    refuses("list far past", "list", hex("ff"));
    reads("list or first, in the list", "list or first", hex("12"), "02 TEMPO E/S");
    reads("list or first, past it", "list or first", hex("13"), "01 ARRET");
    reads("list or first, below it", "list or first", hex("10"), "01 ARRET");

    // A byte reads back as its Windows-1252 character. Control bytes and the undefined 0x81 come
    // back as the code point of the same number, matching the send rows for "first character".
    reads("character O", "character", "O", "O");
    reads("character digit", "character", "7", "7");
    reads("character Windows-1252", "character", hex("e9"), QStringLiteral("é"));
    // Whatever byte the central holds.
    reads("character control", "character", hex("15"), QStringLiteral("\x15"));
    reads("character 0x10", "character", hex("10"), QStringLiteral("\x10"));
    reads("character DEL", "character", hex("7f"), QStringLiteral("\x7f"));
    reads("character undefined in Windows-1252", "character", hex("81"), QStringLiteral("\u0081"));

    // 'O' reads "OUI" and every other byte reads "NON".
    reads("yes", "yes no", "O", "OUI");
    reads("no", "yes no", "N", "NON");
    reads("other byte is no", "yes no", hex("11"), "NON");

    // The inverse of the letter index: byte + 0x3E kept to 8 bits. 0xA0 gives 0xDE, 'Þ' in
    // Windows-1252, and 0xC3 gives 0x101, kept as 0x01.
    reads("letter N", "letter index", hex("10"), "N");
    reads("letter O", "letter index", hex("11"), "O");
    reads("letter Q", "letter index", hex("13"), "Q");
    // Any byte: the character of byte + 0x3E, kept to 8 bits.
    reads("letter past Q", "letter index", hex("14"), "R");
    reads("letter below N", "letter index", hex("0f"), "M");
    reads("letter of a high byte", "letter index", hex("a0"), QStringLiteral("Þ"));
    reads("letter kept to 8 bits", "letter index", hex("c3"), QStringLiteral("\x01"));

    // The text is byte - base, zero-padded to the width, and the width counts the minus sign. So
    // 0x17 reads "07" in two digits and "007" in three, 0x0F reads "-01" in three, and 0x74 (100)
    // exceeds two digits and reads unpadded.
    reads("number 0", "number", hex("10"), "0");
    reads("number 239", "number", hex("ff"), "239");
    // Below the range, as the central holds it.
    reads("number below", "number", hex("0f"), "-1");
    reads("number lowest", "number", hex("01"), "-15");
    reads("number of two digits 7", "number of two digits", hex("17"), "07");
    reads("number of two digits 12", "number of two digits", hex("1c"), "12");
    reads("number of two digits 100", "number of two digits", hex("74"), "100");
    reads("number of two digits below", "number of two digits", hex("0f"), "-1");
    reads("number of two digits lowest", "number of two digits", hex("01"), "-15");
    reads("number of three digits 7", "number of three digits", hex("17"), "007");
    reads("number of three digits below", "number of three digits", hex("0f"), "-01");

    // Delays read with base 0x0F, one below numbers, so 0x0F is "0" and 0x0E is "-1".
    reads("delay 0", "delay", hex("0f"), "0");
    reads("delay 1", "delay", hex("10"), "1");
    reads("delay 240", "delay", hex("ff"), "240");
    reads("delay below", "delay", hex("0e"), "-1");

    // 0x10 reads as no choice, 0x11 as Marche and 0x12 as Arrêt. Both 0x13 and 'I' read as
    // Indifférent, while 0x14 and 'M' are refused.
    reads("choice none", "choice", hex("10"), "");
    reads("choice Marche", "choice", hex("11"), "Marche");
    reads("choice Arrêt", "choice", hex("12"), QStringLiteral("Arrêt"));
    reads("choice 0x13", "choice", hex("13"), QStringLiteral("Indifférent"));
    reads("choice I", "choice", "I", QStringLiteral("Indifférent"));
    refuses("choice 0x14", "choice", hex("14"));
    refuses("choice M as a letter", "choice", "M");

    // Bytes are read as Windows-1252 and cut to the column width, so 20 bytes give 16 characters.
    // Control bytes are kept, and one past the width goes with the cut.
    reads("text", "text 16", "GARDE", "GARDE");
    reads("text empty", "text 16", "", "");
    reads("text Windows-1252", "text 16", hex("456e7472e9652080"), QStringLiteral("Entrée €"));
    reads("text cut to its column", "text 16", QByteArray(20, 'x'), QString(16, 'x'));
    reads("text of four digits", "text 4", "0600", "0600");
    // A control byte is kept as the central holds it.
    reads("text with a control byte", "text 16", hex("410742"), QStringLiteral("A\x07" "B"));
    reads("text with 0x10", "text 16", hex("4110"), QStringLiteral("A\x10"));
    reads("text with DEL", "text 16", hex("417f"), QStringLiteral("A\x7f"));
    reads("text with a C1 control", "text 16", hex("419d"), QStringLiteral("A\u009d"));
    reads("control byte past the width", "text 4", hex("3036303030303007"), "0600");

    // Each nibble is a digit and the top bit of each byte is ignored, so 08 30 and 88 B0 both read
    // "08h30". An hour byte of 0xFF means no time, whatever the minute byte holds.
    reads("hour 08h30", "hour", hex("88b0"), "08h30");
    reads("hour 23h59", "hour", hex("a3d9"), "23h59");
    reads("hour 00h45", "hour", hex("80c5"), "00h45");
    reads("hour without the top bit", "hour", hex("0830"), "08h30");
    reads("no hour", "hour", hex("ffff"), "");
    reads("no hour, any minute byte", "hour", hex("ff85"), "");
    // Every nibble is a digit but 0xF, which ends the time.
    reads("hour 24h00", "hour", hex("a480"), "24h00");
    reads("hour tens past 2", "hour", hex("c080"), "40h00");
    reads("minute 60", "hour", hex("88e0"), "08h60");
    reads("hour units past 9", "hour", hex("8a80"), "0:h00");
    reads("minute units past 9", "hour", hex("88be"), "08h3>");
    reads("hour without minute", "hour", hex("88ff"), "08h");
    reads("hour without minute units", "hour", hex("88bf"), "08h3");
    reads("minute without hour units", "hour", hex("8f80"), "0");

    // Six digits ddMMyy read as 20yy. Empty bytes mean no date, and impossible dates, other
    // lengths or a letter are refused.
    reads("date", "date", "311224", "31/12/2024");
    reads("date of another century", "date", "010299", "01/02/2099");
    reads("no date", "date", "", "");
    refuses("date 31 February", "date", "310224");
    refuses("date month 13", "date", "011324");
    refuses("date five digits", "date", "31122");
    refuses("date seven digits", "date", "3112245");
    refuses("date with a letter", "date", "31122a");
}

// The decoded text is compared only when the row expects one, as in rules().
void TestValueRules::readBack()
{
    QFETCH(QString, rule);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, decoded);
    QFETCH(QString, text);
    const std::optional<QString> result = readRuleNamed(rule)(bytes);
    QCOMPARE(result.has_value(), decoded);
    if (decoded)
        QCOMPARE(*result, text);
}

// Every value a byte rule sends comes back as sent.
void TestValueRules::readBackUndoesTheSend()
{
    // Numbers 0..239 go to bytes 0x10..0xFF and back to the same text.
    for (int n = 0; n <= 239; ++n)
        QCOMPARE(NumberTextOfByte(*NumberByte(QString::number(n)), 0x10), QString::number(n));
    // For delays, the bytes are compared after the round trip, not the texts.
    for (int n = 0; n <= 240; ++n)
        QCOMPARE(DelayByte(NumberTextOfByte(*DelayByte(QString::number(n)), 0x0F)), DelayByte(QString::number(n)));
    // Every byte an item can carry goes back as it came, in every width the
    // read writes it.
    for (int b = 0x01; b <= 0xFF; ++b) {
        if (!IsItemValueByte(quint8(b)))
            continue;
        for (const int digits : {1, 2, 3})
            QCOMPARE(NumberByte(NumberTextOfByte(quint8(b), 0x10, digits)), std::optional(quint8(b)));
        QCOMPARE(DelayByte(NumberTextOfByte(quint8(b), 0x0F)), std::optional(quint8(b)));
    }
    for (const QString letter : {"N", "O", "P", "Q"})
        QCOMPARE(LetterOfIndexByte(*LetterIndexByte(letter)), letter);
    // Every byte a central may hold from 0x10 on goes back as it came.
    for (int b = 0x10; b <= 0xFF; ++b) {
        QCOMPARE(LetterIndexByte(LetterOfIndexByte(quint8(b))), std::optional(quint8(b)));
        QCOMPARE(FirstCharacter(CharacterOfByte(quint8(b))), std::optional(quint8(b)));
        QCOMPARE(TextBytes(TextOfBytes(QByteArray(2, char(b)), 16), 16), std::optional(QByteArray(2, char(b))));
    }
    // A time whose tens nibbles have the top bit (or are 7) and that holds
    // no digit after its first nibble 0xF.
    for (int hour = 0x70; hour <= 0xFF; ++hour) {
        for (int minute = 0x70; minute <= 0xFF; ++minute) {
            const int nibbles[] = {hour >> 4, hour & 0xF, minute >> 4, minute & 0xF};
            const int *end = std::find(std::begin(nibbles), std::end(nibbles), 0xF);
            if (std::any_of(end, std::end(nibbles), [](int nibble) { return nibble != 0xF; }))
                continue;
            const QByteArray bytes = QByteArray(1, char(hour)) + char(minute);
            QCOMPARE(HourBytes(HourOfBytes(quint8(hour), quint8(minute))), std::optional(bytes));
        }
    }
    // Flags round-trip through the single character and through the full word.
    for (const QString flag : {"O", "N"})
        QCOMPARE(CharacterOfByte(*FlagByte(flag)), flag);
    for (const QString flag : {"OUI", "NON"})
        QCOMPARE(YesNoOfByte(*FlagByte(flag)), flag);
    for (const QString choice : {"Marche", "Arrêt", "Indifférent"})
        QCOMPARE(ChoiceOfByte(*ChoiceByte(choice, 11)), choice);
    // All 1440 times from 00h00 to 23h59 must read back as the zero-padded text they were sent
    // from.
    for (int hour = 0; hour < 24; ++hour) {
        for (int minute = 0; minute < 60; ++minute) {
            const QString time = QStringLiteral("%1h%2").arg(hour, 2, 10, QChar('0')).arg(minute, 2, 10, QChar('0'));
            const QByteArray bytes = *HourBytes(time);
            QCOMPARE(HourOfBytes(quint8(bytes[0]), quint8(bytes[1])), time);
        }
    }
    // Fourteen characters, all in Windows-1252 (€ and Œ included), fit the 16-wide column and come
    // back unchanged.
    const QString text = QStringLiteral("Entrée € Œuvre");
    QCOMPARE(TextOfBytes(*TextBytes(text, 16), 16), text);
    // Every 17th day from 2000-01-01 through 2099, about 2150 dates. Two-digit years read back as
    // 20yy, so only this century can round-trip.
    for (QDate date(2000, 1, 1); date.year() < 2100; date = date.addDays(17)) {
        const QString shown = date.toString("dd/MM/yyyy");
        QCOMPARE(DateOfBytes(*DateBytes(shown)), date);
    }
}

// Each row gives the three slot bytes, the vocabulary index, and the day, state and time texts
// expected; an empty list means the slot is refused.
void TestValueRules::scheduleSlotReadBack_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<int>("words"); // 0 families, 1 automatic arming, 2 clocks
    QTest::addColumn<QStringList>("texts"); // day, state, time; empty list: refused
    // The same byte 0x12 reads state "OUI" under the family words and "Arrêt" under the automatic
    // arming words.
    QTest::newRow("Lundi OUI 00h45") << hex("1280c5") << 0 << QStringList{"Lundi", "OUI", "00h45"};
    QTest::newRow("Lundi Arrêt 00h45") << hex("1280c5") << 1 << QStringList{"Lundi", "Arrêt", "00h45"};
    QTest::newRow("Lundi ON 08h30") << hex("1188b0") << 2 << QStringList{"Lundi", "ON", "08h30"};
    QTest::newRow("Dimanche OFF 12h00") << hex("729280") << 2 << QStringList{"Dimanche", "OFF", "12h00"};
    // Day nibble 0xF makes the whole slot read as empty, whatever the state nibble and the time
    // hold. State 0xF with a named day reads as no state.
    QTest::newRow("no day, state 3") << hex("f3ffff") << 0 << QStringList{"", "", ""};
    QTest::newRow("nothing") << hex("f0ffff") << 2 << QStringList{"", "", ""};
    QTest::newRow("a day without state or time") << hex("5fffff") << 1 << QStringList{"Vendredi", "", ""};
    // The nibbles that name no day, kept as the central holds them.
    QTest::newRow("day 0") << hex("01ffff") << 0 << QStringList{"#00", "NON", ""};
    QTest::newRow("day 8") << hex("81ffff") << 0 << QStringList{"#08", "NON", ""};
    QTest::newRow("day 9, state 0") << hex("90ffff") << 2 << QStringList{"#09", "", ""};
    QTest::newRow("day 14") << hex("e288b0") << 1 << QStringList{"#0E", QStringLiteral("Arrêt"), "08h30"};
    QTest::newRow("time past 23h59") << hex("11a480") << 2 << QStringList{"Lundi", "ON", "24h00"};
    // A slot must be exactly three bytes; two are refused.
    QTest::newRow("two bytes") << hex("11ff") << 2 << QStringList{};
}

void TestValueRules::scheduleSlotReadBack()
{
    QFETCH(QByteArray, slot);
    QFETCH(int, words);
    QFETCH(QStringList, texts);
    const StateWords all[] = {FamilleStateWords(), MesAutoStateWords(), HorlogeStateWords()};
    // The vocabulary is chosen by index, as in dayStateByte.
    const std::optional<ScheduleSlotTexts> result = ScheduleSlotOfBytes(slot, all[words]);
    QCOMPARE(result.has_value(), !texts.isEmpty());
    if (result)
        QCOMPARE((QStringList{result->day, result->state, result->time}), texts);
}

// The reading side's inverses of the transmitter, option and network rules.
void TestValueRules::readBackRules()
{
    QCOMPARE(SlotText(QByteArray("0123") + QByteArray(12, char(0x10))), QStringLiteral("0123"));
    QCOMPARE(SlotText(QByteArray("12") + char(0x10) + "34"), QStringLiteral("12"));
    QCOMPARE(SlotText("r\xE9seau"), QStringLiteral("réseau"));
    // The same byte 0xEF reads "Indifférent" as a condition and "Non transmis" as an event
    // condition; 0x49 reads "Indifférent" as an event condition.
    QCOMPARE(ConditionText(0x11), QStringLiteral("Marche"));
    QCOMPARE(ConditionText(0xEF), QStringLiteral("Indifférent"));
    QCOMPARE(EventConditionText(0xEF), QStringLiteral("Non transmis"));
    QCOMPARE(EventConditionText(0x49), QStringLiteral("Indifférent"));
    // Each code byte back to the byte it came from.
    for (const QString &code : {QStringLiteral("NON"), QStringLiteral("OUI"), QStringLiteral("0"), QStringLiteral("99"),
                                QStringLiteral("229"), QStringLiteral("237")}) {
        const std::optional<TransmissionCode> back = TransmissionCodeOf(*CodeByte(code));
        QVERIFY(back);
        if (code == u"NON")
            QCOMPARE(back->kind, TransmissionCode::Kind::NotTransmitted);
        else if (code == u"OUI")
            QCOMPARE(back->kind, TransmissionCode::Kind::WithoutCode);
        else
            QCOMPARE(back->number, code.toInt());
    }
    // 0x0F lies below the lowest number code (0 + 0x10) and is refused.
    QVERIFY(!TransmissionCodeOf(0x0F));
}

// Expands to a main() that creates a QCoreApplication without a GUI and runs every private slot of
// TestValueRules.
QTEST_GUILESS_MAIN(TestValueRules)
#include "test_value_rules.moc"
