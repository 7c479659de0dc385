// The monitoring session against the simulated central on a loopback port:
// the login, the keep-alive, the routing of the central's lines and the ends
// of the connection.

#include "supervision/monitoring_central.h"
#include "supervision/monitoring_session.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

using namespace Qt::StringLiterals;

namespace {

constexpr MonitoringDelays ShortDelays{400, 100};


// The Contact ID rule, checked apart from the program's code: the 16 values
// of a line ('0' counting 10, 'B'-'F' 11-15) add up to a multiple of 15.
bool CheckDigitHolds(const QByteArray &line)
{
    int sum = 0;
    for (char c : line)
        sum += c == '0' ? 10 : (c >= 'B' && c <= 'F') ? c - 'B' + 11 : c - '0';
    return line.size() == 16 && sum % 15 == 0;
}

struct Peer {
    SimulatedCentral central;
    MonitoringSession session;

    explicit Peer(MonitoringDelays delays = ShortDelays)
        : session(delays)
    {
        QVERIFY(central.listenTcp());
        session.setAccount("1234");
        session.setRemoteAccessCode("123");
    }
    void connectSession()
    {
        session.open(u"127.0.0.1"_s, central.tcpPort());
        QTRY_VERIFY(Written(central).contains("1234003123000001"));
    }
    void logIn()
    {
        connectSession();
        central.writeRaw(LoginAccepted);
        QTRY_VERIFY(session.loggedIn());
    }
};

// The TCP_NODELAY option of the socket connected to `port`, as the system
// holds it; -1 when no such socket is found.
int NoDelayOfSocketTo(quint16 port)
{
    for (const ConnectionEnd &end : ConnectionEnds()) {
        int value = 0;
        socklen_t valueSize = sizeof value;
        if (end.peerPort == port && ::getsockopt(end.fd, IPPROTO_TCP, TCP_NODELAY, &value, &valueSize) == 0)
            return value;
    }
    return -1;
}

} // namespace

class TestMonitoringSession : public QObject {
    Q_OBJECT
private slots:
    void loginThenKeepAlive();
    void linesLeaveAtOnce();
    void repliesTellALineRead();
    void lineBeforeLoginIsRefusal();
    void noLoginClosesAtDeadline();
    void routing_data();
    void routing();
    void longLineIsCut();
    void subFormPausesKeepAlive();
    void centralClosing_data();
    void centralClosing();
    void noCentral();
    void eventLinesOnlyWhileConnected();
    void destroyedWhileConnected();
};

void TestMonitoringSession::loginThenKeepAlive()
{
    Peer peer;
    QSignalSpy deadline(&peer.session, &MonitoringSession::loginDeadlinePassed);
    peer.connectSession();
    QVERIFY(CheckDigitHolds(Written(peer.central).first(16)));
    QVERIFY(!peer.session.loggedIn());
    peer.central.writeRaw(LoginAccepted);
    QTRY_VERIFY(peer.session.loggedIn());
    // The periodic test line, every keep-alive interval.
    QTRY_VERIFY(Written(peer.central).count("1234181602010015") >= 2);
    QTRY_COMPARE(deadline.size(), 1);
    QCOMPARE(deadline.first().first().toBool(), true);
    QVERIFY(peer.central.hasClient());
    // Stop: logged out and closed, nothing more sent.
    peer.session.stop();
    QVERIFY(!peer.session.loggedIn());
    QVERIFY(!peer.session.isOpen());
}

// Each line is one message: the socket asks the system to send every write
// at once, never held back to go with the next.
void TestMonitoringSession::linesLeaveAtOnce()
{
    Peer peer;
    peer.logIn();
    QCOMPARE(NoDelayOfSocketTo(peer.central.tcpPort()), 1);
}

// How long the last line has gone without a reply: from the login and each
// line sent, until the central's next reply line; a line of its log or a
// line of another account tells nothing.
void TestMonitoringSession::repliesTellALineRead()
{
    Peer peer(MonitoringDelays{}); // no test line meanwhile
    QCOMPARE(peer.session.unansweredFor(), -1);
    peer.connectSession();
    QVERIFY(peer.session.unansweredFor() >= 0);
    peer.central.writeRaw(LoginAccepted);
    QTRY_VERIFY(peer.session.loggedIn());
    QCOMPARE(peer.session.unansweredFor(), -1);
    peer.session.setActiveSubForm(MonitoringSession::SectorCommands);
    peer.session.sendEvent("18340200000");
    QVERIFY(peer.session.unansweredFor() >= 0);
    peer.central.writeRaw("1234 H 14/12 10:05 Arret secteur 1");
    QSignalSpy history(&peer.session, &MonitoringSession::historyLine);
    QTRY_COMPARE(history.size(), 1);
    peer.central.writeRaw("5678 C 0\xd4\xff");
    QTRY_VERIFY(ConnectionQuiet(peer.central));
    QVERIFY(peer.session.unansweredFor() >= 0);
    QSignalSpy replies(&peer.session, &MonitoringSession::replyReceived);
    peer.central.writeRaw("1234 C 0\xd4\xff");
    QTRY_COMPARE(replies.size(), 1);
    QCOMPARE(peer.session.unansweredFor(), -1);
    // With no sub-form shown, a reply still tells that the central has read.
    peer.session.setActiveSubForm(MonitoringSession::NoSubForm);
    peer.session.sendEvent("18160201001");
    QVERIFY(peer.session.unansweredFor() >= 0);
    peer.central.writeRaw("1234 C 0\xd1" "ok");
    QTRY_COMPARE(peer.session.unansweredFor(), -1);
}

void TestMonitoringSession::lineBeforeLoginIsRefusal()
{
    Peer peer;
    QSignalSpy refused(&peer.session, &MonitoringSession::loginRefused);
    peer.connectSession();
    peer.central.writeRaw("1234 H bonjour");
    QTRY_COMPARE(refused.size(), 1);
    peer.central.writeRaw("1234 C 0\xff" "r"_ba);
    QTRY_COMPARE(refused.size(), 2);
    QVERIFY(!peer.session.loggedIn());
    // A valid reply within the deadline still logs the session in.
    peer.central.writeRaw(LoginAccepted);
    QTRY_VERIFY(peer.session.loggedIn());
}

void TestMonitoringSession::noLoginClosesAtDeadline()
{
    Peer peer;
    QSignalSpy deadline(&peer.session, &MonitoringSession::loginDeadlinePassed);
    QSignalSpy disconnected(&peer.session, &MonitoringSession::disconnected);
    peer.connectSession();
    QTRY_COMPARE(deadline.size(), 1);
    QCOMPARE(deadline.first().first().toBool(), false);
    QVERIFY(!peer.session.isOpen());
    QTRY_VERIFY(!peer.central.hasClient());
    QCOMPARE(disconnected.size(), 0);
}

void TestMonitoringSession::routing_data()
{
    QTest::addColumn<int>("subForm");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<QByteArrayList>("replies");
    QTest::addColumn<int>("inputChanges");
    QTest::newRow("history") << 0 << "1234 H Marche totale"_ba << QStringList{u"Marche totale"_s} << QByteArrayList{}
                             << 0;
    QTest::newRow("history, Windows-1252") << 0 << "1234 H Arr\xeat"_ba << QStringList{u"Arrêt"_s}
                                           << QByteArrayList{} << 0;
    QTest::newRow("input notice, no display") << 0 << "1234 H #event input 3"_ba << QStringList{}
                                              << QByteArrayList{} << 0;
    // A notice never reaches the history, whatever display is shown.
    QTest::newRow("input notice, display") << 101 << "1234 H #event input 3"_ba << QStringList{}
                                           << QByteArrayList{} << 1;
    QTest::newRow("input notice, other display") << 103 << "1234 H #event input 3"_ba << QStringList{}
                                                 << QByteArrayList{} << 0;
    QTest::newRow("history, display") << 104 << "1234 H Arret S2"_ba << QStringList{u"Arret S2"_s}
                                      << QByteArrayList{} << 0;
    QTest::newRow("reply, no sub-form") << 0 << "1234 C 0\xd0\x12"_ba << QStringList{} << QByteArrayList{} << 0;
    QTest::newRow("reply, sub-form") << 102 << "1234 C 0\xd0\x12"_ba << QStringList{} << QByteArrayList{"0\xd0\x12"_ba}
                                     << 0;
    QTest::newRow("other account") << 102 << "4321 C 0\xd0"_ba << QStringList{} << QByteArrayList{} << 0;
    QTest::newRow("other marker") << 102 << "1234 X C 0\xd0"_ba << QStringList{} << QByteArrayList{} << 0;
    QTest::newRow("garbage") << 102 << "\x01\x02\x03"_ba << QStringList{} << QByteArrayList{} << 0;
    // Two lines in one read are one line.
    QTest::newRow("two lines in one read") << 0 << "1234 H un1234 H deux"_ba << QStringList{u"un1234 H deux"_s}
                                           << QByteArrayList{} << 0;
    QTest::newRow("NUL ends the text") << 0 << "1234 H avant\0apres"_ba << QStringList{u"avant"_s}
                                       << QByteArrayList{} << 0;
}

void TestMonitoringSession::routing()
{
    QFETCH(int, subForm);
    QFETCH(QByteArray, line);
    Peer peer;
    peer.logIn();
    peer.session.setActiveSubForm(subForm);
    QSignalSpy history(&peer.session, &MonitoringSession::historyLine);
    QSignalSpy replies(&peer.session, &MonitoringSession::replyReceived);
    QSignalSpy inputChanges(&peer.session, &MonitoringSession::inputChanged);
    peer.central.writeRaw(line);
    // Lines that lead nowhere leave no sign: wait until the line is read.
    QTRY_VERIFY(ConnectionQuiet(peer.central));
    QStringList historyTexts;
    for (const QList<QVariant> &signal : history)
        historyTexts << signal.first().toString();
    QByteArrayList replyPayloads;
    for (const QList<QVariant> &signal : replies)
        replyPayloads << signal.first().toByteArray();
    QTEST(historyTexts, "history");
    QTEST(replyPayloads, "replies");
    QTEST(int(inputChanges.size()), "inputChanges");
}

void TestMonitoringSession::longLineIsCut()
{
    Peer peer;
    peer.logIn();
    QSignalSpy history(&peer.session, &MonitoringSession::historyLine);
    peer.central.writeRaw("1234 H " + QByteArray(300, 'x'));
    QTRY_COMPARE(history.size(), 1);
    QTRY_VERIFY(ConnectionQuiet(peer.central));
    QCOMPARE(history.size(), 1);
    QCOMPARE(history.first().first().toString(), QString(159 - 7, 'x'));
}

void TestMonitoringSession::subFormPausesKeepAlive()
{
    Peer peer;
    peer.logIn();
    QTRY_VERIFY(Written(peer.central).contains("1234181602010015"));
    peer.session.setActiveSubForm(MonitoringSession::ModuleStates);
    // A test line sent before is in the records before they are cleared.
    QTRY_VERIFY(ConnectionQuiet(peer.central));
    peer.central.clearRecords();
    QTest::qWait(300);
    QVERIFY(!Written(peer.central).contains("1234181602010015"));
    peer.session.sendEvent("18150000000");
    peer.session.setActiveSubForm(MonitoringSession::NoSubForm);
    QTRY_VERIFY(Written(peer.central).contains("1234181602010015"));
    QVERIFY(Written(peer.central).startsWith("123418150000000"));
    QVERIFY(CheckDigitHolds(Written(peer.central).first(16)));
}

// The central closing the connection ends the session; its reset of the
// connection is a socket error. Either way the displays learn it first.
void TestMonitoringSession::centralClosing_data()
{
    QTest::addColumn<bool>("reset");
    QTest::newRow("closed") << false;
    QTest::newRow("reset") << true;
}

void TestMonitoringSession::centralClosing()
{
    QFETCH(bool, reset);
    Peer peer;
    peer.logIn();
    QStringList events;
    connect(&peer.session, &MonitoringSession::connectionLost, &peer.session, [&] { events << u"lost"_s; });
    connect(&peer.session, &MonitoringSession::disconnected, &peer.session, [&] { events << u"disconnected"_s; });
    connect(&peer.session, &MonitoringSession::failed, &peer.session,
            [&](const QString &text) { events << text; });
    if (reset)
        peer.central.resetConnection();
    else
        peer.central.dropConnection();
    QTRY_COMPARE(events.size(), 2);
    QCOMPARE(events, (QStringList{u"lost"_s, reset ? u"Erreur connexion centrale"_s : u"disconnected"_s}));
    QVERIFY(!peer.session.loggedIn());
    QVERIFY(!peer.session.isOpen());
    QTest::qWait(50);
    QCOMPARE(events.size(), 2);
}

void TestMonitoringSession::noCentral()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    MonitoringSession session(ShortDelays);
    QSignalSpy failed(&session, &MonitoringSession::failed);
    session.open(u"127.0.0.1"_s, port);
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toString(), u"Pas de réponse de la centrale"_s);
    QVERIFY(!session.isOpen());
}

void TestMonitoringSession::eventLinesOnlyWhileConnected()
{
    MonitoringSession session(ShortDelays);
    session.setAccount("1234");
    session.sendEvent("18150000000"); // dropped: no connection, no failure
    QVERIFY(!session.isOpen());
}


// Destroying a logged-in session closes its socket without running its own
// end-of-connection handlers on members already gone.
void TestMonitoringSession::destroyedWhileConnected()
{
    SimulatedCentral central;
    QVERIFY(central.listenTcp());
    auto *session = new MonitoringSession(ShortDelays);
    session->setAccount("1234");
    session->setRemoteAccessCode("123");
    session->open(u"127.0.0.1"_s, central.tcpPort());
    QTRY_VERIFY(Written(central).contains("1234003123000001"));
    central.writeRaw(LoginAccepted);
    QTRY_VERIFY(session->loggedIn());

    QObject watcher;
    bool reportedWhileDying = false;
    connect(session, &MonitoringSession::disconnected, &watcher, [&] { reportedWhileDying = true; });
    delete session;
    QVERIFY(!reportedWhileDying);
}

QTEST_GUILESS_MAIN(TestMonitoringSession)
#include "test_monitoring_session.moc"
