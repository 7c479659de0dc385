// The module states: their cycle against the simulated central's monitoring
// side, the panels laid out from a presence reply, and the state tables.

#include "supervision/display_peer.h"
#include "supervision/module_display.h"

#include <QSignalSpy>

namespace {

// The dots are compared against these colours: in the state tables Lime and Red mark a correct and
// a faulty state, and Blue and White mark a relay card present or absent at position 9.
const QColor Lime(0x00, 0xFF, 0x00), Red(0xFF, 0x00, 0x00), Blue(0x00, 0x00, 0xFF), White(0xFF, 0xFF, 0xFF);

// Builds a presence reply: '0', the 0xCC type and 'p', then 35 flags with 'O' at each given
// position and 'N' elsewhere; every position must be below 35.
QByteArray Presence(const QList<int> &positions)
{
    QByteArray flags(35, 'N');
    for (int p : positions)
        flags[p] = 'O';
    return "0\xcc" "p" + flags;
}

// Builds a state reply: '0', the type bytes, then each value plus 0x10, one byte per position
// starting at position 0.
QByteArray States(const QByteArray &type, const QList<int> &values)
{
    QByteArray payload = "0" + type;
    for (int v : values)
        payload += char(v + 0x10);
    return payload;
}

// Identified, laid out with `positions`, awaiting the dialogue rates.
void ToStates(ModuleDisplay &display, const QList<int> &positions)
{
    // Each Timer_DemandeTimer call sends the request of the current step and each OnReply answers
    // it, so the two must alternate in this order.
    display.start();
    display.Timer_DemandeTimer();
    // The identification answer moves the display on to its presence request.
    display.OnReply("0\xd0" + Num(2) + "307xxx");
    display.Timer_DemandeTimer();
    // After the presence reply the display is at its state step, sub-step 1, and the last tick
    // sends the dialogue-rate request.
    display.OnReply(Presence(positions));
    display.Timer_DemandeTimer();
}

} // namespace

class TestModuleDisplay : public QObject {
    Q_OBJECT
private slots:
    void cycleAgainstTheCentral();
    void panelsOfAPresenceReply_data();
    void panelsOfAPresenceReply();
    void stateTables_data();
    void stateTables();
    void repliesThatAnswerNothing_data();
    void repliesThatAnswerNothing();
    void stateRepliesByTheirKind_data();
    void stateRepliesByTheirKind();
    void shortReplyAgainstTheCentral();
    void centralAnsweringBeside();
    void silentCentral();
};

void TestModuleDisplay::cycleAgainstTheCentral()
{
    // LoggedInCentral gives a session already logged in for module states; the side holds what the
    // simulated central reports: the present positions and a table indexed [row][position].
    LoggedInCentral peer(MonitoringSession::ModuleStates);
    MonitoringCentralSide &side = *peer.side;
    for (int p : {0, 1, 9, 32, 34})
        side.present[size_t(p)] = true;
    // The first index of states follows the request order, 0 rates, 1 tamper, 2 supply, 3 mains, 4
    // battery, as the dots checked below show.
    side.states[0][1] = 79;  // keypad 1: poor dialogue
    side.states[1][9] = 0;   // EXM 01: tamper
    side.states[2][9] = 2;   // EXM 01: relay card
    side.states[2][8] = 2;   // the central's auxiliary supply
    side.states[3][8] = 0;   // the central: mains fault
    side.states[4][32] = 0;  // the printer: low voltage
    // With FastPoll the ticks come from the display's own timer, so the cycle is awaited with QTRY
    // rather than stepped by hand.
    ModuleDisplay display(SessionChannel(peer.session), FastPoll);
    peer.attach(display);
    display.start();
    // The Pause step is reached only once the battery reply has ended a round.
    QTRY_COMPARE_WITH_TIMEOUT(display.PollStep(), int(ModuleDisplay::Pause), 10000);
    QCOMPARE(display.identText(), u"Varnelis 7440 307/xxx"_s);
    // Position 8 is listed although the side did not mark it present: the central's panel is laid
    // out without a flag, as the presence tests also show.
    QCOMPARE(display.PanelList(), (QList<int>{0, 1, 8, 9, 32, 34}));
    // One round sends seven requests: identification, presence, then the five state requests in
    // sub-step order.
    QCOMPARE(side.bodies, (QByteArrayList{"18150000000", "18153101001", "18153201001", "18153301001", "18153401001",
                                          "18153501001", "18153601001"}));
    QCOMPARE(display.dot(0, ModuleDisplay::Dialogue).hint, u"Dialogue correct."_s);
    QCOMPARE(display.dot(1, ModuleDisplay::Dialogue).hint, u"Défaut dialogue."_s);
    // At position 9 a supply value of 2 shows Blue, the relay-card colour, while the same value at
    // position 8 shows Lime.
    QCOMPARE(display.dot(9, ModuleDisplay::Tamper).colour, Red);
    QCOMPARE(display.dot(9, ModuleDisplay::Supply).colour, Blue);
    QCOMPARE(display.dot(8, ModuleDisplay::Supply).colour, Lime);
    QCOMPARE(display.dot(8, ModuleDisplay::Mains).hint, u"Défaut secteur EDF"_s);
    QCOMPARE(display.dot(32, ModuleDisplay::LowVoltage).hint, u"Défaut tension basse"_s);
    QCOMPARE(display.dot(34, ModuleDisplay::Supply).hint, u"Absent"_s);
    // Rows a module has not are left alone: a keypad has no mains.
    QVERIFY(!display.dot(0, ModuleDisplay::Mains).colour.isValid());
    QVERIFY(!display.dot(32, ModuleDisplay::Mains).colour.isValid());
    // Then the pause, and the five requests again.
    side.states[1][9] = 1;
    // Twelve bodies means the second round sent five more, and matching them to the first round's
    // state requests shows that identification and presence are not asked again.
    QTRY_COMPARE_WITH_TIMEOUT(side.bodies.size(), 12, 10000);
    QCOMPARE(side.bodies.mid(7), side.bodies.mid(2, 5));
    // The tamper value changed during the pause reaches the dot only through the second round's
    // tamper reply.
    QTRY_COMPARE(display.dot(9, ModuleDisplay::Tamper).colour, Lime);
}

void TestModuleDisplay::panelsOfAPresenceReply_data()
{
    QTest::addColumn<QByteArray>("presence");
    QTest::addColumn<QList<int>>("panels");
    // With no 'O' flags, position 8 alone is laid out.
    QTest::newRow("none present: the central alone") << Presence({}) << QList<int>{8};
    QTest::newRow("eight keypads and the central") << Presence({0, 1, 2, 3, 4, 5, 6, 7})
                                                   << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
    // Only nine flags arrive, all 'N', and position 8 is still listed.
    QTest::newRow("the central shown without its flag") << "0\xcc" "pNNNNNNNNN"_ba << QList<int>{8};
    // A short reply lays out the positions it marks, and the positions it does not reach count as
    // absent.
    QTest::newRow("short reply") << "0\xcc" "pONO"_ba << QList<int>{0, 2, 8};
    // Fifty flags are cut to the 35 positions; all are present, and 8 appears once.
    QTest::newRow("long reply") << "0\xcc" "p"_ba + QByteArray(50, 'O') << [] {
        QList<int> all;
        for (int p = 0; p < 35; ++p)
            all << p;
        return all;
    }();
}

void TestModuleDisplay::panelsOfAPresenceReply()
{
    QFETCH(QByteArray, presence);
    StandInChannel channel;
    // Here the steps are driven by hand: a tick, then the reply that answers it.
    ModuleDisplay display(channel.channel());
    display.start();
    display.Timer_DemandeTimer();
    display.OnReply("0\xd0" + Num(2) + "307xxx");
    display.Timer_DemandeTimer();
    display.OnReply(presence);
    QTEST(display.PanelList(), "panels");
    // After a presence reply the display is at its state step, waiting for sub-step 1.
    QCOMPARE(display.PollStep(), int(ModuleDisplay::States));
    QCOMPARE(display.ModuleSubStep(), 1);
}

void TestModuleDisplay::stateTables_data()
{
    QTest::addColumn<int>("subStep");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("row");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("hint");
    // 80 is the lowest rate shown as correct; 79, and −5 (byte 0x0B, below the 0x10 offset), show
    // a dialogue fault.
    QTest::newRow("rate 80") << 1 << 8 << 80 << int(ModuleDisplay::Dialogue) << Lime << u"Dialogue correct."_s;
    QTest::newRow("rate 79") << 1 << 8 << 79 << int(ModuleDisplay::Dialogue) << Red << u"Défaut dialogue."_s;
    QTest::newRow("rate below the offset") << 1 << 8 << -5 << int(ModuleDisplay::Dialogue) << Red
                                           << u"Défaut dialogue."_s;
    // Tamper reads 1 as no fault and 0 as tamper; mains uses 1 for present and 2 for fault, and
    // the battery uses 1 and 0.
    QTest::newRow("tamper 1") << 2 << 8 << 1 << int(ModuleDisplay::Tamper) << Lime << u"Pas de défaut"_s;
    QTest::newRow("tamper 0") << 2 << 8 << 0 << int(ModuleDisplay::Tamper) << Red << u"Autoprotection"_s;
    QTest::newRow("supply 2") << 3 << 8 << 2 << int(ModuleDisplay::Supply) << Lime << u"Présent"_s;
    QTest::newRow("supply 1") << 3 << 8 << 1 << int(ModuleDisplay::Supply) << Red << u"Absent"_s;
    // The same supply values at position 9 take Blue and White instead of Lime and Red.
    QTest::newRow("relay card 2") << 3 << 9 << 2 << int(ModuleDisplay::Supply) << Blue << u"Présent"_s;
    QTest::newRow("relay card 1") << 3 << 9 << 1 << int(ModuleDisplay::Supply) << White << u"Absent"_s;
    QTest::newRow("mains 1") << 4 << 8 << 1 << int(ModuleDisplay::Mains) << Lime << u"Secteur EDF présent"_s;
    QTest::newRow("mains 2") << 4 << 8 << 2 << int(ModuleDisplay::Mains) << Red << u"Défaut secteur EDF"_s;
    QTest::newRow("battery 1") << 5 << 8 << 1 << int(ModuleDisplay::LowVoltage) << Lime << u"Tension correcte"_s;
    QTest::newRow("battery 0") << 5 << 8 << 0 << int(ModuleDisplay::LowVoltage) << Red << u"Défaut tension basse"_s;
}

void TestModuleDisplay::stateTables()
{
    QFETCH(int, subStep);
    QFETCH(int, position);
    QFETCH(int, value);
    QFETCH(int, row);
    // These are the type bytes of sub-steps 1 to 5: rates, tamper, supply, mains, battery. "\xcd"
    // "a" and "\xcd" "b" are split because a and b are hex digits and would otherwise join the
    // escape.
    static const QByteArrayList types{"\xcct", "\xcdt", "\xcd" "a", "\xcds", "\xcd" "b"};
    StandInChannel channel;
    ModuleDisplay display(channel.channel());
    ToStates(display, {9});
    // Each earlier sub-step is answered with all values at 1 and followed by a tick, which brings
    // the display to subStep; only the reply under test then carries the value.
    for (int s = 1; s < subStep; ++s) {
        display.OnReply(States(types[s - 1], QList<int>(35, 1)));
        display.Timer_DemandeTimer();
    }
    QCOMPARE(display.ModuleSubStep(), subStep);
    QList<int> values(35, 1);
    values[position] = value;
    display.OnReply(States(types[subStep - 1], values));
    const ModuleDisplay::Dot &dot = display.dot(position, ModuleDisplay::Row(row));
    QTEST(dot.colour, "colour");
    QTEST(dot.hint, "hint");
    // The battery reply ends the round: the pause follows.
    QCOMPARE(display.PollStep(), subStep == 5 ? int(ModuleDisplay::Pause) : int(ModuleDisplay::States));
}

void TestModuleDisplay::repliesThatAnswerNothing_data()
{
    QTest::addColumn<QByteArray>("reply");
    // The only row is a presence reply, arriving while the display waits for the dialogue rates.
    QTest::newRow("presence") << Presence({0});
}

// A reply that does not answer the request out advances nothing.
void TestModuleDisplay::repliesThatAnswerNothing()
{
    QFETCH(QByteArray, reply);
    StandInChannel channel;
    ModuleDisplay display(channel.channel());
    ToStates(display, {9});
    display.OnReply(reply);
    // Step, sub-step, panels and dots all stay as they were, and the next tick asks for the rates
    // again.
    QCOMPARE(display.PollStep(), int(ModuleDisplay::States));
    QCOMPARE(display.ModuleSubStep(), 1);
    QCOMPARE(display.PanelList(), (QList<int>{8, 9}));
    QVERIFY(!display.dot(9, ModuleDisplay::Dialogue).colour.isValid());
    QVERIFY(!display.dot(9, ModuleDisplay::LowVoltage).colour.isValid());
    display.Timer_DemandeTimer();
    QCOMPARE(channel.last(), "18153201001"_ba);
}

// A state reply is taken by its own kind, whichever was asked, and the next
// request follows from it. A reply that does not reach a panel leaves that
// panel's dot as it was.
void TestModuleDisplay::stateRepliesByTheirKind_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("row"); // the row it colours
    QTest::addColumn<bool>("reachesModule"); // it colours the EXM module's dot, else the central's only
    // pollStep and subStep are where the display stands after the reply; next is the body the
    // following tick sends, empty when it sends none.
    QTest::addColumn<int>("pollStep");
    QTest::addColumn<int>("subStep");
    QTest::addColumn<QByteArray>("next");
    // A battery reply ends the round even while the rates are awaited: the sub-step returns to 1
    // and the tick in the pause sends nothing.
    QTest::newRow("battery while the rates are asked: the round ends")
        << States("\xcd" "b", QList<int>(35, 1)) << int(ModuleDisplay::LowVoltage) << true << int(ModuleDisplay::Pause)
        << 1 << QByteArray();
    // Each reply moves the sub-step to the one after its own kind: tamper (2) leads to 3, mains
    // (4) to 5, and rates (1) to 2.
    QTest::newRow("tamper while the rates are asked: the supply next")
        << States("\xcdt", QList<int>(35, 1)) << int(ModuleDisplay::Tamper) << true << int(ModuleDisplay::States) << 3
        << "18153401001"_ba;
    QTest::newRow("mains while the rates are asked: the battery next")
        << States("\xcds", QList<int>(35, 1)) << int(ModuleDisplay::Mains) << true << int(ModuleDisplay::States) << 5
        << "18153601001"_ba;
    // Nine rates reach positions 0 to 8, so the central's dot at 8 is coloured but the module's
    // dot at 9 is not.
    QTest::newRow("rates short of the last panel: the tamper next")
        << States("\xcct", QList<int>(9, 100)) << int(ModuleDisplay::Dialogue) << false << int(ModuleDisplay::States)
        << 2 << "18153301001"_ba;
    QTest::newRow("battery short of every panel: the round ends")
        << States("\xcd" "b", {1, 1}) << int(ModuleDisplay::LowVoltage) << false << int(ModuleDisplay::Pause) << 1
        << QByteArray();
}

void TestModuleDisplay::stateRepliesByTheirKind()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, row);
    QFETCH(bool, reachesModule);
    StandInChannel channel;
    ModuleDisplay display(channel.channel());
    ToStates(display, {9});
    QCOMPARE(channel.last(), "18153201001"_ba);
    // Counting the bodies before the reply lets the last check tell a tick that sent nothing from
    // one that sent a request.
    const qsizetype sent = channel.bodies.size();
    display.OnReply(reply);
    const ModuleDisplay::Dot &dot = display.dot(9, ModuleDisplay::Row(row));
    QCOMPARE(dot.colour, reachesModule ? Lime : QColor());
    // A reply reaches position 8 only if it holds a byte for it: three header bytes plus positions
    // 0 to 8 means more than 11. Nine rates make 12 bytes; the two-value battery reply makes 5.
    QCOMPARE(display.dot(8, ModuleDisplay::Row(row)).colour.isValid(), reply.size() > 3 + 8);
    // A reply of another kind must leave the module's dialogue dot untouched.
    if (row != ModuleDisplay::Dialogue)
        QVERIFY(!display.dot(9, ModuleDisplay::Dialogue).colour.isValid());
    QTEST(display.PollStep(), "pollStep");
    QTEST(display.ModuleSubStep(), "subStep");
    display.Timer_DemandeTimer();
    QTEST(channel.bodies.size() > sent ? channel.last() : QByteArray(), "next");
}

// Against a central that answers the rates with a reply short of the last
// panel, the round still reaches its pause.
void TestModuleDisplay::shortReplyAgainstTheCentral()
{
    LoggedInCentral peer(MonitoringSession::ModuleStates);
    peer.side->setModulePresent(15);
    // replacedReplies swaps the central's answer to the rates request for one with nine values, so
    // positions past 8 get no rate.
    peer.side->replacedReplies.insert("18153201001", {States("\xcct", QList<int>(9, 100))});
    ModuleDisplay display(SessionChannel(peer.session), FastPoll);
    peer.attach(display);
    display.start();
    QTRY_COMPARE_WITH_TIMEOUT(display.PollStep(), int(ModuleDisplay::Pause), 10000);
    QCOMPARE(peer.side->bodies, (QByteArrayList{"18150000000", "18153101001", "18153201001", "18153301001",
                                                "18153401001", "18153501001", "18153601001"}));
    // Position 8 lies within the nine rates and shows a correct dialogue; 23 lies past them and
    // stays unset, while its tamper dot is filled by the full tamper reply.
    QCOMPARE(display.dot(8, ModuleDisplay::Dialogue).hint, u"Dialogue correct."_s);
    QVERIFY(!display.dot(23, ModuleDisplay::Dialogue).colour.isValid());
    QCOMPARE(display.dot(23, ModuleDisplay::Tamper).hint, u"Pas de défaut"_s);
    // The short reply still counts as an answer, so the central is not flagged silent.
    QVERIFY(!display.centralSilent());
}

// A central whose replies never answer what is asked is told as silent, and
// the display takes up again at its first answer.
void TestModuleDisplay::centralAnsweringBeside()
{
    LoggedInCentral peer(MonitoringSession::ModuleStates);
    // The presence request is answered with an identification reply, which the display does not
    // take as its answer.
    peer.side->replacedReplies.insert("18153101001", {"0\xd0" + Num(2) + "307xxx"});
    ModuleDisplay display(SessionChannel(peer.session), ShortTimeout);
    peer.attach(display);
    display.start();
    // With ShortTimeout the missing answer times out soon: the central is flagged silent while the
    // display stays at its presence step.
    QTRY_VERIFY_WITH_TIMEOUT(display.centralSilent(), 10000);
    QCOMPARE(display.PollStep(), int(ModuleDisplay::Presence));
    peer.side->replacedReplies.clear();
    // Once true replies come back, the round reaches the pause and the silence flag clears.
    QTRY_COMPARE_WITH_TIMEOUT(display.PollStep(), int(ModuleDisplay::Pause), 10000);
    QVERIFY(!display.centralSilent());
}

void TestModuleDisplay::silentCentral()
{
    LoggedInCentral peer(MonitoringSession::ModuleStates);
    // silentTo leaves the identification request unanswered, so the cycle cannot pass its first
    // step.
    peer.side->silentTo.insert("18150000000");
    ModuleDisplay display(SessionChannel(peer.session), ShortTimeout);
    peer.attach(display);
    display.start();
    QTRY_VERIFY_WITH_TIMEOUT(display.centralSilent(), 10000);
    // The request still goes every time-out; once answered, the cycle goes on.
    QTRY_VERIFY_WITH_TIMEOUT(peer.side->bodies.count("18150000000") > 3, 10000);
    peer.side->silentTo.clear();
    // When answers resume, the display finishes a round and no longer reports the central as
    // silent.
    QTRY_COMPARE_WITH_TIMEOUT(display.PollStep(), int(ModuleDisplay::Pause), 10000);
    QVERIFY(!display.centralSilent());
}

QTEST_GUILESS_MAIN(TestModuleDisplay)
#include "test_module_display.moc"
