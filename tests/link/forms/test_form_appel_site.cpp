#include "link/forms/form_appel_site.h"
#include "link/link_globals.h"
#include "link/modem_session.h"
#include "link/session_link.h"
#include "sim/simulated_central.h"
#include "sim/simulated_modem.h"
#include "support/fake_link_environment.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr int Patience = 15000;
const QByteArray AccessPayload = QByteArray::fromHex("0AFF13101712313233343536"); // 307/xxx, 7440, 123456

// The call form against a simulated modem and central, on the timers of a
// fast clock.
struct Bench {
    SimulatedCentral central;
    SimulatedModem modem;
    FakeLinkEnvironment environment;
    QList<bool> indicator;
    std::unique_ptr<TForm_Appel_Site> form;

    explicit Bench(const QString &version = QStringLiteral("307/xxx"))
    {
        central.setAddress(0x9E);
        modem.setEscapeGuardMs(40);
        QVERIFY(modem.listenPty());
        modem.setCentral(&central);
        environment.modem = {modem.devicePath(), QStringLiteral("ATZ")};
        environment.site = RemoteSiteRow{version, 3, QStringLiteral("123456"), {}, QStringLiteral("0123")};
    }

    TForm_Appel_Site &open()
    {
        form = std::make_unique<TForm_Appel_Site>(nullptr, environment, [this](bool on) { indicator << on; });
        return *form;
    }

    // Clicks "A&ppeler" and waits for the form to settle back to idle.
    void callAndWaitForIdle()
    {
        form->BitBtn_Appeler->click();
        QTRY_VERIFY_WITH_TIMEOUT(form->CallState == 0 && form->CancelBtn->isEnabled() && !SerialReader, Patience);
    }
};

} // namespace

class TestFormAppelSite : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void callGrantedThenASessionFormRunsOverIt();
    void modemThatFailsTheCheck_data();
    void modemThatFailsTheCheck();
    void dialReplyOnlyChangesTheStep_data();
    void dialReplyOnlyChangesTheStep();
    void refusalHangsUp();
    void carrierLostWhileOpenOnASession();
    void callBackRequest_data();
    void callBackRequest();
    void olderFirmwareOffersNoCallBack();
};

void TestFormAppelSite::initTestCase()
{
    TForm_Appel_Site::TickMs = 40;
    TForm_Appel_Site::CallBackWaitMs = 300;
    TForm_Appel_Site::SettleMs = 10;
    ModemSession::instance().delays = {60, 20};
}

void TestFormAppelSite::cleanup()
{
    ModemSession::instance().end();
    ModemResult = ModemNone;
}

void TestFormAppelSite::callGrantedThenASessionFormRunsOverIt()
{
    Bench bench;
    TForm_Appel_Site &form = bench.open();
    QCOMPARE(form.Edit_Tel_Site->text(), QStringLiteral("0123"));
    form.BitBtn_Appeler->click();
    QTRY_COMPARE_WITH_TIMEOUT(form.result(), int(QDialog::Accepted), Patience);

    QCOMPARE(bench.modem.commands(), (QList<QByteArray>{"ATZ", "ATDT0123"}));
    QCOMPARE(bench.central.receivedFrames(), QList<QByteArray>{SimulatedCentral::frame(0x05, 0x9E, AccessPayload)});
    QCOMPARE(bench.indicator, QList<bool>{true});
    QCOMPARE(RemoteSessionFlag, quint8(1));
    QVERIFY(bench.environment.messages.isEmpty());
    form.close();
    QVERIFY(ModemSession::instance().hasPort()); // the session outlives the form

    // The recorder read-out, as any session form, runs over the call.
    SessionProfile profile = SessionProfiles::Recorder();
    profile.slowAccessCheckMs = 300;
    SessionLink link(bench.environment, profile);
    link.AttachSerialReader();
    QCOMPARE(link.FrameAddress(), quint8(0x9E));
    QSignalSpy granted(&link, &SessionLink::accessGranted);
    QVERIFY(link.Connect({"307/xxx", 3, "123456"}));
    QTRY_COMPARE_WITH_TIMEOUT(granted.size(), 1, Patience);
    QSignalSpy ticks(&link, &SessionLink::transferTick);
    link.Timer_txd().start();
    link.SendFrame(SimulatedCentral::frame(0x05, 0x9E, QByteArray::fromHex("0A8911")));
    QTRY_VERIFY_WITH_TIMEOUT(!ticks.isEmpty(), Patience);
    QCOMPARE(link.received().first(7).toByteArray(), SimulatedCentral::frame(0x06, 0x9E, {}));
    link.ReleaseSerialReader();
    QVERIFY(ModemSession::instance().hasPort());
}

void TestFormAppelSite::modemThatFailsTheCheck_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QByteArray>("commandReply");
    QTest::addColumn<QString>("message");
    QTest::newRow("ERROR") << QString() << QByteArray("ERROR") << QStringLiteral("Erreur|Initialisation du modem");
    QTest::newRow("silence") << QString() << QByteArray() << QStringLiteral("Erreur|Pas de réponse du modem");
    QTest::newRow("no modem chosen") << QStringLiteral("none") << QByteArray("OK")
                                     << QStringLiteral("Erreur|pas de modem sélectionné");
    QTest::newRow("port that cannot open") << QStringLiteral("/dev/varnelis-no-such-port") << QByteArray("OK")
                                           << QStringLiteral("Erreur|COM non valide ou utilisé");
}

void TestFormAppelSite::modemThatFailsTheCheck()
{
    QFETCH(QString, port);
    QFETCH(QByteArray, commandReply);
    QFETCH(QString, message);
    Bench bench;
    bench.modem.setCommandReply(commandReply);
    if (port == QLatin1String("none"))
        bench.environment.modem.port.clear();
    else if (!port.isEmpty())
        bench.environment.modem.port = port;
    TForm_Appel_Site &form = bench.open();
    bench.callAndWaitForIdle();
    QCOMPARE(bench.environment.messages, QStringList{message});
    QCOMPARE(form.BitBtn_Appeler->text(), QStringLiteral("A&ppeler"));
    QVERIFY(form.BitBtn_Appeler->isEnabled());
    QVERIFY(form.Edit_Tel_Site->isEnabled());
    QCOMPARE(RemoteSessionFlag, quint8(0));
    QVERIFY(!bench.modem.received().contains("ATDT"));
}

void TestFormAppelSite::dialReplyOnlyChangesTheStep_data()
{
    QTest::addColumn<QByteArray>("dialResult");
    QTest::addColumn<QString>("step");
    QTest::newRow("BUSY") << QByteArray("BUSY") << QStringLiteral("Site distant occupé");
    QTest::newRow("NO CARRIER") << QByteArray("NO CARRIER") << QStringLiteral("Non connecté");
    QTest::newRow("NO DIALTONE") << QByteArray("NO DIALTONE") << QStringLiteral("Pas de tonalité");
}

void TestFormAppelSite::dialReplyOnlyChangesTheStep()
{
    QFETCH(QByteArray, dialResult);
    QFETCH(QString, step);
    Bench bench;
    bench.modem.setDialResult(dialResult);
    TForm_Appel_Site &form = bench.open();
    form.BitBtn_Appeler->click();
    QTRY_COMPARE_WITH_TIMEOUT(form.Label_Suivi_Connexion->text(), step, Patience);
    QTest::qWait(200);
    QCOMPARE(form.CallState, 3); // the count runs on
    QCOMPARE(form.BitBtn_Appeler->text(), QStringLiteral("&Raccrocher"));
    bench.callAndWaitForIdle(); // hung up by the user
    QVERIFY(bench.modem.received().endsWith("+++ATH\r"));
    QVERIFY(bench.environment.messages.isEmpty());
}

void TestFormAppelSite::refusalHangsUp()
{
    Bench bench;
    bench.central.setAccessReply('f');
    TForm_Appel_Site &form = bench.open();
    bench.callAndWaitForIdle();
    QCOMPARE(bench.environment.messages, QStringList{"Erreur|Code accès distant refusé"});
    QCOMPARE(RemoteSessionFlag, quint8(0));
    QVERIFY(!bench.modem.inCall());
    QCOMPARE(bench.indicator.last(), false);
    QVERIFY(form.result() != QDialog::Accepted);
}

// Opened again on a live session, the form watches the carrier; the central
// hanging up is "NO CARRIER" from the modem.
void TestFormAppelSite::carrierLostWhileOpenOnASession()
{
    Bench bench;
    bench.open().BitBtn_Appeler->click();
    QTRY_COMPARE_WITH_TIMEOUT(bench.form->result(), int(QDialog::Accepted), Patience);
    bench.form.reset();

    TForm_Appel_Site &form = bench.open();
    QCOMPARE(form.BitBtn_Appeler->text(), QStringLiteral("&Raccrocher"));
    QCOMPARE(form.Label_Suivi_Connexion->text(), QStringLiteral("Connexion avec site en cours"));
    QVERIFY(form.Timer_no_carrier.isActive());
    QTRY_COMPARE_WITH_TIMEOUT(bench.central.receivedFrames().size(), 2, Patience); // the empty frame
    bench.modem.centralHangsUp();
    QTRY_COMPARE_WITH_TIMEOUT(bench.environment.messages, QStringList{"Erreur|Déconnexion du modem"}, Patience);
    QCOMPARE(RemoteSessionFlag, quint8(0));
    QVERIFY(!SerialReader);
    QCOMPARE(form.BitBtn_Appeler->text(), QStringLiteral("A&ppeler"));
    QVERIFY(!form.Timer_no_carrier.isActive());
}

void TestFormAppelSite::callBackRequest_data()
{
    QTest::addColumn<QString>("number"); // empty: the number stored in the central
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QByteArray>("payload");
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
    form.CheckBox_Valide_ContreRappel->click();
    QVERIFY(form.CheckBox_Telephone_Reappel->isVisibleTo(&form));
    if (number.isEmpty())
        form.CheckBox_Telephone_Reappel->click();
    else
        QTest::keyClicks(form.Edit_Telephone_Reappel, number);
    QVERIFY(!form.CheckBox_Telephone_Reappel->isEnabled() || number.isEmpty());
    form.BitBtn_Appeler->click();
    QTRY_COMPARE_WITH_TIMEOUT(bench.central.receivedFrames().size(), 2, Patience);
    QCOMPARE(bench.central.receivedFrames()[1], SimulatedCentral::frame(0x05, 0x9E, payload));
    if (confirmed) {
        // Hung up, now waiting for the central's call.
        QTRY_COMPARE_WITH_TIMEOUT(form.Label_Suivi_Connexion->text(),
                                  QStringLiteral("Attente sonnerie, appel site distant"), Patience);
        QCOMPARE(form.BitBtn_Appeler->text(), QStringLiteral("Dé&crocher"));
        QVERIFY(!form.BitBtn_Appeler->isEnabled());
        bench.modem.ring();
        QTRY_VERIFY_WITH_TIMEOUT(form.BitBtn_Appeler->isEnabled(), Patience);
        form.BitBtn_Appeler->click();
        QTRY_COMPARE_WITH_TIMEOUT(form.result(), int(QDialog::Accepted), Patience);
        QCOMPARE(bench.modem.commands().last(), QByteArray("ATA"));
        QCOMPARE(RemoteSessionFlag, quint8(1));
        QVERIFY(bench.environment.messages.isEmpty());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(bench.environment.messages,
                                  QStringList{"Erreur|Pas de n° téléphone ou\n pas de réponse centrale"}, Patience);
        QCOMPARE(RemoteSessionFlag, quint8(0));
    }
}

void TestFormAppelSite::olderFirmwareOffersNoCallBack()
{
    Bench bench{QStringLiteral("201/xxx")};
    bench.environment.site->telephone.clear();
    MessageRecorder recorder;
    TForm_Appel_Site &form = bench.open();
    QVERIFY(!form.GroupBox_ContreRappel->isVisibleTo(&form));
    QVERIFY(!form.RadioButton_Attend_Connexion->isVisibleTo(&form));
    QVERIFY(!form.BitBtn_Appeler->isEnabled());
    QTest::keyClicks(form.Edit_Tel_Site, "0a1,2");
    QCOMPARE(form.Edit_Tel_Site->text(), QStringLiteral("01,2"));
    QCOMPARE(recorder.beeps, 1);
    QVERIFY(form.BitBtn_Appeler->isEnabled());
}

VARNELIS_UI_TEST_MAIN(TestFormAppelSite)
#include "test_form_appel_site.moc"
