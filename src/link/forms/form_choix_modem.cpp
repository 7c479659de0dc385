/*
 * Lets the user choose the modem's serial port and the Hayes command it is sent, and test the
 * pair. FormActivate fills the combo with "Aucun" followed by the lister's ports, then restores
 * the stored settings. ModemPort tracks the choice and enables the test button, which ModemTest's
 * finished signal re-enables when the test ends. formClose cancels any running test and writes the
 * port and the command back to the environment.
 */
#include "link/forms/form_choix_modem.h"

#include "link/link_environment.h"
#include "link/modem_test.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm_choix_modem *Form_choix_modem = nullptr;

// Loaded into the entry when no port is stored, and again whenever the factory box is ticked.
const QString TForm_choix_modem::FactoryCommand = QStringLiteral("ATS0=0M1L2X4V1\\N+MS=V22B,0");

namespace {

// Always index 0 in the combo, so index 0 means no modem.
const QString NoModem = QStringLiteral("Aucun");

} // namespace

TForm_choix_modem::TForm_choix_modem(QWidget *owner, LinkEnvironment &environment, PortLister ports)
    : ui::ModalForm(owner)
    , m_environment(environment)
    , m_test(new ModemTest(environment, this))
{
    setWindowTitle(QStringLiteral("Choix modem"));

    auto *Label_Port = new QLabel(QStringLiteral("Selectionner le port de communication"), this);
    ComboBox_Choix_Com = new QComboBox(this);
    Label_Port->setBuddy(ComboBox_Choix_Com);
    // activated fires only on the user's choice, not on setCurrentIndex, so FormActivate sets
    // ModemPort itself.
    connect(ComboBox_Choix_Com, &QComboBox::activated, this, &TForm_choix_modem::ComboBox_Choix_ComCloseUp);

    auto *group = new QGroupBox(QStringLiteral(" Commandes initialisation HAYES "), this);
    CheckBox_Config_Usine = new QCheckBox(QStringLiteral("Configuration usine"), group);
    connect(CheckBox_Config_Usine, &QCheckBox::clicked, this, &TForm_choix_modem::CheckBox_Config_UsineClick);
    Edit_Commande_Hayes = new QLineEdit(group);
    Edit_Commande_Hayes->setMaxLength(MaxCommandLength);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(CheckBox_Config_Usine);
    groupLayout->addWidget(Edit_Commande_Hayes);

    Button_Test_Dialogue = new QPushButton(QStringLiteral("TEST DIALOGUE"), this);
    Button_Test_Dialogue->setEnabled(false);
    connect(Button_Test_Dialogue, &QPushButton::clicked, this,
            [this] { ui::RunCommand([this] { Button_Test_DialogueClick(); }); });
    OKBtn = new QPushButton(QStringLiteral("&Fermer"), this);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    // The test button comes back only if a port is still chosen.
    connect(m_test, &ModemTest::finished, this, [this] { Button_Test_Dialogue->setEnabled(!ModemPort.isEmpty()); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label_Port);
    layout->addWidget(ComboBox_Choix_Com);
    layout->addWidget(group);
    layout->addLayout(ui::ButtonRow({Button_Test_Dialogue, OKBtn}));

    FormActivate(ports);
}

void TForm_choix_modem::FormActivate(const PortLister &ports)
{
    ComboBox_Choix_Com->addItem(NoModem);
    ComboBox_Choix_Com->addItems(ports());
    const ModemSettings stored = m_environment.modemSettings();
    // With no port stored, "Aucun" and the factory command are shown, and any stored Hayes text is
    // ignored.
    if (stored.port.isEmpty()) {
        ComboBox_Choix_Com->setCurrentIndex(0);
        Edit_Commande_Hayes->setText(FactoryCommand);
    } else {
        Edit_Commande_Hayes->setText(stored.hayes);
        // An older setting holds the number of a COM port.
        ModemPort = serialDeviceName(stored.port.size() == 1 ? QStringLiteral("COM") + stored.port : stored.port);
        // The port is added when missing, so the findText on the next line always finds it.
        if (ComboBox_Choix_Com->findText(ModemPort) < 0)
            ComboBox_Choix_Com->addItem(ModemPort); // a port absent now stays chosen
        ComboBox_Choix_Com->setCurrentIndex(ComboBox_Choix_Com->findText(ModemPort));
    }
    Button_Test_Dialogue->setEnabled(!ModemPort.isEmpty());
    OKBtn->setFocus();
}

void TForm_choix_modem::ComboBox_Choix_ComCloseUp(int index)
{
    // Index 0 ("Aucun") gives an empty port; any other index gives the item's text.
    ModemPort = index > 0 ? ComboBox_Choix_Com->itemText(index) : QString();
    Button_Test_Dialogue->setEnabled(!ModemPort.isEmpty());
}

void TForm_choix_modem::CheckBox_Config_UsineClick(bool checked)
{
    // The checkbox starts unticked; unticking unlocks the entry but keeps the factory text in it.
    if (checked)
        Edit_Commande_Hayes->setText(FactoryCommand);
    Edit_Commande_Hayes->setEnabled(!checked);
}

void TForm_choix_modem::Button_Test_DialogueClick()
{
    // Disabled until ModemTest reports finished.
    Button_Test_Dialogue->setEnabled(false);
    m_test->start(ModemPort, Edit_Commande_Hayes->text());
}

void TForm_choix_modem::formClose()
{
    // Any running test is cancelled before the settings are written.
    m_test->cancel();
    m_environment.setModemSettings({ModemPort, Edit_Commande_Hayes->text()});
}
