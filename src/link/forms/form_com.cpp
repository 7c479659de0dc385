/*
 * Offers TCP/IP and each serial port that opens now as radio buttons, and records the one picked
 * as the environment's COM setting. Each choice's stored value sits in m_values at the index used
 * as its button id, so a click maps back by id. m_choice holds the value being edited; the test
 * runs on it and formClose writes it. A test ends either through LinkTest's finished signal or at
 * once when start refuses it, and both paths meet in endTest, which also drops the hourglass set
 * by the click.
 */
#include "link/forms/form_com.h"

#include "link/com_rs232.h"
#include "link/forms/form_tcpip.h"
#include "link/link_environment.h"
#include "link/link_test.h"
#include "platform/ui/messages.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString LanChoice = QStringLiteral("LAN");
constexpr int ChoiceColumns = 2;

// The hourglass while the form waits on a port or a central.
struct WaitCursor {
    // The hourglass is set on construction and restored on destruction, so it covers exactly
    // FormActivate's port probing.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TForm_com *Form_com = nullptr;

TForm_com::TForm_com(QWidget *owner, LinkEnvironment &environment, LinkTest *test, PortLister ports)
    : ui::ModalForm(owner)
    , m_environment(environment)
    , m_test(test ? test : new LinkTest(environment, this))
{
    setWindowTitle(QStringLiteral("Choix d'un port de communication."));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    DBRadioGroup_Com = new QGroupBox(QStringLiteral(" Port série RS232 - Réseau TCP/IP"), this);
    // The grid starts empty, and addChoice fetches it through the group's layout.
    new QGridLayout(DBRadioGroup_Com);
    m_choices = new QButtonGroup(this);
    // QList::value returns an empty string for an id outside the list.
    connect(m_choices, &QButtonGroup::idClicked, this, [this](int id) { m_choice = m_values.value(id); });

    Button_Test_Dialogue = new QPushButton(QStringLiteral("TEST DIALOGUE"), this);
    Button_Test_Dialogue->setEnabled(false);
    connect(Button_Test_Dialogue, &QPushButton::clicked, this,
            [this] { ui::RunCommand([this] { Button_Test_DialogueClick(); }); });

    SpeedButton_IP = new QToolButton(this);
    SpeedButton_IP->setText(QStringLiteral("TCP/IP"));
    auto *Label_IP = new QLabel(QStringLiteral("Propriétés réseaux"), this);
    connect(SpeedButton_IP, &QToolButton::clicked, this, [] { ui::RunCommand([] { RunTcpIpSettings(); }); });

    OKBtn = new QPushButton(QStringLiteral("&Fermer"), this);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto *network = new QHBoxLayout;
    network->addWidget(SpeedButton_IP);
    network->addWidget(Label_IP);
    network->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button_Test_Dialogue);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBRadioGroup_Com);
    layout->addLayout(network);
    layout->addLayout(buttons);

    connect(m_test, &LinkTest::finished, this, &TForm_com::endTest);
    FormActivate(ports);
}

TForm_com::~TForm_com()
{
    // Restores the hourglass if the form is destroyed while a test still holds it.
    if (m_waitCursor)
        QApplication::restoreOverrideCursor();
}

void TForm_com::FormActivate(const PortLister &ports)
{
    WaitCursor wait;
    addChoice(QStringLiteral("TCP/IP"), LanChoice);
    // A port that another program holds is not offered.
    for (const QString &device : ports()) {
        // Each port is opened read-write and closed at once, purely as a probe.
        QSerialPort port(device);
        if (port.open(QIODevice::ReadWrite)) {
            port.close();
            addChoice(device, device);
        }
    }
    const QString stored = m_environment.comPort().trimmed();
    // "LAN" is kept as it is; any other stored text is passed through serialDeviceName.
    const QString storedChoice = stored == LanChoice ? stored : serialDeviceName(stored);
    // A stored port that is absent or held by another program now is shown
    // as stored all the same: the installer sees which port the site uses.
    if (!stored.isEmpty() && !m_values.contains(storedChoice))
        addChoice(stored, stored);
    // Until the user clicks, the record keeps the stored text as written, even where choose
    // matched its normalised form.
    choose(m_values.contains(storedChoice) ? storedChoice : stored);
    m_choice = stored;
    // With nothing stored, no button is checked and the test stays disabled.
    Button_Test_Dialogue->setEnabled(!stored.isEmpty());
}

void TForm_com::addChoice(const QString &caption, const QString &value)
{
    auto *button = new QRadioButton(caption, DBRadioGroup_Com);
    // The id is the choice's position, laid out two per row: TCP/IP is id 0 at row 0, column 0;
    // the next choice is id 1 at row 0, column 1; the third is id 2 at row 1, column 0.
    const int id = int(m_values.size());
    m_choices->addButton(button, id);
    m_values << value;
    static_cast<QGridLayout *>(DBRadioGroup_Com->layout())->addWidget(button, id / ChoiceColumns, id % ChoiceColumns);
}

QStringList TForm_com::offeredChoices() const
{
    return m_values;
}

void TForm_com::choose(const QString &value)
{
    const int id = int(m_values.indexOf(value));
    // A value that is not offered gives -1 and changes nothing.
    if (id >= 0) {
        m_choices->button(id)->setChecked(true);
        m_choice = value;
    }
}

void TForm_com::Button_Test_DialogueClick()
{
    Button_Test_Dialogue->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The flag lets endTest and the destructor restore the cursor exactly once.
    m_waitCursor = true;
    if (!m_test->start(m_choice))
        endTest(); // TCP/IP without a usable address: nothing to test
}

void TForm_com::endTest()
{
    if (m_waitCursor)
        QApplication::restoreOverrideCursor();
    m_waitCursor = false;
    // Re-enabled whatever the choice is, even an empty one.
    Button_Test_Dialogue->setEnabled(true);
}

void TForm_com::formClose()
{
    // Cancel, then endTest to drop the hourglass, then save; the choice is stored even if it was
    // never tested.
    m_test->cancel();
    endTest();
    m_environment.setComPort(m_choice);
}
