#include "transfer/send/form_pc_cent.h"

#include "link/forms/form_tcpip.h"
#include "link/forms/password_dlg_distant.h"
#include "link/link_environment.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/list_chooser.h"
#include "platform/ui/messages.h"
#include "site/site_state.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

using ui::Named;

TForm_PC_Cent *Form_PC_Cent = nullptr;

namespace {

const QString WaitingText = QStringLiteral("Attente de connexion.");
const QString InitialiseName = QStringLiteral("Initialise centrale");
const QString NothingSentText = QStringLiteral("\n\nRien n'a été transmis à la centrale.");

// INI COM "LAN" with the central reached over the public network or GPRS.
bool LanOverInternet(LinkEnvironment &environment)
{
    if (environment.comPort().trimmed() != QLatin1String("LAN"))
        return false;
    const std::optional<LanSettings> lan = environment.lanSettings();
    return lan && (lan->connexion == QLatin1String("W") || lan->connexion == QLatin1String("G"));
}

// What an installer reads after a complete send: the end, and what it did
// not carry.
QString EndText(const SendPlan &plan)
{
    QString text = QStringLiteral("Fin de transmission");
    if (!plan.emptyBlocks.isEmpty())
        text += QStringLiteral("\n\nNon transmis, aucun enregistrement : ") +
                plan.emptyBlocks.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (!plan.leftOutRows.isEmpty())
        text += QStringLiteral("\n\n") + plan.leftOutRows.join(QLatin1Char('\n'));
    return text;
}

} // namespace

TForm_PC_Cent::TForm_PC_Cent(QWidget *owner, LinkEnvironment &environment, TSite_Bd &bd)
    : ModalForm(owner)
    , m_environment(environment)
    , m_bd(bd)
    , m_link(std::make_unique<SessionLink>(environment, Profile))
    , m_sequencer(std::make_unique<SendSequencer>(*m_link))
{
    setObjectName(QStringLiteral("Form_PC_Cent"));
    setWindowTitle(QStringLiteral("PC -> Centrale."));
    // No border icons: "&Fermer" is the way out, disabled while a session runs.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    resize(520, 400);

    Chooser = new ui::ListChooser(QStringLiteral("Liste fonctions :"), QStringLiteral("Liste à transférer :"), this);
    SrcList = Chooser->SrcList;
    DstList = Chooser->DstList;
    SrcList->setToolTip(QStringLiteral("Choix des fonctions."));
    DstList->setToolTip(QStringLiteral("Fonctions à transferer vers la centrale."));
    CancelBtn = Named(new QPushButton(QStringLiteral("&Fermer"), this), QStringLiteral("CancelBtn"));

    Panel_Connexion = Named(new QWidget(this), QStringLiteral("Panel_Connexion"));
    Radio_connexion =
        Named(new QGroupBox(QStringLiteral(" Connexion "), Panel_Connexion), QStringLiteral("Radio_connexion"));
    Radio_local = Named(new QRadioButton(QStringLiteral(" En local"), Radio_connexion), QStringLiteral("Radio_local"));
    Radio_distance =
        Named(new QRadioButton(QStringLiteral(" A distance"), Radio_connexion), QStringLiteral("Radio_distance"));
    Radio_local->setChecked(true);
    Radio_connexion->setEnabled(false);
    auto *radios = new QVBoxLayout(Radio_connexion);
    radios->addWidget(Radio_local);
    radios->addWidget(Radio_distance);

    GroupBox_Progression = Named(new QGroupBox(QStringLiteral(" Progression de la transmission "), Panel_Connexion),
                                 QStringLiteral("GroupBox_Progression"));
    Label_progression = Named(new QLabel(QStringLiteral("Attente de connexion"), GroupBox_Progression),
                              QStringLiteral("Label_progression"));
    Gauge_progression = Named(new QProgressBar(GroupBox_Progression), QStringLiteral("Gauge_progression"));
    Gauge_progression->setRange(0, 100);
    Gauge_progression->setValue(0);
    auto *progress = new QVBoxLayout(GroupBox_Progression);
    progress->addWidget(Label_progression);
    progress->addWidget(Gauge_progression);

    Button_connect =
        Named(new QPushButton(QStringLiteral("&Connexion"), Panel_Connexion), QStringLiteral("Button_connect"));
    Button_connect->setToolTip(QStringLiteral("Connexion à la centrale."));
    Button_connect->setDefault(true);
    Button_connect->setEnabled(false);
    SpeedButton_IP = Named(new QToolButton(Panel_Connexion), QStringLiteral("SpeedButton_IP"));
    SpeedButton_IP->setText(QStringLiteral("TCP/IP"));
    SpeedButton_IP->setEnabled(false);
    Label_IP = Named(new QLabel(QStringLiteral("Propriétés réseaux"), Panel_Connexion), QStringLiteral("Label_IP"));

    auto *network = new QHBoxLayout;
    network->addWidget(SpeedButton_IP);
    network->addWidget(Label_IP);
    network->addStretch();
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(Button_connect);
    buttons->addLayout(network);
    auto *panel = new QHBoxLayout(Panel_Connexion);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(Radio_connexion);
    panel->addWidget(GroupBox_Progression, 1);
    panel->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Chooser, 1);
    layout->addWidget(Panel_Connexion);
    layout->addLayout(ui::ButtonRow({CancelBtn}));

    connect(Chooser, &ui::ListChooser::listsChanged, this, &TForm_PC_Cent::updateConnectButton);
    connect(Button_connect, &QPushButton::clicked, this, [this] { ui::RunCommand([this] { Button_connectClick(); }); });
    connect(SpeedButton_IP, &QToolButton::clicked, this, &TForm_PC_Cent::SpeedButton_IPClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    connect(m_link.get(), &SessionLink::accessGranted, this, &TForm_PC_Cent::onAccessGranted);
    connect(m_link.get(), &SessionLink::accessRefused, this, [this] { ReturnToIdle(WaitingText); });
    connect(m_link.get(), &SessionLink::linkFailed, this, [this] {
        if (m_sequencer->running())
            m_sequencer->linkLost();
        else
            ReturnToIdle(WaitingText);
    });
    // The modem call has gone: nothing can be sent from this form any more.
    connect(m_link.get(), &SessionLink::remoteSessionEnded, this, [this] {
        if (m_sequencer->running())
            m_sequencer->linkLost();
        else
            ReturnToIdle(WaitingText);
        Button_connect->hide();
    });
    connect(m_sequencer.get(), &SendSequencer::blockStarted, this, &TForm_PC_Cent::onBlockStarted);
    connect(m_sequencer.get(), &SendSequencer::progressed, Gauge_progression, &QProgressBar::setValue);
    connect(m_sequencer.get(), &SendSequencer::finished, this, &TForm_PC_Cent::onFinished);
}

TForm_PC_Cent::~TForm_PC_Cent() = default;

void TForm_PC_Cent::showEvent(QShowEvent *event)
{
    ModalForm::showEvent(event);
    if (!m_activated) {
        m_activated = true;
        ui::RunCommand([this] { FormActivate(); });
    }
}

// Run once, when the form is first shown.
void TForm_PC_Cent::FormActivate()
{
    m_link->AttachSerialReader();
    if (m_link->FrameAddress() == ModemFrameAddress)
        Radio_distance->setChecked(true);

    dbase::Query &site = m_bd.Query_site;
    {
        const auto closeSite = qScopeGuard([&site] { site.close(); });
        OpenSiteRow(site);
        const SiteRowReader row = RowReader(site);
        m_codeDist = row(QStringLiteral("CODE_DIST"));
        m_password = row(QStringLiteral("MOT_PASSE"));
        m_version = row(QStringLiteral("VERSION"));
        m_lists = BuildSelectionLists(row);
    }
    const bool lan = m_environment.comPort().trimmed() == QLatin1String("LAN");
    SrcList->addItems(OfferedSendBlocks(
        {m_version, ModelCode, m_lists, m_link->FrameAddress() == ModemFrameAddress, LanOverInternet(m_environment)}));
    SpeedButton_IP->setEnabled(lan);
    Chooser->SetButtons();
}

// A change to W or G offers "Initialise centrale" (once); back to L removes nothing.
void TForm_PC_Cent::AdjustListForLan()
{
    if (LanOverInternet(m_environment) && !Chooser->offered().contains(InitialiseName) &&
        !Chooser->chosen().contains(InitialiseName)) {
        SrcList->addItem(InitialiseName);
        Chooser->SetButtons();
    }
}

void TForm_PC_Cent::SpeedButton_IPClick()
{
    try {
        RunTcpIpSettings(m_bd);
    } catch (...) {
        ui::Beep();
    }
    ui::RunCommand([this] { AdjustListForLan(); });
}

void TForm_PC_Cent::Button_connectClick()
{
    if (m_sequencer->running()) {
        m_sequencer->stop();
        return;
    }
    if (!AskSitePassword(m_password, m_link->FrameAddress()))
        return;
    // Every frame is built and checked before the link opens.
    try {
        m_plan = BuildSendPlan(m_bd, SiteDir, {ModelCode, m_version}, m_lists, Chooser->chosen());
    } catch (const BlockRefusal &refusal) {
        ui::ShowMessage(ui::MessageKind::Error, refusal.refusal().message() + NothingSentText);
        return;
    } catch (const SendPlanError &error) {
        ui::ShowMessage(ui::MessageKind::Error, error.message() + NothingSentText);
        return;
    }
    if (!m_link->Connect({m_version.toLatin1(), ModelCode, m_codeDist.toLatin1()}))
        return;
    m_sessionRunning = true;
    Label_progression->setText(QStringLiteral("Vérification code accès distant."));
    Button_connect->setText(QStringLiteral("&Stop"));
    Button_connect->setEnabled(false);
    Button_Annuler(false);
}

void TForm_PC_Cent::onAccessGranted()
{
    Label_progression->setText(QStringLiteral("Connexion établie."));
    Button_connect->setEnabled(true);
    m_sequencer->start(m_plan);
}

void TForm_PC_Cent::onBlockStarted(const ConfigBlock &block, int gaugeMaximum)
{
    // The user sees which block is being sent.
    const QList<QListWidgetItem *> items = DstList->findItems(block.listName, Qt::MatchExactly);
    DstList->clearSelection();
    if (!items.isEmpty())
        DstList->setCurrentItem(items.first(), QItemSelectionModel::ClearAndSelect);
    Label_progression->setText(block.progressLabel);
    Gauge_progression->setRange(0, gaugeMaximum);
    Gauge_progression->setValue(0);
}

// The box comes first, over the session's last state; the form goes back to
// idle once it is closed.
void TForm_PC_Cent::onFinished(SendSequencer::Outcome outcome, const QString &block)
{
    using Outcome = SendSequencer::Outcome;
    const QString failure = QStringLiteral("Erreur transfert ") + block;
    switch (outcome) {
    case Outcome::Completed:
        ui::ShowMessage(ui::MessageKind::Information, EndText(m_plan));
        ReturnToIdle(WaitingText);
        break;
    case Outcome::Failed:
        ui::ShowMessage(ui::MessageKind::Error, failure);
        ReturnToIdle(failure);
        break;
    case Outcome::Stopped:
        ReturnToIdle(QStringLiteral("Transmission arrêtée."));
        break;
    case Outcome::LinkLost:
        // The link has shown why.
        ReturnToIdle(failure);
        break;
    }
}

void TForm_PC_Cent::ReturnToIdle(const QString &label)
{
    m_sessionRunning = false;
    m_link->Disconnect();
    Label_progression->setText(label);
    Gauge_progression->setValue(0);
    Button_connect->setText(QStringLiteral("&Connexion"));
    Button_Annuler(true);
}

void TForm_PC_Cent::Button_Annuler(bool enable)
{
    Chooser->setMovesEnabled(enable);
    CancelBtn->setEnabled(enable);
    updateConnectButton();
}

void TForm_PC_Cent::updateConnectButton()
{
    if (!m_sessionRunning)
        Button_connect->setEnabled(DstList->count() > 0);
}

// Escape and the window's close do what "&Fermer" does, and only when it may.
void TForm_PC_Cent::reject()
{
    if (CancelBtn->isEnabled())
        ModalForm::reject();
}

void TForm_PC_Cent::formClose()
{
    m_sequencer->stop();
    m_link->ReleaseSerialReader();
}
