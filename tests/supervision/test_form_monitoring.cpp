// The monitoring form over a site whose central listens on a loopback port:
// the connect command and its display, the history, the settings kept on
// quitting, and the sub-form routing.

#include "link/link_globals.h"
#include "supervision/form_monitoring.h"
#include "supervision/monitoring_central.h"
#include "support/detection_site.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Every form in this file is built with these delays, so each test runs the form on the same
// timings.
constexpr MonitoringDelays ShortDelays{400, 100};

// A site set for monitoring its central on the simulated central's port.
struct MonitoredSite {
    DetectionSite site{u"7440"_s, u"307/xxx"_s};
    SimulatedCentral central;

    // The defaults give the COM and CONNEXION values that every test uses except
    // connectDoesNothingWithout, which passes a serial port or "G" to build sites where the
    // connect command must do nothing.
    explicit MonitoredSite(const QString &com = u"LAN"_s, const QString &connexion = u"L"_s)
    {
        // The central listens first so that its port is known when the ADR_IP row is written with
        // it. If listening fails, QVERIFY leaves the constructor early and nothing is stored.
        QVERIFY(central.listenTcp());
        StoreSitesRow(u"INI.DBF"_s, {{"COM", com}});
        StoreSitesRow(u"SITE.DBF"_s, {{"CODE_DIST", "123"}, {"MOT_PASSE", ""}});
        // The form loads row 1 of ADR_IP.DBF into its edits: PORT_MONIT shows in
        // Edit_Port_Monitoring and CMPT_MONIT, "1234", in Edit_Compte_Client.
        // quittingKeepsTheSettings reads this same row back.
        StoreRow(u"ADR_IP.DBF"_s, 1,
                 {{"CONNEXION", connexion},
                  {"IP_LOCAL", "127.0.0.1"},
                  {"PORT_MONIT", QString::number(central.tcpPort())},
                  {"CMPT_MONIT", "1234"}});
    }
};

// Connects and logs in; back once the login deadline has enabled the button.
void LogIn(TForm_Monitoring &form, SimulatedCentral &central)
{
    form.Button_connect->click();
    // The test waits for the client before replying, so that LoginAccepted reaches the form's
    // connection and is not written to no one.
    QTRY_VERIFY(central.hasClient());
    central.writeRaw(LoginAccepted);
    QTRY_VERIFY(form.Button_connect->isEnabled());
}

// Returns true only when all four buttons are enabled. A `!` on the result therefore proves only
// that at least one of them is disabled.
bool SubFormButtonsEnabled(const TForm_Monitoring &form)
{
    return form.SpeedButton_Modules->isEnabled() && form.SpeedButton_Entrees->isEnabled()
        && form.SpeedButton_Cde_Secteur->isEnabled() && form.SpeedButton_Sorties->isEnabled();
}

} // namespace

class TestFormMonitoring : public QObject {
    Q_OBJECT
private slots:
    // Each test starts with RemoteSessionFlag at 0. A row of connectDoesNothingWithout that fails
    // before resetting the flag therefore cannot carry a modem session into later tests.
    void init() { RemoteSessionFlag = 0; }
    void opensWithTheSiteSettings();
    void connectLogsInAtTheDeadline();
    void refusedLogin();
    void stopEndsTheSession();
    void connectDoesNothingWithout_data();
    void connectDoesNothingWithout();
    void unreachableCentral();
    void historyAndFind();
    void quittingKeepsTheSettings_data();
    void quittingKeepsTheSettings();
    void subFormGetsTheReplies();
    void screenshot();
};

void TestFormMonitoring::opensWithTheSiteSettings()
{
    MonitoredSite monitored;
    TForm_Monitoring form(nullptr, *Site_Bd, ShortDelays);
    QCOMPARE(form.windowTitle(), u"Monitoring"_s);
    QCOMPARE(form.Edit_Port_Monitoring->text(), QString::number(monitored.central.tcpPort()));
    QCOMPARE(form.Edit_Compte_Client->text(), u"1234"_s);
    QCOMPARE(form.Label_progression->text(), u"Attente de connexion"_s);
    QCOMPARE(form.Button_connect->text(), u"&Connexion"_s);
    QVERIFY(form.SpeedButton_IP->isEnabled());
    // Before a login the sub-form buttons are not all enabled, while SpeedButton_IP already is.
    QVERIFY(!SubFormButtonsEnabled(form));
    QVERIFY(!form.SpeedButton_Efface->isEnabled());
    QVERIFY(!form.Menu_Edition->menuAction()->isEnabled());
    // Both edits take digits and dots only.
    Retype(form.Edit_Compte_Client, u"1a2."_s);
    QCOMPARE(form.Edit_Compte_Client->text(), u"12."_s);
}

void TestFormMonitoring::connectLogsInAtTheDeadline()
{
    MonitoredSite monitored;
    MessageRecorder recorder;
    TForm_Monitoring form(nullptr, *Site_Bd, ShortDelays);
    // The label and the button change as soon as the click is handled, before any network reply.
    // The checks that follow rely on this and do not wait.
    form.Button_connect->click();
    QCOMPARE(form.Label_progression->text(), u"Vérification code accès distant."_s);
    QCOMPARE(form.Button_connect->text(), u"&Stop"_s);
    QVERIFY(!form.Button_connect->isEnabled());
    // The login carries the account and the site's remote access code.
    QTRY_VERIFY(Written(monitored.central).contains("1234003123000001"));
    monitored.central.writeRaw(LoginAccepted);
    // The sub-form buttons are enabled as soon as the login is accepted, while the connect button
    // stays disabled until the deadline.
    QTRY_VERIFY(form.MonitoringLoggedIn());
    QVERIFY(SubFormButtonsEnabled(form));
    // The button waits for the deadline.
    QVERIFY(!form.Button_connect->isEnabled());
    QTRY_VERIFY(form.Button_connect->isEnabled());
    QCOMPARE(form.Label_progression->text(), u"Connexion établie, Monitoring valide."_s);
    QCOMPARE(form.Gauge_progression->value(), 100);
    QCOMPARE(form.Button_connect->text(), u"&Stop"_s);
    // A successful login shows no message box at any point.
    QVERIFY(recorder.messages.isEmpty());
}

void TestFormMonitoring::refusedLogin()
{
    MonitoredSite monitored;
    MessageRecorder recorder;
    TForm_Monitoring form(nullptr, *Site_Bd, ShortDelays);
    form.Button_connect->click();
    QTRY_VERIFY(monitored.central.hasClient());
    // The form takes this reply as a refusal, as the recorded message shows. It then closes its
    // connection, so the central loses its client.
    monitored.central.writeRaw("1234 C 0\xff" "x"_ba);
    QTRY_COMPARE(recorder.texts(), QStringList{u"Code accès distant refusé"_s});
    QTRY_VERIFY(form.Button_connect->isEnabled());
    QCOMPARE(form.Label_progression->text(), u"Attente de connexion."_s);
    QCOMPARE(form.Button_connect->text(), u"&Connexion"_s);
    QTRY_VERIFY(!monitored.central.hasClient());
}

void TestFormMonitoring::stopEndsTheSession()
{
    MonitoredSite monitored;
    MessageRecorder recorder;
    TForm_Monitoring form(nullptr, *Site_Bd, ShortDelays);
    LogIn(form, monitored.central);
    // The central's records are cleared first, so the last check proves that stopping writes
    // nothing to the central.
    monitored.central.clearRecords();
    // Stop takes effect at once: logged-out state, disabled sub-form buttons, button text and a
    // zero gauge all hold right after the click, with no wait.
    form.Button_connect->click();
    QVERIFY(!form.MonitoringLoggedIn());
    QVERIFY(!SubFormButtonsEnabled(form));
    QCOMPARE(form.Button_connect->text(), u"&Connexion"_s);
    QCOMPARE(form.Gauge_progression->value(), 0);
    QTRY_VERIFY(!monitored.central.hasClient());
    QVERIFY(Written(monitored.central).isEmpty());
}

void TestFormMonitoring::connectDoesNothingWithout_data()
{
    QTest::addColumn<QString>("com");
    QTest::addColumn<QString>("connexion");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("remoteSession");
    // Each row breaks one condition of a connect: a serial COM, CONNEXION "G", an empty, zero or
    // over-65535 port, or a modem session. An empty port column keeps the stored port; "-" empties
    // the edit.
    QTest::newRow("serial port") << "/dev/ttyS0" << "L" << "" << 0;
    QTest::newRow("GPRS") << "LAN" << "G" << "" << 0;
    QTest::newRow("no port") << "LAN" << "L" << "-" << 0;
    QTest::newRow("port 0") << "LAN" << "L" << "0" << 0;
    QTest::newRow("port too large") << "LAN" << "L" << "70000" << 0;
    QTest::newRow("modem session") << "LAN" << "L" << "" << 1;
}

void TestFormMonitoring::connectDoesNothingWithout()
{
    QFETCH(QString, com);
    QFETCH(QString, connexion);
    QFETCH(QString, port);
    MonitoredSite monitored(com, connexion);
    MessageRecorder recorder;
    // The flag is set from the row's tag, so only the "modem session" row runs with it at 1.
    RemoteSessionFlag = quint8(QTest::currentDataTag() == "modem session"_L1);
    TForm_Monitoring form(nullptr, *Site_Bd, ShortDelays);
    if (!port.isEmpty())
        form.Edit_Port_Monitoring->setText(port == "-"_L1 ? QString() : port);
    form.Button_connect->click();
    QCOMPARE(form.Button_connect->text(), u"&Connexion"_s);
    QVERIFY(form.Button_connect->isEnabled());
    // No row opens the session or shows a message. The click is ignored, with no feedback beyond
    // the unchanged button.
    QVERIFY(!form.session().isOpen());
    QVERIFY(recorder.messages.isEmpty());
    // The flag is reset here as well as in init(), for rows that pass.
    RemoteSessionFlag = 0;
}

void TestFormMonitoring::unreachableCentral()
{
    MonitoredSite monitored;
    QTcpServer closed; // a port where nobody listens any more
    // Listening and then closing gives a local port that was free a moment ago and now has no
    // listener, so the form's connect attempt finds no central.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString port = QString::number(closed.serverPort());
    closed.close();
    MessageRecorder recorder;
    TForm_Monitoring form(nullptr, *Site_Bd, ShortDelays);
    // The edit is overridden after construction, which shows that the connect command uses the
    // edit's port and not the stored one.
    form.Edit_Port_Monitoring->setText(port);
    form.Button_connect->click();
    QTRY_COMPARE(recorder.texts(), QStringList{u"Pas de réponse de la centrale"_s});
    // The single recorded message carries its own title.
    QCOMPARE(recorder.messages.first().title, u"Erreur TCP/IP"_s);
    QCOMPARE(form.Label_progression->text(), u"Attente de connexion."_s);
    QVERIFY(form.Button_connect->isEnabled());
}

void TestFormMonitoring::historyAndFind()
{
    MonitoredSite monitored;
    MessageRecorder recorder;
    TForm_Monitoring form(nullptr, *Site_Bd, ShortDelays);
    LogIn(form, monitored.central);
    // A line of the form "<account> H <text>" adds <text> to the history; the account and the "H"
    // are not shown.
    monitored.central.writeRaw("1234 H 12/05 Marche S1");
    QTRY_COMPARE(form.RichEdit_Monitoring->toPlainText(), u"12/05 Marche S1"_s);
    // A line starting with '#' never reaches the history, as the final two-line text shows. The
    // test waits for ConnectionQuiet before sending the next line.
    monitored.central.writeRaw("1234 H #event input");
    QTRY_VERIFY(ConnectionQuiet(monitored.central));
    monitored.central.writeRaw("1234 H 12/05 Arret S1");
    QTRY_COMPARE(form.RichEdit_Monitoring->toPlainText(), u"12/05 Marche S1\n12/05 Arret S1"_s);
    QVERIFY(form.SpeedButton_Efface->isEnabled());
    QVERIFY(form.Menu_Edition->menuAction()->isEnabled());

    // Find selects the next match after the cursor. "12/05 Marche S1" is 15 characters, so the
    // first "S1" starts at 13. The second line starts at 16, and "12/05 Arret " is 12 characters
    // long, so its "S1" starts at 28.
    form.FindDialog_MonitoringFind(u"S1"_s);
    QCOMPARE(form.RichEdit_Monitoring->textCursor().selectionStart(), 13);
    form.FindDialog_MonitoringFind(u"S1"_s);
    QCOMPARE(form.RichEdit_Monitoring->textCursor().selectionStart(), 28);
    // Case counts; a miss goes back to the top, so the next find starts there.
    form.FindDialog_MonitoringFind(u"arret"_s);
    QVERIFY(!form.RichEdit_Monitoring->textCursor().hasSelection());
    QCOMPARE(form.RichEdit_Monitoring->textCursor().position(), 0);
    form.FindDialog_MonitoringFind(u"S1"_s);
    QCOMPARE(form.RichEdit_Monitoring->textCursor().selectionStart(), 13);

    // Clearing empties the history and disables the clear button again.
    form.SpeedButton_Efface->click();
    QVERIFY(form.RichEdit_Monitoring->toPlainText().isEmpty());
    QVERIFY(!form.SpeedButton_Efface->isEnabled());
}

void TestFormMonitoring::quittingKeepsTheSettings_data()
{
    QTest::addColumn<QList<ui::Answer>>("answers");
    QTest::addColumn<QString>("storedAccount");
    // The "saved" row answers Yes and expects the typed 4321 in the store. The "abandoned" row
    // answers Abort and expects the original 1234 to be kept.
    QTest::newRow("saved") << QList<ui::Answer>{ui::Answer::Yes} << "4321";
    QTest::newRow("abandoned") << QList<ui::Answer>{ui::Answer::Abort} << "1234";
}

void TestFormMonitoring::quittingKeepsTheSettings()
{
    QFETCH(QList<ui::Answer>, answers);
    MonitoredSite monitored;
    MessageRecorder recorder;
    // The recorder hands out these answers in order, as the user's replies to the message boxes
    // the form shows.
    recorder.answers = answers;
    TForm_Monitoring form(nullptr, *Site_Bd, ShortDelays);
    // The form is shown so that quitting can be checked by it becoming hidden.
    form.show();
    Retype(form.Edit_Compte_Client, u"4321"_s);
    // Quitting with an edited account asks once whether to save, and both answers hide the form.
    form.ExitBtn->click();
    QCOMPARE(recorder.texts(), QStringList{u"Sauvegarder paramétres de connexion ?"_s});
    QCOMPARE(recorder.messages.first().buttons, ui::Buttons::YesAbort);
    QVERIFY(!form.isVisible());
    QTEST(monitored.site.stored(u"ADR_IP.DBF"_s, 1, u"CMPT_MONIT"_s), "storedAccount");
    // The port was never edited, so either answer leaves the central's port in the store.
    QCOMPARE(monitored.site.stored(u"ADR_IP.DBF"_s, 1, u"PORT_MONIT"_s),
             QString::number(monitored.central.tcpPort()));
}

void TestFormMonitoring::subFormGetsTheReplies()
{
    MonitoredSite monitored;
    MessageRecorder recorder;
    TForm_Monitoring form(nullptr, *Site_Bd, ShortDelays);
    LogIn(form, monitored.central);

    // A stand-in sub-form that closes once a reply has reached it.
    QByteArrayList replies;
    // The dialog is parented to the form, so it is deleted when the form is destroyed at the end
    // of the test, after the lambda's captured locals are last used.
    auto *subForm = new QDialog(&form);
    connect(&form.session(), &MonitoringSession::replyReceived, subForm, [&replies, subForm](const QByteArray &p) {
        replies << p;
        subForm->accept();
    });
    // The reply is sent from a timer because the check right after ShowSubForm expects the reply
    // to have arrived by then. Clearing the records at that moment makes the later checks see only
    // what was written from then on.
    QTimer::singleShot(300, &monitored.central, [&] {
        monitored.central.clearRecords();
        monitored.central.writeRaw("1234 C 0\xd0\x12" "307xxx"_ba);
    });
    // This call returns once the connected lambda accepts the dialog. The form then has no active
    // sub-form, and the sub-form buttons are enabled again.
    form.ShowSubForm(MonitoringSession::InputDisplay, subForm);
    QCOMPARE(replies, QByteArrayList{"0\xd0\x12" "307xxx"_ba});
    // No test line while the sub-form was shown; the keep-alive runs again after.
    QVERIFY(!Written(monitored.central).contains("1234181602010015"));
    QCOMPARE(form.ActiveSubForm(), 0);
    QVERIFY(SubFormButtonsEnabled(form));
    // The same line does go out later, so its absence above comes from the sub-form being shown.
    QTRY_VERIFY(Written(monitored.central).contains("1234181602010015"));
}

void TestFormMonitoring::screenshot()
{
    MonitoredSite monitored;
    MessageRecorder recorder;
    TForm_Monitoring form(nullptr, *Site_Bd, ShortDelays);
    form.show();
    LogIn(form, monitored.central);
    monitored.central.writeRaw("1234 H 14/12 10:02 Marche totale secteur 1");
    QTRY_VERIFY(!form.RichEdit_Monitoring->toPlainText().isEmpty());
    // The image is saved only when MONITORING_SCREENSHOT names a file. Otherwise the test only
    // checks that a history line appears.
    const QString file = qEnvironmentVariable("MONITORING_SCREENSHOT");
    if (!file.isEmpty())
        QVERIFY(form.grab().save(file));
}

VARNELIS_UI_TEST_MAIN(TestFormMonitoring)
#include "test_form_monitoring.moc"
