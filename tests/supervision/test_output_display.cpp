// The output tests: the panels laid out from the supply reply, and the
// commands against the simulated central's monitoring side, answered or not:
// an output shows what was last asked either way.

#include "supervision/display_peer.h"
#include "supervision/output_display.h"

using Stage = OutputDisplay::CommandStage;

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
    void commandAnsweredOrNot_data();
    void commandAnsweredOrNot();
    void commandsGoInOrder();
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
    QVERIFY(display.output(1).stage == Stage::None && !display.output(1).on);
}

void TestOutputDisplay::repliesThatLayNothingOut_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("23 positions") << SupplyReply(QList<int>(23, 2));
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
    // 24 positions are enough: the last EXM module's is the 24th.
    display.OnReply(SupplyReply(QList<int>(24, 2)));
    QVERIFY(display.laidOut());
    QCOMPARE(display.PanelList().size(), 16);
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
    OutputDisplay display(SessionChannel(peer.session), FastPoll);
    peer.attach(display);
    display.start();
    QTRY_VERIFY_WITH_TIMEOUT(display.laidOut(), 10000);
    const Stage afterSent = answered ? Stage::None : Stage::Unconfirmed;
    // Module 1, output 1: position 7, code "011". On, then off: the output
    // shows what was asked from the confirmation on.
    for (const bool on : {true, false}) {
        display.queueCommand(7, on);
        QCOMPARE(display.output(7).stage, Stage::Queued);
        QCOMPARE(display.output(7).on, on);
        QVERIFY(!display.mayCommand(7));
        QTRY_VERIFY_WITH_TIMEOUT(display.output(7).stage != Stage::Queued, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(display.output(7).stage != Stage::Sent, 10000);
        QCOMPARE(display.output(7).stage, afterSent);
        QCOMPARE(display.output(7).on, on);
        QVERIFY(display.mayCommand(7));
    }
    QTRY_COMPARE(peer.side->bodies.mid(1, 2), (QByteArrayList{"18152000007", "18352000007"}));
    // Never sent again by itself.
    QTest::qWait(3 * FastPoll.replyTimeout);
    QCOMPARE(peer.side->bodies.count("18152000007"), 1);
    QCOMPARE(peer.side->bodies.count("18352000007"), 1);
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
    display.queueCommand(126, false); // one on its way already: refused
    display.Timer_DemandeTimer();
    QCOMPARE(channel.last(), "18152000126"_ba);
    display.OnReply("0\xd1"_ba);
    display.Timer_DemandeTimer();
    QCOMPARE(channel.last(), "18152000001"_ba);
    display.Timer_DemandeTimer(); // the time-out, the first idle tick
    QCOMPARE(display.output(1).stage, Stage::Unconfirmed);
    QVERIFY(display.output(1).on);
    QVERIFY(display.output(126).on);
    // Then a test line every 50 ticks.
    for (int i = 0; i < 48; ++i)
        display.Timer_DemandeTimer();
    QCOMPARE(channel.bodies.size(), 3);
    display.Timer_DemandeTimer();
    QCOMPARE(channel.last(), "18160201001"_ba);
}

void TestOutputDisplay::silentCentral()
{
    LoggedInCentral peer(MonitoringSession::OutputTests);
    peer.side->silentTo.insert("18153401001");
    OutputDisplay display(SessionChannel(peer.session), FastPoll);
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
