/*
 * Tests Com_rs232 first with chunks fed straight to FindModemReply and ReceiveBytes, then with
 * whole exchanges against SimulatedCentral over a pseudo-terminal. ReceiveBytes gathers chunks
 * into the buffer that receivedBytes returns and drops bytes before SOH. When a chunk completes
 * something, it emits ownerWakeUp, carrying OwnerCode, together with lineActivity. For text not
 * read as a frame, it emits modemReplied with the result and empties the buffer. The port tests
 * open by environment.com or by a given modem path, send, report failures through
 * environment.messages, and expect the port to close when the line vanishes.
 */
#include "link/com_rs232.h"
#include "link/modem_reply.h"
#include "sim/simulated_central.h"
#include "support/fake_link_environment.h"

#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int Patience = 10000; // generous: the CI machine may be loaded

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace

class TestComRs232 : public QObject {
    Q_OBJECT
private slots:
    void findModemReply_data();
    void findModemReply();
    void receiveBytes_data();
    void receiveBytes();
    void exchangeOverPseudoTerminal();
    void replyInTwoWritesWakesOnce();
    void modemReplyOverPseudoTerminal();
    void busyOrMissingPortIsReported();
    void openWhilePortOpenKeepsIt();
    void vanishedLineClosesThePort();
};

// FindModemReply tries the result words in a fixed order and returns the first one found anywhere
// in the text, so 'CONNECT OK' gives ModemOk. Matching is case-sensitive, needs the whole word,
// and does not stop at a NUL byte.
void TestComRs232::findModemReply_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("reply");
    QTest::newRow("empty") << QByteArray() << int(ModemNone);
    QTest::newRow("echo alone") << QByteArray("ATDT0123\r") << int(ModemNone);
    QTest::newRow("echo and OK") << QByteArray("AT\r\r\nOK\r\n") << int(ModemOk);
    QTest::newRow("CONNECT with a speed") << QByteArray("\r\nCONNECT 2400/ARQ\r") << int(ModemConnect);
    QTest::newRow("OK comes first in the table") << QByteArray("CONNECT OK\r") << int(ModemOk);
    QTest::newRow("RING") << QByteArray("\r\nRING\r\n") << int(ModemRing);
    QTest::newRow("NO CARRIER") << QByteArray("NO CARRIER\r") << int(ModemNoCarrier);
    QTest::newRow("ERROR") << QByteArray("ERROR\r") << int(ModemError);
    QTest::newRow("NO DIALTONE") << QByteArray("NO DIALTONE\r") << int(ModemNoDialtone);
    QTest::newRow("BUSY") << QByteArray("BUSY\r") << int(ModemBusy);
    QTest::newRow("NO ANSWER") << QByteArray("NO ANSWER\r") << int(ModemNoAnswer);
    QTest::newRow("letter case counts") << QByteArray("ok\r") << int(ModemNone);
    QTest::newRow("a reply cut short") << QByteArray("CONNEC") << int(ModemNone);
    QTest::newRow("a NUL does not end the text") << QByteArray("\0BUSY", 5) << int(ModemBusy);
}

void TestComRs232::findModemReply()
{
    QFETCH(QByteArray, text);
    QFETCH(int, reply);
    QCOMPARE(int(FindModemReply(text)), reply);
}

void TestComRs232::receiveBytes_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<int>("modemResult");
    QTest::addColumn<int>("wakes");

    const QByteArray ack = hex("01061002031004");
    const QByteArray accessReply = SimulatedCentral::frame(0x06, 0x10,
                                                           QByteArray("\n\xFF"
                                                                      "a",
                                                                      3));
    QTest::newRow("frame") << QList<QByteArray>{ack} << ack << 0 << 1;
    // Only the newest frame is kept: when two frames come in one chunk, the buffer holds the
    // access reply, and the owner is woken once.
    QTest::newRow("two frames in one chunk: the last remains")
        << QList<QByteArray>{ack + accessReply} << accessReply << 0 << 1;
    QTest::newRow("noise before SOH is dropped") << QList<QByteArray>{"xyz" + ack} << ack << 0 << 1;
    // The first three bytes wake nothing; the rest ends with EOT and wakes the owner once for the
    // whole frame.
    QTest::newRow("frame in two chunks: woken at EOT only")
        << QList<QByteArray>{ack.left(3), ack.mid(3)} << ack << 0 << 1;
    QTest::newRow("echo and OK: modem reply, buffer emptied")
        << QList<QByteArray>{"AT\r\r\nOK\r\n"} << QByteArray() << int(ModemOk) << 1;
    // The echo alone wakes the owner without a modem reply and stays buffered. The OK in the next
    // chunk is then found in the joined text, which gives two wakes but a single modemReplied, and
    // empties the buffer.
    QTest::newRow("echo alone, OK in the next chunk")
        << QList<QByteArray>{"ATDT0123\r", "\r\nOK\r\n"} << QByteArray() << int(ModemOk) << 2;
    QTest::newRow("echo alone stays in the buffer")
        << QList<QByteArray>{"ATDT0123\r"} << QByteArray("ATDT0123\r") << 0 << 1;
    QTest::newRow("CONNECT with a speed")
        << QList<QByteArray>{"\r\nCONNECT 2400\r"} << QByteArray() << int(ModemConnect) << 1;
    QTest::newRow("OK before CONNECT in the table")
        << QList<QByteArray>{"CONNECT OK\r"} << QByteArray() << int(ModemOk) << 1;
    QTest::newRow("NO DIALTONE") << QList<QByteArray>{"NO DIALTONE\r"} << QByteArray() << int(ModemNoDialtone) << 1;
    QTest::newRow("NO ANSWER") << QList<QByteArray>{"NO ANSWER\r"} << QByteArray() << int(ModemNoAnswer) << 1;

    // A modem-address frame whose payload reads "OK", ended by CR: a frame,
    // not a modem reply.
    const QByteArray remote = SimulatedCentral::frame(0x06, 0x9E, QByteArray("\nOK")) + '\r';
    QTest::newRow("modem frame ending with CR") << QList<QByteArray>{remote} << remote << 0 << 1;
    // NO CARRIER in the following chunk is still taken as a modem reply, and it empties the
    // buffer, frame included.
    QTest::newRow("modem frame, then the modem's NO CARRIER")
        << QList<QByteArray>{remote, "\r\nNO CARRIER\r\n"} << QByteArray() << int(ModemNoCarrier) << 2;
    // The trailing EOT keeps the OK before it from being read as a modem reply, so the bytes stay.
    QTest::newRow("EOT chunk is never a modem reply")
        << QList<QByteArray>{QByteArray("OK\x04")} << QByteArray("OK\x04") << 0 << 1;
    // The frame and its CR stay whole in the buffer, trailing 0d included.
    QTest::newRow("bad check: modem parsing runs, finds nothing")
        << QList<QByteArray>{hex("01059E020A414203AA04") + '\r'} << hex("01059E020A414203AA040D") << 0 << 1;

    // The noise cycles through bytes 0x20 to 0x5f, none of them SOH, CR or EOT; no wake is
    // expected for it.
    QByteArray noise;
    for (int i = 0; i < 300; ++i)
        noise += char(0x20 + i % 64);
    // Of the 300 bytes, only the newest 171, from index 129 on, remain.
    QTest::newRow("300 bytes without SOH keep the newest") << QList<QByteArray>{noise} << noise.mid(129) << 0 << 0;
    QTest::newRow("300 bytes without SOH, then a frame") << QList<QByteArray>{noise, ack} << ack << 0 << 1;
}

void TestComRs232::receiveBytes()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QByteArray, buffer);
    QFETCH(int, modemResult);
    QFETCH(int, wakes);

    FakeLinkEnvironment environment;
    Com_rs232 reader(environment);
    // ownerWakeUp carries OwnerCode as its argument, which is checked at the end as 2.
    reader.OwnerCode = 2;
    QSignalSpy woken(&reader, &Com_rs232::ownerWakeUp);
    QSignalSpy activity(&reader, &Com_rs232::lineActivity);
    QSignalSpy replies(&reader, &Com_rs232::modemReplied);
    for (const QByteArray &chunk : chunks)
        reader.ReceiveBytes(chunk);

    QCOMPARE(reader.receivedBytes().toByteArray(), buffer);
    // Only the last modemReplied is compared. Its count must be exactly 1 when a result is
    // expected, so no row may emit two.
    QCOMPARE(replies.isEmpty() ? 0 : replies.last().first().toInt(), modemResult);
    QCOMPARE(replies.size(), modemResult ? 1 : 0);
    QCOMPARE(woken.size(), wakes);
    QCOMPARE(activity.size(), wakes);
    if (wakes > 0)
        QCOMPARE(woken.first().first().toInt(), 2);
}

void TestComRs232::exchangeOverPseudoTerminal()
{
    SimulatedCentral central;
    QVERIFY(central.listenPty());
    FakeLinkEnvironment environment;
    environment.com = central.devicePath();
    Com_rs232 reader(environment);
    reader.OwnerCode = 1;
    QSignalSpy woken(&reader, &Com_rs232::ownerWakeUp);

    QVERIFY(reader.OpenCentralePort());
    // An empty frame at address 0x10; the central answers with the matching 06 frame, which wakes
    // the owner once.
    const QByteArray empty = hex("01051002031004");
    reader.Send(empty);
    QTRY_COMPARE_WITH_TIMEOUT(woken.size(), 1, Patience);
    QCOMPARE(reader.receivedBytes().toByteArray(), hex("01061002031004"));
    QCOMPARE(central.receivedFrames(), QList<QByteArray>{empty});

    // A new send starts from an empty buffer.
    central.setMisbehaviour(SimulatedCentral::Misbehaviour::Silence);
    reader.Send(empty);
    QVERIFY(reader.receivedBytes().isEmpty());
    QVERIFY(environment.messages.isEmpty());
}

void TestComRs232::replyInTwoWritesWakesOnce()
{
    SimulatedCentral central;
    QVERIFY(central.listenPty());
    // The central writes its reply in two parts, 300 ms apart, and the owner must be woken only
    // once both have arrived.
    central.setMisbehaviour(SimulatedCentral::Misbehaviour::SplitWrites);
    central.setSplitDelayMs(300);
    FakeLinkEnvironment environment;
    environment.com = central.devicePath();
    Com_rs232 reader(environment);
    reader.OwnerCode = 1;
    QSignalSpy woken(&reader, &Com_rs232::ownerWakeUp);

    QVERIFY(reader.OpenCentralePort());
    reader.Send(hex("01051002031004"));
    QTRY_COMPARE_WITH_TIMEOUT(woken.size(), 1, Patience);
    QCOMPARE(reader.receivedBytes().toByteArray(), hex("01061002031004"));
    // Waiting another 200 ms shows that no second wake follows the second part.
    QTest::qWait(200);
    QCOMPARE(woken.size(), 1);
}

void TestComRs232::modemReplyOverPseudoTerminal()
{
    SimulatedCentral modem;
    QVERIFY(modem.listenPty());
    FakeLinkEnvironment environment;
    Com_rs232 reader(environment);
    QSignalSpy replies(&reader, &Com_rs232::modemReplied);
    // OpenModemPort takes the path itself rather than environment.com, which stays unset here.
    QVERIFY(reader.OpenModemPort(modem.devicePath()));
    reader.Send("AT\r");
    // Joining rawWrites lets the echoed command arrive in pieces.
    QTRY_COMPARE_WITH_TIMEOUT(modem.rawWrites().join(), QByteArray("AT\r"), Patience);

    // Text without CR waits in the port; the CR hands it over whole.
    modem.writeRaw("AT\r\r\nBU");
    QTest::qWait(200);
    QVERIFY(replies.isEmpty());
    modem.writeRaw("SY\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 1, Patience);
    QCOMPARE(replies.first().first().toInt(), int(ModemBusy));
    QVERIFY(environment.messages.isEmpty());
}

void TestComRs232::busyOrMissingPortIsReported()
{
    SimulatedCentral central;
    QVERIFY(central.listenPty());
    FakeLinkEnvironment environment;
    environment.com = central.devicePath();
    Com_rs232 first(environment);
    // The first reader holds the pseudo-terminal, so the second reader's open must fail.
    QVERIFY(first.OpenCentralePort());

    Com_rs232 second(environment);
    QVERIFY(!second.OpenCentralePort());
    QVERIFY(!second.isPortOpen());
    QCOMPARE(environment.messages, QStringList{central.devicePath() + "|Erreur ouverture ou utilisé."});

    environment.messages.clear();
    // A path that does not exist gives the same message as a port already in use.
    environment.com = QStringLiteral("/dev/varnelis-no-such-port");
    QVERIFY(!second.OpenCentralePort());
    QCOMPARE(environment.messages, QStringList{"/dev/varnelis-no-such-port|Erreur ouverture ou utilisé."});
    QVERIFY(!second.OpenModemPort(environment.com));
    QCOMPARE(environment.messages.size(), 1); // the modem open reports nothing itself
}

void TestComRs232::openWhilePortOpenKeepsIt()
{
    SimulatedCentral modem;
    QVERIFY(modem.listenPty());
    FakeLinkEnvironment environment;
    // The central path points nowhere, so OpenCentralePort succeeds here only by keeping the modem
    // port already open. It reports nothing, and a later Send still reaches the modem.
    environment.com = QStringLiteral("/dev/varnelis-no-such-port");
    Com_rs232 reader(environment);
    QVERIFY(reader.OpenModemPort(modem.devicePath()));
    QVERIFY(reader.OpenCentralePort());
    QVERIFY(environment.messages.isEmpty());
    reader.Send("ATH\r");
    QTRY_COMPARE_WITH_TIMEOUT(modem.rawWrites().join(), QByteArray("ATH\r"), Patience);
}

void TestComRs232::vanishedLineClosesThePort()
{
    SimulatedCentral central;
    QVERIFY(central.listenPty());
    FakeLinkEnvironment environment;
    environment.com = central.devicePath();
    Com_rs232 reader(environment);
    QVERIFY(reader.OpenCentralePort());
    // Once the other end drops, the reader closes its port without any further call.
    central.dropConnection();
    QTRY_VERIFY_WITH_TIMEOUT(!reader.isPortOpen(), Patience);
}

QTEST_GUILESS_MAIN(TestComRs232)
#include "test_com_rs232.moc"
