/*
 * Tests the PC-side TCP/IP dialog TForm_TCPIP and its two modal child dialogs, TForm_Encrypt and
 * TForm_Serv_IP, over row 1 of ADR_IP.DBF in a DetectionSite. Each test stores a row with
 * StoreRow, builds and shows the form, drives its entries, closes it, and reads the table back
 * with site.stored. A child dialog runs its own modal loop, so its checks are registered with
 * WhenModalShown before the button that opens it is clicked. The service tests point the dialog's
 * client at a OneAnswerService on loopback that replies with a canned HTTP answer. MessageRecorder
 * captures the message boxes and supplies their answers.
 */
#include "link/forms/form_encrypt.h"
#include "link/forms/form_serv_ip.h"
#include "link/forms/form_tcpip.h"
#include "platform/ui/db_controls.h"
#include "site/site_state.h"
#include "support/detection_site.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"
#include "support/modal_driver.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>

// Lets the data-driven columns carry TcpIpEnabling and ui::Answer values.
Q_DECLARE_METATYPE(TcpIpEnabling)
Q_DECLARE_METATYPE(ui::Answer)

namespace {

// The service on loopback: answers every request with `answer`, then closes.
class OneAnswerService : public QObject {
public:
    // Listens on a free loopback port, which port() reports so a test can aim a client at it. Each
    // connection gets its own readyRead handler capturing the fixed answer.
    explicit OneAnswerService(QByteArray answer)
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this, answer] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, answer] {
                // Only the bytes drained in this call are checked, so the answer goes out when a
                // read ends with the blank line that closes HTTP headers.
                if (socket->readAll().endsWith("\r\n\r\n")) {
                    socket->write(answer);
                    // The connection is closed right after the answer, so every request gets
                    // exactly one reply.
                    socket->disconnectFromHost();
                }
            });
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
};

// Arguments follow TcpIpEnabling's field order: LAN, WAN and GPRS groups, the dynamic-address
// group, then the WAN and GPRS service buttons.
TcpIpEnabling Enabled(bool lan, bool wan, bool gprs, bool dynamicGroup, bool wanService, bool gprsService)
{
    return {lan, wan, gprs, dynamicGroup, wanService, gprsService};
}

} // namespace

// The PC-side TCP/IP settings of a site, with the encryption and
// dynamic-address dialogs, over the site's ADR_IP.DBF.
class TestFormTcpIp : public QObject {
    Q_OBJECT
private slots:
    void enablingRules_data();
    void enablingRules();
    void portEntriesShareTheirValue();
    void keyFilters();
    void unwritableTableLetsTheUserLeave_data();
    void unwritableTableLetsTheUserLeave();
    void encryptionIsStoredWhenClosed_data();
    void encryptionIsStoredWhenClosed();
    void serviceAnswerIsStored();
    void invalidServiceAnswerStoresNothing();
    void serviceButtonNeedsEveryEntry();
};

// CONNEXION is L, W, G or empty, and IP_DYNAMIQ is O (service), N (own address) or empty. L
// enables only the LAN group whatever the IP_DYNAMIQ value. W or G with N enables that network's
// own address group. W or G with O or empty enables the dynamic group plus that network's service
// button. An empty CONNEXION with N behaves like GPRS with its own address.
void TestFormTcpIp::enablingRules_data()
{
    QTest::addColumn<QString>("connexion");
    QTest::addColumn<QString>("dynamique");
    QTest::addColumn<TcpIpEnabling>("expected");
    QTest::newRow("LAN") << "L" << "N" << Enabled(true, false, false, false, false, false);
    QTest::newRow("LAN, service") << "L" << "O" << Enabled(true, false, false, false, false, false);
    QTest::newRow("WAN, own address") << "W" << "N" << Enabled(false, true, false, false, false, false);
    QTest::newRow("WAN, service") << "W" << "O" << Enabled(false, false, false, true, true, false);
    QTest::newRow("WAN, no source") << "W" << "" << Enabled(false, false, false, true, true, false);
    QTest::newRow("GPRS, own address") << "G" << "N" << Enabled(false, false, true, false, false, false);
    QTest::newRow("GPRS, service") << "G" << "O" << Enabled(false, false, false, true, false, true);
    QTest::newRow("GPRS, no source") << "G" << "" << Enabled(false, false, false, true, false, true);
    QTest::newRow("no network, own address") << "" << "N" << Enabled(false, false, true, false, false, false);
}

// The pure rule TcpIpEnablingFor is checked first, then a dialog built over the same stored row
// must apply it. A service button needs both the dynamic group and its own service flag.
// DBRadioGroup_Dynamique stays disabled in every row.
void TestFormTcpIp::enablingRules()
{
    QFETCH(QString, connexion);
    QFETCH(QString, dynamique);
    QFETCH(TcpIpEnabling, expected);
    QCOMPARE(TcpIpEnablingFor(connexion, dynamique), expected);

    // The dialog shows the rules of the stored row.
    DetectionSite site;
    StoreRow(QStringLiteral("ADR_IP.DBF"), 1, {{"CONNEXION", connexion}, {"IP_DYNAMIQ", dynamique}});
    TForm_TCPIP form(nullptr);
    QCOMPARE(form.GroupBox_Lan->isEnabled(), expected.lan);
    QCOMPARE(form.GroupBox_Wan->isEnabled(), expected.wan);
    QCOMPARE(form.GroupBox_Gprs->isEnabled(), expected.gprs);
    QCOMPARE(form.GroupBox_Choix_Dynamiq->isEnabled(), expected.dynamicGroup);
    QCOMPARE(form.BitBtn_Wan_Dynam->isEnabled(), expected.dynamicGroup && expected.wanService);
    QCOMPARE(form.BitBtn_Gprs_Dynam->isEnabled(), expected.dynamicGroup && expected.gprsService);
    QVERIFY(!form.DBRadioGroup_Dynamique->isEnabled());
}

// PORT_EXT feeds both the LAN and WAN port entries, so typing "4002" in one shows in the other.
// Switching to the public network with button 1 stores "W" and keeps the typed port.
void TestFormTcpIp::portEntriesShareTheirValue()
{
    DetectionSite site;
    StoreRow(QStringLiteral("ADR_IP.DBF"), 1, {{"CONNEXION", "L"}, {"PORT_EXT", "3001"}});
    TForm_TCPIP form(nullptr);
    ShowForm(form);
    QCOMPARE(form.DBEdit_Port_Wan->text(), QStringLiteral("3001"));
    Retype(form.DBEdit_Port_Lan, QStringLiteral("4002"));
    QCOMPARE(form.DBEdit_Port_Wan->text(), QStringLiteral("4002"));
    // Choosing the public network moves the entries' use, not their value.
    form.DBRadioGroup_Connexion->buttons()->button(1)->click();
    QVERIFY(form.GroupBox_Wan->isEnabled());
    QVERIFY(!form.GroupBox_Lan->isEnabled());
    form.close();
    QCOMPARE(site.stored("ADR_IP.DBF", 1, "PORT_EXT"), QStringLiteral("4002"));
    QCOMPARE(site.stored("ADR_IP.DBF", 1, "CONNEXION"), QStringLiteral("W"));
}

void TestFormTcpIp::keyFilters()
{
    DetectionSite site;
    StoreRow(QStringLiteral("ADR_IP.DBF"), 1, {{"CONNEXION", "L"}, {"IP_LOCAL", ""}, {"PORT_EXT", ""}});
    MessageRecorder recorder;
    TForm_TCPIP form(nullptr);
    ShowForm(form);
    // The IP entry drops the letter and keeps digits and dots.
    Retype(form.DBEdit_IP_Lan, QStringLiteral("10.a0.0.1"));
    QCOMPARE(form.DBEdit_IP_Lan->text(), QStringLiteral("10.0.0.1"));
    // The port entry keeps digits only, so "8a0.1" becomes "801".
    Retype(form.DBEdit_Port_Lan, QStringLiteral("8a0.1"));
    QCOMPARE(form.DBEdit_Port_Lan->text(), QStringLiteral("801"));
}

// The answer given to the confirmation after the write fails: No keeps the form open, and Yes
// closes it without saving.
void TestFormTcpIp::unwritableTableLetsTheUserLeave_data()
{
    QTest::addColumn<ui::Answer>("answer");
    QTest::newRow("Non: stays") << ui::Answer::No;
    QTest::newRow("Oui: closes unsaved") << ui::Answer::Yes;
}

// ADR_IP.DBF cannot be written when the dialog closes: the failure is shown,
// then the user may close without the changes instead of being held.
void TestFormTcpIp::unwritableTableLetsTheUserLeave()
{
    QFETCH(ui::Answer, answer);
    DetectionSite site;
    TForm_TCPIP form(nullptr);
    ShowForm(form);
    // A changed entry gives the form something to write; removing the table file next makes that
    // write fail at close.
    form.findChild<QLineEdit *>(QStringLiteral("DBEdit_IP_Lan"))->setText(QStringLiteral("10.0.0.9"));
    const QString table = QDir(SiteDir).filePath(QStringLiteral("ADR_IP.DBF"));
    QVERIFY(QFile::remove(table));
    MessageRecorder recorder;
    // Answers are used in order: Yes dismisses the error box, then `answer` goes to the
    // confirmation.
    recorder.answers << ui::Answer::Yes << answer; // the error box, then the question
    form.close();
    QCOMPARE(recorder.messages.size(), 2);
    QCOMPARE(recorder.messages[1].kind, ui::MessageKind::Confirmation);
    QCOMPARE(form.isVisible(), answer == ui::Answer::No);
    // Whichever answer is given, the failed write leaves no table file behind.
    QVERIFY(!QFile::exists(table));
}

// `ticked` is the checkbox state set inside the encryption dialog. The stored row starts with the
// opposite flag, so each row changes VAL_ENCRYP: "O" when enciphered, "N" when plain. The new
// phrase is stored in both cases.
void TestFormTcpIp::encryptionIsStoredWhenClosed_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("stored");
    QTest::newRow("enciphered") << true << "O";
    QTest::newRow("plain keeps the phrase") << false << "N";
}

void TestFormTcpIp::encryptionIsStoredWhenClosed()
{
    QFETCH(bool, ticked);
    QFETCH(QString, stored);
    DetectionSite site;
    StoreRow(QStringLiteral("ADR_IP.DBF"), 1, {{"VAL_ENCRYP", ticked ? "N" : "O"}, {"CLE_ENCRYP", "ancienne"}});
    TForm_TCPIP form(nullptr);
    ShowForm(form);
    // Registered before the click, because the click runs the dialog modally and returns only
    // after it has closed.
    WhenModalShown([&](QWidget *shown) {
        auto *dialog = qobject_cast<TForm_Encrypt *>(shown);
        QVERIFY(dialog);
        QCOMPARE(dialog->Edit_Cle_Encrypt->text(), QStringLiteral("ancienne"));
        QCOMPARE(dialog->Edit_Cle_Encrypt->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog->CheckBox_Encrypt->isChecked(), !ticked);
        dialog->CheckBox_Encrypt->setChecked(ticked);
        Retype(dialog->Edit_Cle_Encrypt, QStringLiteral("clé à molette"));
        dialog->close();
    });
    form.BitBtn_Encryptag->click();
    // Nothing reaches the file before the dialog closes.
    QCOMPARE(site.stored("ADR_IP.DBF", 1, "CLE_ENCRYP"), QStringLiteral("ancienne"));
    form.close();
    QCOMPARE(site.stored("ADR_IP.DBF", 1, "VAL_ENCRYP"), stored);
    QCOMPARE(site.stored("ADR_IP.DBF", 1, "CLE_ENCRYP"), QStringLiteral("clé à molette"));
}

// A GPRS row using the service enables the GPRS service button. The address and port in the
// service's reply go into the GPRS entries, and the site typed in the dialog goes into SITE_GPRS.
// The WAN address stays empty.
void TestFormTcpIp::serviceAnswerIsStored()
{
    DetectionSite site;
    StoreRow(QStringLiteral("ADR_IP.DBF"), 1,
             {{"CONNEXION", "G"},
              {"IP_DYNAMIQ", "O"},
              {"SERV_DDNS", "localhost"},
              {"UTIL_GPRS", "jean"},
              {"PASS_GPRS", "motdepasse"},
              {"SITE_GPRS", "DUPONT"}});
    OneAnswerService service("HTTP/1.1 200 OK\r\n\r\nIP address 198.51.100.7, port 10001");
    TForm_TCPIP form(nullptr);
    // Set before the form is shown, so the service dialog's client reaches the loopback service
    // rather than its usual port; SERV_DDNS supplies "localhost" as the host.
    form.serviceDialog()->client().setPort(service.port());
    ShowForm(form);
    QVERIFY(form.BitBtn_Gprs_Dynam->isEnabled());
    WhenModalShown([&](QWidget *shown) {
        auto *dialog = qobject_cast<TForm_Serv_IP *>(shown);
        QVERIFY(dialog);
        QCOMPARE(dialog->Edit_Utilisateur->text(), QStringLiteral("jean"));
        QCOMPARE(dialog->Edit_Passe->echoMode(), QLineEdit::Password);
        QVERIFY(dialog->BitBtn_Connexion->isEnabled());
        Retype(dialog->Edit_Site, QStringLiteral("DURAND"));
        dialog->CheckBox_Profil->setChecked(true);
        dialog->BitBtn_Connexion->click();
        // The reply arrives asynchronously, so the label is polled for up to five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->Label_Message->text(), QStringLiteral("IP address 198.51.100.7, port 10001"),
                                  5000);
        QCOMPARE(dialog->Label_Message->textFormat(), Qt::PlainText); // the service's words, never markup
        QVERIFY(dialog->BitBtn_Connexion->isEnabled());
        dialog->close();
    });
    form.BitBtn_Gprs_Dynam->click();
    // The click returns after the dialog has closed, and the parsed address and port already fill
    // the GPRS entries.
    QCOMPARE(form.DBEdit_IP_Gprs->text(), QStringLiteral("198.51.100.7"));
    QCOMPARE(form.DBEdit_Port_Gprs->text(), QStringLiteral("10001"));
    form.close();
    QCOMPARE(site.stored("ADR_IP.DBF", 1, "ADR_GPRS"), QStringLiteral("198.51.100.7"));
    QCOMPARE(site.stored("ADR_IP.DBF", 1, "PORT_GPRS"), QStringLiteral("10001"));
    QCOMPARE(site.stored("ADR_IP.DBF", 1, "SITE_GPRS"), QStringLiteral("DURAND"));
    QCOMPARE(site.stored("ADR_IP.DBF", 1, "ADR_EXT"), QString());
}

// A 401 answer brings exactly one error box and leaves the stored WAN address, port and user
// unchanged after closing.
void TestFormTcpIp::invalidServiceAnswerStoresNothing()
{
    DetectionSite site;
    StoreRow(QStringLiteral("ADR_IP.DBF"), 1,
             {{"CONNEXION", "W"},
              {"IP_DYNAMIQ", "O"},
              {"ADR_EXT", "192.0.2.1"},
              {"PORT_EXT", "2000"},
              {"SERV_DDNS", "localhost"},
              {"UTIL_EXT", "jean"},
              {"PASS_EXT", "motdepasse"},
              {"SITE_EXT", "DUPONT"}});
    OneAnswerService service("HTTP/1.1 401 Unauthorized\r\n\r\nCompte inconnu: port refuse");
    MessageRecorder recorder;
    TForm_TCPIP form(nullptr);
    form.serviceDialog()->client().setPort(service.port());
    ShowForm(form);
    WhenModalShown([&](QWidget *shown) {
        auto *dialog = qobject_cast<TForm_Serv_IP *>(shown);
        QVERIFY(dialog);
        dialog->BitBtn_Connexion->click();
        // Waits only until the dialog shows some text; the wording is not checked.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->Label_Message->text().isEmpty(), 5000);
        dialog->close();
    });
    form.BitBtn_Wan_Dynam->click();
    QCOMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.messages.first().kind, ui::MessageKind::Error);
    form.close();
    QCOMPARE(site.stored("ADR_IP.DBF", 1, "ADR_EXT"), QStringLiteral("192.0.2.1"));
    QCOMPARE(site.stored("ADR_IP.DBF", 1, "PORT_EXT"), QStringLiteral("2000"));
    QCOMPARE(site.stored("ADR_IP.DBF", 1, "UTIL_EXT"), QStringLiteral("jean"));
}

// The connection button is enabled only when all four entries are non-empty. It is checked before
// each entry is filled, after the last one is filled, and again after one is cleared.
void TestFormTcpIp::serviceButtonNeedsEveryEntry()
{
    TForm_Serv_IP dialog(nullptr);
    ShowForm(dialog);
    QLineEdit *entries[] = {dialog.Edit_Service, dialog.Edit_Utilisateur, dialog.Edit_Passe, dialog.Edit_Site};
    for (QLineEdit *entry : entries) {
        QVERIFY(!dialog.BitBtn_Connexion->isEnabled());
        Retype(entry, QStringLiteral("x"));
    }
    QVERIFY(dialog.BitBtn_Connexion->isEnabled());
    Retype(dialog.Edit_Passe, QString());
    QVERIFY(!dialog.BitBtn_Connexion->isEnabled());
    // The entries keep what their columns can store.
    QCOMPARE(dialog.Edit_Passe->maxLength(), 16);
    QCOMPARE(dialog.Edit_Site->maxLength(), 32);
}

VARNELIS_UI_TEST_MAIN(TestFormTcpIp)
#include "test_form_tcpip.moc"
