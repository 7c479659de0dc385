/*
 * Tests how SiteLinkEnvironment reads and writes the link's settings in the program's tables
 * through a TSite_Bd, and how LinkTest reports its outcome in a message box. initTestCase builds a
 * fixture data root in a temporary folder and points AppDir, SiteCode and SiteDir at it. Each test
 * function gets its own ProgramGlobalsGuard, built in init and destroyed in cleanup. Values
 * written are read back through a fresh SiteLinkEnvironment, and each table is checked to be
 * closed afterwards. The link tests run against a SimulatedCentral listening on loopback TCP and
 * look only at the recorded messages.
 */
#include "app/site_link_environment.h"
#include "link/forms/form_encrypt.h"
#include "link/forms/form_tcpip.h"
#include "link/lan_encryption.h"
#include "link/link_test.h"
#include "sim/simulated_central.h"
#include "site/site_bd.h"
#include "site/site_state.h"
#include "support/detection_site.h"
#include "support/message_recorder.h"
#include "support/modal_driver.h"
#include "support/program_globals.h"
#include "tools/site_template.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// The link's settings as the program's tables hold them, and its reports in
// the program's message boxes.
class TestSiteLinkEnvironment : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void portChoiceIsStored();
    void lanSettingsOfTheOpenSite();
    void modemSettingsAndSiteRow();
    void unreadableTablesAreReported();
    void linkTestReportsInAMessageBox();
    void keyDialogEnciphersTheLinkTest();

private:
    QTemporaryDir m_root;
    TSite_Bd m_module;
    // Declared after m_module, so the module it is given is already built when this member is
    // initialised.
    SiteLinkEnvironment m_environment{&m_module};
    // Optional, so that init can build a new guard and cleanup can destroy it around each test
    // function.
    std::optional<ProgramGlobalsGuard> m_globals;
};

void TestSiteLinkEnvironment::initTestCase()
{
    QVERIFY(m_root.isValid());
    WriteFixtureDataRoot(m_root.path());
    AppDir = m_root.path() + '/';
    SiteCode = QStringLiteral("00000001");
    SiteDir = SiteFolder(SiteCode);
}

void TestSiteLinkEnvironment::init()
{
    m_globals.emplace();
}

void TestSiteLinkEnvironment::cleanup()
{
    m_globals.reset();
}

void TestSiteLinkEnvironment::portChoiceIsStored()
{
    m_environment.setComPort(QStringLiteral("/dev/ttyACM12"));
    QCOMPARE(m_environment.comPort(), QStringLiteral("/dev/ttyACM12"));
    m_environment.setComPort(QStringLiteral("LAN"));
    // A new SiteLinkEnvironment reads "LAN", which shows the choice reached the table and was not
    // only held in m_environment.
    QCOMPARE(SiteLinkEnvironment(&m_module).comPort(), QStringLiteral("LAN"));
    // The write leaves Table_ini closed.
    QVERIFY(!m_module.Table_ini.isActive());
}

void TestSiteLinkEnvironment::lanSettingsOfTheOpenSite()
{
    // The key keeps its leading spaces and accents, so the exact comparison further down checks
    // that the text is returned untouched.
    StoreRow(QStringLiteral("ADR_IP.DBF"), 1,
             {{"CONNEXION", "W"},
              {"ADR_EXT", "203.0.113.7"},
              {"PORT_EXT", "8001"},
              {"VAL_ENCRYP", "O"},
              {"CLE_ENCRYP", "  clé à molette"}});
    const std::optional<LanSettings> lan = m_environment.lanSettings();
    QVERIFY(lan);
    QCOMPARE(lan->connexion, QStringLiteral("W"));
    QCOMPARE(lan->adrExt, QStringLiteral("203.0.113.7"));
    QCOMPARE(lan->portExt, QStringLiteral("8001"));
    QCOMPARE(lan->valEncryp, QStringLiteral("O"));
    QCOMPARE(lan->cleEncryp, QStringLiteral("  clé à molette"));
    QVERIFY(!m_module.Table_adr_ip.isActive());

    // With SiteDir empty there is no site folder to read ADR_IP.DBF from, so lanSettings gives no
    // value.
    SiteDir.clear(); // no site open: no address
    QVERIFY(!m_environment.lanSettings());
}

// The link goes without its settings, and the user is told why.
void TestSiteLinkEnvironment::unreadableTablesAreReported()
{
    // A separate root, so that deleting tables here leaves m_root's fixture intact for the other
    // tests.
    QTemporaryDir root;
    WriteFixtureDataRoot(root.path());
    AppDir = root.path() + '/';
    SiteDir = SiteFolder(SiteCode);
    // INI.DBF lives in the sites folder, while ADR_IP.DBF lives in the open site's folder.
    QVERIFY(QFile::remove(QDir(SitesFolder()).filePath(QStringLiteral("INI.DBF"))));
    QVERIFY(QFile::remove(QDir(SiteDir).filePath(QStringLiteral("ADR_IP.DBF"))));

    MessageRecorder recorder;
    QCOMPARE(m_environment.comPort(), QString());
    QVERIFY(!m_environment.lanSettings());
    // The messages come in the order of the calls: comPort reports INI.DBF first, then lanSettings
    // reports ADR_IP.DBF.
    QCOMPARE(recorder.texts(), (QStringList{QStringLiteral("Table introuvable : INI.DBF"),
                                            QStringLiteral("Table introuvable : ADR_IP.DBF")}));
    QCOMPARE(recorder.messages[0].kind, ui::MessageKind::Error);
}

void TestSiteLinkEnvironment::modemSettingsAndSiteRow()
{
    m_environment.setModemSettings({QStringLiteral("/dev/ttyUSB3"), QStringLiteral("ATS0=0M1L2X4V1\\N+MS=V22B,0")});
    // Read through a new object, so the port and the Hayes string must come from the table.
    const ModemSettings modem = SiteLinkEnvironment(&m_module).modemSettings();
    QCOMPARE(modem.port, QStringLiteral("/dev/ttyUSB3"));
    QCOMPARE(modem.hayes, QStringLiteral("ATS0=0M1L2X4V1\\N+MS=V22B,0"));
    QVERIFY(!m_module.Table_ini.isActive());

    const std::optional<RemoteSiteRow> row = m_environment.remoteSiteRow();
    QVERIFY(row);
    // The site row's version field is checked to hold 7 characters.
    QCOMPARE(row->version.size(), 7);
    QVERIFY(!m_module.Table_Modif_Site.isActive());
    const QString openSite = SiteCode;
    // With no site code, no row is found; the code is restored afterwards.
    SiteCode.clear();
    QVERIFY(!m_environment.remoteSiteRow());
    SiteCode = openSite;
}

void TestSiteLinkEnvironment::linkTestReportsInAMessageBox()
{
    SimulatedCentral central;
    QVERIFY(central.listenTcp());
    central.setEncryption("cl\xE9", LanEncryption::CentraleVector());
    // CONNEXION "L" makes the link use IP_LOCAL on loopback together with the port the central
    // actually bound.
    StoreRow(QStringLiteral("ADR_IP.DBF"), 1,
             {{"CONNEXION", "L"},
              {"IP_LOCAL", "127.0.0.1"},
              {"PORT_EXT", QString::number(central.tcpPort())},
              {"VAL_ENCRYP", "O"},
              {"CLE_ENCRYP", "clé"}});
    MessageRecorder recorder;
    LinkTest test(m_environment);
    QSignalSpy finished(&test, &LinkTest::finished);
    // start only launches the test; finished comes later, so the spy waits for it for up to 15 s.
    QVERIFY(test.start(QStringLiteral("LAN")));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 15000);
    // Exactly one message is expected: the central's answer, with no error shown before it.
    QCOMPARE(recorder.messages.size(), 1);
    const ui::Message &message = recorder.messages.first();
    QCOMPARE(message.title, QStringLiteral("Dialogue TCP/IP"));
    QCOMPARE(message.text, QStringLiteral("Réponse de la centrale"));
    QCOMPARE(message.buttons, ui::Buttons::Ok);
    QCOMPARE(message.kind, ui::MessageKind::Information);
}

// The pass phrase typed in the key dialog is the one the link then uses.
void TestSiteLinkEnvironment::keyDialogEnciphersTheLinkTest()
{
    SimulatedCentral central;
    QVERIFY(central.listenTcp());
    central.setEncryption("phrase d'\xE9t\xE9", LanEncryption::CentraleVector());
    // Encryption is off and the key is empty, so only the key dialog can switch enciphering on for
    // the link test below.
    StoreRow(QStringLiteral("ADR_IP.DBF"), 1,
             {{"CONNEXION", "L"},
              {"IP_LOCAL", "127.0.0.1"},
              {"PORT_EXT", QString::number(central.tcpPort())},
              {"VAL_ENCRYP", "N"},
              {"CLE_ENCRYP", ""}});
    {
        // The inner block closes and destroys the settings form before the table is read again
        // below.
        TForm_TCPIP settings(nullptr, m_module);
        settings.show();
        // Registered before the click, because the key dialog is modal and the click returns only
        // once it is closed.
        WhenModalShown([](QWidget *shown) {
            auto *dialog = qobject_cast<TForm_Encrypt *>(shown);
            QVERIFY(dialog);
            dialog->CheckBox_Encrypt->setChecked(true);
            dialog->Edit_Cle_Encrypt->setText(QStringLiteral("phrase d'été"));
            dialog->close();
        });
        settings.BitBtn_Encryptag->click();
        settings.close();
    }
    // The choice made in the dialog reached ADR_IP.DBF.
    QCOMPARE(m_environment.lanSettings()->valEncryp, QStringLiteral("O"));

    MessageRecorder recorder;
    LinkTest test(m_environment);
    QSignalSpy finished(&test, &LinkTest::finished);
    QVERIFY(test.start(QStringLiteral("LAN")));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 15000);
    QCOMPARE(recorder.messages.size(), 1);
    QCOMPARE(recorder.messages.first().text, QStringLiteral("Réponse de la centrale"));
}

QTEST_MAIN(TestSiteLinkEnvironment)
#include "test_site_link_environment.moc"
