// The keypad emulation form against the simulated central's keypads, over
// the serial port (a pseudo-terminal), TCP/IP and the remote call's modem
// session: the polls in their order with the keys pressed, the display
// following the central's records, blinking, the release on Stop, and the
// ways a session ends on its own.
#include "sim/simulated_central.h"
#include "sim/simulated_keypad.h"
#include "support/central_on_carrier.h"
#include "support/detection_site.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include "link/link_globals.h"
#include "supervision/form_emul_clavier.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

constexpr int Patience = 60000;

using Kind = SimulatedKeypad::Poll::Kind;

// A site with keypads 1 and 3 (none with `keypads` false).
QHash<QString, QString> Keypads(bool keypads = true)
{
    QHash<QString, QString> values;
    for (int k = 0; k < 8; ++k)
        values.insert(QStringLiteral("CL_ADR0%1").arg(k), keypads && (k == 1 || k == 3) ? "O" : "N");
    values.insert(QStringLiteral("CODE_DIST"), QStringLiteral("123456"));
    return values;
}

// The form over an open site, its link to the simulated central with the
// session's delays shortened; the central answers the keypad polls.
struct KeypadBench {
    // The site first: its globals come back as they were before the call.
    DetectionSite site;
    CentralOnCarrier farEnd;
    SimulatedCentral &central;
    SimulatedKeypad keypad;
    FakeLinkEnvironment &environment;
    MessageRecorder messages;
    std::unique_ptr<TForm_Emul_Clavier> form;

    explicit KeypadBench(Carrier carrier, bool keypads = true)
        : site(QStringLiteral("7440"), QStringLiteral("307/xxx"), Keypads(keypads))
        , farEnd(carrier)
        , central(farEnd.central)
        , keypad(central)
        , environment(farEnd.environment)
    {
        // The central is awaited as long as the program awaits it; only the
        // pauses before a reply is read are shortened.
        SessionProfile profile = SessionProfiles::KeypadEmulation();
        profile.serialReadTxdMs = 20;
        profile.serialReadAccessMs = profile.socketReadAccessMs = 20;
        TForm_Emul_Clavier::Profile = profile;
        form = std::make_unique<TForm_Emul_Clavier>(nullptr, environment);
        ShowForm(*form);
    }
    ~KeypadBench()
    {
        TForm_Emul_Clavier::Profile = SessionProfiles::KeypadEmulation();
        if (form) {
            if (form->poll().running())
                QTest::mouseClick(form->Button_connect, Qt::LeftButton);
            form->reject();
        }
    }

    // Clicks Connexion and waits for the first keypad poll's answer.
    void connect()
    {
        QTest::mouseClick(form->Button_connect, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(form->poll().running(), Patience);
    }
    void waitForPolls(int count)
    {
        QTRY_VERIFY_WITH_TIMEOUT(keypad.polls().size() >= count, Patience);
    }
    void waitForIdle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!form->poll().running() && form->CancelBtn->isEnabled(), Patience);
    }
    QString shown(int line) const
    {
        return (line == 0 ? form->Label_Aff_Ligne1 : form->Label_Aff_Ligne2)->text().trimmed();
    }
    void click(char key)
    {
        KeypadKeyImage *image = form->keyImage(key);
        QTest::mousePress(image, Qt::LeftButton);
        QTest::mouseRelease(image, Qt::LeftButton);
    }
    void screenshot(const QString &name) const
    {
        const QString folder = qEnvironmentVariable("VARNELIS_SCREENSHOTS");
        if (!folder.isEmpty())
            form->grab().save(QDir(folder).filePath(name));
    }
};

} // namespace

class TestFormEmulClavier : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { EndModemCall(); }
    void keypadsOfTheSite();
    void noKeypadNoConnexion();
    void refusedAccessPollsNothing();
    void session_data();
    void session();
    void displayIsDrawnOnceThePollHasGone();
    void blinkingLine();
    void keypadAbsent_data();
    void keypadAbsent();
    void unansweredPolls_data();
    void unansweredPolls();
    void fullRingRefusesWithBeep();
    void keyboardAndMouse_data();
    void keyboardAndMouse();
    void remoteSessionEnds();
    void socketErrorStops();
};

// The chosen keypad's number, not its place in the list, goes in the polls.
void TestFormEmulClavier::keypadsOfTheSite()
{
    KeypadBench bench(Carrier::PseudoTerminal);
    QCOMPARE(bench.form->windowTitle(), QStringLiteral("Emulation clavier centrale"));
    QCOMPARE(bench.form->ComboBox_Choix_Clavier->count(), 2);
    QCOMPARE(bench.form->ComboBox_Choix_Clavier->itemText(0), QStringLiteral("Clavier 1"));
    QCOMPARE(bench.form->ComboBox_Choix_Clavier->itemText(1), QStringLiteral("Clavier 3"));
    QCOMPARE(bench.form->ComboBox_Choix_Clavier->currentIndex(), 0);
    QVERIFY(bench.form->Button_connect->isEnabled());
    QVERIFY(bench.form->CheckBox_PC_Beep->isChecked());
    QVERIFY(!bench.form->CheckBox_Aff_Visible->isChecked());
    QVERIFY(!bench.form->SpeedButton_IP->isEnabled());
    QVERIFY(bench.form->Radio_local->isChecked());
    QCOMPARE(bench.form->keyImages.size(), 12);
    QCOMPARE(bench.form->Label_Aff_Ligne1->textFormat(), Qt::PlainText);
    QVERIFY(QFontInfo(bench.form->Label_Aff_Ligne1->font()).fixedPitch());
}

void TestFormEmulClavier::noKeypadNoConnexion()
{
    KeypadBench bench(Carrier::PseudoTerminal, false);
    QCOMPARE(bench.form->ComboBox_Choix_Clavier->count(), 0);
    QVERIFY(!bench.form->Button_connect->isEnabled());
}

// A wrong remote-access code: the link says so, no poll goes, and the form
// is ready for another try.
void TestFormEmulClavier::refusedAccessPollsNothing()
{
    KeypadBench bench(Carrier::PseudoTerminal);
    bench.keypad.setAccessReply('f');
    QTest::mouseClick(bench.form->Button_connect, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(bench.form->CancelBtn->isEnabled(), Patience);
    QCOMPARE(bench.environment.messages.size(), 1);
    QVERIFY(bench.environment.messages.first().startsWith(QStringLiteral("Erreur|")));
    QCOMPARE(bench.form->Label_progression->text(), QStringLiteral("Attente de connexion."));
    QCOMPARE(bench.form->Button_connect->text(), QStringLiteral("&Connexion"));
    QVERIFY(bench.form->Button_connect->isEnabled());
    QTest::qWait(200);
    QVERIFY(bench.keypad.polls().isEmpty());
    QVERIFY(!bench.form->poll().running());
}

// A whole session: the first poll asks for the keypad, the second for the
// modules, then each poll carries one key in the order pressed, '#' first;
// the display shows what the central writes; Stop sends the release poll.
void TestFormEmulClavier::session_data()
{
    QTest::addColumn<Carrier>("carrier");
    QTest::newRow("serial port") << Carrier::PseudoTerminal;
    QTest::newRow("TCP/IP") << Carrier::Tcp;
    QTest::newRow("TCP/IP enciphered") << Carrier::EncipheredTcp;
    QTest::newRow("modem session") << Carrier::Modem;
}

void TestFormEmulClavier::session()
{
    QFETCH(Carrier, carrier);
    KeypadBench bench(carrier);
    if (carrier == Carrier::Modem)
        QVERIFY(bench.form->Radio_distance->isChecked());
    // Six modules present: 420 ms between polls over TCP/IP.
    bench.keypad.setModules(QByteArray(6, '\x01') + QByteArray(29, '\0'));
    bench.keypad.queueRecords("\nI\nABONJOUR\nC\xD0\nA1234");
    Pick(bench.form->ComboBox_Choix_Clavier, QStringLiteral("Clavier 3"));
    bench.form->CheckBox_Aff_Visible->setChecked(true);
    bench.click('5'); // before the session: never sent

    QTest::mouseClick(bench.form->Button_connect, Qt::LeftButton);
    QCOMPARE(bench.form->Label_progression->text(), QStringLiteral("Vérification code accès distant."));
    QCOMPARE(bench.form->Button_connect->text(), QStringLiteral("&Stop"));
    QVERIFY(!bench.form->Button_connect->isEnabled());
    QVERIFY(!bench.form->CancelBtn->isEnabled());
    QVERIFY(!bench.form->ComboBox_Choix_Clavier->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(bench.form->poll().running(), Patience);
    QCOMPARE(bench.form->Label_progression->text(), QStringLiteral("Connexion établie."));
    QCOMPARE(bench.form->Gauge_progression->value(), 100);
    QVERIFY(bench.form->Button_connect->isEnabled());

    QTRY_COMPARE_WITH_TIMEOUT(bench.shown(0), QStringLiteral("BONJOUR"), Patience);
    QCOMPARE(bench.shown(1), QStringLiteral("1234"));
    bench.waitForPolls(3);
    QCOMPARE(bench.form->poll().pollDelay(), 420);
    // The hourglass until the keypad has answered.
    bench.click('1');
    QVERIFY(QApplication::overrideCursor());
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::overrideCursor(), Patience);
    bench.click('2');
    QTest::keyClick(bench.form.get(), Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(bench.form.get(), Qt::Key_0, Qt::KeypadModifier);
    QTRY_COMPARE_WITH_TIMEOUT(bench.keypad.keys(), QByteArray("#12#0"), Patience);
    bench.keypad.queueRecords("\nC\xD0\nA*");
    QTRY_COMPARE_WITH_TIMEOUT(bench.shown(1), QStringLiteral("*234"), Patience);

    QTest::mouseClick(bench.form->Button_connect, Qt::LeftButton);
    QCOMPARE(bench.form->Label_progression->text(), QStringLiteral("Attente de connexion."));
    QCOMPARE(bench.form->Button_connect->text(), QStringLiteral("&Connexion"));
    QVERIFY(bench.form->CancelBtn->isEnabled());
    QVERIFY(bench.form->ComboBox_Choix_Clavier->isEnabled());
    QCOMPARE(bench.form->Gauge_progression->value(), 0);
    QVERIFY(!QApplication::overrideCursor());
    QTRY_COMPARE_WITH_TIMEOUT(bench.keypad.polls().last().kind, Kind::Release, Patience);
    QVERIFY(bench.messages.texts().isEmpty());

    const QList<SimulatedKeypad::Poll> polls = bench.keypad.polls();
    QCOMPARE(polls[0].kind, Kind::Keypad);
    QCOMPARE(polls[0].keypad, 3);
    QCOMPARE(polls[0].display, 'O');
    QCOMPARE(polls[0].key, '\0');
    QCOMPARE(polls[1].kind, Kind::Modules);
    for (int n = 2; n < polls.size() - 1; ++n) {
        QCOMPARE(polls[n].kind, Kind::Keypad);
        QCOMPARE(polls[n].keypad, 3);
    }
    QCOMPARE(polls[2].key, '#');
    QCOMPARE(polls.last().display, 'O');
    QCOMPARE(polls.count(), bench.keypad.keypadPolls() + 2);

    // Nothing more goes once stopped.
    QTest::qWait(600);
    QCOMPARE(bench.keypad.polls().size(), polls.size());
}

// The display is drawn (cleared at the start, then after each reply) once
// the next poll is on the line, never before: drawing does not hold the
// poll up.
void TestFormEmulClavier::displayIsDrawnOnceThePollHasGone()
{
    KeypadBench bench(Carrier::PseudoTerminal);
    bench.keypad.queueRecords("\nI\nABONJOUR");
    QStringList drawn;
    QObject::connect(&bench.form->poll(), &KeypadPoll::displayChanged, bench.form.get(), [&] {
        drawn << bench.shown(0) + (bench.central.waitForBytes(5000) ? QStringLiteral(", poll gone")
                                                                    : QStringLiteral(", poll not sent"));
    });
    bench.connect();
    QTRY_COMPARE_WITH_TIMEOUT(bench.shown(0), QStringLiteral("BONJOUR"), Patience);
    QVERIFY(drawn.size() >= 2);
    QCOMPARE(drawn.first(), QStringLiteral(", poll gone"));
    QCOMPARE(drawn.last(), QStringLiteral("BONJOUR, poll gone"));
    QCOMPARE(drawn.filter(QStringLiteral("not sent")), QStringList());
}

// A blinking line shows its two faces in turn; the blink keeps going while
// the central sends the same records again.
void TestFormEmulClavier::blinkingLine()
{
    KeypadBench bench(Carrier::PseudoTerminal);
    bench.form->poll().Timer_clignote().setInterval(40);
    bench.keypad.queueRecords("\nASECTEUR 1 : ARME\nC\xD0\nALIGNE DEUX");
    bench.connect();
    QTRY_COMPARE_WITH_TIMEOUT(bench.shown(1), QStringLiteral("LIGNE DEUX"), Patience);
    QCOMPARE(bench.shown(0), QStringLiteral("SECTEUR 1 : ARME"));
    // A key held down on the picture, for the look of a pressed key.
    QTest::mousePress(bench.form->keyImage('5'), Qt::LeftButton);
    bench.screenshot(QStringLiteral("form_emul_clavier_two_lines.png"));
    QTest::mouseRelease(bench.form->keyImage('5'), Qt::LeftButton);

    bench.keypad.queueRecords("\nLCODE ?");
    QTRY_COMPARE_WITH_TIMEOUT(bench.shown(1), QStringLiteral("CODE ?"), Patience);
    QCOMPARE(bench.shown(0), QStringLiteral("SECTEUR 1 : ARME"));
    QVERIFY(bench.form->poll().Timer_clignote().isActive());
    bench.screenshot(QStringLiteral("form_emul_clavier_blinking.png"));
    QTRY_COMPARE_WITH_TIMEOUT(bench.shown(1), QStringLiteral("LIGNE DEUX"), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(bench.shown(1), QStringLiteral("CODE ?"), Patience);

    // 'A' on line 2 ends the blinking; the text is shown at once.
    bench.keypad.queueRecords("\nC\xD0\nAFIN");
    QTRY_VERIFY_WITH_TIMEOUT(!bench.form->poll().Timer_clignote().isActive(), Patience);
    QCOMPARE(bench.shown(1), QStringLiteral("FINNE DEUX"));
    QTest::qWait(150);
    QCOMPARE(bench.shown(1), QStringLiteral("FINNE DEUX"));
}

// The central says the keypad does not answer: tolerated in the first
// answer of a session, the end of the emulation afterwards, with no further
// poll and no release.
void TestFormEmulClavier::keypadAbsent_data()
{
    QTest::addColumn<int>("absentFrom");
    QTest::addColumn<int>("keypadPolls");
    QTest::newRow("from the first answer: stops at the next") << 1 << 2;
    QTest::newRow("from the third keypad poll") << 3 << 3;
}

void TestFormEmulClavier::keypadAbsent()
{
    QFETCH(int, absentFrom);
    QFETCH(int, keypadPolls);
    KeypadBench bench(Carrier::PseudoTerminal);
    bench.keypad.setAbsentFrom(absentFrom);
    bench.connect();
    bench.waitForIdle();
    QCOMPARE(bench.messages.texts(), QStringList{"Clavier ne répond pas."});
    QCOMPARE(bench.messages.messages.first().kind, ui::MessageKind::Error);
    QCOMPARE(bench.form->Label_progression->text(), QStringLiteral("Attente de connexion."));
    QTest::qWait(300);
    QCOMPARE(bench.keypad.keypadPolls(), keypadPolls);
    QCOMPARE(bench.keypad.polls().last().kind, Kind::Keypad);
}

// Polls that draw no valid reply: the third in a row ends the session with
// "Erreur réponse centrale"; a reply in between starts the count again.
void TestFormEmulClavier::unansweredPolls_data()
{
    QTest::addColumn<QList<int>>("silent"); // the frames after the access that get no reply, from 1
    QTest::addColumn<SimulatedCentral::Misbehaviour>("fault");
    QTest::addColumn<int>("frames");        // frames sent after the access when it stops
    using M = SimulatedCentral::Misbehaviour;
    QTest::newRow("three silent from the first") << QList<int>{1, 2, 3} << M::Silence << 3;
    QTest::newRow("two silent, an answer, three silent") << QList<int>{1, 2, 4, 5, 6} << M::Silence << 6;
    QTest::newRow("three with a bad check byte") << QList<int>{3, 4, 5} << M::BadCheckByte << 5;
    QTest::newRow("three from the other address") << QList<int>{3, 4, 5} << M::WrongAddress << 5;
}

void TestFormEmulClavier::unansweredPolls()
{
    QFETCH(QList<int>, silent);
    QFETCH(SimulatedCentral::Misbehaviour, fault);
    QFETCH(int, frames);
    KeypadBench bench(Carrier::PseudoTerminal);
    for (int frame : silent)
        bench.central.setMisbehaviourAt(frame, fault);
    QTest::mouseClick(bench.form->Button_connect, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(bench.form->poll().running(), Patience);
    bench.waitForIdle();
    QCOMPARE(bench.messages.texts(), QStringList{"Erreur réponse centrale"});
    QCOMPARE(bench.central.configurationFrames(), frames);
    QTest::qWait(400);
    QCOMPARE(bench.central.configurationFrames(), frames);
    QCOMPARE(bench.form->Button_connect->text(), QStringLiteral("&Connexion"));
}

// The ring holds fifteen keys: with '#' waiting, fourteen more go in and the
// next is refused with a beep; those kept are sent one a poll, in order.
void TestFormEmulClavier::fullRingRefusesWithBeep()
{
    KeypadBench bench(Carrier::PseudoTerminal);
    bench.form->CheckBox_PC_Beep->setChecked(false);
    const QByteArray pressed = "0123456789*0123";
    QObject::connect(&bench.form->link(), &SessionLink::accessGranted, bench.form.get(), [&] {
        for (char key : pressed)
            bench.click(key);
    });
    bench.connect();
    QCOMPARE(bench.messages.beeps, 1);
    QTRY_COMPARE_WITH_TIMEOUT(bench.keypad.keys(), "#" + pressed.left(14), Patience);
    QCOMPARE(bench.form->poll().keyRing().count(), 0);
    // A key is carried by a poll once the ring has room again.
    bench.form->CheckBox_PC_Beep->setChecked(true);
    bench.click('9');
    QCOMPARE(bench.messages.beeps, 2);
    QTRY_COMPARE_WITH_TIMEOUT(bench.keypad.keys(), "#" + pressed.left(14) + "9", Patience);
}

// The picture's keys and the PC keyboard, whichever control has the focus:
// the key shows pressed while held and the keypad key it stands for.
void TestFormEmulClavier::keyboardAndMouse_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("image");
    QTest::newRow("main keyboard 7") << int(Qt::Key_7) << Qt::KeyboardModifiers() << "Image_Touche7";
    QTest::newRow("numeric pad 0") << int(Qt::Key_0) << Qt::KeyboardModifiers(Qt::KeypadModifier) << "Image_Touche0";
    QTest::newRow("numeric pad point") << int(Qt::Key_Period) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                       << "Image_ToucheDiese";
    QTest::newRow("Alt+3") << int(Qt::Key_3) << Qt::KeyboardModifiers(Qt::AltModifier) << "Image_ToucheDiese";
    QTest::newRow("numeric pad '*'") << int(Qt::Key_Asterisk) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                     << "Image_ToucheEtoile";
}

void TestFormEmulClavier::keyboardAndMouse()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, image);
    KeypadBench bench(Carrier::PseudoTerminal);
    auto *keyImage = Child<KeypadKeyImage>(*bench.form, image);
    QComboBox *list = bench.form->ComboBox_Choix_Clavier;
    list->setFocus();
    QTest::keyPress(list, Qt::Key(key), modifiers);
    QVERIFY(keyImage->isPressed());
    QCOMPARE(bench.messages.beeps, 1);
    QTest::keyRelease(list, Qt::Key(key), modifiers);
    QVERIFY(!keyImage->isPressed());
    QCOMPARE(list->currentIndex(), 0);

    auto *five = Child<KeypadKeyImage>(*bench.form, "Image_Touche5");
    QTest::mousePress(five, Qt::LeftButton);
    QVERIFY(five->isPressed());
    QTest::mouseRelease(five, Qt::LeftButton);
    QVERIFY(!five->isPressed());
    QCOMPARE(bench.messages.beeps, 2);
}

// The modem call ends under the emulation: Connexion goes, the polls stop
// and "&Fermer" may be used.
void TestFormEmulClavier::remoteSessionEnds()
{
    KeypadBench bench(Carrier::Modem);
    bench.connect();
    bench.waitForPolls(3);
    ModemSession::instance().end();
    QVERIFY(!bench.form->poll().running());
    QVERIFY(!bench.form->link().Timer_txd().isActive());
    QVERIFY(!bench.form->Button_connect->isVisible());
    QVERIFY(bench.form->CancelBtn->isEnabled());
}

void TestFormEmulClavier::socketErrorStops()
{
    KeypadBench bench(Carrier::Tcp);
    bench.connect();
    bench.waitForPolls(3);
    bench.central.dropConnection();
    bench.waitForIdle();
    QCOMPARE(bench.environment.messages.size(), 1);
    QVERIFY2(bench.environment.messages.first().startsWith(QStringLiteral("Erreur TCP/IP|")),
             qPrintable(bench.environment.messages.first()));
    QCOMPARE(bench.form->Label_progression->text(), QStringLiteral("Attente de connexion."));
    QVERIFY(bench.form->Button_connect->isEnabled());
}

VARNELIS_UI_TEST_MAIN(TestFormEmulClavier)
#include "test_form_emul_clavier.moc"
