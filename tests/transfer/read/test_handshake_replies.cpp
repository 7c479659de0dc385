// The replies to the reading form's three hardware questions, as the
// central frames them (built by the simulated central's own frame code).
#include "handshake_replies_oracle.h"
#include "sim/simulated_central.h"
#include "support/frame_mutation.h"
#include "transfer/read/hardware_replies.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

enum class Reply { Version, Relays, Modules };

// Wraps a payload in a frame built by the simulated central's own frame code, with the first
// argument fixed at 0x06, so the parsers are tested against the central's real framing; the
// address defaults to 0x10, the local session's address.
QByteArray Frame(const QByteArray &payload, quint8 address = 0x10)
{
    return SimulatedCentral::frame(0x06, address, payload);
}

QByteArray Positions(char fill)
{
    // Builds one reply body of HardwarePositions bytes, all set to the same fill byte.
    return QByteArray(HardwarePositions, fill);
}

// A right module reply with modules 1 and 12, keypad 3 and the transmitter.
QByteArray ModulePositions()
{
    QByteArray positions = Positions(0x10);
    // Marks indices 3, 9, 20 and 34 with 0x11 over a fill of 0x10; modulePresence expects exactly
    // these four indices to read as present.
    positions[9] = positions[20] = positions[3] = positions[34] = 0x11;
    return positions;
}

// Turns the three parsers into one yes/no answer, so a single data table can cover all three
// replies; a reply counts as accepted only when the chosen parser returns a value.
bool Accepted(Reply reply, const QByteArray &received, quint8 address)
{
    switch (reply) {
    case Reply::Version:
        return ParseVersionReply(received, address).has_value();
    case Reply::Relays:
        return ParseRelaysReply(received, address).has_value();
    case Reply::Modules:
        return ParseModulesReply(received, address).has_value();
    }
    // Reached only when the integer from a data row casts to no listed Reply, which then counts as
    // refused.
    return false;
}

// Right replies of both addresses to start the mutations from.
QByteArrayList Seeds()
{
    QByteArrayList frames;
    // Both session addresses times three replies gives six seeds, so mutations start from local
    // and modem frames alike.
    for (const quint8 address : {quint8(0x10), quint8(0x9E)}) {
        frames << Frame(QByteArray::fromHex("0ad0") + char(0x13) + "307A01", address);
        // Positions 3 to 6 become 0x10, 0x11, 0x13 and 0x12, so the relay seed holds mixed marks
        // instead of one repeated byte.
        frames << Frame(QByteArray::fromHex("0acd61") + Positions(0x12).replace(3, 4, "\x10\x11\x13\x12"), address);
        frames << Frame(QByteArray::fromHex("0acc6d") + ModulePositions(), address);
    }
    return frames;
}

// The bytes a mutation favours.
constexpr char Interesting[] = {'\x00', '\x01', '\x03', '\x0A', '\x10', '\x11', '\x12', '\x9E', '\xD0', '0'};

} // namespace

class TestHandshakeReplies : public QObject {
    Q_OBJECT
private slots:
    void questions();
    void acceptance_data();
    void acceptance();
    void versionContent_data();
    void versionContent();
    void relayMarks();
    void modulePresence();
    void randomAndMutatedReplies();
};

// The bytes that go to the central.
void TestHandshakeReplies::questions()
{
    QCOMPARE(VersionRequestPayload(), QByteArray::fromHex("0ad0"));
    QCOMPARE(RelaysRequestPayload(), QByteArray::fromHex("0acd61"));
    QCOMPARE(ModulesRequestPayload(), QByteArray::fromHex("0acc6d"));
}

// Whether a reply is taken at all: only a right frame from the session's
// address, of the question asked, with every byte the question asks for.
void TestHandshakeReplies::acceptance_data()
{
    QTest::addColumn<int>("reply");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("accepted");

    const int Local = 0x10;
    const int Modem = 0x9E;
    const QByteArray version = QByteArray::fromHex("0ad0") + char(0x13) + "307A01";
    const QByteArray relays = QByteArray::fromHex("0acd61") + Positions(0x12);
    const QByteArray modules = QByteArray::fromHex("0acc6d") + ModulePositions();
    // The Reply goes in as an int because that is the column's declared type; acceptance casts it
    // back.
    const auto row = [](const char *name, Reply reply, const QByteArray &received, int address, bool accepted) {
        QTest::newRow(name) << int(reply) << received << address << accepted;
    };

    row("version", Reply::Version, Frame(version), Local, true);
    row("version over a modem session", Reply::Version, Frame(version, Modem), Modem, true);
    // The frame and the session must name the same address; rows 105 and 106 try each direction of
    // a mismatch.
    row("version from the other address", Reply::Version, Frame(version, Modem), Local, false);
    row("version, modem address on a local session", Reply::Version, Frame(version), Modem, false);
    QByteArray badCheck = Frame(version);
    // Adds one to the byte before the last, which the row name calls the check byte, while leaving
    // every other byte unchanged.
    badCheck[badCheck.size() - 2] = char(badCheck[badCheck.size() - 2] + 1);
    row("version, wrong check byte", Reply::Version, badCheck, Local, false);
    row("version cut before its ETX", Reply::Version, Frame(version).left(12), Local, false);
    row("version cut after its ETX", Reply::Version, Frame(version).chopped(2), Local, false);
    row("version without a byte of the version", Reply::Version, Frame(version.chopped(1)), Local, false);
    // Keeps the code byte 0x13 but drops all six version bytes, so a reply that ends right after
    // the code is refused.
    row("version without version", Reply::Version, Frame(QByteArray::fromHex("0ad013")), Local, false);
    row("version item alone", Reply::Version, Frame(QByteArray::fromHex("0ad0")), Local, false);
    row("empty frame", Reply::Version, Frame({}), Local, false);
    row("nothing", Reply::Version, {}, Local, false);
    // A short frame written out by hand rather than built with Frame, standing in for a reply that
    // is not a version.
    row("acknowledgement", Reply::Version, QByteArray::fromHex("0106100203100a04"), Local, false);
    row("version without item marker", Reply::Version, Frame(version.mid(1)), Local, false);
    row("relay reply for the version", Reply::Version, Frame(relays), Local, false);
    row("access reply for the version", Reply::Version, Frame(QByteArray::fromHex("0aff61")), Local, false);
    // Extra payload bytes after the six version bytes do not cause refusal.
    row("version with bytes after it", Reply::Version, Frame(version + "ZZ"), Local, true);
    QByteArray noSoh = Frame(version);
    noSoh[0] = 0x02;
    row("version without SOH", Reply::Version, noSoh, Local, false);

    row("relays", Reply::Relays, Frame(relays), Local, true);
    row("relays over a modem session", Reply::Relays, Frame(relays, Modem), Modem, true);
    // One position short of a full body, so a relay reply needs every position before it is
    // accepted.
    row("relays, 34 positions", Reply::Relays, Frame(relays.chopped(1)), Local, false);
    row("relays, no position", Reply::Relays, Frame(QByteArray::fromHex("0acd61")), Local, false);
    // Only the third payload byte differs from the right relay reply.
    row("relays, other letter", Reply::Relays, Frame(QByteArray::fromHex("0acd62") + Positions(0x12)), Local, false);
    row("module reply for the relays", Reply::Relays, Frame(modules), Local, false);
    QByteArray relayBadCheck = Frame(relays);
    relayBadCheck[relayBadCheck.size() - 2] = char(relayBadCheck[relayBadCheck.size() - 2] ^ 0x01);
    row("relays, wrong check byte", Reply::Relays, relayBadCheck, Local, false);

    row("modules", Reply::Modules, Frame(modules), Local, true);
    row("modules over a modem session", Reply::Modules, Frame(modules, Modem), Modem, true);
    row("modules, 34 positions", Reply::Modules, Frame(modules.chopped(1)), Local, false);
    // A module position is accepted only as 0x10 or 0x11; rows 139 to 144 check that a 0x12, a
    // 0x0F or a 0xFF in a single position each makes the reply refused.
    row("modules, a position 0x12", Reply::Modules,
        Frame(QByteArray::fromHex("0acc6d") + Positions(0x10).replace(20, 1, "\x12")), Local, false);
    row("modules, a position 0x0F", Reply::Modules,
        Frame(QByteArray::fromHex("0acc6d") + Positions(0x10).replace(0, 1, "\x0F")), Local, false);
    row("modules, a position 0xFF", Reply::Modules,
        Frame(QByteArray::fromHex("0acc6d") + Positions(0x11).replace(34, 1, "\xFF")), Local, false);
    row("modules, other letter", Reply::Modules, Frame(QByteArray::fromHex("0acc61") + ModulePositions()), Local,
        false);
    row("relay reply for the modules", Reply::Modules, Frame(relays), Local, false);
    // Two whole frames received together are refused, even though the second one is a correct
    // module reply.
    row("modules, the previous reply's frame before it", Reply::Modules, Frame(relays) + Frame(modules), Local,
        false);
}

void TestHandshakeReplies::acceptance()
{
    QFETCH(int, reply);
    QFETCH(QByteArray, received);
    QFETCH(int, address);
    QFETCH(bool, accepted);
    QCOMPARE(Accepted(Reply(reply), received, quint8(address)), accepted);
}

// The model code and the version: any code (the dialog shows those it does
// not know as a 7440), the six version bytes as they come.
void TestHandshakeReplies::versionContent_data()
{
    QTest::addColumn<int>("codeByte");
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<int>("modelCode"); // -1: refused

    for (const int code : {0, 1, 2, 3, 4, 5, 8})
        QTest::addRow("code %d", code) << 0x10 + code << QByteArray("206A01") << code;
    // Unknown codes are still accepted and keep their number, for example a byte of 0x30 gives
    // code 0x20.
    for (const int code : {6, 7, 9, 0x20, 0xEF})
        QTest::addRow("unknown code %d", code) << 0x10 + code << QByteArray("206A01") << code;
    // A byte of 0x0F is expected to parse, with model code 255.
    QTest::newRow("byte below 0x10") << 0x0F << QByteArray("206A01") << 255;
    // The six version bytes come back exactly as received, whether they hold spaces, letters or a
    // NUL.
    QTest::newRow("version 103") << 0x10 << QByteArray("103   ") << 0;
    QTest::newRow("letter among the digits") << 0x10 << QByteArray("2O6A01") << 0;
    QTest::newRow("letters first") << 0x12 << QByteArray("V06abc") << 2;
    QTest::newRow("blank digits") << 0x10 << QByteArray("   A01") << 0;
    // The explicit length of 6 keeps the embedded NUL and the 1 after it in the expected bytes.
    QTest::newRow("NUL in the version") << 0x10 << QByteArray("206A\0" "1", 6) << 0;
}

void TestHandshakeReplies::versionContent()
{
    QFETCH(int, codeByte);
    QFETCH(QByteArray, version);
    QFETCH(int, modelCode);
    const QByteArray payload = QByteArray::fromHex("0ad0") + char(codeByte) + version;
    const std::optional<CentralVersion> parsed = ParseVersionReply(Frame(payload), 0x10);
    // No row above expects a negative model code, so every row here expects the reply to parse.
    QCOMPARE(parsed.has_value(), modelCode >= 0);
    if (parsed) {
        QCOMPARE(parsed->modelCode, modelCode);
        QCOMPARE(parsed->version, version);
    }
}

// 0x12 is a relay card; every other byte is none.
void TestHandshakeReplies::relayMarks()
{
    QByteArray positions = Positions(0x10);
    positions[9] = 0x12;
    positions[10] = 0x11;
    positions[11] = 0x13;
    positions[12] = char(0xFE);
    positions[34] = 0x12;
    const std::optional<RelayVector> relays = ParseRelaysReply(Frame(QByteArray::fromHex("0acd61") + positions), 0x10);
    QVERIFY(relays);
    // Only positions 9 and 34, the two set to 0x12, read as '8'; the marks 0x10, 0x11, 0x13 and
    // 0xFE all read as '4'.
    for (int k = 0; k < HardwarePositions; ++k)
        QCOMPARE((*relays)[k], k == 9 || k == 34 ? '8' : '4');
}

void TestHandshakeReplies::modulePresence()
{
    const std::optional<ModuleVector> modules =
        ParseModulesReply(Frame(QByteArray::fromHex("0acc6d") + ModulePositions()), 0x10);
    QVERIFY(modules);
    for (int k = 0; k < HardwarePositions; ++k)
        QCOMPARE(int((*modules)[k]), k == 9 || k == 20 || k == 3 || k == 34 ? 1 : 0);
}

// Random and mutated replies: no parser may read past the received bytes,
// and each verdict agrees with a plain reading of the reply rules.
void TestHandshakeReplies::randomAndMutatedReplies()
{
    GuardedBuffer buffer;
    QVERIFY(buffer.isReady());
    // A fixed seed makes every run produce the same 200000 inputs, so a failure can be repeated.
    QRandomGenerator random(0x4A5D);
    const QByteArrayList starts = Seeds();
    int accepted = 0;
    for (int i = 0; i < 200000; ++i) {
        QByteArray input;
        // One input in four is raw noise of 0 to 119 random bytes; the others are single mutations
        // of one of the six seeds.
        if (i % 4 == 0) {
            input.resize(random.bounded(0, 120));
            for (char &c : input)
                c = char(random.bounded(256));
        } else {
            input = MutateFrame(starts[random.bounded(int(starts.size()))], random, Interesting);
        }
        // The parsers see the bytes through the view returned by the guarded buffer rather than
        // through input itself.
        const QByteArrayView received = buffer.place(input.constData(), size_t(input.size()));
        // When the parsers disagree, the test fails and prints the input as hex so that the case
        // can be replayed.
        if (!HandshakeRepliesAgree(received))
            QFAIL(qPrintable(QStringLiteral("parsers disagree on %1").arg(QString::fromLatin1(input.toHex(' ')))));
        // Counts accepted replies for two of the parsers only, the modules reply at the local
        // address and the version reply at the modem address, so that the check below has
        // something to test.
        accepted += ParseModulesReply(received, 0x10).has_value() + ParseVersionReply(received, 0x9E).has_value();
    }
    // Some mutations keep a reply right, so the accepting paths run too.
    QVERIFY(accepted > 0);
}

QTEST_GUILESS_MAIN(TestHandshakeReplies)
#include "test_handshake_replies.moc"
