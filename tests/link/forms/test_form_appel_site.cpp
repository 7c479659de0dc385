/*
 * Tests the remote-site call dialog against a simulated modem and central on shortened timers.
 * Bench, built on ModemLine, opens the form with its environment and records each value the form
 * sends to the main window's connection indicator. Its waitForIdle and verifyIdle define the idle
 * state that most tests return to. initTestCase sets the shared delays, and cleanup ends the modem
 * session, clears the modem result and restores the delays after each test. The tests cover the
 * modem check, the dial reply and hang-up, the countdown, a refusal, a lost carrier, the call-back
 * request, closing while waiting and a firmware without call-back.
 */
#include "link/forms/form_appel_site.h"
#include "link/link_delays.h"
#include "link/link_globals.h"
#include "link/modem_session.h"
#include "sim/simulated_central.h"
#include "sim/simulated_modem.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"
#include "support/modem_call.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// Milliseconds that every QTRY wait here may take before it fails.
constexpr int Patience = 15000;
// A fast clock for the call's steps; the central's answer to a call-back
// request is awaited as long as the program awaits it.
const RemoteCallDelays FastDelays{40, LinkDelays::CallBackReply, 10};

// The call form against a simulated modem and central, on the timers of a
// fast clock. The call's own steps are RemoteCall's, tested on their own;
// here is what the form draws of them and what it hands on.
struct Bench : ModemLine {
    // One entry per indicator call, in order: true when shown, false when cleared.
    QList<bool> indicator;
    // Kept here so a test can reset it and open a fresh form on the same line and session.
    std::unique_ptr<TForm_Appel_Site> form;

    using ModemLine::ModemLine;

    TForm_Appel_Site &open()
    {
        // Parentless form; the lambda is the indicator callback that fills indicator.
        form = std::make_unique<TForm_Appel_Site>(nullptr, environment, [this](bool on) { indicator << on; });
        return *form;
    }

    // Clicks "A&ppeler" and waits for the form to settle back to idle.
    void callAndWaitForIdle()
    {
        form->BitBtn_Appeler->click();
        waitForIdle();
    }

    void waitForIdle()
    {
        // Idle means the button reads A&ppeler again, Fermer is enabled and no serial reader
        // remains, polled for up to Patience.
        QTRY_VERIFY_WITH_TIMEOUT(form->BitBtn_Appeler->text() == QStringLiteral("A&ppeler") &&
                                     form->CancelBtn->isEnabled() && !SerialReader,
                                 Patience);
    }

    // The idle form: the number may be changed and the mode chosen again.
    void verifyIdle()
    {
        // The mode is back to calling, both progress labels are empty and the bar is 0; indicator
        // needs at least one entry, whose last value is false.
        QCOMPARE(form->BitBtn_Appeler->text(), QStringLiteral("A&ppeler"));
        QVERIFY(form->Edit_Tel_Site->isEnabled());
        QVERIFY(form->GroupBox_Mode->isEnabled());
        QVERIFY(form->RadioButton_Appelle_Connexion->isChecked());
        QVERIFY(form->Label_Suivi_Connexion->text().isEmpty());
        QVERIFY(form->Label_Tempo_Connexion->text().isEmpty());
        QCOMPARE(form->ProgressBar_Tempo_Connexion->value(), 0);
        QVERIFY(form->CancelBtn->isEnabled());
        QCOMPARE(indicator.last(), false);
    }
};

} // namespace

class TestFormAppelSite : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void callGrantedClosesTheForm();
    void modemThatFailsTheCheck_data();
    void modemThatFailsTheCheck();
    void dialReplyShownThenHungUp();
    void countdownAndStepDuringTheCall();
    void refusalHangsUp();
    void carrierLostWhileOpenOnASession();
    void callBackRequest_data();
    void callBackRequest();
    void closingWhileWaitingForTheCall();
    void olderFirmwareOffersNoCallBack();
};

void TestFormAppelSite::initTestCase()
{
    // Set once here; modemThatFailsTheCheck changes tickMs, so cleanup restores FastDelays.
    RemoteCall::delays = FastDelays;
    ModemSession::instance().delays = {60, 20};
}

void TestFormAppelSite::cleanup()
{
    // Ends any session a test left open and clears the modem result, so the next test starts with
    // no connection.
    ModemSession::instance().end();
    ModemResult = ModemNone;
    RemoteCall::delays = FastDelays;
}

void TestFormAppelSite::callGrantedClosesTheForm()
{
    Bench bench;
    TForm_Appel_Site &form = bench.open();
    // The number field is filled when the form opens, so Appeler is enabled at once.
    QCOMPARE(form.Edit_Tel_Site->text(), QStringLiteral("0123"));
    QVERIFY(form.BitBtn_Appeler->isEnabled());
    form.BitBtn_Appeler->click();
    // A granted call accepts the dialog, sends a single true to the indicator and sets the session
    // flag to 1.
    QTRY_COMPARE_WITH_TIMEOUT(form.result(), int(QDialog::Accepted), Patience);
    QCOMPARE(bench.indicator, QList<bool>{true});
    QCOMPARE(RemoteSessionFlag, quint8(1));
    QVERIFY(bench.environment.messages.isEmpty());
    form.close();
    QVERIFY(ModemSession::instance().hasPort()); // the session outlives the form
    // Closing sends nothing more to the indicator.
    QCOMPARE(bench.indicator, QList<bool>{true});
}

void TestFormAppelSite::modemThatFailsTheCheck_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QByteArray>("commandReply");
    QTest::addColumn<bool>("waitForCall");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("callOffered"); // "A&ppeler" enabled afterwards
    // For port, empty keeps the bench's port, "none" clears it and any other value replaces it.
    // Every row ends with one error and an idle form; only the initialisation failed while waiting
    // for a call leaves Appeler disabled.
    QTest::newRow("ERROR") << QString() << QByteArray("ERROR") << false
                           << QStringLiteral("Erreur|Initialisation du modem") << true;
    QTest::newRow("silence") << QString() << QByteArray() << false << QStringLiteral("Erreur|Pas de réponse du modem")
                             << true;
    QTest::newRow("no modem chosen") << QStringLiteral("none") << QByteArray("OK") << false
                                     << QStringLiteral("Erreur|pas de modem sélectionné") << true;
    QTest::newRow("port that cannot open") << QStringLiteral("/dev/varnelis-no-such-port") << QByteArray("OK") << false
                                           << QStringLiteral("Erreur|COM non valide ou utilisé") << true;
    // A wait for the call that the modem fails does not offer to dial.
    QTest::newRow("ERROR, waiting for a call")
        << QString() << QByteArray("ERROR") << true << QStringLiteral("Erreur|Initialisation du modem") << false;
    QTest::newRow("no modem, waiting for a call") << QStringLiteral("none") << QByteArray("OK") << true
                                                  << QStringLiteral("Erreur|pas de modem sélectionné") << true;
}

void TestFormAppelSite::modemThatFailsTheCheck()
{
    QFETCH(QString, port);
    QFETCH(QByteArray, commandReply);
    QFETCH(bool, waitForCall);
    QFETCH(QString, message);
    QFETCH(bool, callOffered);
    // The modem's answer is awaited for as many ticks of the program's own
    // length, so that a busy machine cannot pass for a silent modem.
    RemoteCall::delays.tickMs = LinkDelays::RemoteCallTick;
    Bench bench;
    bench.modem.setCommandReply(commandReply);
    if (port == QLatin1String("none"))
        bench.environment.modem.port.clear();
    else if (!port.isEmpty())
        bench.environment.modem.port = port;
    TForm_Appel_Site &form = bench.open();
    // Choosing the waiting mode starts the modem check at once, with no click on Appeler.
    if (waitForCall) {
        form.RadioButton_Attend_Connexion->click();
        bench.waitForIdle();
    } else {
        bench.callAndWaitForIdle();
    }
    QCOMPARE(bench.environment.messages, QStringList{message});
    bench.verifyIdle();
    QCOMPARE(form.BitBtn_Appeler->isEnabled(), callOffered);
    // The call-back options stay offered after a failure, and no session was opened.
    QVERIFY(form.GroupBox_ContreRappel->isVisibleTo(&form));
    QCOMPARE(RemoteSessionFlag, quint8(0));
    if (!callOffered) { // typing the number again offers it
        QTest::keyClick(form.Edit_Tel_Site, Qt::Key_4);
        QVERIFY(form.BitBtn_Appeler->isEnabled());
    }
}

// The modem's answer to the dialling shows as the step, with "&Raccrocher"
// to end the call; the click hangs up and the form is idle again.
void TestFormAppelSite::dialReplyShownThenHungUp()
{
    Bench bench;
    bench.modem.setDialResult("BUSY");
    TForm_Appel_Site &form = bench.open();
    form.BitBtn_Appeler->click();
    // The simulated modem's BUSY shows as the step text while the call is still up.
    QTRY_COMPARE_WITH_TIMEOUT(form.Label_Suivi_Connexion->text(), QStringLiteral("Site distant occupé"), Patience);
    // While a call is up, only Raccrocher is live: Fermer, the number and the mode are disabled,
    // and the call-back box is hidden.
    QCOMPARE(form.BitBtn_Appeler->text(), QStringLiteral("&Raccrocher"));
    QVERIFY(form.BitBtn_Appeler->isEnabled());
    QVERIFY(!form.CancelBtn->isEnabled());
    QVERIFY(!form.Edit_Tel_Site->isEnabled());
    QVERIFY(!form.GroupBox_Mode->isEnabled());
    QVERIFY(!form.GroupBox_ContreRappel->isVisibleTo(&form));
    form.BitBtn_Appeler->click();
    // The hang-up label appears as soon as the click returns, with both buttons disabled until
    // idle.
    QCOMPARE(form.Label_Suivi_Connexion->text(), QStringLiteral("Raccrochage, patientez S.V.P"));
    QVERIFY(!form.BitBtn_Appeler->isEnabled());
    QVERIFY(!form.CancelBtn->isEnabled());
    bench.waitForIdle();
    bench.verifyIdle();
    QVERIFY(bench.environment.messages.isEmpty());
}

// "Reste n s" and the bar follow the step's count.
void TestFormAppelSite::countdownAndStepDuringTheCall()
{
    Bench bench;
    // An empty dial result keeps the dial step running, so its countdown can be read.
    bench.modem.setDialResult({});
    TForm_Appel_Site &form = bench.open();
    form.BitBtn_Appeler->click();
    QCOMPARE(form.Label_Suivi_Connexion->text(), QStringLiteral("Vérification modem, patientez S.V.P"));
    // The modem check counts from 5, and the bar starts full at its maximum of 5.
    QCOMPARE(form.Label_Tempo_Connexion->text(), QStringLiteral("Reste 5 s"));
    QCOMPARE(form.ProgressBar_Tempo_Connexion->maximum(), 5);
    QCOMPARE(form.ProgressBar_Tempo_Connexion->value(), 5);
    QTRY_COMPARE_WITH_TIMEOUT(form.Label_Suivi_Connexion->text(), QStringLiteral("Numerotation en cours"), Patience);
    // The dial step counts from 100; a reading such as "Reste 97 s" must match a bar value of 97,
    // and the pattern accepts 90 to 99.
    QCOMPARE(form.ProgressBar_Tempo_Connexion->maximum(), 100);
    const QRegularExpression counting(QStringLiteral("^Reste (9\\d) s$"));
    QTRY_VERIFY_WITH_TIMEOUT(counting.match(form.Label_Tempo_Connexion->text()).hasMatch(), Patience);
    QCOMPARE(form.ProgressBar_Tempo_Connexion->value(),
             counting.match(form.Label_Tempo_Connexion->text()).captured(1).toInt());
    // Hangs up so the test ends idle.
    form.BitBtn_Appeler->click();
    bench.waitForIdle();
}

void TestFormAppelSite::refusalHangsUp()
{
    Bench bench;
    // The access reply set here makes the call end with the refusal message checked below.
    bench.central.setAccessReply('f');
    TForm_Appel_Site &form = bench.open();
    bench.callAndWaitForIdle();
    QCOMPARE(bench.environment.messages, QStringList{"Erreur|Code accès distant refusé"});
    bench.verifyIdle();
    // The indicator is only cleared, never shown, and the dialog is not accepted.
    QCOMPARE(bench.indicator, QList<bool>{false});
    QVERIFY(form.result() != QDialog::Accepted);
}

// Opened again on a live session, the form offers to hang up; when the
// carrier goes, it is idle again.
void TestFormAppelSite::carrierLostWhileOpenOnASession()
{
    Bench bench;
    bench.open().BitBtn_Appeler->click();
    // The first form opens a session; destroying it leaves the session running for the second
    // form.
    QTRY_COMPARE_WITH_TIMEOUT(bench.form->result(), int(QDialog::Accepted), Patience);
    bench.form.reset();

    TForm_Appel_Site &form = bench.open();
    QCOMPARE(form.BitBtn_Appeler->text(), QStringLiteral("&Raccrocher"));
    QCOMPARE(form.Label_Suivi_Connexion->text(), QStringLiteral("Connexion avec site en cours"));
    QVERIFY(form.BitBtn_Appeler->isEnabled());
    QVERIFY(form.CancelBtn->isEnabled());
    QVERIFY(!form.Edit_Tel_Site->isEnabled());
    QVERIFY(!form.GroupBox_Mode->isEnabled());
    QVERIFY(!form.GroupBox_ContreRappel->isVisibleTo(&form));
    QTRY_COMPARE_WITH_TIMEOUT(bench.central.receivedFrames().size(), 2, Patience); // the empty frame
    // The carrier loss must bring exactly one error, clear the flag and the serial reader, and
    // leave the form idle.
    bench.modem.centralHangsUp();
    QTRY_COMPARE_WITH_TIMEOUT(bench.environment.messages, QStringList{"Erreur|Déconnexion du modem"}, Patience);
    QCOMPARE(RemoteSessionFlag, quint8(0));
    QVERIFY(!SerialReader);
    bench.verifyIdle();
}

void TestFormAppelSite::callBackRequest_data()
{
    QTest::addColumn<QString>("number"); // empty: the number stored in the central
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QByteArray>("payload");
    // payload is compared with the second frame the central receives, its bytes taken as given; in
    // the second row the typed number 0612 ends the payload.
    QTest::newRow("stored number, confirmed") << QString() << true << QByteArray::fromHex("0AD810");
    QTest::newRow("typed number, no answer") << QStringLiteral("0612") << false
                                             << QByteArray("\n\xD8\x11"
                                                           "0612");
}

void TestFormAppelSite::callBackRequest()
{
    QFETCH(QString, number);
    QFETCH(bool, confirmed);
    QFETCH(QByteArray, payload);
    Bench bench;
    // The responder answers the first request by its prefix, and the call-back request only when
    // confirmed; nullopt leaves it unanswered.
    bench.central.setResponder([confirmed](const QByteArray &request) -> std::optional<QByteArray> {
        if (request.startsWith("\n\xFF"))
            return QByteArray("\n\xFF"
                              "a");
        if (confirmed)
            return QByteArray("\n\xD8"
                              "O");
        return std::nullopt;
    });
    TForm_Appel_Site &form = bench.open();
    // Ticking call-back reveals the choice of the stored number; typing a number instead must
    // disable that check box.
    form.CheckBox_Valide_ContreRappel->click();
    QVERIFY(form.CheckBox_Telephone_Reappel->isVisibleTo(&form));
    if (number.isEmpty())
        form.CheckBox_Telephone_Reappel->click();
    else
        QTest::keyClicks(form.Edit_Telephone_Reappel, number);
    QVERIFY(!form.CheckBox_Telephone_Reappel->isEnabled() || number.isEmpty());
    form.BitBtn_Appeler->click();
    // Waits until the central has two frames, the second being the call-back request.
    QTRY_COMPARE_WITH_TIMEOUT(bench.central.receivedFrames().size(), 2, Patience);
    QCOMPARE(bench.central.receivedFrames()[1], SimulatedCentral::frame(0x05, 0x9E, payload));
    if (confirmed) {
        // Hung up, now waiting for the central's call.
        QTRY_COMPARE_WITH_TIMEOUT(form.Label_Suivi_Connexion->text(),
                                  QStringLiteral("Attente sonnerie, appel site distant"), Patience);
        QCOMPARE(form.BitBtn_Appeler->text(), QStringLiteral("Dé&crocher"));
        QVERIFY(!form.BitBtn_Appeler->isEnabled());
        QVERIFY(form.CancelBtn->isEnabled());
        QCOMPARE(bench.indicator, (QList<bool>{true, false})); // shown once access was granted, until the hang-up
        // The wait clock: seconds as hh:mm:ss, the bar stepping 1 to 5.
        QTRY_VERIFY_WITH_TIMEOUT(form.Label_Tempo_Connexion->text() != QStringLiteral("00:00:00"), Patience);
        const QString clock = form.Label_Tempo_Connexion->text();
        QVERIFY2(QRegularExpression(QStringLiteral("^00:00:\\d\\d$")).match(clock).hasMatch(), qPrintable(clock));
        QCOMPARE(form.ProgressBar_Tempo_Connexion->maximum(), RemoteCall::RingBarSteps);
        // The bar follows the seconds: at 00:00:07 with 5 steps it reads 7 % 5 + 1 = 3.
        QCOMPARE(form.ProgressBar_Tempo_Connexion->value(), clock.right(2).toInt() % RemoteCall::RingBarSteps + 1);
        // A ring enables Décrocher; the click answers with ATA, opens the session and accepts the
        // dialog.
        bench.modem.ring();
        QTRY_VERIFY_WITH_TIMEOUT(form.BitBtn_Appeler->isEnabled(), Patience);
        form.BitBtn_Appeler->click();
        QTRY_COMPARE_WITH_TIMEOUT(form.result(), int(QDialog::Accepted), Patience);
        QCOMPARE(bench.modem.commands().last(), QByteArray("ATA"));
        QCOMPARE(RemoteSessionFlag, quint8(1));
        QVERIFY(bench.environment.messages.isEmpty());
    } else {
        // When the central does not answer, the form reports the error, the flag stays 0 and the
        // form returns to idle.
        QTRY_COMPARE_WITH_TIMEOUT(bench.environment.messages,
                                  QStringList{"Erreur|Pas de n° téléphone ou\n pas de réponse centrale"}, Patience);
        QCOMPARE(RemoteSessionFlag, quint8(0));
        bench.waitForIdle();
        bench.verifyIdle();
    }
}

// "&Fermer" while waiting for the central's call ends the wait and closes
// the modem's port; the main window's indicator is left alone.
void TestFormAppelSite::closingWhileWaitingForTheCall()
{
    Bench bench;
    TForm_Appel_Site &form = bench.open();
    // The waiting mode checks the modem and then waits for a ring.
    form.RadioButton_Attend_Connexion->click();
    QTRY_COMPARE_WITH_TIMEOUT(form.Label_Suivi_Connexion->text(),
                              QStringLiteral("Attente sonnerie, appel site distant"), Patience);
    QVERIFY(!form.BitBtn_Appeler->isEnabled());
    QVERIFY(!form.Edit_Tel_Site->isEnabled());
    QVERIFY(SerialReader);
    form.CancelBtn->click();
    // Fermer accepts the dialog even here, clears the serial reader and sends nothing to the
    // indicator.
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(!SerialReader);
    QVERIFY(bench.indicator.isEmpty());
    QTest::qWait(200); // nothing more is drawn nor sent
    // ATZ is the only command the modem ever received.
    QCOMPARE(bench.modem.commands(), QList<QByteArray>{"ATZ"});
}

void TestFormAppelSite::olderFirmwareOffersNoCallBack()
{
    // An older firmware and an empty stored number: no call-back, no waiting mode, and no call
    // until a number is typed.
    Bench bench{QStringLiteral("201/xxx")};
    bench.environment.site->telephone.clear();
    MessageRecorder recorder;
    TForm_Appel_Site &form = bench.open();
    QVERIFY(!form.GroupBox_ContreRappel->isVisibleTo(&form));
    QVERIFY(!form.RadioButton_Attend_Connexion->isVisibleTo(&form));
    QVERIFY(!form.BitBtn_Appeler->isEnabled());
    // The letter is dropped with one beep, and the digits and the comma are kept, which enables
    // Appeler.
    QTest::keyClicks(form.Edit_Tel_Site, "0a1,2");
    QCOMPARE(form.Edit_Tel_Site->text(), QStringLiteral("01,2"));
    QCOMPARE(recorder.beeps, 1);
    QVERIFY(form.BitBtn_Appeler->isEnabled());
}

// Runs the slots under the project's GUI test main.
VARNELIS_UI_TEST_MAIN(TestFormAppelSite)
#include "test_form_appel_site.moc"
