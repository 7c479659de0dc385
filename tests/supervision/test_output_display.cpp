// The output tests: the panels laid out from the supply reply, and the
// commands against the simulated central's monitoring side, answered or not:
// an output shows what was last asked either way, and no command awaits a
// reply.

#include "supervision/display_peer.h"
#include "supervision/output_display.h"

#include <QSignalSpy>

namespace {

QByteArray SupplyReply(const QList<int> &values)
{
    QByteArray payload = "0\xcd" "a";
    for (int v : values)
        payload += char(v + 0x10);
    return payload;
}

} // namespace

class TestOutputDisplay : public QObject {
    Q_OBJECT
private slots:
    void positionsAndCodes();
    void panelsOfTheSupplyReply();
    void repliesThatLayNothingOut_data();
    void repliesThatLayNothingOut();
    void shortSupplyReplies_data();
    void shortSupplyReplies();
    void shortSupplyReplyAgainstTheCentral();
    void commandAnsweredOrNot_data();
    void commandAnsweredOrNot();
    void commandsGoInOrder();
    void waitingCommandsAtTheClose_data();
    void waitingCommandsAtTheClose();
    void lineWaitsForTheOneBefore_data();
    void lineWaitsForTheOneBefore();
    void silentCentral();
};

void TestOutputDisplay::positionsAndCodes()
{
    QCOMPARE(OutputDisplay::OutputPosition(0, 1), 1);
    QCOMPARE(OutputDisplay::OutputPosition(0, 6), 6);
    QCOMPARE(OutputDisplay::OutputPosition(1, 1), 7);
    QCOMPARE(OutputDisplay::OutputPosition(15, 8), 126);
    QCOMPARE(OutputDisplay::OutputCode(6), u"006"_s);
    QCOMPARE(OutputDisplay::OutputCode(7), u"011"_s);
    QCOMPARE(OutputDisplay::OutputCode(126), u"158"_s);
}

void TestOutputDisplay::panelsOfTheSupplyReply()
{
    LoggedInCentral peer(MonitoringSession::OutputTests);
    peer.side->states[2].fill(0);
    peer.side->states[2][10] = 1; // module 2, without its relay card
    peer.side->states[2][15] = 2; // module 7, with it
    OutputDisplay display(SessionChannel(peer.session), FastPoll);
    peer.attach(display);
    display.start();
    QTRY_VERIFY_WITH_TIMEOUT(display.laidOut(), 10000);
    QCOMPARE(peer.side->bodies, QByteArrayList{"18153401001"});
    QCOMPARE(display.PanelList().size(), 3);
    QCOMPARE(display.PanelList()[0].module, 0);
    QCOMPARE(display.PanelList()[1].module, 2);
    QVERIFY(!display.PanelList()[1].relayCard);
    QCOMPARE(display.PanelList()[2].module, 7);
    QVERIFY(display.PanelList()[2].relayCard);
    QVERIFY(!display.output(1).queued && !display.output(1).on);
}

void TestOutputDisplay::repliesThatLayNothingOut_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("tamper reply") << "0\xcdt"_ba + QByteArray(35, '\x12');
    QTest::newRow("presence reply") << "0\xcc" "p"_ba + QByteArray(35, 'O');
}

void TestOutputDisplay::repliesThatLayNothingOut()
{
    QFETCH(QByteArray, reply);
    StandInChannel channel;
    OutputDisplay display(channel.channel());
    display.start();
    display.Timer_DemandeTimer();
    display.OnReply(reply);
    QVERIFY(!display.laidOut());
    QVERIFY(!display.mayCommand(1));
    display.Timer_DemandeTimer();
    QCOMPARE(channel.bodies, QByteArrayList(2, "18153401001"));
}

// A supply reply that does not reach every EXM module: those it does not
// reach are absent.
void TestOutputDisplay::shortSupplyReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<int>>("modules"); // the panels laid out
    QTest::addColumn<QList<int>>("relayCards");
    QTest::newRow("23 positions") << SupplyReply(QList<int>(23, 1)) << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}
                                  << QList<int>{};
    QTest::newRow("module 2 the last reached") << SupplyReply({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}) << QList<int>{0, 2}
                                               << QList<int>{2};
    QTest::newRow("the central's alone") << SupplyReply({0, 0, 0, 0, 0, 0, 0, 0, 2}) << QList<int>{0} << QList<int>{};
    QTest::newRow("sub-type alone") << "0\xcd" "a"_ba << QList<int>{0} << QList<int>{};
}

void TestOutputDisplay::shortSupplyReplies()
{
    QFETCH(QByteArray, reply);
    StandInChannel channel;
    OutputDisplay display(channel.channel());
    display.start();
    display.Timer_DemandeTimer();
    display.OnReply(reply);
    QVERIFY(display.laidOut());
    QList<int> modules, relayCards;
    for (const OutputDisplay::Panel &panel : display.PanelList()) {
        modules << panel.module;
        if (panel.relayCard)
            relayCards << panel.module;
    }
    QTEST(modules, "modules");
    QTEST(relayCards, "relayCards");
    // Laid out: the relay-card request is not asked again.
    for (int i = 0; i < 3; ++i)
        display.Timer_DemandeTimer();
    QCOMPARE(channel.bodies, QByteArrayList{"18153401001"});
}

// Against the central, a supply reply of 20 positions: the panels come, and
// the commands go.
void TestOutputDisplay::shortSupplyReplyAgainstTheCentral()
{
    LoggedInCentral peer(MonitoringSession::OutputTests);
    peer.side->replacedReplies.insert("18153401001", {SupplyReply({0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2})});
    OutputDisplay display(SessionChannel(peer.session), FastPoll);
    peer.attach(display);
    display.start();
    QTRY_VERIFY_WITH_TIMEOUT(display.laidOut(), 10000);
    QCOMPARE(display.PanelList().size(), 4); // the central, modules 1, 2 and 11
    QCOMPARE(display.PanelList()[3].module, 11);
    display.queueCommand(OutputDisplay::OutputPosition(11, 8), true);
    QTRY_VERIFY_WITH_TIMEOUT(peer.side->bodies.contains("18152000094"), 10000);
    QCOMPARE(peer.side->bodies, (QByteArrayList{"18153401001", "18152000094"}));
    QVERIFY(!display.centralSilent());
}

void TestOutputDisplay::commandAnsweredOrNot_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("answered") << true;
    QTest::newRow("not answered") << false;
}

void TestOutputDisplay::commandAnsweredOrNot()
{
    QFETCH(bool, answered);
    LoggedInCentral peer(MonitoringSession::OutputTests);
    peer.side->states[2][9] = 2;
    peer.side->answerCommands = answered;
    OutputDisplay display(SessionChannel(peer.session), ShortTimeout);
    peer.attach(display);
    display.start();
    QTRY_VERIFY_WITH_TIMEOUT(display.laidOut(), 10000);
    // Module 1, output 1: position 7, code "011". On, then off: the output
    // shows what was asked from the confirmation on.
    for (const bool on : {true, false}) {
        display.queueCommand(7, on);
        QVERIFY(display.output(7).queued);
        QCOMPARE(display.output(7).on, on);
        QTRY_VERIFY_WITH_TIMEOUT(!display.output(7).queued, 10000);
        QCOMPARE(display.output(7).on, on);
        QVERIFY(display.mayCommand(7));
    }
    QTRY_COMPARE(peer.side->bodies.mid(1, 2), (QByteArrayList{"18152000007", "18352000007"}));
    // Never sent again by itself, nor the central told silent.
    QTest::qWait(3 * ShortTimeout.replyTimeout);
    QCOMPARE(peer.side->bodies.count("18152000007"), 1);
    QCOMPARE(peer.side->bodies.count("18352000007"), 1);
    QVERIFY(!display.centralSilent());
}

void TestOutputDisplay::commandsGoInOrder()
{
    StandInChannel channel;
    OutputDisplay display(channel.channel());
    display.start();
    display.Timer_DemandeTimer();
    display.OnReply(SupplyReply(QList<int>(35, 2)));
    display.queueCommand(126, true);
    display.queueCommand(1, true);
    // Asked again while its command waits: the later takes its place.
    display.queueCommand(126, false);
    QVERIFY(!display.output(126).on);
    display.Timer_DemandeTimer();
    QCOMPARE(channel.last(), "18352000126"_ba);
    // A command draws no reply: the next line waits for the central's next
    // reply, whatever it is, and goes a tick after it, or at the time-out.
    QCOMPARE(display.Timer_Demande.interval(), MonitoringPollDelays{}.replyTimeout);
    display.OnReply("0\xd1" "ok");
    QCOMPARE(display.Timer_Demande.interval(), MonitoringPollDelays{}.tick);
    display.Timer_DemandeTimer();
    QCOMPARE(channel.last(), "18152000001"_ba);
    QCOMPARE(display.Timer_Demande.interval(), MonitoringPollDelays{}.replyTimeout);
    QVERIFY(!display.output(1).queued);
    QVERIFY(display.output(1).on);
    QVERIFY(!display.output(126).on);
    QCOMPARE(channel.bodies.count("18152000126"), 0);
    // Then a test line every 50 ticks.
    for (int i = 0; i < 49; ++i)
        display.Timer_DemandeTimer();
    QCOMPARE(channel.bodies.size(), 3);
    display.Timer_DemandeTimer();
    QCOMPARE(channel.last(), "18160201001"_ba);
}

// Closing the display: the commands still waiting go in order while the
// session is up, each at the tick after the central's reply or the time-out,
// the display telling how many remain, and the cycle stops after the last;
// with it ended, none goes, the installer is told which, and each output
// shows again what was last sent to it. Likewise at the tick that finds the
// session ended.
void TestOutputDisplay::waitingCommandsAtTheClose_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("byTheTick"); // the session's end found by the tick, not at the close
    QTest::addColumn<QByteArrayList>("sent");
    QTest::addColumn<QStringList>("notSent");
    QTest::newRow("session up") << true << false
                                << QByteArrayList{"18152000126", "18152000001", "18352000002", "18152000003"}
                                << QStringList();
    const QStringList all{u"Activer sortie 158"_s, u"Activer sortie 001"_s, u"Désactiver sortie 002"_s,
                          u"Activer sortie 003"_s};
    QTest::newRow("session ended, at the close") << false << false << QByteArrayList() << all;
    QTest::newRow("session ended, at the tick") << false << true << QByteArrayList() << all;
}

void TestOutputDisplay::waitingCommandsAtTheClose()
{
    QFETCH(bool, loggedIn);
    QFETCH(bool, byTheTick);
    StandInChannel channel;
    OutputDisplay display(channel.channel());
    QSignalSpy told(&display, &MonitoringPoll::commandsNotSent);
    display.start();
    display.Timer_DemandeTimer();
    display.OnReply(SupplyReply(QList<int>(35, 2)));
    // Output 2 switched on, then asked off.
    display.queueCommand(2, true);
    display.Timer_DemandeTimer();
    channel.bodies.clear();
    for (const auto &[position, on] : {std::pair{126, true}, {1, true}, {2, false}, {3, true}})
        display.queueCommand(position, on);
    channel.loggedIn = loggedIn;
    if (byTheTick)
        display.Timer_DemandeTimer();
    QSignalSpy stopped(&display, &MonitoringPoll::stopped);
    display.stop();
    // One a tick, and the cycle stops after the last.
    QFETCH(QByteArrayList, sent);
    QVERIFY(channel.bodies.isEmpty());
    for (qsizetype n = 1; n <= sent.size(); ++n) {
        QCOMPARE(stopped.size(), 0);
        QCOMPARE(display.linkText(),
                 u"Envoi des commandes en attente : %1."_s.arg(sent.size() - n + 1));
        if (n > 1) {
            QCOMPARE(display.Timer_Demande.interval(), MonitoringPollDelays{}.replyTimeout);
            if (n == 2) {
                // What a reply says is not taken in; it only paces the next.
                display.OnReply(SupplyReply(QList<int>(35, 0)));
                QCOMPARE(display.Timer_Demande.interval(), MonitoringPollDelays{}.tick);
            }
        }
        display.Timer_DemandeTimer();
        QCOMPARE(channel.bodies, sent.first(n));
    }
    QCOMPARE(display.PanelList().size(), 16);
    QCOMPARE(stopped.size(), 1);
    QVERIFY(!display.running());
    QFETCH(QStringList, notSent);
    QCOMPARE(told.size(), notSent.isEmpty() ? 0 : 1);
    if (!notSent.isEmpty())
        QCOMPARE(told.first().first().toStringList(), notSent);
    QCOMPARE(display.output(126).on, loggedIn);
    QCOMPARE(display.output(2).on, !loggedIn);
    for (int position : {1, 2, 3, 126})
        QVERIFY(!display.output(position).queued);
}

// A line that another sender put on the connection a second ago (the
// monitoring form's test line as the display opens) and that no reply has
// followed: the tick waits for the rest of the time-out, or for the reply.
// So does the first command at the close.
void TestOutputDisplay::lineWaitsForTheOneBefore_data()
{
    QTest::addColumn<bool>("closing");
    QTest::addColumn<bool>("replied"); // else the time-out passes
    QTest::newRow("opening, the time-out") << false << false;
    QTest::newRow("opening, a reply") << false << true;
    QTest::newRow("closing, the time-out") << true << false;
    QTest::newRow("closing, a reply") << true << true;
}

void TestOutputDisplay::lineWaitsForTheOneBefore()
{
    QFETCH(bool, closing);
    QFETCH(bool, replied);
    StandInChannel channel;
    OutputDisplay display(channel.channel());
    QByteArray first = "18153401001";
    if (closing) {
        display.start();
        display.Timer_DemandeTimer();
        display.OnReply(SupplyReply(QList<int>(35, 2)));
        display.queueCommand(5, true);
        display.stop();
        channel.bodies.clear();
        first = "18152000005";
    } else {
        display.start();
    }
    channel.unanswered = 1000;
    display.Timer_DemandeTimer();
    QVERIFY(channel.bodies.isEmpty());
    QVERIFY(display.running());
    QCOMPARE(display.Timer_Demande.interval(), MonitoringPollDelays{}.replyTimeout - 1000);
    if (replied) {
        channel.unanswered = -1;
        display.OnReply("0\xd1" "ok");
        QCOMPARE(display.Timer_Demande.interval(), MonitoringPollDelays{}.tick);
    } else {
        channel.unanswered = MonitoringPollDelays{}.replyTimeout;
    }
    display.Timer_DemandeTimer();
    QCOMPARE(channel.bodies, QByteArrayList{first});
}

void TestOutputDisplay::silentCentral()
{
    LoggedInCentral peer(MonitoringSession::OutputTests);
    peer.side->silentTo.insert("18153401001");
    OutputDisplay display(SessionChannel(peer.session), ShortTimeout);
    peer.attach(display);
    display.start();
    QTRY_VERIFY_WITH_TIMEOUT(display.centralSilent(), 10000);
    QVERIFY(!display.laidOut());
    // The request still goes every time-out; the panels come with its answer.
    QTRY_VERIFY_WITH_TIMEOUT(peer.side->bodies.count("18153401001") > 3, 10000);
    peer.side->silentTo.clear();
    QTRY_VERIFY_WITH_TIMEOUT(display.laidOut(), 10000);
    QVERIFY(!display.centralSilent());
}

QTEST_GUILESS_MAIN(TestOutputDisplay)
#include "test_output_display.moc"
