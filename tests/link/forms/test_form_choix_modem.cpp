/*
 * Tests the modem-choice dialog TForm_choix_modem against a FakeLinkEnvironment, which holds the
 * stored port and Hayes command and collects the messages shown. Each test builds the form from
 * that environment and a fixed port list, drives its widgets, then clicks OK and checks what was
 * written back into environment.modem. The modem-test case runs the form's ModemTest against a
 * SimulatedModem listening on a pseudo-terminal. It waits for ModemTest::finished, then compares
 * the single message shown and the commands the modem received.
 */
#include "link/forms/form_choix_modem.h"
#include "link/modem_test.h"
#include "sim/simulated_modem.h"
#include "support/fake_link_environment.h"
#include "support/gui_test_main.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Milliseconds the QTRY macro waits for the modem test to finish; with roundMs set to 150, even
// the five-round silent case ends well inside it.
constexpr int Patience = 10000;

// Port lister handed to the form in place of the machine's own ports; the "older port number" row
// expects stored "3" to show as the second entry, /dev/ttyS2.
QStringList ports()
{
    return {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS2"), QStringLiteral("/dev/ttyUSB0")};
}

} // namespace

class TestFormChoixModem : public QObject {
    Q_OBJECT
private slots:
    void storedChoiceComesBack_data();
    void storedChoiceComesBack();
    void factoryCommand();
    void choosingNoModemBarsTheTest();
    void modemTest_data();
    void modemTest();
};

// Rows cover a device name kept as is, a bare number from older settings shown as a device name,
// and a device missing from ports() that is still shown rather than dropped.
void TestFormChoixModem::storedChoiceComesBack_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("device name") << QStringLiteral("/dev/ttyUSB0") << QStringLiteral("/dev/ttyUSB0");
    QTest::newRow("older port number") << QStringLiteral("3") << QStringLiteral("/dev/ttyS2");
    QTest::newRow("port absent now") << QStringLiteral("/dev/ttyACM7") << QStringLiteral("/dev/ttyACM7");
}

// Closing without a change writes the same choice back.
void TestFormChoixModem::storedChoiceComesBack()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    FakeLinkEnvironment environment;
    environment.modem = {stored, QStringLiteral("ATZ")};
    // The form reads environment.modem while it is being built, so the environment must be filled
    // before this line.
    TForm_choix_modem form(nullptr, environment, ports);
    QCOMPARE(form.ComboBox_Choix_Com->currentText(), shown);
    QCOMPARE(form.Edit_Commande_Hayes->text(), QStringLiteral("ATZ"));
    QVERIFY(form.Button_Test_Dialogue->isEnabled());
    // OK writes back what the combo shows, so a stored "3" returns as "/dev/ttyS2" and not as the
    // number.
    form.OKBtn->click();
    QCOMPARE(environment.modem.port, shown);
    QCOMPARE(environment.modem.hayes, QStringLiteral("ATZ"));
}

// With nothing stored, the combo shows "Aucun", the edit holds the factory command and the test
// button is off. Ticking CheckBox_Config_Usine replaces a typed command with FactoryCommand and
// locks the edit. Unticking it unlocks the edit but keeps the factory text.
void TestFormChoixModem::factoryCommand()
{
    FakeLinkEnvironment environment;
    TForm_choix_modem form(nullptr, environment, ports);
    QCOMPARE(form.ComboBox_Choix_Com->currentText(), QStringLiteral("Aucun"));
    QCOMPARE(form.Edit_Commande_Hayes->text(), QStringLiteral("ATS0=0M1L2X4V1\\N+MS=V22B,0"));
    QVERIFY(!form.Button_Test_Dialogue->isEnabled());

    form.Edit_Commande_Hayes->setText(QStringLiteral("AT&F"));
    form.CheckBox_Config_Usine->click();
    QCOMPARE(form.Edit_Commande_Hayes->text(), TForm_choix_modem::FactoryCommand);
    QVERIFY(!form.Edit_Commande_Hayes->isEnabled());
    form.CheckBox_Config_Usine->click();
    QVERIFY(form.Edit_Commande_Hayes->isEnabled());
    QCOMPARE(form.Edit_Commande_Hayes->text(), TForm_choix_modem::FactoryCommand);
    QCOMPARE(form.Edit_Commande_Hayes->maxLength(), 40);
    form.OKBtn->click();
    QCOMPARE(environment.modem.hayes, TForm_choix_modem::FactoryCommand);
    // Choosing "Aucun" stores an empty port, not the word.
    QVERIFY(environment.modem.port.isEmpty());
}

void TestFormChoixModem::choosingNoModemBarsTheTest()
{
    FakeLinkEnvironment environment;
    environment.modem = {QStringLiteral("/dev/ttyS0"), QStringLiteral("ATZ")};
    TForm_choix_modem form(nullptr, environment, ports);
    // setCurrentIndex does not emit activated, so the test emits it by hand the way a user choice
    // would; index 0 is the "Aucun" entry, as the empty stored port afterwards confirms.
    form.ComboBox_Choix_Com->setCurrentIndex(0);
    emit form.ComboBox_Choix_Com->activated(0);
    QVERIFY(!form.Button_Test_Dialogue->isEnabled());
    form.OKBtn->click();
    QVERIFY(environment.modem.port.isEmpty());
}

// Each row gives the stored command, the scripted reply, the one message expected as "title|text",
// and how many times the modem must have received the command. OK or ERROR end after one round.
// Silence repeats the command for five rounds before "Pas de réponse". An empty command goes out
// as plain AT.
void TestFormChoixModem::modemTest_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rounds");
    QTest::newRow("OK") << QStringLiteral("ATZ") << QByteArray("OK") << QStringLiteral("Dialogue|Réponse du modem")
                        << 1;
    QTest::newRow("ERROR at once") << QStringLiteral("ATZ") << QByteArray("ERROR")
                                   << QStringLiteral("Erreur|Initialisation du modem") << 1;
    QTest::newRow("silence, five rounds")
        << QStringLiteral("ATZ") << QByteArray() << QStringLiteral("Erreur|Pas de réponse du modem") << 5;
    QTest::newRow("empty command sends AT")
        << QString() << QByteArray("OK") << QStringLiteral("Dialogue|Réponse du modem") << 1;
}

void TestFormChoixModem::modemTest()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    QFETCH(int, rounds);
    SimulatedModem modem;
    // The pseudo-terminal's devicePath becomes the stored port, so the form talks to the simulated
    // modem.
    QVERIFY(modem.listenPty());
    modem.setCommandReply(reply);
    FakeLinkEnvironment environment;
    environment.modem = {modem.devicePath(), command};
    TForm_choix_modem form(nullptr, environment, ports);
    // Shorter rounds: five silent rounds take about 750 ms instead of the default round length.
    form.modemTest().roundMs = 150;
    // The spy is attached before the click so a quick finished signal cannot be missed.
    QSignalSpy finished(&form.modemTest(), &ModemTest::finished);
    form.Button_Test_Dialogue->click();
    // The button stays off while the test runs and comes back on once it has finished, as the last
    // check shows.
    QVERIFY(!form.Button_Test_Dialogue->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, Patience);
    QCOMPARE(environment.messages, QStringList{message});
    // QList(rounds, value) builds the expected log; for example, the silent row expects five
    // copies of "ATZ".
    QCOMPARE(modem.commands(), QList<QByteArray>(rounds, command.isEmpty() ? "AT" : command.toLatin1()));
    QVERIFY(form.Button_Test_Dialogue->isEnabled());
}

VARNELIS_UI_TEST_MAIN(TestFormChoixModem)
#include "test_form_choix_modem.moc"
