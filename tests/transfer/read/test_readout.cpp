// Whole read-outs from the simulated central over a pseudo-terminal, TCP
// (plain and enciphered) and a modem call, and the faults of the line: the
// lines arrive in order, each once, and the requests follow the rules
// (0x10 until a line has come, 0x11 after an answer, 0x12 after a lost one).

#include "link/link_delays.h"
#include "link/session_link.h"
#include "sim/readout_log.h"
#include "support/central_on_carrier.h"
#include "support/resent_requests.h"
#include "transfer/read/readout.h"

#include <QEventLoop>
#include <QTest>

using Misbehaviour = SimulatedCentral::Misbehaviour;
using Outcome = Readout::Outcome;

namespace {

constexpr int Patience = 60000;
// For the tests of the reply time-out; the others await the central's
// replies as long as the program does, as on a busy machine a short wait
// would ask for a line again.
constexpr int ShortReplyTimeout = 300;

QStringList Texts(const QList<QByteArray> &lines)
{
    QStringList texts;
    for (const QByteArray &line : lines)
        texts << QString::fromLatin1(line);
    return texts;
}

// A request goes again as 0x10 until a line has come, then as 0x12.
const IsResend<quint8> ResentRequest = [](quint8 first, quint8 next) {
    return (first == 0x10 && next == 0x10) || (first == 0x11 && next == 0x12);
};
const IsResend<QByteArray> ResentRequestFrame = [](const QByteArray &first, const QByteArray &next) {
    return ResentRequest(quint8(first.back()), quint8(next.back()));
};

// The simulated central with a log on the chosen carrier, and a read-out
// form's link and read-out between them.
struct ReadoutBench {
    CentralOnCarrier farEnd;
    SimulatedCentral &central;
    FakeLinkEnvironment &environment;
    SimulatedReadoutLog log;
    std::unique_ptr<SessionLink> link;
    std::unique_ptr<Readout> readout;
    QStringList lines;
    QList<int> progress;
    QList<Outcome> outcomes;

    ReadoutBench(const QList<QByteArray> &logLines, Carrier carrier = Carrier::PseudoTerminal,
                 ReadoutLog which = ReadoutLog::History, int replyTimeout = LinkDelays::ReplyTimeout)
        : farEnd(carrier)
        , central(farEnd.central)
        , environment(farEnd.environment)
        , log(quint8(which), logLines)
    {
        log.serve(central);
        const SessionProfile profile =
            which == ReadoutLog::History ? SessionProfiles::History() : SessionProfiles::Recorder();
        link = std::make_unique<SessionLink>(environment,
                                             ShortWaits(profile, replyTimeout, 2, LinkDelays::AccessCheckSlow));
        link->AttachSerialReader();
        readout = std::make_unique<Readout>(*link, which, replyTimeout);
        QObject::connect(readout.get(), &Readout::lineReceived, [this](const QString &line) { lines << line; });
        QObject::connect(readout.get(), &Readout::progressed, [this](int count) { progress << count; });
        QObject::connect(readout.get(), &Readout::finished, [this](Outcome outcome) { outcomes << outcome; });
        QObject::connect(link.get(), &SessionLink::accessGranted, readout.get(), &Readout::start);
        QObject::connect(link.get(), &SessionLink::linkFailed, readout.get(), &Readout::linkLost);
    }

    // Connects, reads once access is granted, and waits for the end.
    bool run()
    {
        if (!link->Connect({"307/xxx", 3, "123456"}))
            return false;
        QEventLoop loop;
        QObject::connect(readout.get(), &Readout::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        QObject::connect(link.get(), &SessionLink::accessRefused, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        QTimer::singleShot(Patience, &loop, &QEventLoop::quit);
        loop.exec();
        return !outcomes.isEmpty();
    }
};

QList<quint8> Requests(std::initializer_list<int> bytes)
{
    QList<quint8> requests;
    for (int b : bytes)
        requests << quint8(b);
    return requests;
}

} // namespace

class TestReadout : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { EndModemCall(); }
    void wholeLog_data();
    void wholeLog();
    void emptyLog();
    void faults_data();
    void faults();
    void threeMissesFail();
    void unusualRepliesReadWhole_data();
    void unusualRepliesReadWhole();
    void lateReplyIsNotTheNextLine();
    void stopAsksNothingMore();
    void refusedAccessReadsNothing();
};

void TestReadout::wholeLog_data()
{
    QTest::addColumn<int>("carrier");
    QTest::addColumn<int>("log");
    QTest::addColumn<int>("count");
    QTest::newRow("history, pseudo-terminal") << int(Carrier::PseudoTerminal) << 0xD1 << 600;
    QTest::newRow("recorder, TCP") << int(Carrier::Tcp) << 0xD2 << 600;
    QTest::newRow("history, enciphered TCP") << int(Carrier::EncipheredTcp) << 0xD1 << 300;
    QTest::newRow("recorder, modem call") << int(Carrier::Modem) << 0xD2 << 40;
}

// Several hundred lines, in order, each once; the gauge counts the final
// empty reply too; the requests are 0x10 then 0x11 for every line after it.
void TestReadout::wholeLog()
{
    QFETCH(int, carrier);
    QFETCH(int, log);
    QFETCH(int, count);
    const QList<QByteArray> logLines = NumberedLog(count);
    ReadoutBench bench(logLines, Carrier(carrier), ReadoutLog(log));
    QVERIFY(bench.run());
    QCOMPARE(bench.outcomes, QList<Outcome>{Outcome::Completed});
    QStringList expected;
    for (const QByteArray &line : logLines)
        expected << QString::fromLatin1(line); // Latin-1 and Windows-1252 agree on é
    QCOMPARE(bench.lines, expected);
    QCOMPARE(bench.progress.size(), count + 1);
    QCOMPARE(bench.progress.last(), count + 1);
    QCOMPARE(bench.readout->ReadoutLineCount(), count + 1);
    QList<quint8> requests{0x10};
    for (int n = 0; n < count; ++n)
        requests << 0x11;
    QCOMPARE(bench.log.requests(), requests);
    QVERIFY(!bench.link->AccessAccepted());
}

void TestReadout::emptyLog()
{
    ReadoutBench bench({});
    QVERIFY(bench.run());
    QCOMPARE(bench.outcomes, QList<Outcome>{Outcome::Completed});
    QVERIFY(bench.lines.isEmpty());
    QCOMPARE(bench.progress, QList<int>{1});
    QCOMPARE(bench.log.requests(), Requests({0x10}));
}

// Each fault on one reply of a five-line log: the log still comes whole
// and in order, and the requests say what the program saw. The requests are
// counted from 1, without their resends.
void TestReadout::faults_data()
{
    QTest::addColumn<int>("carrier");
    QTest::addColumn<int>("request");
    QTest::addColumn<Misbehaviour>("fault");
    QTest::addColumn<int>("replyTimeout");
    QTest::addColumn<QList<quint8>>("requests");
    const int pty = int(Carrier::PseudoTerminal);
    const int tcp = int(Carrier::Tcp);
    const int shortTimeout = ShortReplyTimeout;
    const int programTimeout = LinkDelays::ReplyTimeout;
    const QList<quint8> clean = Requests({0x10, 0x11, 0x11, 0x11, 0x11, 0x11});
    const QList<quint8> lostThird = Requests({0x10, 0x11, 0x11, 0x12, 0x11, 0x11, 0x11});
    QTest::newRow("first reply lost") << pty << 1 << Misbehaviour::Silence << shortTimeout
                                      << Requests({0x10, 0x10, 0x11, 0x11, 0x11, 0x11, 0x11});
    QTest::newRow("a reply lost after some lines") << pty << 3 << Misbehaviour::Silence << shortTimeout << lostThird;
    QTest::newRow("bad check byte") << pty << 3 << Misbehaviour::BadCheckByte << shortTimeout << lostThird;
    QTest::newRow("other address") << tcp << 3 << Misbehaviour::WrongAddress << shortTimeout << lostThird;
    QTest::newRow("split reply, pseudo-terminal") << pty << 3 << Misbehaviour::SplitWrites << programTimeout << clean;
    QTest::newRow("split reply, TCP") << tcp << 3 << Misbehaviour::SplitWrites << programTimeout << clean;
    QTest::newRow("stale acknowledgement before the reply")
        << tcp << 3 << Misbehaviour::TwoFramesInOneWrite << programTimeout << clean;
    QTest::newRow("reply twice") << pty << 3 << Misbehaviour::DuplicateReply << programTimeout << clean;
}

void TestReadout::faults()
{
    QFETCH(int, carrier);
    QFETCH(int, request);
    QFETCH(Misbehaviour, fault);
    QFETCH(int, replyTimeout);
    QFETCH(QList<quint8>, requests);
    const QList<QByteArray> logLines = NumberedLog(5);
    ReadoutBench bench(logLines, Carrier(carrier), ReadoutLog::History, replyTimeout);
    bench.central.setReplyDelayMs(ShortReplyTimeout / 3);
    PlaceFaults(bench.central, {{request, 1, fault}}, ResentRequestFrame);
    QVERIFY(bench.run());
    QCOMPARE(bench.outcomes, QList<Outcome>{Outcome::Completed});
    QCOMPARE(bench.lines, Texts(logLines));
    const QList<quint8> sent = bench.log.requests();
    QCOMPARE(replyTimeout < LinkDelays::ReplyTimeout ? WithoutExtraResends(sent, requests, ResentRequest) : sent,
             requests);
}

// Three requests in a row without a valid reply end the read-out; the
// lines already read stay. A damaged reply counts as no reply.
void TestReadout::threeMissesFail()
{
    const QList<QByteArray> logLines = NumberedLog(5);
    ReadoutBench bench(logLines, Carrier::PseudoTerminal, ReadoutLog::History, ShortReplyTimeout);
    PlaceFaults(bench.central,
                {{3, 1, Misbehaviour::BadCheckByte}, {3, 2, Misbehaviour::Silence}, {3, 3, Misbehaviour::Silence}},
                ResentRequestFrame);
    QVERIFY(bench.run());
    QCOMPARE(bench.outcomes, QList<Outcome>{Outcome::Failed});
    QCOMPARE(bench.lines, Texts(logLines.mid(0, 2)));
    const QList<quint8> expected = Requests({0x10, 0x11, 0x11, 0x12, 0x12});
    QCOMPARE(WithoutExtraResends(bench.log.requests(), expected, ResentRequest), expected);
    QVERIFY(!bench.link->AccessAccepted());
}

void TestReadout::unusualRepliesReadWhole_data()
{
    QTest::addColumn<int>("carrier");
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("the log's header, pseudo-terminal") << int(Carrier::PseudoTerminal) << QByteArray("\n\xD1");
    QTest::newRow("another header, pseudo-terminal") << int(Carrier::PseudoTerminal) << QByteArray("\x7F ");
    QTest::newRow("the recorder's command, TCP") << int(Carrier::Tcp) << QByteArray("\n\xD2");
    QTest::newRow("NULs, TCP") << int(Carrier::Tcp) << QByteArray(2, '\0');
    QTest::newRow("the log's header, enciphered TCP") << int(Carrier::EncipheredTcp) << QByteArray("\n\xD1");
    QTest::newRow("no item marker, modem call") << int(Carrier::Modem) << QByteArray("\xD1\xD1");
}

// Whatever the two bytes before each line, and with lines longer than a
// line may be or holding line ends, the log comes whole: the first 79
// characters of a long line, a line end inside a line as a space, and no
// request sent twice.
void TestReadout::unusualRepliesReadWhole()
{
    QFETCH(int, carrier);
    QFETCH(QByteArray, header);
    QList<QByteArray> logLines = NumberedLog(6);
    logLines[1] = QByteArray(79, 'L') + "... la suite";
    logLines[2] = QByteArray(200, 'M');
    logLines[3] = "Porte\rouverte\r\nzone\n3";
    ReadoutBench bench(logLines, Carrier(carrier));
    bench.log.lineHeader = header;
    QVERIFY(bench.run());
    QCOMPARE(bench.outcomes, QList<Outcome>{Outcome::Completed});
    QStringList expected = Texts(logLines);
    expected[1] = QString(79, 'L');
    expected[2] = QString(79, 'M');
    expected[3] = QStringLiteral("Porte ouverte  zone 3");
    QCOMPARE(bench.lines, expected);
    QCOMPARE(bench.log.requests(), Requests({0x10, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}));
}

// A reply that comes after its request went again: both answers come, and
// the second is not taken for the line after it.
void TestReadout::lateReplyIsNotTheNextLine()
{
    const QList<QByteArray> logLines = NumberedLog(5);
    ReadoutBench bench(logLines, Carrier::PseudoTerminal, ReadoutLog::History, ShortReplyTimeout);
    bench.central.setReplyDelayMs(ShortReplyTimeout + ShortReplyTimeout / 2);
    PlaceFaults(bench.central, {{3, 1, Misbehaviour::LateReply}}, ResentRequestFrame);
    QVERIFY(bench.run());
    QCOMPARE(bench.outcomes, QList<Outcome>{Outcome::Completed});
    QCOMPARE(bench.lines, Texts(logLines));
    const QList<quint8> expected = Requests({0x10, 0x11, 0x11, 0x12, 0x11, 0x11, 0x11});
    QCOMPARE(WithoutExtraResends(bench.log.requests(), expected, ResentRequest), expected);
}

void TestReadout::stopAsksNothingMore()
{
    ReadoutBench bench(NumberedLog(50));
    QObject::connect(bench.readout.get(), &Readout::lineReceived, [&bench] {
        if (bench.lines.size() == 10)
            bench.readout->stop();
    });
    QVERIFY(bench.run());
    QCOMPARE(bench.outcomes, QList<Outcome>{Outcome::Stopped});
    QTest::qWait(2 * ShortReplyTimeout);
    QCOMPARE(bench.lines.size(), 10);
    QCOMPARE(bench.log.requests().size(), 10);
    QVERIFY(!bench.link->AccessAccepted());
}

void TestReadout::refusedAccessReadsNothing()
{
    ReadoutBench bench(NumberedLog(5), Carrier::Tcp);
    bench.log.accessLetter = 'f';
    QVERIFY(!bench.run());
    QVERIFY(bench.log.requests().isEmpty());
    QCOMPARE(bench.environment.messages, QStringList{"Erreur|Code accès distant refusé"});
    QTRY_VERIFY(!bench.central.hasClient()); // the connection is closed
}

QTEST_GUILESS_MAIN(TestReadout)
#include "test_readout.moc"
