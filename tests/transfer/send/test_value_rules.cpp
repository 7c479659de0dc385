// The value rules of the configuration blocks, each with awkward inputs and
// its refusals.

#include "transfer/send/value_rules.h"

#include <QTest>

#include <functional>

namespace {

// What a rule makes of a text: its bytes, or nothing when it refuses.
using Rule = std::function<std::optional<QByteArray>(const QString &)>;

template <typename ByteRule>
Rule oneByte(ByteRule rule)
{
    return [rule](const QString &text) -> std::optional<QByteArray> {
        const std::optional<quint8> byte = rule(text);
        return byte ? std::optional<QByteArray>(QByteArray(1, char(*byte))) : std::nullopt;
    };
}

Rule ruleNamed(const QString &name)
{
    static const QHash<QString, Rule> rules{
        {"flag", oneByte(FlagByte)},
        {"sector digit", oneByte([](const QString &t) { return FirstCharacter(t, QStringLiteral("12345678")); })},
        {"letter index", oneByte(LetterIndexByte)},
        {"number", oneByte(NumberByte)},
        {"delay", oneByte(DelayByte)},
        {"choice", oneByte(ChoiceByte)},
        {"zero pad", ZeroPad4},
        {"text 16", [](const QString &t) { return TextBytes(t, 16); }},
        {"hour", HourBytes},
        {"date", DateBytes},
    };
    return rules.value(name);
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace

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
};

void TestValueRules::rules_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("encoded");
    QTest::addColumn<QByteArray>("bytes");

    const auto sends = [](const char *name, const char *rule, const QString &text, const QByteArray &bytes) {
        QTest::newRow(name) << QString::fromLatin1(rule) << text << true << bytes;
    };
    const auto refuses = [](const char *name, const char *rule, const QString &text) {
        QTest::newRow(name) << QString::fromLatin1(rule) << text << false << QByteArray();
    };

    sends("flag O", "flag", "O", "O");
    sends("flag NON", "flag", "NON", "N");
    sends("flag OUI", "flag", "OUI", "O");
    refuses("flag empty", "flag", "");
    refuses("flag lower case", "flag", "o");
    refuses("flag other letter", "flag", "X");
    refuses("flag longer word", "flag", "OUIX");

    sends("sector digit", "sector digit", "8", "8");
    refuses("sector digit 9", "sector digit", "9");
    refuses("sector digit empty", "sector digit", "");

    sends("letter N", "letter index", "N", hex("10"));
    sends("letter Q", "letter index", "Q", hex("13"));
    // "A" + 0xC2 would be the end-of-payload byte 0x03.
    refuses("letter A", "letter index", "A");
    refuses("letter R", "letter index", "R");
    refuses("letter empty", "letter index", "");

    sends("number 0", "number", "0", hex("10"));
    sends("number 60", "number", "60", hex("4c"));
    sends("number 239", "number", "239", hex("ff"));
    sends("number leading zeros", "number", "007", hex("17"));
    refuses("number 240", "number", "240");
    refuses("number empty", "number", "");
    refuses("number negative", "number", "-1");
    refuses("number with blank", "number", " 5");
    refuses("number letters", "number", "1a");
    refuses("number huge", "number", "99999999999999999999");

    sends("delay 0", "delay", "0", hex("0f"));
    sends("delay 30", "delay", "30", hex("2d"));
    sends("delay 240", "delay", "240", hex("ff"));
    refuses("delay 241", "delay", "241");
    refuses("delay empty", "delay", "");

    sends("choice I", "choice", "I", hex("49"));
    sends("choice Indifférent", "choice", "Indifférent", hex("49"));
    sends("choice M", "choice", "M", hex("11"));
    sends("choice Arrêt", "choice", "Arrêt", hex("12"));
    // A character that would send no byte and shorten the item.
    refuses("choice X", "choice", "X");
    refuses("choice empty", "choice", "");

    sends("pad 7", "zero pad", "7", "0007");
    sends("pad 600", "zero pad", "600", "0600");
    sends("pad 3600", "zero pad", "3600", "3600");
    sends("pad empty", "zero pad", "", "");
    refuses("pad five digits", "zero pad", "12345");
    refuses("pad letters", "zero pad", "12a");
    refuses("pad blank", "zero pad", "1 2");

    sends("text", "text 16", "GARDE", "GARDE");
    sends("text empty", "text 16", "", "");
    sends("text Windows-1252", "text 16", QStringLiteral("Entrée €"), hex("456e7472e96520") + hex("80"));
    sends("text leading blank", "text 16", " A", " A");
    sends("text full width", "text 16", QString(16, 'x'), QByteArray(16, 'x'));
    refuses("text wider", "text 16", QString(17, 'x'));
    refuses("text with ETX", "text 16", QStringLiteral("A\x03"));
    refuses("text with item marker", "text 16", QStringLiteral("A\nB"));
    refuses("text with DEL", "text 16", QStringLiteral("A\x7f"));
    refuses("text outside Windows-1252", "text 16", QStringLiteral("Ω"));

    sends("hour 08h30", "hour", "08h30", hex("88b0"));
    sends("hour 23h59", "hour", "23h59", hex("a3d9"));
    sends("hour 00h00", "hour", "00h00", hex("8080"));
    sends("hour 12h05", "hour", "12h05", hex("9285"));
    sends("hour empty", "hour", "", hex("ffff"));
    sends("hour blank form", "hour", "  h  ", hex("ffff"));
    sends("hour blank form stripped", "hour", "  h", hex("ffff"));
    refuses("hour 24h00", "hour", "24h00");
    refuses("hour 12h60", "hour", "12h60");
    refuses("hour four characters", "hour", "8h30");
    refuses("hour colon", "hour", "08:30");
    refuses("hour half blank", "hour", "08h  ");
    refuses("hour letters", "hour", "ABhCD");

    sends("date", "date", "31/12/2012", "311212");
    sends("date early", "date", "01/02/2003", "010203");
    sends("date empty", "date", "", "");
    refuses("date impossible", "date", "31/02/2012");
    refuses("date other form", "date", "20121231");
}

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

void TestValueRules::indexByte_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("byte"); // -1: refused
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

void TestValueRules::listBytes()
{
    const QStringList list{"Aucun", "Armement", "Consultation", "Modification"};
    QCOMPARE(ListByte("Aucun", list, 0x10), quint8(0x10));
    QCOMPARE(ListByte("Modification", list, 0x10), quint8(0x13));
    QCOMPARE(ListByte("modification", list, 0x10), quint8(0x14)); // compared with case
    QCOMPARE(ListByte("", list, 0x11), quint8(0x15));
    QCOMPARE(ListByteOrFirst("Armement", list, 0x10), quint8(0x11));
    QCOMPARE(ListByteOrFirst("Autre", list, 0x10), quint8(0x10));
}

void TestValueRules::dayStateByte_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("words"); // 0 families, 1 automatic arming, 2 clocks
    QTest::addColumn<int>("byte");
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
    QTest::newRow("Lundi, no state word") << "Lundi"
                                          << "OUI" << 2 << 0x1F;
    QTest::newRow("empty day and state") << ""
                                         << "" << 1 << 0xFF;
    QTest::newRow("day in lower case") << "lundi"
                                       << "ON" << 2 << 0xF1;
}

void TestValueRules::dayStateByte()
{
    QFETCH(QString, day);
    QFETCH(QString, state);
    QFETCH(int, words);
    QFETCH(int, byte);
    const StateWords all[] = {FamilleStateWords(), MesAutoStateWords(), HorlogeStateWords()};
    QCOMPARE(DayStateByte(day, state, all[words]), quint8(byte));
}

void TestValueRules::scheduleSlot()
{
    QCOMPARE(ScheduleSlot("Mercredi", "OFF", "23h59", HorlogeStateWords()), std::optional(hex("32a3d9")));
    QCOMPARE(ScheduleSlot("", "", "  h", HorlogeStateWords()), std::optional(hex("ffffff")));
    // A slot with its day and state but no time.
    QCOMPARE(ScheduleSlot("Lundi", "Marche", "", MesAutoStateWords()), std::optional(hex("11ffff")));
    QCOMPARE(ScheduleSlot("Lundi", "Marche", "7h30", MesAutoStateWords()), std::nullopt);
}

void TestValueRules::recordIndexes()
{
    const QStringList sectors{"SECTEUR 1", "SECTEUR 2", "SECTEUR 3", "SECTEUR 4", "SECTEUR 5"};
    QCOMPARE(KeyedRecordIndex("SECTEUR 2", sectors, 4), std::optional(1));
    QCOMPARE(KeyedRecordIndex("SECTEUR 5", sectors, 4), std::nullopt);
    QCOMPARE(KeyedRecordIndex("SECTEUR 5", sectors, 5), std::optional(4));
    QCOMPARE(KeyedRecordIndex("secteur 1", sectors, 4), std::nullopt);

    QCOMPARE(NumberedRecordIndex("001", 20), std::optional(0));
    QCOMPARE(NumberedRecordIndex("100", 100), std::optional(99));
    QCOMPARE(NumberedRecordIndex("021", 20), std::nullopt);
    QCOMPARE(NumberedRecordIndex("000", 20), std::nullopt);
    QCOMPARE(NumberedRecordIndex("", 20), std::nullopt);
    QCOMPARE(NumberedRecordIndex("1a", 20), std::nullopt);
}

QTEST_GUILESS_MAIN(TestValueRules)
#include "test_value_rules.moc"
