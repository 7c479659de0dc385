// The monitoring lines: the check digit, the lines sent, the acceptance of
// received lines and the decoding of every reply layout, with awkward input.

#include "supervision/monitoring_message.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A reply payload: byte 0 (not read), the type, then the rest.
QByteArray Payload(quint8 type, const QByteArray &rest)
{
    return QByteArray(1, '0') + char(type) + rest;
}

// Numbers travel as value + 0x10.
QByteArray Numbers(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes += char(value + 0x10);
    return bytes;
}

} // namespace

class TestMonitoringMessage : public QObject {
    Q_OBJECT
private slots:
    void checkChar_data();
    void checkChar();
    void loginLine_data();
    void loginLine();
    void eventLine_data();
    void eventLine();
    void receivedLine_data();
    void receivedLine();
    void loginReply_data();
    void loginReply();
    void identReply_data();
    void identReply();
    void busReplies();
    void inputDescriptionReply_data();
    void inputDescriptionReply();
    void inputStatesReply();
    void sectorStateReply_data();
    void sectorStateReply();
};

void TestMonitoringMessage::checkChar_data()
{
    QTest::addColumn<QByteArray>("first15");
    QTest::addColumn<char>("check");
    // The check character brings the sum of all 16 values to a multiple of 15. Here
    // 1+2+3+4+1+8+1+6+10+2+10+1+10+10+1 = 70 ('0' counts 10), and 70 + 5 = 75.
    QTest::newRow("sum 70: value 5") << "123418160201001"_ba << '5';
    // Fifteen zeros are worth 150, already a multiple of 15, yet the check is F (15) rather than A
    // (0), giving 165.
    QTest::newRow("multiple of 15: F") << "000000000000000"_ba << 'F';
    QTest::newRow("ones: F") << "111111111111111"_ba << 'F';
    // Fourteen ones and a 5 sum to 19, remainder 4, so 11 (B) is needed: 19 + 11 = 30.
    QTest::newRow("remainder 4: B") << "111111111111115"_ba << 'B';
    // The digits give 25 and the seven zeros 70, so 95, remainder 5; the 10 needed is written '0'.
    QTest::newRow("remainder 5: 0") << "123418150000000"_ba << '0';
    QTest::newRow("remainder 3: C") << "111111111111114"_ba << 'C';
    QTest::newRow("nines: F") << "999999999999999"_ba << 'F';
    // Only the first 15 characters count.
    QTest::newRow("longer line") << "1234181602010015"_ba << '5';
}

void TestMonitoringMessage::checkChar()
{
    QFETCH(QByteArray, first15);
    QFETCH(char, check);
    QCOMPARE(ContactIdCheckChar(first15), check);
}

void TestMonitoringMessage::loginLine_data()
{
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<QByteArray>("codeDist");
    QTest::addColumn<QByteArray>("line");
    // In every row the three digits after the account give the code's length, then comes the code,
    // zero-filled to 15 characters; the 16th is the check character.
    QTest::newRow("account and code") << "1234"_ba << "123"_ba << "1234003123000001"_ba;
    QTest::newRow("short account padded") << "12"_ba << ""_ba << "0012000000000002"_ba;
    // Only the first four digits of a longer account are kept; a shorter account is padded with
    // leading zeros.
    QTest::newRow("long account cut") << "123456"_ba << "123"_ba << "1234003123000001"_ba;
    QTest::newRow("no code") << "1234"_ba << ""_ba << "1234000000000000"_ba;
    QTest::newRow("six-digit code") << "1234"_ba << "654321"_ba << "1234006654321000"_ba;
}

void TestMonitoringMessage::loginLine()
{
    QFETCH(QByteArray, account);
    QFETCH(QByteArray, codeDist);
    QFETCH(QByteArray, line);
    const QByteArray login = MonitoringLogin(account, codeDist);
    QCOMPARE(login.size(), 16);
    // Only the first 15 characters are compared; the check character is verified by the sum below
    // instead.
    QCOMPARE(login.first(15), line.first(15));
    // The check digit brings the sum of all 16 values to a multiple of 15.
    int sum = 0;
    // indexOf in "A1234567890BCDEF" gives 'A' 0, '1' to '9' their digit, 'B' to 'F' 11 to 15; '0'
    // is handled apart as 10.
    for (char c : login)
        sum += c == '0' ? 10 : QByteArrayView("A1234567890BCDEF").indexOf(c);
    QCOMPARE(sum % 15, 0);
}

void TestMonitoringMessage::eventLine_data()
{
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("line");
    // An event line is the four-digit account, the eleven-character body and the check character.
    QTest::newRow("periodic test") << "1234"_ba << "18160201001"_ba << "1234181602010015"_ba;
    // The trailing 'x' is never compared: the check character comes from the first 15 characters
    // of the expected line.
    QTest::newRow("ident request") << "1234"_ba << "18150000000"_ba << "123418150000000"_ba + 'x';
    // Every line keeps its 16 characters: a short account goes as in the login.
    QTest::newRow("short account") << "12"_ba << "18160201001"_ba << "0012181602010017"_ba;
}

void TestMonitoringMessage::eventLine()
{
    QFETCH(QByteArray, account);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, line);
    const QByteArray event = MonitoringEvent(account, body);
    QCOMPARE(event.size(), 16);
    QCOMPARE(event.first(15), line.first(15));
    QCOMPARE(event[15], ContactIdCheckChar(line));
}

void TestMonitoringMessage::receivedLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<int>("payload");
    QTest::addColumn<char>("marker");
    // The result is where the payload starts, or 0 when the line is refused; for "1234 C xyz" it
    // is 7, past the account, a space, the marker and a space.
    QTest::newRow("reply before login") << "1234 C xyz"_ba << "1234"_ba << false << 7 << 'C';
    // A different account refuses the line.
    QTest::newRow("reply, other account") << "1234 C xyz"_ba << "1235"_ba << false << 0 << char(0);
    // 'H' lines are refused until logged in; 'C' lines are taken either way.
    QTest::newRow("history before login") << "1234 H text"_ba << "1234"_ba << false << 0 << char(0);
    QTest::newRow("history after login") << "1234 H text"_ba << "1234"_ba << true << 7 << 'H';
    // Before login any single letter after the token is taken as the marker, here 'X'.
    QTest::newRow("other letter after token") << "1234 X C xyz"_ba << "1234"_ba << false << 7 << 'X';
    // A line that ends where the payload begins still gives 7, its length, so an empty payload is
    // told apart from a refused line.
    QTest::newRow("empty payload") << "1234 C "_ba << "1234"_ba << false << 7 << 'C';
    // The marker must stand alone between spaces, so "Cxyz" is refused.
    QTest::newRow("no marker") << "1234 Cxyz"_ba << "1234"_ba << true << 0 << char(0);
    QTest::newRow("empty line") << ""_ba << "1234"_ba << true << 0 << char(0);
    // An eight-character token is refused even though it equals the account.
    QTest::newRow("token too long") << "12345678 C x"_ba << "12345678"_ba << false << 0 << char(0);
    QTest::newRow("no token") << " C 1234"_ba << ""_ba << false << 0 << char(0);
    // The account matches as typed or padded to four digits: "0012" and "12" both match "12", with
    // payloads at 7 and 5.
    QTest::newRow("padded account") << "0012 C x"_ba << "12"_ba << false << 7 << 'C';
    QTest::newRow("account as typed") << "12 C x"_ba << "12"_ba << false << 5 << 'C';
    QTest::newRow("garbage") << "\xff\x01\x02 C "_ba << "1234"_ba << true << 0 << char(0);
}

void TestMonitoringMessage::receivedLine()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, account);
    QFETCH(bool, loggedIn);
    QFETCH(int, payload);
    QFETCH(char, marker);
    const qsizetype position = ParseMonitoringLine(line, account, loggedIn);
    QCOMPARE(position, payload);
    // The marker is read only for accepted lines, since a position of 0 has none.
    if (position)
        QCOMPARE(MonitoringMarker(line, position), marker);
}

void TestMonitoringMessage::loginReply_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("accepted");
    // Acceptance needs type 0xFF followed by 'a'; 'r', a missing letter, another type, or a
    // payload too short to hold a type all read as not accepted.
    QTest::newRow("accepted") << Payload(0xFF, "a") << true;
    QTest::newRow("refused") << Payload(0xFF, "r") << false;
    QTest::newRow("no letter") << Payload(0xFF, "") << false;
    QTest::newRow("other type") << Payload(0xD0, "a") << false;
    QTest::newRow("one byte") << "0"_ba << false;
    QTest::newRow("empty") << ""_ba << false;
}

void TestMonitoringMessage::loginReply()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, accepted);
    QCOMPARE(IsLoginAccepted(payload), accepted);
}

void TestMonitoringMessage::identReply_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("version");
    // The byte after the type is the model index plus 0x10: 2 names 7440 and 7 names 7450. The
    // next six characters are the version, shown with a slash after the third.
    QTest::newRow("7440") << Payload(0xD0, Numbers({2}) + "307xxx") << true << u"7440"_s << u"307/xxx"_s;
    QTest::newRow("7450") << Payload(0xD0, Numbers({7}) + "306abc") << true << u"7450"_s << u"306/abc"_s;
    // An index that names no model still gives a valid reply, with an empty model name.
    QTest::newRow("index 6 names none") << Payload(0xD0, Numbers({6}) + "206xxx") << true << QString()
                                        << u"206/xxx"_s;
    QTest::newRow("index above 7") << Payload(0xD0, Numbers({200}) + "206xxx") << true << QString() << u"206/xxx"_s;
    // Byte 0x05 lies below the offset, so the reply is refused, unlike the byte for 200.
    QTest::newRow("index below offset") << Payload(0xD0, "\x05"_ba + "206xxx") << false << QString() << QString();
    // Five version characters are too few.
    QTest::newRow("short") << Payload(0xD0, Numbers({2}) + "307xx") << false << QString() << QString();
    QTest::newRow("other type") << Payload(0xD4, Numbers({2}) + "307xxx") << false << QString() << QString();
}

void TestMonitoringMessage::identReply()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, valid);
    const std::optional<IdentReply> reply = DecodeIdentReply(payload);
    QCOMPARE(reply.has_value(), valid);
    if (valid) {
        // The index is kept as decoded, byte minus 0x10, whether or not it names a model.
        QCOMPARE(reply->modelIndex, int(quint8(payload[2])) - 0x10);
        QTEST(reply->model, "model");
        QTEST(reply->version, "version");
    }
}

void TestMonitoringMessage::busReplies()
{
    // Presence: one flag per position, never more than the bus holds.
    const std::optional<QList<bool>> present = DecodePresenceReply(Payload(0xCC, "pONO"));
    QVERIFY(present);
    // 'O' reads as present and 'N' as absent, in position order.
    QCOMPARE(*present, (QList<bool>{true, false, true}));
    // Sixty flags are cut to BusPositions.
    QCOMPARE(DecodePresenceReply(Payload(0xCC, 'p' + QByteArray(60, 'O')))->size(), BusPositions);
    // A 0xCC reply whose letter is 't' is no presence reply and is refused.
    QVERIFY(!DecodePresenceReply(Payload(0xCC, "tOO")));

    // Dialogue rate and states: value + 0x10 per position.
    QCOMPARE(*DecodeModuleStateReply(Payload(0xCC, 't' + Numbers({80, 79}))), (QList<int>{80, 79}));
    for (char subType : {'t', 'a', 's', 'b'})
        QCOMPARE(*DecodeModuleStateReply(Payload(0xCD, subType + Numbers({1, 2, 0}))), (QList<int>{1, 2, 0}));
    QCOMPARE(DecodeModuleStateReply(Payload(0xCD, 'a' + QByteArray(50, '\x12')))->size(), BusPositions);
    // An unknown letter, or a presence reply, is refused by the state decoder.
    QVERIFY(!DecodeModuleStateReply(Payload(0xCD, "x\x11")));
    QVERIFY(!DecodeModuleStateReply(Payload(0xCC, "p\x11")));
    // A byte below the offset reads as a negative value, a fault to show.
    QCOMPARE(*DecodeModuleStateReply(Payload(0xCD, "s\x11\x05")), (QList<int>{1, -11}));
    // A reply with its letter but no values decodes to an empty list, not a failure.
    QCOMPARE(DecodeModuleStateReply(Payload(0xCD, "s"))->size(), 0);
}

void TestMonitoringMessage::inputDescriptionReply_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("valid");
    // The fields are input, sector, function and wiring, each value plus 0x10, then the label;
    // byte 0xE9 decodes to é, so the label is read as Latin-1.
    QTest::newRow("input 127") << Payload(0xDA, Numbers({127, 3, 19, 4}) + "Porte entr\xe9" "e") << true;
    QTest::newRow("no label") << Payload(0xDA, Numbers({0, 0, 1, 1})) << true;
    // 127 passes and 128 is refused, so 127 is the highest input accepted.
    QTest::newRow("input 128") << Payload(0xDA, Numbers({128, 3, 1, 1})) << false;
    // Out of the tables: the display shows them as unknown.
    QTest::newRow("function 0") << Payload(0xDA, Numbers({1, 3, 0, 1})) << true;
    QTest::newRow("function 20") << Payload(0xDA, Numbers({1, 3, 20, 1})) << true;
    QTest::newRow("wiring 5") << Payload(0xDA, Numbers({1, 3, 1, 5})) << true;
    // Three fields are too few, though the label may be absent.
    QTest::newRow("short") << Payload(0xDA, Numbers({1, 3, 1})) << false;
    // Below the offset: a negative value, for the display to show.
    QTest::newRow("sector byte 0x01") << Payload(0xDA, Numbers({1}) + '\x01' + Numbers({1, 1})) << true;
    // An index below the offset is refused (0x0F reads as −1), while a sector below it is kept as
    // −15 (0x01 − 0x10).
    QTest::newRow("index byte 0x0F") << Payload(0xDA, '\x0f' + Numbers({1, 1, 1})) << false;
}

void TestMonitoringMessage::inputDescriptionReply()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, valid);
    const std::optional<InputDescription> reply = DecodeInputDescriptionReply(payload);
    QCOMPARE(reply.has_value(), valid);
    // Field values are checked only in the two rows whose tags name them.
    if (QTest::currentDataTag() == "input 127"_L1) {
        QCOMPARE(reply->input, 127);
        QCOMPARE(reply->sector, 3);
        QCOMPARE(reply->function, 19);
        QCOMPARE(reply->wiring, 4);
        QCOMPARE(reply->label, u"Porte entr\u00e9e"_s);
    }
    if (QTest::currentDataTag() == "sector byte 0x01"_L1) {
        QCOMPARE(reply->sector, -15);
        QCOMPARE(reply->function, 1);
        QCOMPARE(reply->wiring, 1);
    }
}

void TestMonitoringMessage::inputStatesReply()
{
    // After the letter come two bytes that no result reflects, then one state per byte, its low
    // four bits: 0x31 gives 1, 0x42 gives 2, 0x0F gives 15.
    const std::optional<InputStates> page1 = DecodeInputStatesReply(Payload(0xC8, "e??\x31\x42\x0f"));
    QVERIFY(page1);
    QCOMPARE(page1->kind, 'e');
    // Type 0xC8 starts at input 0 and 0xC9 at input 64.
    QCOMPARE(page1->firstInput, 0);
    QCOMPARE(page1->nibbles, (QList<int>{1, 2, 15}));
    const std::optional<InputStates> page2 = DecodeInputStatesReply(Payload(0xC9, "t??"_ba + QByteArray(80, '\x13')));
    QVERIFY(page2);
    QCOMPARE(page2->firstInput, 64);
    // Eighty bytes give only 64 states: a page holds at most 64.
    QCOMPARE(page2->nibbles.size(), 64);
    // A letter and one more byte still decode, with no states.
    QCOMPARE(DecodeInputStatesReply(Payload(0xC8, "a?"))->nibbles.size(), 0);
    // Any letter is a page's; the display reads an unknown one's inputs as inaccessible.
    QCOMPARE(DecodeInputStatesReply(Payload(0xC8, "x??\x11"))->kind, 'x');
    QCOMPARE(DecodeInputStatesReply(Payload(0xC8, "x??\x11"))->nibbles, QList<int>{1});
    // An empty rest decodes with kind '\0' rather than failing.
    QCOMPARE(DecodeInputStatesReply(Payload(0xC8, ""))->kind, '\0');
    // Type 0xCA is not an input-states page.
    QVERIFY(!DecodeInputStatesReply(Payload(0xCA, "e??\x11")));
}

void TestMonitoringMessage::sectorStateReply_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("sector");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("alarm");
    // The name field is sixteen bytes; the 0x10 bytes after "Bureaux" are dropped from the decoded
    // name.
    const QByteArray bureaux = "Bureaux" + QByteArray(9, '\x10');
    // After the name come the state, the open flag, then the alarm text, which ends at byte 0x03:
    // "Alarme\x03rest" gives "Alarme". Byte 2 + 0x10 gives sector 2.
    QTest::newRow("sector 3 armed") << Payload(0xD4, Numbers({2}) + bureaux + Numbers({2, 1}) + "Alarme\x03rest")
                                    << true << 2 << u"Bureaux"_s << 2 << true << u"Alarme"_s;
    // No sector there: no record to fill.
    QTest::newRow("no sector") << Payload(0xD4, "\xff" + bureaux + Numbers({1, 0})) << false << 0 << QString() << 0
                               << false << QString();
    // A sixteen-character name is kept whole, and a 30-character alarm with no 0x03 is cut to 16.
    QTest::newRow("full name, long alarm")
        << Payload(0xD4, Numbers({7}) + "ABCDEFGHIJKLMNOP" + Numbers({4, 0}) + QByteArray(30, 'Z')) << true << 7
        << u"ABCDEFGHIJKLMNOP"_s << 4 << false << QString(16, 'Z');
    // Sectors 0 to 7 are accepted and 8 is refused; bytes 0xFF and 0x05 also fall outside that
    // range.
    QTest::newRow("sector 8 out of range") << Payload(0xD4, Numbers({8}) + bureaux + Numbers({1, 0})) << false << 0
                                           << QString() << 0 << false << QString();
    // States and flags as they come: the display offers the disarming for any state but 1.
    QTest::newRow("state 5") << Payload(0xD4, Numbers({0}) + bureaux + Numbers({5, 0})) << true << 0 << u"Bureaux"_s
                             << 5 << false << QString();
    // A state byte below the offset is kept as −11 (0x05 − 0x10).
    QTest::newRow("state byte 0x05") << Payload(0xD4, Numbers({0}) + bureaux + "\x05" + Numbers({1})) << true << 0
                                     << u"Bureaux"_s << -11 << true << QString();
    // The open flag reads true for 1, and false for 0 and for byte 0x05.
    QTest::newRow("open byte 0x05") << Payload(0xD4, Numbers({0}) + bureaux + Numbers({1}) + "\x05") << true << 0
                                    << u"Bureaux"_s << 1 << false << QString();
    QTest::newRow("sector byte 0x05") << Payload(0xD4, "\x05" + bureaux + Numbers({1, 0})) << false << 0 << QString()
                                      << 0 << false << QString();
    // A reply that ends before the open flag is refused, while a missing alarm text only leaves
    // the alarm empty.
    QTest::newRow("short") << Payload(0xD4, Numbers({0}) + bureaux + Numbers({1})) << false << 0 << QString() << 0
                           << false << QString();
}

void TestMonitoringMessage::sectorStateReply()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, valid);
    const std::optional<SectorState> reply = DecodeSectorStateReply(payload);
    QCOMPARE(reply.has_value(), valid);
    // Expected fields are fetched only for valid rows, since an empty optional has none to
    // compare.
    if (!valid)
        return;
    QFETCH(int, sector);
    QCOMPARE(reply->sector, sector);
    QTEST(reply->name, "name");
    QTEST(reply->state, "state");
    QTEST(reply->pointsOpen, "open");
    QTEST(reply->alarm, "alarm");
}

QTEST_GUILESS_MAIN(TestMonitoringMessage)
#include "test_monitoring_message.moc"
