// The base of the session forms: its connection panel, its set-up on first
// showing, and Connexion and the return to idle against the simulated
// central, through a form that adds nothing of its own.
#include "sim/simulated_central.h"
#include "support/central_settings.h"
#include "support/detection_site.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"
#include "support/modem_call.h"

#include "link/forms/session_form.h"
#include "link/link_globals.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

constexpr int Patience = 10000;

// Connexion opens the link; Stop, a refused access or a lost link go back
// to idle. It counts its set-ups and takes one more column from the site row.
class ProbeForm final : public SessionForm {
    Q_OBJECT
public:
    ProbeForm(LinkEnvironment &environment, bool framed, bool keepConnect)
        : SessionForm(nullptr, environment, SessionProfiles::Sending(), *Site_Bd)
    {
        BuildConnectionPanel(framed ? PanelLook::Framed : PanelLook::Bare, BuildNetworkButton(this));
        if (keepConnect)
            keepConnectWhenCallEnds();
        connect(&link(), &SessionLink::accessGranted, this, [this] { Button_connect->setEnabled(true); });
        connect(&link(), &SessionLink::accessRefused, this, [this] { ReturnToIdle(); });
    }

    int activations = 0;
    int linkLosses = 0;
    QString refCent;

    QString version() const { return siteVersion(); }

    void Button_connectClick() override
    {
        if (link().state() != SessionLink::State::Idle)
            ReturnToIdle();
        else if (AskPassword())
            OpenLink(siteVersion().toLatin1());
    }

protected:
    void FormActivate() override
    {
        ++activations;
        ActivateSession([this](const SiteRowReader &row) { refCent = row(QStringLiteral("REF_CENT")); });
    }
    void onLinkLost() override
    {
        ++linkLosses;
        ReturnToIdle();
    }

private:
    void ReturnToIdle()
    {
        CloseLink();
        Button_connect->setEnabled(true);
    }
};

const QHash<QString, QString> SiteValues{{QStringLiteral("CODE_DIST"), QStringLiteral("123456")}};

// The form over an open site, its link to the simulated central on a
// pseudo-terminal.
struct ProbeBench {
    DetectionSite site{QStringLiteral("7440"), QStringLiteral("307/xxx"), SiteValues};
    SimulatedCentral central;
    FakeLinkEnvironment environment;
    MessageRecorder messages;
    std::unique_ptr<ProbeForm> form;

    explicit ProbeBench(bool framed = true)
    {
        ListenForTheProgram(central, environment);
        form = std::make_unique<ProbeForm>(environment, framed, false);
        ShowForm(*form);
    }
    ~ProbeBench()
    {
        if (form)
            form->reject();
    }
};

void VerifyIdle(ProbeForm &form)
{
    QCOMPARE(form.Label_progression->text(), QStringLiteral("Attente de connexion."));
    QCOMPARE(form.Button_connect->text(), QStringLiteral("&Connexion"));
    QCOMPARE(form.Gauge_progression->value(), 0);
    QCOMPARE(form.link().state(), SessionLink::State::Idle);
}

} // namespace

class TestSessionForm : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { EndModemCall(); }
    void panelLooks_data();
    void panelLooks();
    void setUpRunsOnce();
    void networkButtonOnLan_data();
    void networkButtonOnLan();
    void connexionThenRefusal();
    void callEnds_data();
    void callEnds();
};

void TestSessionForm::panelLooks_data()
{
    QTest::addColumn<bool>("framed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::newRow("framed") << true << "Attente de connexion" << "Connexion à la centrale.";
    QTest::newRow("bare") << false << "Attente de connexion." << "";
}

void TestSessionForm::panelLooks()
{
    QFETCH(bool, framed);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    ProbeBench bench(framed);
    ProbeForm &form = *bench.form;
    QCOMPARE(Child<QWidget>(form, "Panel_Connexion"), form.Panel_Connexion);
    QCOMPARE(form.Radio_connexion->title(), QStringLiteral(" Connexion "));
    QVERIFY(!form.Radio_connexion->isEnabled());
    QCOMPARE(form.Radio_local->text(), QStringLiteral(" En local"));
    QCOMPARE(form.Radio_distance->text(), QStringLiteral(" A distance"));
    QVERIFY(form.Radio_local->isChecked());
    QCOMPARE(form.GroupBox_Progression != nullptr, framed);
    if (framed)
        QCOMPARE(form.GroupBox_Progression->title(), QStringLiteral(" Progression de la transmission "));
    QCOMPARE(form.Label_progression->text(), text);
    QCOMPARE(form.Gauge_progression->maximum(), 100);
    QCOMPARE(form.Gauge_progression->value(), 0);
    QCOMPARE(form.Button_connect->text(), QStringLiteral("&Connexion"));
    QCOMPARE(form.Button_connect->toolTip(), hint);
    QVERIFY(form.Button_connect->isDefault());
    QCOMPARE(form.SpeedButton_IP->text(), QStringLiteral("TCP/IP"));
    QCOMPARE(form.Label_IP->text(), QStringLiteral("Propriétés réseaux"));
}

// A dialog of the form's own hides and shows it again: the reader, the lists
// and the copies of the site row are taken once.
void TestSessionForm::setUpRunsOnce()
{
    ProbeBench bench;
    ProbeForm &form = *bench.form;
    Com_rs232 *reader = SerialReader;
    QVERIFY(reader);
    form.hide();
    ShowForm(form);
    QCOMPARE(form.activations, 1);
    QCOMPARE(SerialReader, reader);
    QCOMPARE(form.version(), QStringLiteral("307/xxx"));
    QCOMPARE(form.refCent, QStringLiteral("7440"));
}

void TestSessionForm::networkButtonOnLan_data()
{
    QTest::addColumn<QString>("com");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("serial port") << "/dev/ttyS0" << false;
    QTest::newRow("LAN") << "LAN" << true;
    QTest::newRow("LAN, as stored in its column") << "LAN       " << true;
    QTest::newRow("lower case") << "lan" << false;
}

void TestSessionForm::networkButtonOnLan()
{
    QFETCH(QString, com);
    QFETCH(bool, enabled);
    DetectionSite site;
    MessageRecorder messages;
    FakeLinkEnvironment environment;
    environment.com = com;
    ProbeForm form(environment, true, false);
    ShowForm(form);
    QCOMPARE(form.SpeedButton_IP->isEnabled(), enabled);
    form.reject();
}

// Connexion shows the access check; the central's refusal brings the form
// back to idle with the link closed, and a second Connexion asks again.
void TestSessionForm::connexionThenRefusal()
{
    ProbeBench bench;
    bench.central.setAccessReply('f');
    QTest::mouseClick(bench.form->Button_connect, Qt::LeftButton);
    QCOMPARE(bench.form->Label_progression->text(), QStringLiteral("Vérification code accès distant."));
    QCOMPARE(bench.form->Button_connect->text(), QStringLiteral("&Stop"));
    QVERIFY(!bench.form->Button_connect->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(bench.form->link().state(), SessionLink::State::Idle, Patience);
    VerifyIdle(*bench.form);
    QCOMPARE(bench.central.receivedFrames().size(), 1);

    bench.central.setAccessReply('a');
    QTest::mouseClick(bench.form->Button_connect, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(bench.form->link().state(), SessionLink::State::Accepted, Patience);
    QCOMPARE(bench.central.receivedFrames().size(), 2);
    QCOMPARE(bench.form->linkLosses, 0);
}

void TestSessionForm::callEnds_data()
{
    QTest::addColumn<bool>("keepConnect");
    QTest::newRow("Connexion goes") << false;
    QTest::newRow("Connexion kept") << true;
}

// The modem call under the session ends: the form hears it as a lost link,
// and "&Connexion" goes unless the form keeps it.
void TestSessionForm::callEnds()
{
    QFETCH(bool, keepConnect);
    // The site first: its globals come back as they were before the call.
    DetectionSite site(QStringLiteral("7440"), QStringLiteral("307/xxx"), SiteValues);
    ModemCall call;
    MessageRecorder messages;
    ProbeForm form(call.environment, true, keepConnect);
    ShowForm(form);
    QVERIFY(form.Radio_distance->isChecked());
    QTest::mouseClick(form.Button_connect, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(form.link().state(), SessionLink::State::Accepted, Patience);
    ModemSession::instance().end();
    QCOMPARE(form.linkLosses, 1);
    VerifyIdle(form);
    QCOMPARE(form.Button_connect->isVisible(), keepConnect);
    form.reject();
}

VARNELIS_UI_TEST_MAIN(TestSessionForm)
#include "test_session_form.moc"
