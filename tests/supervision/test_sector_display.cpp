// The sector commands: their round against the simulated central's
// monitoring side, the commands with the central following them or not, and
// the replies taken by the sector they name.

#include "supervision/display_peer.h"
#include "supervision/sector_display.h"

#include <QSignalSpy>

namespace {

using Arming = SectorDisplay::Arming;
using Stage = SectorDisplay::CommandStage;

QByteArray SectorReply(int sector, const QByteArray &name, int state, int open = 0, const QByteArray &alarm = {})
{
    return "0\xd4" + (sector < 0 ? QByteArray("\xff") : Num(sector)) + name.leftJustified(16, '\x10', true)
        + Num(state) + Num(open) + alarm + "\x03";
}

} // namespace

class TestSectorDisplay : public QObject {
    Q_OBJECT
private slots:
    void roundAgainstTheCentral();
    void commandFollowedOrNot_data();
    void commandFollowedOrNot();
    void commandsGoInOrder();
    void waitingCommandsAtTheClose_data();
    void waitingCommandsAtTheClose();
    void centralLostWithCommands_data();
    void centralLostWithCommands();
    void commandChoice_data();
    void commandChoice();
    void repliesInTheRound_data();
    void repliesInTheRound();
    void roundOfRepliesFillingNoSector();
    void centralAnsweringWithTheNextSector();
    void silentCentral();
};

void TestSectorDisplay::roundAgainstTheCentral()
{
    LoggedInCentral peer(MonitoringSession::SectorCommands);
    peer.side->sectors = {{"Bureaux", 1, true, {}},
                          {"", 2, false, "Intrusion"},
                          {"ABCDEFGHIJKLMNOP", 3, false, QByteArray(20, 'Z')},
                          {"Atelier", 4, false, {}}};
    SectorDisplay display(SessionChannel(peer.session), FastPoll);
    peer.attach(display);
    display.start();
    QTRY_COMPARE_WITH_TIMEOUT(display.PollStep(), SectorDisplay::AllAsked, 10000);
    QByteArrayList asked;
    for (int g = 0; g < 8; ++g)
        asked << "1814070" + QByteArray::number(g) + "000";
    QCOMPARE(peer.side->bodies, asked);
    QVERIFY(display.sector(0).reported);
    QCOMPARE(display.sectorName(0), u"Bureaux"_s);
    QVERIFY(display.sector(0).pointsOpen);
    QCOMPARE(display.sectorName(1), u"Secteur 2"_s);
    QCOMPARE(display.sector(1).alarm, u"Intrusion"_s);
    QCOMPARE(display.sectorName(2), u"ABCDEFGHIJKLMNOP"_s);
    QCOMPARE(display.sector(2).alarm, QString(16, 'Z'));
    QCOMPARE(display.sector(3).state, 4);
    // The central names no sector past its fourth: those rows stay hidden.
    QVERIFY(!display.sector(4).reported);
    QVERIFY(!display.sector(7).reported);
    QCOMPARE(SectorDisplay::StateHint(1), u"Secteur à l'arrêt."_s);
    QCOMPARE(SectorDisplay::StateHint(2), u"Secteur en marche total."_s);
    QCOMPARE(SectorDisplay::StateHint(3), u"Secteur en marche partiel."_s);
    QCOMPARE(SectorDisplay::StateHint(4), u"Secteur en marche avec exclus."_s);
    // After the pause, a new round.
    QTRY_COMPARE_WITH_TIMEOUT(peer.side->bodies.size(), 16, 10000);
}

void TestSectorDisplay::commandFollowedOrNot_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("arming");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("centralFollows");
    QTest::addColumn<int>("stateAfter");
    QTest::newRow("partial, followed") << 1 << int(Arming::Partial) << "18345601000"_ba << true << 3;
    QTest::newRow("total, followed") << 1 << int(Arming::Total) << "18340201000"_ba << true << 2;
    QTest::newRow("exclusion, followed") << 1 << int(Arming::Exclusion) << "18340801000"_ba << true << 4;
    QTest::newRow("disarm whatever the arming, followed") << 3 << int(Arming::Total) << "18140201000"_ba << true << 1;
    // Still in its exit delay, or refusing: the sector shows what the central reports.
    QTest::newRow("partial, not followed") << 1 << int(Arming::Partial) << "18345601000"_ba << false << 1;
    QTest::newRow("disarm, not followed") << 2 << int(Arming::Partial) << "18140201000"_ba << false << 2;
}

void TestSectorDisplay::commandFollowedOrNot()
{
    QFETCH(int, state);
    QFETCH(int, arming);
    QFETCH(QByteArray, body);
    QFETCH(bool, centralFollows);
    LoggedInCentral peer(MonitoringSession::SectorCommands);
    peer.side->sectors = {{"Accueil", 1, false, {}}, {"Stock", state, false, {}}};
    if (!centralFollows)
        peer.side->silentTo.insert(body); // a central that takes the line and does nothing
    SectorDisplay display(SessionChannel(peer.session), FastPoll);
    peer.attach(display);
    display.start();
    QTRY_VERIFY_WITH_TIMEOUT(display.sector(1).reported, 10000);
    const int command = display.ChooseSectorCommand(1, Arming(arming));
    display.queueCommand(1, command);
    QCOMPARE(display.sector(1).stage, Stage::Queued);
    QCOMPARE(display.ChooseSectorCommand(1, Arming(arming)), 0);
    QTRY_COMPARE_WITH_TIMEOUT(display.sector(1).stage, Stage::Sent, 20000);
    // The command goes once the round has asked the eight sectors.
    QTRY_VERIFY(peer.side->bodies.contains(body));
    const qsizetype at = peer.side->bodies.indexOf(body);
    QCOMPARE(peer.side->bodies[at - 1], "18140707000"_ba);
    // No reply is awaited: the next report of the sector, after the line's
    // time-out and the pause, shows its state, and the sector offers a
    // command again.
    QTRY_COMPARE_WITH_TIMEOUT(display.sector(1).stage, Stage::None, 20000);
    QTEST(display.sector(1).state, "stateAfter");
    QVERIFY(display.ChooseSectorCommand(1, Arming::Total) != 0);
    QVERIFY(!display.centralSilent());
    QTRY_VERIFY_WITH_TIMEOUT(peer.side->bodies.size() > at + 10, 10000);
    QCOMPARE(peer.side->bodies.count(body), 1);
}

void TestSectorDisplay::commandsGoInOrder()
{
    StandInChannel channel;
    SectorDisplay display(channel.channel());
    display.start();
    for (int g = 0; g < 8; ++g) {
        display.Timer_DemandeTimer();
        display.OnReply(SectorReply(g, "S", g % 2 ? 2 : 1));
    }
    display.queueCommand(3, SectorDisplay::Disarm);
    display.queueCommand(0, SectorDisplay::ArmTotal);
    display.queueCommand(3, SectorDisplay::ArmTotal); // one on its way already: refused
    display.Timer_DemandeTimer();
    display.Timer_DemandeTimer();
    QCOMPARE(channel.bodies.mid(8), (QByteArrayList{"18140203000", "18340200000"}));
    // Then the pause: nothing more.
    for (int i = 0; i < 49; ++i)
        display.Timer_DemandeTimer();
    QCOMPARE(channel.bodies.size(), 10);
    display.Timer_DemandeTimer();
    display.Timer_DemandeTimer();
    QCOMPARE(channel.last(), "18140700000"_ba);
}

// Closing the display in the middle of a round: while the session is up the
// commands waiting for its end go, in order and nothing else, each once the
// line before has its reply or its time-out, and the cycle stops after the
// last; with it ended, none goes, the installer is told which, and the cycle
// stops at once.
void TestSectorDisplay::waitingCommandsAtTheClose_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QByteArrayList>("sent"); // after the first round's requests
    QTest::addColumn<QStringList>("notSent");
    QTest::newRow("session up") << true << QByteArrayList{"18140203000", "18340200000"} << QStringList();
    QTest::newRow("session ended") << false << QByteArrayList()
                                   << QStringList{u"Arrêt, Secteur 4"_s, u"Marche totale, Secteur 1"_s};
}

void TestSectorDisplay::waitingCommandsAtTheClose()
{
    QFETCH(bool, loggedIn);
    StandInChannel channel;
    SectorDisplay display(channel.channel());
    QSignalSpy told(&display, &MonitoringPoll::commandsNotSent);
    display.start();
    for (int g = 0; g < 8; ++g) {
        display.Timer_DemandeTimer();
        display.OnReply(SectorReply(g, "S", g % 2 ? 2 : 1));
    }
    // A new round: sectors 1 and 2 asked again.
    display.SpeedButton_RafraichirClick();
    display.Timer_DemandeTimer();
    display.OnReply(SectorReply(0, "S", 1));
    display.Timer_DemandeTimer();
    display.queueCommand(3, SectorDisplay::Disarm);
    display.queueCommand(0, SectorDisplay::ArmTotal);
    channel.loggedIn = loggedIn;
    QSignalSpy stopped(&display, &MonitoringPoll::stopped);
    display.stop();
    QFETCH(QByteArrayList, sent);
    QFETCH(QStringList, notSent);
    QCOMPARE(channel.bodies.size(), 10);
    QCOMPARE(stopped.size(), sent.isEmpty() ? 1 : 0);
    QCOMPARE(display.closing(), !sent.isEmpty());
    // No command is taken meanwhile; a reply changes nothing.
    QCOMPARE(display.ChooseSectorCommand(1, Arming::Total), int(SectorDisplay::NoCommand));
    display.OnReply(SectorReply(1, "S", 1));
    for (qsizetype n = 1; n <= sent.size(); ++n) {
        QVERIFY(display.running());
        QCOMPARE(display.linkText(),
                 u"Envoi des commandes en attente : %1."_s.arg(sent.size() - n + 1));
        display.Timer_DemandeTimer();
        QCOMPARE(channel.bodies.mid(10), sent.first(n));
        QCOMPARE(stopped.size(), n == sent.size() ? 1 : 0);
        if (n < sent.size())
            QCOMPARE(display.Timer_Demande.interval(), MonitoringPollDelays{}.replyTimeout);
    }
    QVERIFY(!display.running());
    QCOMPARE(display.sector(3).stage, loggedIn ? Stage::Sent : Stage::None);
    QCOMPARE(told.size(), notSent.isEmpty() ? 0 : 1);
    if (!notSent.isEmpty()) {
        QCOMPARE(told.first().at(0).toStringList(), notSent);
        QCOMPARE(told.first().at(1).toString(), u"Connexion perdue"_s);
        QCOMPARE(display.linkText(), u"Connexion perdue."_s);
    }
}

// The central lost with sector 1's command sent (its sector not reported
// since) and sector 4's waiting for the end of the round: the display says
// so at once, neither row claims a command on its way, the waiting one is
// told as not sent, and no command is taken. A silent central is told the
// same way, and commands are taken again once it answers.
void TestSectorDisplay::centralLostWithCommands_data()
{
    QTest::addColumn<int>("loss"); // 0 the session's end told, 1 found by the tick, 2 silence
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("why");
    QTest::newRow("session ended") << 0 << u"Connexion perdue."_s << u"Connexion perdue"_s;
    QTest::newRow("session ended, found by the tick") << 1 << u"Connexion perdue."_s << u"Connexion perdue"_s;
    QTest::newRow("central silent") << 2 << u"La centrale ne répond pas."_s << u"La centrale ne répond pas"_s;
}

void TestSectorDisplay::centralLostWithCommands()
{
    QFETCH(int, loss);
    StandInChannel channel;
    SectorDisplay display(channel.channel());
    QSignalSpy told(&display, &MonitoringPoll::commandsNotSent);
    display.start();
    for (int g = 0; g < 8; ++g) {
        display.Timer_DemandeTimer();
        display.OnReply(SectorReply(g, "S", 1));
    }
    display.queueCommand(0, SectorDisplay::ArmTotal);
    display.Timer_DemandeTimer();
    QCOMPARE(channel.last(), "18340200000"_ba);
    display.SpeedButton_RafraichirClick();
    display.Timer_DemandeTimer();
    display.queueCommand(3, SectorDisplay::ArmPartial);
    QCOMPARE(display.sector(0).stage, Stage::Sent);
    QCOMPARE(display.sector(3).stage, Stage::Queued);
    QVERIFY(display.linkText().isEmpty());
    const qsizetype sent = channel.bodies.size();
    switch (loss) {
    case 0:
        channel.loggedIn = false;
        display.OnSessionEnded();
        break;
    case 1:
        channel.loggedIn = false;
        display.Timer_DemandeTimer();
        break;
    default:
        // The request of sector 1 goes three times without its answer.
        for (int t = 0; t < MonitoringPoll::MaxUnanswered; ++t)
            display.Timer_DemandeTimer();
        break;
    }
    QTEST(display.linkText(), "link");
    QCOMPARE(display.running(), loss == 2);
    for (int s : {0, 3}) {
        QCOMPARE(display.sector(s).stage, Stage::None);
        QCOMPARE(display.ChooseSectorCommand(s, Arming::Total), int(SectorDisplay::NoCommand));
    }
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().at(0).toStringList(), QStringList{u"Marche partielle, Secteur 4"_s});
    QTEST(told.first().at(1).toString(), "why");
    display.queueCommand(5, SectorDisplay::ArmTotal);
    for (int t = 0; t < 60; ++t)
        display.Timer_DemandeTimer();
    for (const QByteArray &body : channel.bodies.mid(sent))
        QVERIFY2(body.startsWith("1814070"), body);
    if (loss != 2) {
        QCOMPARE(channel.bodies.size(), sent);
        return;
    }
    display.OnReply(SectorReply(0, "S", 2));
    QVERIFY(display.linkText().isEmpty());
    QCOMPARE(display.ChooseSectorCommand(0, Arming::Total), int(SectorDisplay::Disarm));
}

void TestSectorDisplay::commandChoice_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("arming");
    QTest::addColumn<int>("command");
    QTest::newRow("disarmed, total") << 1 << int(Arming::Total) << int(SectorDisplay::ArmTotal);
    QTest::newRow("disarmed, partial") << 1 << int(Arming::Partial) << int(SectorDisplay::ArmPartial);
    QTest::newRow("disarmed, exclusion") << 1 << int(Arming::Exclusion) << int(SectorDisplay::ArmExclusion);
    QTest::newRow("armed total") << 2 << int(Arming::Partial) << int(SectorDisplay::Disarm);
    QTest::newRow("armed partial") << 3 << int(Arming::Total) << int(SectorDisplay::Disarm);
    QTest::newRow("armed with exclusion") << 4 << int(Arming::Exclusion) << int(SectorDisplay::Disarm);
    // Any state but disarmed offers the disarming.
    QTest::newRow("state 0") << 0 << int(Arming::Total) << int(SectorDisplay::Disarm);
    QTest::newRow("state 5") << 5 << int(Arming::Partial) << int(SectorDisplay::Disarm);
    QTest::newRow("state 239") << 239 << int(Arming::Total) << int(SectorDisplay::Disarm);
}

void TestSectorDisplay::commandChoice()
{
    QFETCH(int, state);
    QFETCH(int, arming);
    StandInChannel channel;
    SectorDisplay display(channel.channel());
    display.start();
    QCOMPARE(display.ChooseSectorCommand(0, Arming(arming)), 0); // not reported yet
    display.Timer_DemandeTimer();
    display.OnReply(SectorReply(0, "S", state));
    QCOMPARE(display.PollStep(), 2);
    QTEST(display.ChooseSectorCommand(0, Arming(arming)), "command");
    QCOMPARE(SectorDisplay::StateHint(state).isEmpty(), state < 1 || state > 4);
}

void TestSectorDisplay::repliesInTheRound_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("pollStep");
    QTest::addColumn<int>("reported"); // the sector the reply filled, -1 none
    QTest::addColumn<int>("state");    // ... its state
    QTest::addColumn<bool>("open");    // ... its open points
    QTest::addColumn<int>("command");  // ... and the command its box offers ("Marche totale" chosen)
    const QByteArray x = "X" + QByteArray(15, '\x10');
    // Kept under the sector it names; the round moves on.
    QTest::newRow("another sector") << SectorReply(3, "X", 2) << 4 << 3 << 2 << false << int(SectorDisplay::Disarm);
    QTest::newRow("a sector already shown") << SectorReply(0, "X", 1, 1) << 4 << 0 << 1 << true
                                            << int(SectorDisplay::ArmTotal);
    // Any state but disarmed: shown, and the disarming offered.
    QTest::newRow("state 0") << SectorReply(2, "X", 0) << 4 << 2 << 0 << false << int(SectorDisplay::Disarm);
    QTest::newRow("state 5") << SectorReply(2, "X", 5) << 4 << 2 << 5 << false << int(SectorDisplay::Disarm);
    QTest::newRow("state byte 0x05") << "0\xd4\x12" + x + "\x05\x10\x03"_ba << 4 << 2 << -11 << false
                                     << int(SectorDisplay::Disarm);
    QTest::newRow("open byte 0x05") << "0\xd4\x12" + x + "\x11\x05\x03"_ba << 4 << 2 << 1 << false
                                    << int(SectorDisplay::ArmTotal);
    // Naming no sector 0-7, or too short to fill one: nothing kept, the round moves on.
    QTest::newRow("no sector") << SectorReply(-1, "", 0) << 4 << -1 << 0 << false << 0;
    QTest::newRow("no sector, 20 bytes") << SectorReply(-1, "", 0).first(20) << 4 << -1 << 0 << false << 0;
    QTest::newRow("no sector, 3 bytes") << "0\xd4\xff"_ba << 4 << -1 << 0 << false << 0;
    QTest::newRow("type alone") << "0\xd4"_ba << 4 << -1 << 0 << false << 0;
    QTest::newRow("sector 8") << SectorReply(8, "X", 2) << 4 << -1 << 0 << false << 0;
    QTest::newRow("sector byte 0xFE") << "0\xd4\xfe" + x + "\x12\x10\x03"_ba << 4 << -1 << 0 << false << 0;
    QTest::newRow("sector byte 0x02") << "0\xd4\x02" + x + "\x12\x10\x03"_ba << 4 << -1 << 0 << false << 0;
    QTest::newRow("sector 2 ending before its open byte") << SectorReply(2, "X", 2).first(20) << 4 << -1 << 0 << false
                                                          << 0;
    // Not a sector reply: the request goes again at the time-out.
    QTest::newRow("identification") << "0\xd0\x12" "307xxx"_ba << 3 << -1 << 0 << false << 0;
}

void TestSectorDisplay::repliesInTheRound()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, pollStep);
    QFETCH(int, reported);
    StandInChannel channel;
    SectorDisplay display(channel.channel());
    display.start();
    for (int g = 0; g < 2; ++g) {
        display.Timer_DemandeTimer();
        display.OnReply(SectorReply(g, "S", 1));
    }
    display.Timer_DemandeTimer();
    QCOMPARE(channel.last(), "18140702000"_ba);
    display.OnReply(reply);
    QCOMPARE(display.PollStep(), pollStep);
    for (int s = 0; s < 8; ++s) {
        QCOMPARE(display.sector(s).reported, s < 2 || s == reported);
        QCOMPARE(display.sector(s).name, s == reported ? u"X"_s : s < 2 ? u"S"_s : QString());
    }
    if (reported >= 0) {
        QTEST(display.sector(reported).state, "state");
        QTEST(display.sector(reported).pointsOpen, "open");
        QTEST(display.ChooseSectorCommand(reported, Arming::Total), "command");
    }
    // The next tick asks the next sector, or the same again after the time-out.
    display.Timer_DemandeTimer();
    QCOMPARE(channel.last(), "1814070" + QByteArray::number(pollStep - 1) + "000");
}

// A central answering every request of a round with replies that fill no
// sector, a command waiting meanwhile: the round reaches its end, then the
// command goes, never before.
void TestSectorDisplay::roundOfRepliesFillingNoSector()
{
    const QByteArray x = "X" + QByteArray(15, '\x10');
    const QByteArrayList replies{SectorReply(0, "Accueil", 1),       SectorReply(8, "X", 2),
                                 SectorReply(-1, "", 0).first(20),   "0\xd4\xff"_ba,
                                 "0\xd4\xfe" + x + "\x12\x10\x03", SectorReply(5, "X", 2).first(20),
                                 "0\xd4"_ba,                         "0\xd4\x02" + x + "\x12\x10\x03"};
    LoggedInCentral peer(MonitoringSession::SectorCommands);
    for (int g = 0; g < 8; ++g)
        peer.side->replacedReplies.insert("1814070" + QByteArray::number(g) + "000", {replies[g]});
    SectorDisplay display(SessionChannel(peer.session), FastPoll);
    peer.attach(display);
    display.start();
    QTRY_VERIFY_WITH_TIMEOUT(display.sector(0).reported, 10000);
    display.queueCommand(0, display.ChooseSectorCommand(0, Arming::Partial));
    QTRY_VERIFY_WITH_TIMEOUT(peer.side->bodies.contains("18345600000"), 10000);
    QByteArrayList round;
    for (int g = 0; g < 8; ++g)
        round << "1814070" + QByteArray::number(g) + "000";
    QCOMPARE(peer.side->bodies.first(9), round + QByteArrayList{"18345600000"});
    QVERIFY(!display.centralSilent());
    for (int s = 1; s < 8; ++s)
        QVERIFY(!display.sector(s).reported);
    // The command's time-out, the pause, then the next round.
    QTRY_VERIFY_WITH_TIMEOUT(peer.side->bodies.size() >= 17, 20000);
    QCOMPARE(peer.side->bodies.mid(9, 8), round);
}

void TestSectorDisplay::centralAnsweringWithTheNextSector()
{
    LoggedInCentral peer(MonitoringSession::SectorCommands);
    for (int g = 0; g < 8; ++g)
        peer.side->replacedReplies.insert("1814070" + QByteArray::number(g) + "000",
                                          {SectorReply((g + 1) % 8, "S" + QByteArray::number((g + 1) % 8), 2)});
    SectorDisplay display(SessionChannel(peer.session), FastPoll);
    peer.attach(display);
    display.start();
    QTRY_COMPARE_WITH_TIMEOUT(display.PollStep(), SectorDisplay::AllAsked, 10000);
    QCOMPARE(peer.side->bodies.size(), 8);
    for (int s = 0; s < 8; ++s)
        QCOMPARE(display.sectorName(s), u"S"_s + QString::number(s));
    QVERIFY(!display.centralSilent());
}

void TestSectorDisplay::silentCentral()
{
    LoggedInCentral peer(MonitoringSession::SectorCommands);
    peer.side->sectors = {{"A", 1, false, {}}};
    peer.side->silentTo.insert("18140701000");
    SectorDisplay display(SessionChannel(peer.session), ShortTimeout);
    peer.attach(display);
    display.start();
    QTRY_VERIFY_WITH_TIMEOUT(display.centralSilent(), 10000);
    // The request still goes every time-out; once answered, the round goes on.
    QTRY_VERIFY_WITH_TIMEOUT(peer.side->bodies.count("18140701000") > 3, 10000);
    QCOMPARE(peer.side->bodies.first(), "18140700000"_ba);
    peer.side->silentTo.clear();
    QTRY_COMPARE_WITH_TIMEOUT(display.PollStep(), SectorDisplay::AllAsked, 10000);
    QVERIFY(!display.centralSilent());
}

QTEST_GUILESS_MAIN(TestSectorDisplay)
#include "test_sector_display.moc"
