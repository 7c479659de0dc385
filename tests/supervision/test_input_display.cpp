// The input display: its cycle against the simulated central's monitoring
// side, and, driven by hand, the state tables and the replies it refuses.

#include "supervision/display_peer.h"
#include "supervision/input_display.h"

#include <QSignalSpy>

namespace {

// The central has answered the identification and the presence (central only)
// and the display awaits the first description.
void ToDescriptions(InputDisplay &display, StandInChannel &channel, int model = 2)
{
    // Each Timer_DemandeTimer call stands for one poll tick and each OnReply for one reply from
    // the central, so the order of calls here fixes the order of the requests.
    display.start();
    display.Timer_DemandeTimer();
    // The model number selects the central. The default, 2, is the model the cycle test names
    // 7440, with two state pages.
    display.OnReply("0\xd0" + Num(model) + "307xxx");
    display.Timer_DemandeTimer();
    display.OnReply("0\xcc" "p" + QByteArray(35, 'N'));
    display.Timer_DemandeTimer();
    // After identification and presence, the first request is the description of input 0:
    // "18161000" followed by the input index in three digits.
    QCOMPARE(channel.last(), "18161000000"_ba);
}

QByteArray Description(int input, int sector, int function, int wiring, const QByteArray &label = {})
{
    // The fields follow the type byte in the order index, sector, function and wiring, each passed
    // through Num, then the optional label. An empty label keeps the coded caption, as the cycle
    // test shows for input 1.
    return "0\xda" + Num(input) + Num(sector) + Num(function) + Num(wiring) + label;
}

// The 8 central inputs described with `wiring`, the display awaiting page 1.
void ToStates(InputDisplay &display, StandInChannel &channel, int wiring, int model = 2)
{
    ToDescriptions(display, channel, model);
    // There is one description per input of the central, eight in all, since the presence reply
    // names no module.
    for (int i = 0; i < 8; ++i) {
        display.OnReply(Description(i, 1, 1, wiring));
        display.Timer_DemandeTimer();
    }
    display.Timer_DemandeTimer(); // all described: the states come next
    QCOMPARE(display.PollStep(), int(InputDisplay::StatesPage1));
}

QByteArray Page(int type, char kind, const QList<int> &nibbles, int count = 64)
{
    // A page is "0", its type byte, its letter and two filler bytes, followed by one byte per
    // input, 0x30 OR its nibble; inputs past the list get nibble 0. Example: Page(0xC8, 'e', {0,
    // 3}) gives input 0 nibble 0, input 1 nibble 3, and inputs 2-63 nibble 0.
    QByteArray payload = QByteArray("0") + char(type) + kind + "??";
    for (int i = 0; i < count; ++i)
        payload += char(0x30 | (i < nibbles.size() ? nibbles[i] : 0));
    return payload;
}

} // namespace

class TestInputDisplay : public QObject {
    Q_OBJECT
private slots:
    void cycleAgainstTheCentral_data();
    void cycleAgainstTheCentral();
    void stateClasses_data();
    void stateClasses();
    void tamperAndAlarmViews();
    void descriptionsOutOfTheTables();
    void repliesThatAnswerNothing_data();
    void repliesThatAnswerNothing();
    void descriptionsThatCountOnly_data();
    void descriptionsThatCountOnly();
    void descriptionsWithALowByte_data();
    void descriptionsWithALowByte();
    void pagesReadAsInaccessible_data();
    void pagesReadAsInaccessible();
    void roundOfRepliesThatCountOnly();
    void repliesTakenByWhatTheyName_data();
    void repliesTakenByWhatTheyName();
    void unknownModelAsksAgain();
    void silentCentral();
    void inputChangeAsksTheStatesAgain();
    void stopsOnceLoggedOut();
};

void TestInputDisplay::cycleAgainstTheCentral_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("ident");
    QTest::addColumn<bool>("page2");
    QTest::addColumn<int>("statesOfPage1");
    QTest::addColumn<int>("readDelay"); // how late the central reads its connection, in ms
    // Models 2 and 5 get a second page. Models 0 and 7 cover only 24 inputs on page 1, so inputs
    // 25 and 40 stay inaccessible for them. readDelay checks that the cycle holds when the central
    // reads its connection late.
    QTest::newRow("7440: two pages") << 2 << u"Varnelis 7440 307/xxx"_s << true << 64 << 0;
    QTest::newRow("7441: two pages") << 5 << u"Varnelis 7441 307/xxx"_s << true << 64 << 0;
    QTest::newRow("7441, central reading 150 ms late") << 5 << u"Varnelis 7441 307/xxx"_s << true << 64 << 150;
    QTest::newRow("7421: one page of 64") << 4 << u"Varnelis 7421 307/xxx"_s << false << 64 << 0;
    QTest::newRow("7410: 24 inputs") << 0 << u"Varnelis 7410 307/xxx"_s << false << 24 << 0;
    QTest::newRow("7450: 24 inputs") << 7 << u"Varnelis 7450 307/xxx"_s << false << 24 << 0;
}

void TestInputDisplay::cycleAgainstTheCentral()
{
    QFETCH(int, model);
    QFETCH(bool, page2);
    QFETCH(int, statesOfPage1);
    QFETCH(int, readDelay);
    // The peer is a simulated central already logged in for the InputDisplay sub-form. Its side's
    // fields set what it answers and record the bodies it was asked.
    LoggedInCentral peer(MonitoringSession::InputDisplay);
    peer.central.setReadDelayMs(readDelay);
    MonitoringCentralSide &side = *peer.side;
    side.modelIndex = model;
    // Modules 3 and 5 make the panel list {0, 3, 5}, so the inputs described are 0-7, 24-31 and
    // 40-47.
    side.setModulePresent(3);
    side.setModulePresent(5);
    side.inputs[0] = {"Porte entr\xe9" "e", 2, 2, 1, {2, 0, 0}}; // balanced, open
    side.inputs[1] = {"", 1, 15, 4, {3, 1, 0}};            // normally open, closed
    side.inputs[25] = {"Garage", 3, 1, 3, {4, 0, 1}};
    side.inputs[40] = {"Cave", 3, 1, 3, {4, 0, 1}};
    // Input 70 is on panel 8, which is not present. It is never described, so its state stays 0
    // whatever the page says.
    side.inputs[70].nibbles = {4, 0, 0}; // never described: inaccessible
    InputDisplay display(SessionChannel(peer.session), FastPoll);
    peer.attach(display);
    display.start();
    // Idle marks the end of a full round. The 20 s timeout leaves room for the row with a
    // late-reading central.
    QTRY_COMPARE_WITH_TIMEOUT(display.PollStep(), int(InputDisplay::Idle), 20000);

    QTEST(display.identText(), "ident");
    QCOMPARE(display.PanelList(), (QList<int>{0, 3, 5}));
    QList<int> inputs;
    for (int panel : {0, 3, 5})
        for (int j = 0; j < 8; ++j)
            inputs << panel * 8 + j;
    QCOMPARE(display.InputList(), inputs);

    // The requests are expected in this order: identification, presence, one description per
    // listed input, page 1, and page 2 only for two-page models. badLines at 0 means the central
    // could read every line sent.
    QByteArrayList expected{"18150000000", "18153101001"};
    for (int i : inputs)
        expected << "18161000" + QByteArray::number(i).rightJustified(3, '0');
    expected << "18160501001";
    if (page2)
        expected << "18160501002";
    QCOMPARE(side.bodies, expected);
    QCOMPARE(side.badLines, 0);

    QCOMPARE(display.caption(0), u"Porte entrée"_s);
    // The hint's last line is the description's wiring text, not the live state: input 0 shows
    // Equilibrée Fermée here, while its state class 5 is named Equilibrée Ouverte.
    QCOMPARE(display.input(0).hint, u"Porte entrée\nSECTEUR 2\n02 TEMPORISEE\nEquilibrée Fermée"_s);
    QCOMPARE(display.input(0).stateClass, 5);
    QCOMPARE(InputDisplay::StateName(5), u"Equilibrée Ouverte"_s);
    // An empty label keeps the input's code.
    QCOMPARE(display.caption(1), u"Entrée 002"_s);
    // Function 15 reads as INCENDIE. Nibble 3 on normally open wiring gives class 4, Fermée, as in
    // stateClasses.
    QCOMPARE(display.input(1).hint, u"Entrée 002\nSECTEUR 1\n15 INCENDIE\nNormal. Ouverte"_s);
    QCOMPARE(display.input(1).stateClass, 4);
    QCOMPARE(display.caption(25), u"Garage"_s);
    // Inputs 25 and 40 get class 3 only on models whose page 1 covers 64 inputs.
    QCOMPARE(display.input(25).stateClass, statesOfPage1 > 25 ? 3 : 0);
    QCOMPARE(display.input(40).stateClass, statesOfPage1 > 40 ? 3 : 0);
    QCOMPARE(display.input(70).stateClass, 0);
    // Every caption checked in this file fits the numbering (i/8)*10 + i%8 + 1. Input 70 is panel
    // 8, position 6, giving 87; input 127 gives 158 and input 64 gives 81.
    QCOMPARE(display.caption(70), u"Entrée 087"_s);
    // The progress text is empty once the round is over.
    QVERIFY(display.progressText().isEmpty());
}

void TestInputDisplay::stateClasses_data()
{
    QTest::addColumn<int>("wiring");
    QTest::addColumn<int>("nibble");
    QTest::addColumn<int>("stateClass");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QColor>("colour");
    const QColor purple(0x80, 0x00, 0x80), lime(0x00, 0xFF, 0x00), silver(0xC0, 0xC0, 0xC0),
        fuchsia(0xFF, 0x00, 0xFF), white(0xFF, 0xFF, 0xFF);
    // Wirings 1 and 2 read the nibble as balanced, 3 and 4 as normal. Nibbles 0 and 15 are
    // inaccessible under both, and wiring 7 makes the nibble inaccessible.
    QTest::newRow("balanced, 0") << 1 << 0 << 0 << u"Inaccessible"_s << white;
    QTest::newRow("balanced, 1") << 1 << 1 << 6 << u"Equilibrée Fermée"_s << silver;
    QTest::newRow("balanced, 2") << 2 << 2 << 5 << u"Equilibrée Ouverte"_s << lime;
    QTest::newRow("balanced, 3") << 1 << 3 << 1 << u"Court-Circuit"_s << purple;
    QTest::newRow("balanced, 4") << 2 << 4 << 2 << u"Coupée"_s << purple;
    QTest::newRow("balanced, 5") << 1 << 5 << 7 << u"Basse Resistance"_s << fuchsia;
    QTest::newRow("balanced, 6") << 1 << 6 << 8 << u"Haute Resistance"_s << fuchsia;
    // Nibbles 6 and 14 both give Haute Resistance on balanced wiring, just as 1 and 14 both give
    // Resistante on normal wiring.
    QTest::newRow("balanced, 14") << 2 << 14 << 8 << u"Haute Resistance"_s << fuchsia;
    QTest::newRow("balanced, 15") << 1 << 15 << 0 << u"Inaccessible"_s << white;
    QTest::newRow("normal, 4") << 3 << 4 << 3 << u"Ouverte"_s << lime;
    QTest::newRow("normal, 3") << 4 << 3 << 4 << u"Fermée"_s << silver;
    QTest::newRow("normal, 1") << 3 << 1 << 9 << u"Resistante"_s << fuchsia;
    QTest::newRow("normal, 14") << 4 << 14 << 9 << u"Resistante"_s << fuchsia;
    QTest::newRow("normal, 15") << 4 << 15 << 0 << u"Inaccessible"_s << white;
    QTest::newRow("wiring unknown") << 7 << 4 << 0 << u"Inaccessible"_s << white;
}

void TestInputDisplay::stateClasses()
{
    QFETCH(int, wiring);
    QFETCH(int, nibble);
    StandInChannel channel;
    InputDisplay display(channel.channel());
    ToStates(display, channel, wiring);
    // All 8 described inputs get the same nibble, and input 7, the last of them, is the one
    // checked.
    display.OnReply(Page(0xC8, 'e', QList<int>(8, nibble)));
    QTEST(display.input(7).stateClass, "stateClass");
    QTEST(InputDisplay::StateName(display.input(7).stateClass), "hint");
    QTEST(InputDisplay::StateColour(display.input(7).stateClass), "colour");
    // Beyond the central's panel nothing was described: inaccessible.
    QCOMPARE(display.input(8).stateClass, 0);
}

void TestInputDisplay::tamperAndAlarmViews()
{
    // Each view asks for its own page body. Nibble 0 maps to class 10 and nibble 3 to the view's
    // fault class: 12 for tamper, 11 for alarms.
    for (const auto &[view, body, kind, faultClass] :
         {std::tuple{InputDisplay::View::Tamper, "18160701001"_ba, 't', 12},
          std::tuple{InputDisplay::View::Alarms, "18160601001"_ba, 'a', 11}}) {
        StandInChannel channel;
        InputDisplay display(channel.channel());
        display.setView(view);
        ToStates(display, channel, 7); // a wiring out of the table plays no part here
        display.Timer_DemandeTimer();
        QCOMPARE(channel.last(), body);
        display.OnReply(Page(0xC8, kind, {0, 3}));
        // The fault views do not use the wiring table: input 0 gets class 10 with wiring 7, which
        // the states view reads as inaccessible.
        QCOMPARE(display.input(0).stateClass, 10);
        QCOMPARE(InputDisplay::StateName(10), u"Pas de défaut"_s);
        QCOMPARE(InputDisplay::StateColour(10), QColor(0x00, 0x00, 0xFF));
        QCOMPARE(display.input(1).stateClass, faultClass);
        QCOMPARE(InputDisplay::StateColour(faultClass), QColor(0xFF, 0x00, 0x00));
        // Another view: all back to inaccessible, from the identification.
        display.setView(InputDisplay::View::States);
        QCOMPARE(display.input(1).stateClass, 0);
        QCOMPARE(display.PollStep(), int(InputDisplay::Identify));
    }
    QCOMPARE(InputDisplay::StateName(12), u"Autoprotection"_s);
    QCOMPARE(InputDisplay::StateName(11), u"Alarme"_s);
}

void TestInputDisplay::descriptionsOutOfTheTables()
{
    StandInChannel channel;
    InputDisplay display(channel.channel());
    ToDescriptions(display, channel);
    // The label is 20 characters ("Une ", é, "tiquette", " de ", "20c"), so the caption keeps its
    // coded name and the hint says Libellé inconnu. Function 0 and wiring 5 are outside the
    // tables, so the stored wiring is 0.
    display.OnReply(Description(0, 2, 0, 5, "Une \xe9tiquette de 20c"));
    QCOMPARE(display.caption(0), u"Entrée 001"_s);
    QCOMPARE(display.input(0).hint, u"Libellé inconnu\nSECTEUR 2\nFonction inconnue\nCâblage inconnu"_s);
    QCOMPARE(display.input(0).wiring, 0);
    // The progress text names the input just described, by its coded caption.
    QCOMPARE(display.progressText(), u"Scrutation Entrée 001"_s);
    display.Timer_DemandeTimer();
    QCOMPARE(channel.last(), "18161000001"_ba);
    // A 19-character label is kept as caption and hint. Sector 0 prints as 0, and function 20 is
    // unknown, while 19 reads INUTILISEE.
    display.OnReply(Description(1, 0, 20, 0, QByteArray(19, 'X')));
    QCOMPARE(display.caption(1), QString(19, 'X'));
    QCOMPARE(display.input(1).hint, QString(19, 'X') + u"\nSECTEUR 0\nFonction inconnue\nCâblage inconnu"_s);
    display.Timer_DemandeTimer();
    display.OnReply(Description(2, 0, 19, 4, "Fin"));
    QCOMPARE(display.input(2).hint, u"Fin\nSECTEUR 0\n19 INUTILISEE\nNormal. Ouverte"_s);
    QCOMPARE(display.progressText(), u"Scrutation Entrée 003"_s);
}

void TestInputDisplay::repliesThatAnswerNothing_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QByteArray>("reply");
    // Step 1 awaits the identification, step 2 the presence and step 4 page 1 of the states. Each
    // reply is of another type or too short for its step.
    QTest::newRow("identification: presence") << 1 << "0\xcc" "pOOO"_ba;
    QTest::newRow("identification: short") << 1 << "0\xd0\x12" "307"_ba;
    QTest::newRow("presence: dialogue rates") << 2 << "0\xcc" "tOOOOOOOOOOOO"_ba;
    QTest::newRow("page 1: sector state") << 4 << "0\xd4\x10"_ba + QByteArray(20, '\x11');
}

// A reply that is not the one awaited changes nothing; the request goes
// again at the time-out.
void TestInputDisplay::repliesThatAnswerNothing()
{
    QFETCH(int, step);
    QFETCH(QByteArray, reply);
    StandInChannel channel;
    InputDisplay display(channel.channel());
    display.start();
    display.Timer_DemandeTimer();
    // Valid replies bring the display to the row's step. At step 4, two more ticks follow the 8
    // descriptions, the second of which sends page 1.
    if (step >= 2) {
        display.OnReply("0\xd0" + Num(2) + "307xxx");
        display.Timer_DemandeTimer();
    }
    if (step >= 3) {
        display.OnReply("0\xcc" "p" + QByteArray(35, 'N'));
        display.Timer_DemandeTimer();
    }
    if (step >= 4) {
        for (int i = 0; i < 8; ++i) {
            display.OnReply(Description(i, 1, 1, 3));
            display.Timer_DemandeTimer();
        }
        display.Timer_DemandeTimer();
        display.Timer_DemandeTimer();
    }
    // Everything read here before the bad reply is compared again after it.
    const QByteArray asked = channel.last();
    const QString caption = display.caption(0);
    const QList<int> panels = display.PanelList();
    QSignalSpy changed(&display, &InputDisplay::changed);
    display.OnReply(reply);
    QCOMPARE(display.PollStep(), step);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(display.caption(0), caption);
    QCOMPARE(display.PanelList(), panels);
    QCOMPARE(display.input(0).stateClass, 0);
    display.Timer_DemandeTimer(); // the time-out
    // The same request goes out again, so the bad reply neither advanced nor restarted the step.
    QCOMPARE(channel.last(), asked);
}

// A description reply naming no input 0-127, or lacking a byte among its
// index, sector, function and wiring, changes no label but counts: the next
// input's description is asked.
void TestInputDisplay::descriptionsThatCountOnly_data()
{
    QTest::addColumn<QByteArray>("reply");
    // Indices 128 and 239 lie past the 128 inputs. The other rows cut the reply short before its
    // wiring byte, or right after its type.
    QTest::newRow("input 128") << Description(128, 1, 1, 1, "Garage");
    QTest::newRow("input 239") << Description(239, 1, 1, 1, "Garage");
    QTest::newRow("index byte 0x05") << "0\xda\x05" + Num(1) + Num(1) + Num(1) + "Garage";
    QTest::newRow("ending before its wiring") << "0\xda" + Num(0) + Num(1) + Num(1);
    QTest::newRow("type alone") << "0\xda"_ba;
}

void TestInputDisplay::descriptionsThatCountOnly()
{
    QFETCH(QByteArray, reply);
    StandInChannel channel;
    InputDisplay display(channel.channel());
    ToDescriptions(display, channel);
    // The reply changes no input but still moves the round on: the next tick asks for input 1.
    display.OnReply(reply);
    display.Timer_DemandeTimer();
    QCOMPARE(channel.last(), "18161000001"_ba);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(display.caption(i), u"Entrée 00"_s + QString::number(i + 1));
    // The captions keep their coded names: inputs 0-7 read Entrée 001 to Entrée 008, and input 127
    // reads Entrée 158.
    QCOMPARE(display.caption(127), u"Entrée 158"_s);
    for (int i = 0; i < InputDisplay::Inputs; ++i) {
        QCOMPARE(display.input(i).hint, QString());
        QCOMPARE(display.input(i).wiring, 0);
    }
    // Unlike a valid description, such a reply sets no progress text.
    QVERIFY(display.progressText().isEmpty());
    QCOMPARE(display.PollStep(), int(InputDisplay::Descriptions));
}

// A description whose sector, function or wiring byte is below 0x10, from
// the central: the input takes its label, its hint shows the sector as the
// byte gives it, and its state reads by the wiring when the wiring byte
// names one.
void TestInputDisplay::descriptionsWithALowByte_data()
{
    QTest::addColumn<QByteArray>("reply"); // the description of input 1 ("Entrée 002")
    QTest::addColumn<int>("nibble");       // its state on page 1
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("shown"); // its dot's hint
    // The expected hints show a sector byte as its value minus 0x10: 0x0F gives SECTEUR -1 and
    // 0x01 gives SECTEUR -15. In these rows, function byte 0x11 reads 01 IMMEDIATE and 0x12 reads
    // 02 TEMPORISEE.
    QTest::newRow("sector byte 0x0F") << "0\xda\x11\x0f\x11\x13" "Garage"_ba << 3 << u"Garage"_s
                                      << u"Garage\nSECTEUR -1\n01 IMMEDIATE\nNormal. Fermée"_s << u"Fermée"_s;
    QTest::newRow("sector byte 0x0F, balanced") << "0\xda\x11\x0f\x12\x11" "Cellier"_ba << 1 << u"Cellier"_s
                                                << u"Cellier\nSECTEUR -1\n02 TEMPORISEE\nEquilibrée Fermée"_s
                                                << u"Equilibrée Fermée"_s;
    QTest::newRow("sector byte 0x0F, no label") << "0\xda\x11\x0f\x11\x14"_ba << 4 << u"Entrée 002"_s
                                                << u"Entrée 002\nSECTEUR -1\n01 IMMEDIATE\nNormal. Ouverte"_s
                                                << u"Ouverte"_s;
    QTest::newRow("function byte 0x01") << "0\xda\x11\x12\x01\x14" "Garage"_ba << 4 << u"Garage"_s
                                        << u"Garage\nSECTEUR 2\nFonction inconnue\nNormal. Ouverte"_s
                                        << u"Ouverte"_s;
    // With an unknown wiring byte the state reads Inaccessible, even though the page gives nibble
    // 3.
    QTest::newRow("wiring byte 0x0A") << "0\xda\x11\x12\x11\x0a" "Garage"_ba << 3 << u"Garage"_s
                                      << u"Garage\nSECTEUR 2\n01 IMMEDIATE\nCâblage inconnu"_s
                                      << u"Inaccessible"_s;
    QTest::newRow("all three low") << "0\xda\x11\x01\x0f\x0f" "Cave"_ba << 3 << u"Cave"_s
                                   << u"Cave\nSECTEUR -15\nFonction inconnue\nCâblage inconnu"_s
                                   << u"Inaccessible"_s;
}

void TestInputDisplay::descriptionsWithALowByte()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, nibble);
    LoggedInCentral peer(MonitoringSession::InputDisplay);
    MonitoringCentralSide &side = *peer.side;
    // The central answers input 1's description request with the row's reply instead of its own,
    // and gives every other request its normal answer.
    side.replacedReplies.insert("18161000001", {reply});
    // This is input 1's nibble on page 1, read through whatever wiring the reply named.
    side.inputs[1].nibbles = {nibble, 0, 0};
    InputDisplay display(SessionChannel(peer.session), FastPoll);
    peer.attach(display);
    display.start();
    QTRY_COMPARE_WITH_TIMEOUT(display.PollStep(), int(InputDisplay::Idle), 10000);
    QTEST(display.caption(1), "caption");
    QTEST(display.input(1).hint, "hint");
    QTEST(InputDisplay::StateName(display.input(1).stateClass), "shown");
    // The inputs around it as the central described them.
    QCOMPARE(display.input(2).hint, u"Entrée 003\nSECTEUR 1\n01 IMMEDIATE\nNormal. Fermée"_s);
}

// A state page of an unknown letter reads its inputs as inaccessible; one
// shorter than the model's inputs, the inputs it does not reach. Either
// way the round moves on.
void TestInputDisplay::pagesReadAsInaccessible_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<int>>("classes"); // of inputs 0, 1, 9 and 63
    const QList<int> inaccessible{0, 0, 0, 0};
    // Letters 'x', 'E' and 0x01 are unknown, so case matters: 'e' reads as states and 'E' does
    // not.
    QTest::newRow("letter x") << Page(0xC8, 'x', QList<int>(64, 3)) << inaccessible;
    QTest::newRow("letter E") << Page(0xC8, 'E', QList<int>(64, 3)) << inaccessible;
    QTest::newRow("letter 0x01") << Page(0xC8, '\x01', QList<int>(64, 3)) << inaccessible;
    QTest::newRow("type alone") << "0\xc8"_ba << inaccessible;
    QTest::newRow("no input") << "0\xc8" "t??"_ba << inaccessible;
    // The 9-input tamper page sets inputs 0 and 1 to classes 10 and 12 and reaches no input from 9
    // on. The 63-input states page stops before input 63, and input 9 has no description.
    QTest::newRow("9 inputs, tamper") << Page(0xC8, 't', {0, 3, 3, 3, 3, 3, 3, 3, 3}, 9) << QList<int>{10, 12, 0, 0};
    QTest::newRow("63 inputs, states") << Page(0xC8, 'e', QList<int>(64, 4), 63) << QList<int>{3, 3, 0, 0};
}

void TestInputDisplay::pagesReadAsInaccessible()
{
    QFETCH(QByteArray, reply);
    StandInChannel channel;
    InputDisplay display(channel.channel());
    // The 7421 (one page of 64), a first round showing every input in alarm.
    display.setView(InputDisplay::View::Alarms);
    ToStates(display, channel, 3, 4);
    display.Timer_DemandeTimer();
    display.OnReply(Page(0xC8, 'a', QList<int>(64, 3)));
    // Input 63 has no description but still reads Alarm, since alarm pages do not use the wiring.
    QCOMPARE(display.input(63).stateClass, int(InputDisplay::Alarm));
    // A refresh while idle asks for page 1 at the second tick.
    display.requestRefresh();
    display.Timer_DemandeTimer();
    display.Timer_DemandeTimer();
    QCOMPARE(channel.last(), "18160601001"_ba);
    display.OnReply(reply);
    // The 7421 has one page, so each of these replies ends the round.
    QCOMPARE(display.PollStep(), int(InputDisplay::Idle));
    QList<int> classes;
    for (int i : {0, 1, 9, 63})
        classes << display.input(i).stateClass;
    QTEST(classes, "classes");
    const qsizetype sent = channel.bodies.size();
    display.Timer_DemandeTimer();
    QCOMPARE(channel.bodies.size(), sent); // idle: nothing asked again
}

// Against the central: descriptions of no input 0-127, with a low byte or
// cut short, and a page of an unknown letter, the display reaches the end
// of its round.
void TestInputDisplay::roundOfRepliesThatCountOnly()
{
    LoggedInCentral peer(MonitoringSession::InputDisplay);
    MonitoringCentralSide &side = *peer.side;
    side.modelIndex = 2; // 7440: two pages
    // The central itself describes input 7 as Garage, while inputs 0-6 get the replaced
    // descriptions.
    side.inputs[7] = {"Garage", 1, 1, 3, {4, 0, 0}};
    side.inputs[64].nibbles = {4, 0, 0};
    const QByteArrayList descriptions{Description(128, 1, 1, 1, "A"), Description(239, 1, 1, 1, "B"),
                                      "0\xda\x05" + Num(1) + Num(1) + Num(1) + "C",
                                      "0\xda" + Num(3) + "\x0f" + Num(1) + Num(1) + "D",
                                      "0\xda" + Num(4) + Num(1) + "\x01" + Num(1) + "E",
                                      "0\xda" + Num(5) + Num(1) + Num(1) + "\x0a" + "F",
                                      "0\xda" + Num(6) + Num(1) + Num(1), "0\xda"_ba};
    // Only the first seven replacements are used, one for each of inputs 0-6.
    for (int i = 0; i < 7; ++i)
        side.replacedReplies.insert("18161000" + QByteArray::number(i).rightJustified(3, '0'), {descriptions[i]});
    // Page 1 is answered with an unknown letter, and page 2 comes from the central as usual.
    side.replacedReplies.insert("18160501001", {Page(0xC8, 'x', QList<int>(64, 4))});
    InputDisplay display(SessionChannel(peer.session), FastPoll);
    peer.attach(display);
    display.start();
    QTRY_COMPARE_WITH_TIMEOUT(display.PollStep(), int(InputDisplay::Idle), 10000);
    QByteArrayList expected{"18150000000", "18153101001"};
    for (int i = 0; i < 8; ++i)
        expected << "18161000" + QByteArray::number(i).rightJustified(3, '0');
    expected << "18160501001" << "18160501002";
    // Each description is asked for exactly once, so every odd reply counted as the one asked.
    QCOMPARE(side.bodies, expected);
    for (int i : {0, 1, 2, 6}) {
        QCOMPARE(display.caption(i), u"Entrée 00"_s + QString::number(i + 1));
        QCOMPARE(display.input(i).hint, QString());
    }
    // A sector, function or wiring byte below 0x10 still describes its input.
    QCOMPARE(display.input(3).hint, u"D\nSECTEUR -1\n01 IMMEDIATE\nEquilibrée Fermée"_s);
    QCOMPARE(display.input(4).hint, u"E\nSECTEUR 1\nFonction inconnue\nEquilibrée Fermée"_s);
    QCOMPARE(display.input(5).hint, u"F\nSECTEUR 1\n01 IMMEDIATE\nCâblage inconnu"_s);
    QCOMPARE(display.caption(7), u"Garage"_s);
    QCOMPARE(display.input(7).stateClass, 0); // page 1 of an unknown letter
    QCOMPARE(display.input(64).stateClass, 0); // never described
    // The round ends without the central being marked silent.
    QVERIFY(!display.centralSilent());
}

void TestInputDisplay::repliesTakenByWhatTheyName_data()
{
    QTest::addColumn<int>("step");        // where the display stands (model 7440, two pages)
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("stepAfter");
    QTest::addColumn<QByteArray>("next"); // the request of the tick after the reply
    QTest::addColumn<int>("input");       // an input the reply names
    QTest::addColumn<int>("stateClass");  // ... and its state class after it
    QTest::addColumn<QString>("caption"); // ... and its caption
    const QString entree1 = u"Entrée 001"_s;
    // Page 2 asked for page 1: the round goes idle, as after page 2.
    QTest::newRow("page 1 asked, page 2 comes") << 4 << Page(0xC9, 't', {3}) << 6 << QByteArray() << 64 << 12
                                               << u"Entrée 081"_s;
    // Page 1 again: page 2 is asked once more.
    QTest::newRow("page 2 asked, page 1 comes") << 5 << Page(0xC8, 't', {0, 3}) << 5 << "18160501002"_ba << 1 << 12
                                               << u"Entrée 002"_s;
    // The page's letter tells how its inputs read, whatever the view.
    QTest::newRow("page 1 asked, the alarms page comes") << 4 << Page(0xC8, 'a', {0, 3}) << 5 << "18160501002"_ba
                                                        << 1 << 11 << u"Entrée 002"_s;
    // A page among the descriptions: its states kept, the descriptions go on.
    QTest::newRow("description asked, page 1 comes") << 3 << Page(0xC8, 't', {3}) << 3 << "18161000001"_ba << 0
                                                    << 12 << entree1;
    // The description of another input: kept under that input, and it counts
    // as the one asked.
    QTest::newRow("description asked, another input's comes") << 3 << Description(2, 1, 1, 3, "Garage") << 3
                                                              << "18161000002"_ba << 2 << 0 << u"Garage"_s;
    // While idle a page refreshes the inputs it names; the display stays idle.
    QTest::newRow("idle, page 1 comes") << 6 << Page(0xC8, 'a', {3}) << 6 << QByteArray() << 0 << 11 << entree1;
}

void TestInputDisplay::repliesTakenByWhatTheyName()
{
    QFETCH(int, step);
    QFETCH(QByteArray, reply);
    QFETCH(int, input);
    StandInChannel channel;
    InputDisplay display(channel.channel());
    // The steps are reached with valid replies: for descriptions, input 0 is described and input 1
    // asked. Otherwise all inputs are described with wiring 3, and page 1, then page 2, are
    // answered with empty pages as the step requires.
    if (step == InputDisplay::Descriptions) {
        ToDescriptions(display, channel);
        display.OnReply(Description(0, 1, 1, 3));
        display.Timer_DemandeTimer();
        QCOMPARE(channel.last(), "18161000001"_ba);
    } else {
        ToStates(display, channel, 3);
        display.Timer_DemandeTimer();
        if (step >= InputDisplay::StatesPage2) {
            display.OnReply(Page(0xC8, 'e', {}));
            display.Timer_DemandeTimer();
        }
        if (step == InputDisplay::Idle) {
            display.OnReply(Page(0xC9, 'e', {}));
            display.Timer_DemandeTimer();
        }
    }
    QCOMPARE(display.PollStep(), step);
    // Counting the sent bodies tells whether the tick after the reply asked for anything; an empty
    // "next" means it did not.
    const qsizetype sent = channel.bodies.size();
    // Pages of type 0xC9 carry inputs from 64 on, as the first row's input 64 shows.
    display.OnReply(reply);
    QTEST(display.PollStep(), "stepAfter");
    QTEST(display.input(input).stateClass, "stateClass");
    QTEST(display.caption(input), "caption");
    display.Timer_DemandeTimer();
    QTEST(channel.bodies.size() > sent ? channel.last() : QByteArray(), "next");
}

void TestInputDisplay::unknownModelAsksAgain()
{
    StandInChannel channel;
    InputDisplay display(channel.channel());
    display.start();
    display.Timer_DemandeTimer();
    // Model number 6 is not a known model, so identText reads Modèle inconnu.
    display.OnReply("0\xd0" + Num(6) + "307xxx");
    QCOMPARE(display.identText(), u"Modèle inconnu"_s);
    display.Timer_DemandeTimer();
    // Both requests are the identification: one sent before the unknown model and one after it.
    QCOMPARE(channel.bodies, (QByteArrayList{"18150000000", "18150000000"}));
    // Model 1 reads as the 7420, and the six characters after the model show as "206/abc".
    display.OnReply("0\xd0" + Num(1) + "206abc");
    QCOMPARE(display.identText(), u"Varnelis 7420 206/abc"_s);
    QCOMPARE(display.PollStep(), int(InputDisplay::Presence));
}

void TestInputDisplay::silentCentral()
{
    LoggedInCentral peer(MonitoringSession::InputDisplay);
    // The central never answers the presence request.
    peer.side->silentTo.insert("18153101001");
    InputDisplay display(SessionChannel(peer.session), ShortTimeout);
    peer.attach(display);
    QSignalSpy changed(&display, &InputDisplay::changed);
    display.start();
    QTRY_VERIFY_WITH_TIMEOUT(display.centralSilent(), 10000);
    // Becoming silent emits changed at least once.
    QVERIFY(changed.size() > 0);
    // The request still goes every time-out; the display takes up again by
    // itself once the central answers.
    QTRY_VERIFY_WITH_TIMEOUT(peer.side->bodies.count("18153101001") > 3, 10000);
    QVERIFY(display.running());
    peer.side->silentTo.clear();
    QTRY_COMPARE_WITH_TIMEOUT(display.PollStep(), int(InputDisplay::Idle), 10000);
    QVERIFY(!display.centralSilent());
    // The identification was asked for only once, so silence does not restart the round; only the
    // awaited request is repeated.
    QCOMPARE(peer.side->bodies.count("18150000000"), 1);
}

void TestInputDisplay::inputChangeAsksTheStatesAgain()
{
    StandInChannel channel;
    InputDisplay display(channel.channel());
    // Model 4 has one page, so the reply to page 1 ends the round.
    ToStates(display, channel, 3, 4);
    display.Timer_DemandeTimer();
    // A notice before the round's last page is cleared by that page.
    display.requestRefresh();
    display.OnReply(Page(0xC8, 'e', {}));
    QCOMPARE(display.PollStep(), int(InputDisplay::Idle));
    const qsizetype sent = channel.bodies.size();
    // While idle, ticks 1 to 49 send nothing.
    for (int i = 0; i < 49; ++i)
        display.Timer_DemandeTimer();
    QCOMPARE(channel.bodies.size(), sent);
    display.Timer_DemandeTimer(); // the 50th idle tick: a test line
    QCOMPARE(channel.last(), "18160201001"_ba);
    // A notice while idle: page 1 at the next tick but one.
    display.requestRefresh();
    display.Timer_DemandeTimer();
    display.Timer_DemandeTimer();
    QCOMPARE(channel.last(), "18160501001"_ba);
}

void TestInputDisplay::stopsOnceLoggedOut()
{
    StandInChannel channel;
    InputDisplay display(channel.channel());
    display.start();
    // The channel is logged out before the first tick, so that tick sends nothing and stops the
    // display.
    channel.loggedIn = false;
    display.Timer_DemandeTimer();
    QVERIFY(channel.bodies.isEmpty());
    QVERIFY(!display.running());
}

QTEST_GUILESS_MAIN(TestInputDisplay)
#include "test_input_display.moc"
