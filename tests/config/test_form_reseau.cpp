/*
 * Tests of the network form TForm_reseau and of the value helpers it uses, on DetectionSite sites
 * with RESEAU.DBF, DEST_IP.DBF and CANAL_IP.DBF. The first slots check the pure conversions: the
 * DHCP codes N, O and D to two flags and back, the WiFi codes A, I, J and K as combo indexes, and
 * the MONITORING text "letter&port&code" to MonitoringSettings and back. The form slots change
 * widgets and then close the form, which is where it checks addresses and ports and saves every
 * table. They assert what stays enabled, what the files hold afterwards, and how a refused value
 * or a removed file keeps the form open.
 */
#include "config/transmission/form_reseau.h"
#include "config/transmission/network_values.h"
#include "platform/ui/db_controls.h"
#include "support/detection_site.h"
#include "support/file_helpers.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

// Registers MonitoringSettings with the meta-type system so it can be a QTest data column read by
// QFETCH.
Q_DECLARE_METATYPE(MonitoringSettings)

// The central's network settings: the values the form encodes, its rules
// and what it writes back.
class TestFormReseau : public QObject {
    Q_OBJECT
private slots:
    void addressModeCodes();
    void wifiModeCodes();
    void monitoringText_data();
    void monitoringText();

    void addressModeRoundTrip_data();
    void addressModeRoundTrip();
    void fixedAddressForcesGivenDns();
    void wifiKeyFollowsMode();
    void longTextsKeepTheirLimit();
    void monitoringIsRewritten();
    void destinationsKeepTheirOwnMode();
    void closeChecks_data();
    void closeChecks();
    void storedFaultsDoNotHoldALookingUser();
    void tableTakenAwayAndBack_data();
    void tableTakenAwayAndBack();
    void failedPostIsReported_data();
    void failedPostIsReported();
    void refusedKeysAreSilent();
    void refusedCharacterIsNamedWithItsField_data();
    void refusedCharacterIsNamedWithItsField();
    void messageGridIgnoresKeys();
    void portalCannotBeChanged();
    void tabsKeepTheLayout();
};

void TestFormReseau::addressModeCodes()
{
    // The first flag is the address from DHCP and the second the DNS from DHCP, as
    // addressModeRoundTrip bears out: "O" enables the DNS edit but not the address group.
    QCOMPARE(AddressModeFromCode("N"), std::optional<AddressMode>(AddressMode{false, false}));
    QCOMPARE(AddressModeFromCode("O"), std::optional<AddressMode>(AddressMode{true, false}));
    QCOMPARE(AddressModeFromCode("D"), std::optional<AddressMode>(AddressMode{true, true}));
    // An unknown or empty code gives no value rather than a default mode.
    QVERIFY(!AddressModeFromCode("X") && !AddressModeFromCode(""));
    QCOMPARE(AddressModeCode({false, false}), QStringLiteral("N"));
    QCOMPARE(AddressModeCode({false, true}), QStringLiteral("N")); // a fixed address has a given DNS
    QCOMPARE(AddressModeCode({true, false}), QStringLiteral("O"));
    QCOMPARE(AddressModeCode({true, true}), QStringLiteral("D"));
}

void TestFormReseau::wifiModeCodes()
{
    // A code's position in this list is its combo index: "J" is index 2.
    const QStringList codes{"A", "I", "J", "K"};
    for (int i = 0; i < codes.size(); ++i) {
        QCOMPARE(WifiModeIndex(codes.at(i)), i);
        QCOMPARE(WifiModeCode(i), codes.at(i));
    }
    // An unknown code maps to -1, and -1 maps back to an empty code.
    QCOMPARE(WifiModeIndex("B"), -1);
    QCOMPARE(WifiModeCode(-1), QString());
    // AdHocWifiMode is the index of the ad-hoc caption among the mode captions.
    QCOMPARE(WifiModeCaptions().at(AdHocWifiMode), QStringLiteral("Point à point (ad-hoc)"));
}

void TestFormReseau::monitoringText_data()
{
    using Mode = MonitoringSettings::Mode;
    // Traced cases: an empty text parses as Unused with empty parts and is written "N&&". "S&4001"
    // lacks the code and gains a trailing "&". In "C&80&12&3" everything after the second "&" is
    // the code with its own "&" dropped, so "123". An unknown letter parses as Unused yet keeps
    // its port and code.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<MonitoringSettings>("settings");
    QTest::addColumn<QString>("written");
    QTest::newRow("multi-site") << "C&5000&1234" << MonitoringSettings{Mode::MultiSite, "5000", "1234"}
                                << "C&5000&1234";
    QTest::newRow("single site") << "S&4001&0042" << MonitoringSettings{Mode::Single, "4001", "0042"} << "S&4001&0042";
    QTest::newRow("unused") << "N&&" << MonitoringSettings{Mode::Unused, "", ""} << "N&&";
    QTest::newRow("empty") << "" << MonitoringSettings{Mode::Unused, "", ""} << "N&&";
    QTest::newRow("no second separator") << "S&4001" << MonitoringSettings{Mode::Single, "4001", ""} << "S&4001&";
    QTest::newRow("separators in the code")
        << "C&80&12&3" << MonitoringSettings{Mode::MultiSite, "80", "123"} << "C&80&123";
    QTest::newRow("unknown letter") << "X&80&1" << MonitoringSettings{Mode::Unused, "80", "1"} << "N&80&1";
}

void TestFormReseau::monitoringText()
{
    QFETCH(QString, stored);
    QFETCH(MonitoringSettings, settings);
    QFETCH(QString, written);
    // Both directions are checked, so a non-canonical stored text comes back in canonical form.
    QCOMPARE(ParseMonitoring(stored), settings);
    QCOMPARE(FormatMonitoring(settings), written);
}

void TestFormReseau::addressModeRoundTrip_data()
{
    QTest::addColumn<QString>("dhcp");
    QTest::addColumn<bool>("addressEnabled");
    QTest::addColumn<bool>("dnsEnabled");
    QTest::newRow("fixed") << "N" << true << true;
    QTest::newRow("address from DHCP") << "O" << false << true;
    QTest::newRow("everything from DHCP") << "D" << false << false;
}

void TestFormReseau::addressModeRoundTrip()
{
    QFETCH(QString, dhcp);
    QFETCH(bool, addressEnabled);
    QFETCH(bool, dnsEnabled);
    DetectionSite site;
    StoreRow("RESEAU.DBF", 1, {{"DHCP", dhcp}});
    TForm_reseau form(nullptr);
    ShowForm(form);
    // The address group is enabled only for "N", and the DNS edit for "N" and "O".
    QCOMPARE(form.GroupBox_Reseau_Adresse_Ip->isEnabled(), addressEnabled);
    QCOMPARE(form.DBEdit_Reseau_Dns->isEnabled(), dnsEnabled);
    form.close();
    QVERIFY(!form.isVisible());
    // Closing without a change writes the same code back.
    QCOMPARE(site.stored("RESEAU.DBF", 1, "DHCP"), dhcp);
}

void TestFormReseau::fixedAddressForcesGivenDns()
{
    DetectionSite site;
    StoreRow("RESEAU.DBF", 1, {{"DHCP", "D"}});
    TForm_reseau form(nullptr);
    ShowForm(form);
    // A fixed address disables "DNS from DHCP" and checks "given DNS". Choosing DHCP again for the
    // address keeps the given DNS, so the code saved is "O".
    form.RadioButton_Dhcp_non->click();
    QVERIFY(!form.RadioButton_DhcpDns_oui->isEnabled());
    QVERIFY(form.RadioButton_DhcpDns_non->isChecked());
    form.RadioButton_Dhcp_oui->click();
    form.RadioButton_DhcpDns_non->click();
    QVERIFY(form.DBEdit_Reseau_Dns->isEnabled());
    form.close();
    QCOMPARE(site.stored("RESEAU.DBF", 1, "DHCP"), QStringLiteral("O"));
}

void TestFormReseau::wifiKeyFollowsMode()
{
    DetectionSite site;
    StoreRow("RESEAU.DBF", 1, {{"MODE_WIFI", "A"}, {"CLE_WIFI", "secret"}});
    TForm_reseau form(nullptr);
    ShowForm(form);
    // The key edit is disabled in mode "A", yet its value is kept.
    QVERIFY(!form.DBEdit_Cle_Wifi->isEnabled());
    QCOMPARE(form.DBEdit_Cle_Wifi->echoMode(), QLineEdit::Password);
    QCOMPARE(form.DBEdit_Encrypt->echoMode(), QLineEdit::Password);
    QCOMPARE(form.DBEdit_Dest_Ftp_Passe->echoMode(), QLineEdit::Password);
    // Index 1 is mode "I", which enables the key; the key is saved unchanged.
    form.ComboBox_Mode_Wifi->setCurrentIndex(1);
    QVERIFY(form.DBEdit_Cle_Wifi->isEnabled());
    form.close();
    QCOMPARE(site.stored("RESEAU.DBF", 1, "MODE_WIFI"), QStringLiteral("I"));
    QCOMPARE(site.stored("RESEAU.DBF", 1, "CLE_WIFI"), QStringLiteral("secret"));
}

void TestFormReseau::monitoringIsRewritten()
{
    DetectionSite site;
    // Row 2 carries monitoring and the GPRS link test, and row 1 the LAN link test, as the checks
    // below trace. Row 1's MONITORING text is not in letter&port&code form.
    StoreRow("DEST_IP.DBF", 2, {{"MONITORING", "S&4001&0042"}, {"ADR_T_TLS", "10.0.0.9"}});
    StoreRow("DEST_IP.DBF", 1, {{"MONITORING", "192.0.2.5"}, {"CMDE_T_TLS", "O"}});
    TForm_reseau form(nullptr);
    ShowForm(form);
    QCOMPARE(form.Edit_Monit_Port->text(), QStringLiteral("4001"));
    QCOMPARE(form.Edit_Monit_Client->text(), QStringLiteral("0042"));
    // In single-site mode the monitoring address edit is disabled.
    QVERIFY(!form.Edit_Monit_AdrIP->isEnabled());
    QCOMPARE(form.Edit_Test_GprsIP->text(), QStringLiteral("10.0.0.9"));
    QVERIFY(form.CheckBox_Test_LanCmdes->isChecked());
    // The third button is multi-site, saved as "C", and it enables the address edit.
    form.RadioGroup_Monit_mode->findChildren<QRadioButton *>().at(2)->click();
    QVERIFY(form.Edit_Monit_AdrIP->isEnabled());
    form.CheckBox_Test_GprsCmdes->setChecked(true);
    form.close();
    QCOMPARE(site.stored("DEST_IP.DBF", 2, "MONITORING"), QStringLiteral("C&4001&0042"));
    // Row 1's MONITORING text is left as stored, not rewritten.
    QCOMPARE(site.stored("DEST_IP.DBF", 1, "MONITORING"), QStringLiteral("192.0.2.5"));
    // CheckBox_Test_GprsCmdes maps to CMDE_T_TLS of row 2.
    QCOMPARE(site.stored("DEST_IP.DBF", 2, "CMDE_T_TLS"), QStringLiteral("O"));
    QCOMPARE(site.stored("DEST_IP.DBF", 2, "ADR_T_TLS"), QStringLiteral("10.0.0.9"));
}

void TestFormReseau::destinationsKeepTheirOwnMode()
{
    DetectionSite site;
    StoreRow("DEST_IP.DBF", 1, {{"MODE_TLS", "D"}});
    StoreRow("DEST_IP.DBF", 2, {{"MODE_TLS", "S"}});
    TForm_reseau form(nullptr);
    ShowForm(form);
    // The FTP group is enabled only while the destination shown is in FTP mode.
    QVERIFY(!form.GroupBox_Dest_FTP->isEnabled());
    form.TabSet_Dest->setCurrentIndex(1);
    form.DBRadioGroup_Dest_Gen_Mode->buttons()->button(2)->click(); // "DIGITAL FTP"
    QVERIFY(form.GroupBox_Dest_FTP->isEnabled());
    // Back on destination 1, its own mode shows: button 1 for "D", with the FTP group disabled
    // again.
    form.TabSet_Dest->setCurrentIndex(0);
    QVERIFY(!form.GroupBox_Dest_FTP->isEnabled());
    QVERIFY(form.DBRadioGroup_Dest_Gen_Mode->buttons()->button(1)->isChecked());
    form.close();
    QCOMPARE(site.stored("DEST_IP.DBF", 1, "MODE_TLS"), QStringLiteral("D"));
    // Only destination 2 takes "F".
    QCOMPARE(site.stored("DEST_IP.DBF", 2, "MODE_TLS"), QStringLiteral("F"));
}

// The central takes 32 characters of these columns, which are wider in the
// table: the edits hold the limit whatever opens the table, and no more is
// stored.
void TestFormReseau::longTextsKeepTheirLimit()
{
    DetectionSite site;
    StoreRow("RESEAU.DBF", 1, {{"MODE_WIFI", "I"}});
    TForm_reseau form(nullptr);
    ShowForm(form);
    // 42 characters, 10 more than the limit.
    const QString typed(42, QLatin1Char('k'));
    const QStringList names{"DBEdit_Reseau_Wifi", "DBEdit_Cle_Wifi", "DBEdit_APN_Gprs", "DBEdit_Encrypt"};
    // The limit is checked on the form as opened, then again after the table is closed and
    // reopened.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString &name : names) {
            auto *edit = form.findChild<ui::DbEdit *>(name);
            QVERIFY2(edit, qPrintable(name));
            QCOMPARE(edit->maxLength(), 32);
        }
        // Opened again, the table gives its widths to the edits once more.
        Site_Bd->Table_reseau.close();
        Site_Bd->Table_reseau.open();
    }
    for (const QString &name : names) {
        auto *edit = form.findChild<ui::DbEdit *>(name);
        // Each edit is forced enabled so it takes the keys whatever the WiFi mode allows.
        edit->setEnabled(true);
        edit->setFocus();
        QTest::keyClicks(edit, typed);
    }
    form.close();
    for (const char *column : {"RES_WIFI", "CLE_WIFI", "APN_GPRS", "ENCRYPT"})
        QCOMPARE(site.stored("RESEAU.DBF", 1, column).size(), 32);
}

void TestFormReseau::closeChecks_data()
{
    // field is the edit's object name, text the value set, and message the single box expected at
    // close. An empty message means the close succeeds silently.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString address = QStringLiteral("Adresse IP non valide.");
    const QString port = QStringLiteral("Port non valide (1 à 65535).");
    // Address rows break the four dot-separated parts of 0 to 255, none empty; port rows break the
    // range 1 to 65535.
    QTest::newRow("address byte over 255") << "DBEdit_Reseau_Adresse_Ip"
                                           << "192.168.1.300" << address;
    QTest::newRow("mask of three parts") << "DBEdit_Reseau_Masque_Ip"
                                         << "255.255.0" << address;
    QTest::newRow("gateway with an empty part") << "DBEdit_Reseau_Passerelle_Ip"
                                                << "10..0.1" << address;
    QTest::newRow("incoming address") << "DBEdit_Reseau_Entrant_IP"
                                      << "1.2.3.4.5" << address;
    QTest::newRow("LAN/WAN port zero") << "DBEdit_Reseau_Port"
                                       << "0" << port;
    QTest::newRow("GPRS port too large") << "DBEdit_Reseau_Gprs"
                                         << "65536" << port;
    QTest::newRow("destination port") << "DBEdit_Dest_Gen_Port"
                                      << "99999" << port;
    QTest::newRow("link test port") << "Edit_Test_LanPort"
                                    << "70000" << port;
    QTest::newRow("monitoring port") << "Edit_Monit_Port"
                                     << "0" << port;
    QTest::newRow("good values close") << "DBEdit_Reseau_Adresse_Ip"
                                       << "192.168.1.10" << QString();
    // An empty port is not a fault.
    QTest::newRow("empty values close") << "DBEdit_Reseau_Port"
                                        << "" << QString();
}

void TestFormReseau::closeChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    DetectionSite site;
    // Fixed addressing, so the address group is enabled.
    StoreRow("RESEAU.DBF", 1, {{"DHCP", "N"}});
    MessageRecorder recorder;
    TForm_reseau form(nullptr);
    ShowForm(form);
    auto *edit = form.findChild<QLineEdit *>(field);
    QVERIFY(edit);
    // setText skips key-by-key typing, so only the close-time check judges the value.
    edit->setText(text);
    form.close();
    if (message.isEmpty()) {
        QVERIFY(!form.isVisible());
        QVERIFY(recorder.messages.isEmpty());
        return;
    }
    QVERIFY(form.isVisible()); // the form stays open on the fault
    QCOMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.messages.first().text, message);
    // The form stayed open and saved nothing, so the DHCP code set in the file is still "N".
    QCOMPARE(site.stored("RESEAU.DBF", 1, "DHCP"), QStringLiteral("N"));
}

// Values stored out of range are not refused while the user leaves them as
// shown: a close without a change, and a look at another destination, never
// hold the form. Once changed they are checked as any other.
void TestFormReseau::storedFaultsDoNotHoldALookingUser()
{
    DetectionSite site;
    // Stored faults: port 0 and a three-part address in RESEAU.DBF, and port 99999 for destination
    // 2.
    StoreRow("RESEAU.DBF", 1, {{"DHCP", "N"}, {"PORT_IP", "0"}, {"ADRESSE_IP", "1.2.3"}});
    StoreRow("DEST_IP.DBF", 2, {{"PORT_TLS", "99999"}});
    MessageRecorder recorder;
    {
        TForm_reseau form(nullptr);
        ShowForm(form);
        auto *tabs = form.findChild<QTabBar *>(QStringLiteral("TabSet_Dest"));
        QVERIFY(tabs);
        // Showing destination 2 and going back leaves its 99999 as shown, so no box is raised.
        tabs->setCurrentIndex(1);
        tabs->setCurrentIndex(0);
        form.close();
        QVERIFY(!form.isVisible());
        QVERIFY(recorder.messages.isEmpty());
    }
    // The first form is gone with its scope, and the faulty values are still stored as they were.
    QCOMPARE(site.stored("RESEAU.DBF", 1, "PORT_IP"), QStringLiteral("0"));
    QCOMPARE(site.stored("DEST_IP.DBF", 2, "PORT_TLS"), QStringLiteral("99999"));

    TForm_reseau form(nullptr);
    ShowForm(form);
    auto *port = form.findChild<QLineEdit *>(QStringLiteral("DBEdit_Reseau_Port"));
    // "00" counts as a change, though it reads as the stored 0, and so it is checked.
    port->setText(QStringLiteral("00"));
    form.close();
    QVERIFY(form.isVisible());
    // Only the changed port is reported; the stored three-part address, left as shown, raises
    // nothing.
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Port non valide (1 à 65535).")});
    port->setText(QStringLiteral("8080"));
    form.close();
    QVERIFY(!form.isVisible());
}

// A table taken away while the form is open (by another program, or a copy
// of the site's folder put back) fails the save at close: the form stays
// open with its three tables, and once the file is back the next close
// saves every change of every table.
void TestFormReseau::tableTakenAwayAndBack_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("network settings") << "RESEAU.DBF";
    QTest::newRow("destinations") << "DEST_IP.DBF";
    QTest::newRow("messaging channels") << "CANAL_IP.DBF";
}

void TestFormReseau::tableTakenAwayAndBack()
{
    QFETCH(QString, file);
    DetectionSite site;
    // MODE_WIFI "A" and an empty mail subject, so the changes below show up in the file.
    StoreRow("RESEAU.DBF", 1, {{"MODE_WIFI", "A"}, {"OBJET_MAIL", ""}});
    MessageRecorder recorder;
    TForm_reseau form(nullptr);
    ShowForm(form);
    // One pending change per table: the WiFi mode and subject in RESEAU.DBF, the LAN test port in
    // DEST_IP.DBF, and channel 3's DEST_1 in CANAL_IP.DBF.
    form.ComboBox_Mode_Wifi->setCurrentIndex(1);
    form.Edit_Test_LanPort->setText(QStringLiteral("8080"));
    form.TabbedNotebook_Reseaux_Ip->setCurrentIndex(3);
    Retype(form.findChild<QLineEdit *>("DBEdit_EV_Objet"), QStringLiteral("Alarme"));
    auto *pick = form.DBGrid_Message_Ev->findChild<QComboBox *>("DEST_1_3");
    QVERIFY(pick);
    pick->setCurrentIndex(0);
    // QComboBox::activated is a user-interaction signal that setCurrentIndex does not emit, so it
    // is emitted here as a user's pick would.
    emit pick->activated(0);

    const QString path = dbase::DbfFile::findFile(SiteDir, file);
    // The file's bytes are kept so it can be put back.
    const QByteArray stored = site.bytes(file);
    QVERIFY(QFile::remove(path));
    form.close();
    QVERIFY(form.isVisible());
    // The failure, then the question whether to close unsaved, answered "Non".
    QCOMPARE(recorder.messages.size(), 2);
    QCOMPARE(recorder.messages[1].buttons, ui::Buttons::YesNo);
    // All three tables stay active, so no pending change is lost.
    for (const dbase::Table *table : {&Site_Bd->Table_reseau, &Site_Bd->Table_dest_ip, &Site_Bd->Table_canal_ip})
        QVERIFY2(table->isActive(), qPrintable(table->tableName()));

    // With the file back, the same pending changes are saved at the next close.
    writeFile(path, stored);
    recorder.clear();
    form.close();
    QVERIFY(!form.isVisible());
    QCOMPARE(recorder.texts(), QStringList());
    QCOMPARE(site.stored("RESEAU.DBF", 1, "MODE_WIFI"), QStringLiteral("I"));
    QCOMPARE(site.stored("RESEAU.DBF", 1, "OBJET_MAIL"), QStringLiteral("Alarme"));
    QCOMPARE(site.stored("DEST_IP.DBF", 1, "PORT_T_TLS"), QStringLiteral("8080"));
    // Index 0 of the pick list is "OUI".
    QCOMPARE(site.stored("CANAL_IP.DBF", 3, "DEST_1"), QStringLiteral("OUI"));
}

// A switch of destination, or a pick in the channel grid, posts the row
// changed before; when its table was taken away meanwhile, the failure is
// reported in the error box and the form stays open with the change pending.
void TestFormReseau::failedPostIsReported_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("destination switch") << "DEST_IP.DBF";
    QTest::newRow("channel pick") << "CANAL_IP.DBF";
}

void TestFormReseau::failedPostIsReported()
{
    QFETCH(QString, file);
    DetectionSite site;
    MessageRecorder recorder;
    TForm_reseau form(nullptr);
    ShowForm(form);
    // DEST_IP.DBF runs the destination-switch case, and CANAL_IP.DBF the channel-pick case.
    const bool destinations = file == QStringLiteral("DEST_IP.DBF");
    if (destinations) {
        form.DBRadioGroup_Dest_Gen_Mode->buttons()->button(2)->click(); // "DIGITAL FTP"
    } else {
        form.TabbedNotebook_Reseaux_Ip->setCurrentIndex(3);
        auto *pick = form.DBGrid_Message_Ev->findChild<QComboBox *>("DEST_1_3");
        QVERIFY(pick);
        pick->setCurrentIndex(0);
        emit pick->activated(0);
    }
    // The file is removed while the change is still pending.
    QVERIFY(QFile::remove(dbase::DbfFile::findFile(SiteDir, file)));

    if (destinations) {
        // Switching to destination 2 posts destination 1, which fails.
        form.TabSet_Dest->setCurrentIndex(1);
    } else {
        // A pick in another row posts the row picked before, DEST_1_3, which fails.
        auto *pick = form.DBGrid_Message_Ev->findChild<QComboBox *>("DEST_1_4");
        QVERIFY(pick);
        pick->setCurrentIndex(0);
        emit pick->activated(0);
    }
    // A single error box, naming the file.
    QCOMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.messages.first().kind, ui::MessageKind::Error);
    QVERIFY(recorder.texts().first().contains(file));
    QVERIFY(form.isVisible());
    const dbase::Table &table = destinations ? Site_Bd->Table_dest_ip : Site_Bd->Table_canal_ip;
    // The table stays in Edit with the change still pending.
    QCOMPARE(table.state(), dbase::Dataset::State::Edit);
    if (destinations) // the destination that could not be left stays shown under its tab
        QCOMPARE(form.TabSet_Dest->currentIndex(), 0);
}

void TestFormReseau::refusedKeysAreSilent()
{
    DetectionSite site;
    // These fields are emptied so that each typed text becomes the whole content.
    StoreRow("RESEAU.DBF", 1, {{"DHCP", "N"}, {"ADRESSE_IP", ""}, {"DEST1_SMS", ""}, {"OBJET_MAIL", ""}});
    MessageRecorder recorder;
    TForm_reseau form(nullptr);
    ShowForm(form);
    // The 'x' is dropped from the address.
    Retype(form.DBEdit_Reseau_Adresse_Ip, QStringLiteral("10.x0.0.1"));
    QCOMPARE(form.DBEdit_Reseau_Adresse_Ip->text(), QStringLiteral("10.0.0.1"));
    auto *sms = form.findChild<QLineEdit *>("DBEdit_Sms_Dest1");
    form.TabbedNotebook_Reseaux_Ip->setCurrentIndex(3);
    // The SMS number keeps '+', the digits and '.', and drops the 'a'.
    Retype(sms, QStringLiteral("+33.6a12"));
    QCOMPARE(sms->text(), QStringLiteral("+33.612"));
    // Neither refusal beeps.
    QCOMPARE(recorder.beeps, 0);
    // The mail subject field, unlike those two, beeps once for '$'.
    Retype(form.findChild<QLineEdit *>("DBEdit_EV_Objet"), QStringLiteral("Alarme $"));
    QCOMPARE(recorder.beeps, 1);
}

// A character that its column cannot store, typed in a field of the form:
// the close says which, naming the field as the form shows it (its label,
// else its group), and nothing is saved.
void TestFormReseau::refusedCharacterIsNamedWithItsField_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    // boxes lists the texts expected in order; the last row adds the question whether to close
    // unsaved.
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("bound edit with its label")
        << "DBEdit_Reseau_Wifi" << "Maison Ő"
        << QStringList{"Caractère non permis dans le champ Nom du réseau sans fil : « Ő »"};
    QTest::newRow("bound edit in its group")
        << "DBEdit_Encrypt" << "phrase ő"
        << QStringList{"Caractère non permis dans le champ Encryptage des paramétres centrale en LAN/WAN : « ő »"};
    QTest::newRow("edit stored at the close")
        << "Edit_Test_LanIP" << "hôte Ω"
        << QStringList{"Caractère non permis dans le champ Adresse IP : « Ω »",
                       "Les modifications ne peuvent pas être enregistrées.\nFermer sans les enregistrer ?"};
}

void TestFormReseau::refusedCharacterIsNamedWithItsField()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QStringList, boxes);
    DetectionSite site;
    QWidget owner;
    owner.show();
    TForm_reseau form(&owner);
    ShowForm(form);
    auto *edit = form.findChild<QLineEdit *>(control);
    QVERIFY(edit);
    // Makes current the tab page that contains the edit, so the edit can take the typed text.
    for (int page = 0; page < form.TabbedNotebook_Reseaux_Ip->count(); ++page) {
        if (form.TabbedNotebook_Reseaux_Ip->widget(page)->isAncestorOf(edit))
            form.TabbedNotebook_Reseaux_Ip->setCurrentIndex(page);
    }
    Retype(edit, text);
    // Bytes taken after the typing and before the close, to show the close saved nothing.
    const QByteArray reseau = site.bytes("RESEAU.DBF");
    const QByteArray destinations = site.bytes("DEST_IP.DBF");
    MessageRecorder recorder;
    form.closeButton()->click();
    // The field is named by its label, or else by its group, with the refused character between «
    // and ».
    QCOMPARE(recorder.texts(), boxes);
    QCOMPARE(recorder.messages.first().kind, ui::MessageKind::Error);
    QVERIFY(form.isVisible());
    QCOMPARE(site.bytes("RESEAU.DBF"), reseau);
    QCOMPARE(site.bytes("DEST_IP.DBF"), destinations);
}

void TestFormReseau::messageGridIgnoresKeys()
{
    DetectionSite site;
    TForm_reseau form(nullptr);
    ShowForm(form);
    form.TabbedNotebook_Reseaux_Ip->setCurrentIndex(3);
    auto *pick = form.DBGrid_Message_Ev->findChild<QComboBox *>("DEST_1_3");
    QVERIFY(pick);
    // The pick starts on "NON".
    QCOMPARE(pick->currentText(), QStringLiteral("NON"));
    pick->setFocus();
    // Neither Up nor 'O' changes the pick.
    QTest::keyClick(pick, Qt::Key_Up);
    QTest::keyClick(pick, 'O');
    QCOMPARE(pick->currentText(), QStringLiteral("NON"));
    // The pick list changes it.
    pick->setCurrentIndex(0);
    // Picking index 0 with activated stores "OUI".
    emit pick->activated(0);
    form.close();
    QCOMPARE(site.stored("CANAL_IP.DBF", 3, "DEST_1"), QStringLiteral("OUI"));
    // The neighbouring DEST_2 is untouched.
    QCOMPARE(site.stored("CANAL_IP.DBF", 3, "DEST_2"), QStringLiteral("NON"));
}

void TestFormReseau::portalCannotBeChanged()
{
    DetectionSite site;
    TForm_reseau form(nullptr);
    ShowForm(form);
    // GroupBox_Ddns_Maj is disabled as soon as the form is shown.
    QVERIFY(!form.GroupBox_Ddns_Maj->isEnabled());
}

// Every tab shown in turn, and back to the first: the dialog keeps its size
// and its buttons their places.
void TestFormReseau::tabsKeepTheLayout()
{
    DetectionSite site;
    TForm_reseau form(nullptr);
    ShowForm(form);
    // The size and button places on the first tab serve as the reference.
    const QStringList first = SizeAndButtonPlaces(form);
    // Tabs 1 to 6, then back to 0, are each compared with the reference.
    for (int tab : {1, 2, 3, 4, 5, 6, 0}) {
        form.TabbedNotebook_Reseaux_Ip->setCurrentIndex(tab);
        QCOMPARE(SizeAndButtonPlaces(form), first);
    }
}

VARNELIS_UI_TEST_MAIN(TestFormReseau)
#include "test_form_reseau.moc"
