// The read-out's requests as they go on the line, and the replies it takes
// as lines: awkward replies from a table, then random and mutated ones
// against a plain reading of the rules.

#include "readout_oracle.h"

#include "sim/simulated_central.h"
#include "support/frame_mutation.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Sends nothing: keeps the frame a builder closes.
class FrameKeeper final : public FrameSender {
public:
    // The view does not own its bytes, so a copy is kept; requests() then compares the whole list,
    // so exactly one call per request is expected.
    void SendFrame(QByteArrayView frame) override { frames << frame.toByteArray(); }
    QByteArrayList frames;
};

// A reply as the central writes it, built apart from the program's codec.
QByteArray Reply(quint8 address, quint8 command, const QByteArray &text)
{
    // The payload is LF, the command byte, then the text: Reply(0x10, 0xD1, "a") carries "\n\xD1a"
    // in a frame whose second byte is 0x06, where the requests below carry 0x05.
    return SimulatedCentral::frame(0x06, address, QByteArray("\n") + char(command) + text);
}

// The bytes a mutation favours: the frame's, and those the line turns into
// spaces.
constexpr char Interesting[] = {'\x00', '\x01', '\x03', '\x04', '\x0A', '\r', '\x10', '\x9E', '\xD1', '0'};

// The digits 0 to 9 repeat, so Line(12) is "012345678901" and every Line(n) is the start of any
// longer one; that is why Line(80) cut to its first 79 characters equals Line(79).
QByteArray Line(int length)
{
    QByteArray line;
    for (int n = 0; n < length; ++n)
        line += char('0' + n % 10);
    return line;
}

} // namespace

class TestReadoutReply : public QObject {
    Q_OBJECT
private slots:
    void requests_data();
    void requests();
    void replies_data();
    void replies();
    void randomAndMutatedReplies();
};

// The first two rows give the whole frame in hex, so the request's framing is pinned apart from
// SimulatedCentral; the payload's third byte is 0x10 plus the request number (0x10, 0x11, 0x12
// across the rows), and only the address changes the check byte (fb against 48).
void TestReadoutReply::requests_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("log");
    QTest::addColumn<int>("request");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("history, first, local") << 0x10 << 0xD1 << 0 << QByteArray::fromHex("01051002 0ad110 03fb04");
    QTest::newRow("history, first, modem") << 0x9E << 0xD1 << 0 << QByteArray::fromHex("01059e02 0ad110 034804");
    QTest::newRow("history, next") << 0x10 << 0xD1 << 1
                                   << SimulatedCentral::frame(0x05, 0x10, QByteArray::fromHex("0ad111"));
    QTest::newRow("recorder, again, modem") << 0x9E << 0xD2 << 2
                                            << SimulatedCentral::frame(0x05, 0x9E, QByteArray::fromHex("0ad212"));
}

void TestReadoutReply::requests()
{
    QFETCH(int, address);
    QFETCH(int, log);
    QFETCH(int, request);
    QFETCH(QByteArray, frame);
    FrameBuilder builder{quint8(address)};
    FrameKeeper keeper;
    SendReadoutRequest(builder, keeper, ReadoutLog(log), ReadoutRequest(request));
    // Comparing against a one-element list also fails if the builder sends nothing or sends twice.
    QCOMPARE(keeper.frames, QByteArrayList{frame});
}

void TestReadoutReply::replies_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("line");
    // The kinds are stored as int because the column is declared int; replies() casts the parsed
    // kind the same way.
    const int none = int(ReadoutReply::Kind::None);
    const int line = int(ReadoutReply::Kind::Line);
    const int end = int(ReadoutReply::Kind::End);
    const QByteArray text("12/12/26 08:15 MES secteur 2");
    const QByteArray good = Reply(0x10, 0xD1, text);

    QTest::newRow("a line") << good << 0x10 << line << text;
    // A CR after EOT is outside the frame and does not stop the line being taken.
    QTest::newRow("a line over the modem, CR after it") << Reply(0x9E, 0xD1, text) + '\r' << 0x9E << line << text;
    QTest::newRow("the empty line ends the log") << Reply(0x10, 0xD1, {}) << 0x10 << end << QByteArray();
    QTest::newRow("79 characters") << Reply(0x10, 0xD1, Line(79)) << 0x10 << line << Line(79);
    // The line is capped at 79 characters: the 80th and anything after it are dropped, not
    // wrapped.
    QTest::newRow("80 characters: the first 79") << Reply(0x10, 0xD1, Line(80)) << 0x10 << line << Line(79);
    QTest::newRow("150 characters: the first 79") << Reply(0x9E, 0xD1, Line(150)) << 0x9E << line << Line(79);
    // The header's two bytes are not looked at.
    QTest::newRow("the recorder's command in the header") << Reply(0x10, 0xD2, text) << 0x10 << line << text;
    QTest::newRow("the access reply's header") << Reply(0x10, 0xFF, "a") << 0x10 << line << QByteArray("a");
    // The payload's first two bytes are dropped as header whatever they are, so without the LF the
    // text loses its own first character: "12/12/26…" becomes "2/12/26…".
    QTest::newRow("no item marker") << SimulatedCentral::frame(0x06, 0x10, "\xD1" + text) << 0x10 << line
                                    << text.mid(1);
    QTest::newRow("NULs in the header") << SimulatedCentral::frame(0x06, 0x10, QByteArray(2, '\0') + text) << 0x10
                                        << line << text;
    // An empty text ends the log whatever the header's command byte is, here 0x20.
    QTest::newRow("an empty line under another header") << Reply(0x10, 0x20, {}) << 0x10 << end << QByteArray();
    // Bytes that would end or split the line stand as a space.
    QTest::newRow("CR and LF in the line")
        << Reply(0x10, 0xD1, "Porte\rouverte\r\nzone 3\n") << 0x10 << line << QByteArray("Porte ouverte  zone 3 ");
    // Each NUL, CR or LF becomes one space rather than being removed, so the length holds: "\r\n"
    // above gives two spaces.
    QTest::newRow("a NUL in the line") << Reply(0x10, 0xD1, QByteArray("ab\0cd", 5)) << 0x10 << line
                                       << QByteArray("ab cd");
    // The CR lies beyond the cap, so it is cut with the rest and leaves no trailing space.
    QTest::newRow("a CR past the 79th character")
        << Reply(0x10, 0xD1, Line(79) + "\rsuite") << 0x10 << line << Line(79);
    // The frame ends before a line's place: nothing after its ETX is taken.
    QTest::newRow("an acknowledgement") << SimulatedCentral::frame(0x06, 0x10, {}) << 0x10 << none << QByteArray();
    // The ETX comes right after the LF, so the text and second ETX that follow the frame's check
    // byte and EOT must not be read as a line.
    QTest::newRow("ETX in the header, text after the frame")
        << SimulatedCentral::frame(0x06, 0x10, "\n") + text + '\x03' << 0x10 << none << QByteArray();
    QTest::newRow("from the other address") << Reply(0x9E, 0xD1, text) << 0x10 << none << QByteArray();
    // In a frame the check byte sits just before the closing byte (03 fb 04 above), so raising it
    // by one leaves only the check wrong.
    QByteArray badCheck = good;
    badCheck[badCheck.size() - 2] = char(badCheck[badCheck.size() - 2] + 1);
    QTest::newRow("bad check byte") << badCheck << 0x10 << none << QByteArray();
    QTest::newRow("no ETX") << good.left(good.indexOf('\x03')) << 0x10 << none << QByteArray();
    // Cutting just after the ETX drops the check byte and the closing byte.
    QTest::newRow("cut after the ETX") << good.left(good.indexOf('\x03') + 1) << 0x10 << none << QByteArray();
    QTest::newRow("no SOH") << good.mid(1) << 0x10 << none << QByteArray();
    QTest::newRow("nothing") << QByteArray() << 0x10 << none << QByteArray();
    // Six bytes reach the command byte but have no text, ETX or check, so the frame is incomplete.
    QTest::newRow("a header alone") << good.left(6) << 0x10 << none << QByteArray();
    // Bytes above 0x7F are kept as they are, not turned into spaces.
    QTest::newRow("accented letters") << Reply(0x10, 0xD1, "\xC9v\xE9nement") << 0x10 << line
                                      << QByteArray("\xC9v\xE9nement");
}

void TestReadoutReply::replies()
{
    QFETCH(QByteArray, received);
    QFETCH(int, address);
    QFETCH(int, kind);
    QFETCH(QByteArray, line);
    GuardedBuffer buffer;
    // The parser and ReadoutParseAgrees both read the view returned by place(), not received
    // itself, so the table's rows also run through the oracle on the very same bytes.
    const QByteArrayView guarded = buffer.place(received.constData(), size_t(received.size()));
    const ReadoutReply reply = ParseReadoutReply(guarded, quint8(address));
    QCOMPARE(int(reply.kind), kind);
    QCOMPARE(reply.line, line);
    QVERIFY(ReadoutParseAgrees(guarded));
}

void TestReadoutReply::randomAndMutatedReplies()
{
    // The fixed seed makes the 200000 inputs the same on every run, and a failure prints its input
    // in hex so it can be replayed as a table row.
    constexpr int Iterations = 200000;
    GuardedBuffer buffer;
    QVERIFY(buffer.isReady());
    QRandomGenerator random(0xD1D2);
    // The seeds cover both addresses, both log commands, an empty line, texts of 78, 79 and 120
    // characters, and a header with another command.
    const QByteArrayList seeds{
        Reply(0x10, 0xD1, "12/12/26 MES"), Reply(0x9E, 0xD2, "Porte ouverte"), Reply(0x10, 0xD1, {}),
        Reply(0x10, 0xD2, Line(79)),       Reply(0x9E, 0xD1, Line(78)),        Reply(0x10, 0x20, Line(120))};
    int lines = 0;
    for (int i = 0; i < Iterations; ++i) {
        const QByteArray input = MutateFrame(seeds[random.bounded(int(seeds.size()))], random, Interesting);
        const QByteArrayView received = buffer.place(input.constData(), size_t(input.size()));
        if (!ReadoutParseAgrees(received))
            QFAIL(qPrintable(QStringLiteral("parse disagrees on %1").arg(QString::fromLatin1(input.toHex(' ')))));
        // Every input is parsed at LocalFrameAddress, so the line count also covers mutations that
        // break the address check.
        lines += ParseReadoutReply(received, LocalFrameAddress).kind == ReadoutReply::Kind::Line;
    }
    // At least one mutated input must still parse as a line; otherwise the loop would only be
    // showing that every input is rejected.
    QVERIFY(lines > 0);
}

QTEST_GUILESS_MAIN(TestReadoutReply)
#include "test_readout_reply.moc"
