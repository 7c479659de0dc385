#include "transfer/read/form_cent_pc.h"

#include "link/forms/form_tcpip.h"
#include "link/forms/password_dlg_distant.h"
#include "link/link_environment.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/list_chooser.h"
#include "platform/ui/messages.h"
#include "site/site_state.h"
#include "transfer/read/form_receive_config.h"
#include "transfer/read/received_config.h"

#include <QApplication>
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

TForm_Cent_PC *Form_Cent_PC = nullptr;

namespace {

const QString WaitingText = QStringLiteral("Attente de connexion.");

struct SiteForRead {
    QString version;
    SelectionLists lists;
};

// The site row as the received-configuration dialog left it.
SiteForRead ReadSiteForRead(TSite_Bd &bd)
{
    dbase::Query &site = bd.Query_site;
    const auto closeSite = qScopeGuard([&site] { site.close(); });
    OpenSiteRow(site);
    const SiteRowReader row = RowReader(site);
    return {row(QStringLiteral("VERSION")), BuildSelectionLists(row)};
}

} // namespace

TForm_Cent_PC::TForm_Cent_PC(QWidget *owner, LinkEnvironment &environment, TSite_Bd &bd)
    : ModalForm(owner)
    , m_environment(environment)
    , m_bd(bd)
    , m_link(std::make_unique<SessionLink>(environment, Profile))
    , m_handshake(std::make_unique<HardwareHandshake>(*m_link))
    , m_sequencer(std::make_unique<ReadSequencer>(*m_link,
                                                  std::max(Profile.serialReplyTimeoutMs, Profile.socketReplyTimeoutMs)))
{
    setObjectName(QStringLiteral("Form_Cent_PC"));
    setWindowTitle(QStringLiteral("Centrale -> PC"));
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
    Label_progression->setAlignment(Qt::AlignCenter);
    Label_progression->setStyleSheet(QStringLiteral("color: blue"));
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
    SpeedButton_IP = Named(new QToolButton(Panel_Connexion), QStringLiteral("SpeedButton_IP"));
    SpeedButton_IP->setText(QStringLiteral("TCP/IP"));
    SpeedButton_IP->setEnabled(false);
    Label_IP = Named(new QLabel(QStringLiteral("Propriétés réseaux"), Panel_Connexion), QStringLiteral("Label_IP"));
    Label_IP->setStyleSheet(QStringLiteral("color: gray"));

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

    connect(Button_connect, &QPushButton::clicked, this, [this] { ui::RunCommand([this] { Button_connectClick(); }); });
    connect(SpeedButton_IP, &QToolButton::clicked, this, &TForm_Cent_PC::SpeedButton_IPClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    connect(m_link.get(), &SessionLink::accessGranted, this, &TForm_Cent_PC::onAccessGranted);
    connect(m_link.get(), &SessionLink::accessRefused, this, &TForm_Cent_PC::ResetReadConnection);
    connect(m_link.get(), &SessionLink::linkFailed, this, &TForm_Cent_PC::onLinkEnded);
    // The modem call has gone: nothing can be read from this form any more.
    connect(m_link.get(), &SessionLink::remoteSessionEnded, this, [this] {
        onLinkEnded();
        Button_connect->hide();
    });
    connect(m_handshake.get(), &HardwareHandshake::finished, this, &TForm_Cent_PC::onHandshakeFinished);
    connect(m_sequencer.get(), &ReadSequencer::stepStarted, this, &TForm_Cent_PC::onStepStarted);
    connect(m_sequencer.get(), &ReadSequencer::progressed, Gauge_progression, &QProgressBar::setValue);
    connect(m_sequencer.get(), &ReadSequencer::finished, this, &TForm_Cent_PC::onReadFinished);
}

TForm_Cent_PC::~TForm_Cent_PC()
{
    if (m_busyCursor)
        QApplication::restoreOverrideCursor();
}

void TForm_Cent_PC::showEvent(QShowEvent *event)
{
    ModalForm::showEvent(event);
    if (!m_activated) {
        m_activated = true;
        ui::RunCommand([this] { FormActivate(); });
    }
}

// Run once, when the form is first shown.
void TForm_Cent_PC::FormActivate()
{
    m_link->AttachSerialReader();
    if (m_link->FrameAddress() == ModemFrameAddress)
        Radio_distance->setChecked(true);

    QString version;
    {
        dbase::Query &site = m_bd.Query_site;
        const auto closeSite = qScopeGuard([&site] { site.close(); });
        OpenSiteRow(site);
        const SiteRowReader row = RowReader(site);
        m_codeDist = row(QStringLiteral("CODE_DIST"));
        m_password = row(QStringLiteral("MOT_PASSE"));
        version = row(QStringLiteral("VERSION"));
    }
    SrcList->addItems(OfferedReadBlocks(version, ModelCode));
    if (m_environment.comPort().trimmed() == QLatin1String("LAN"))
        SpeedButton_IP->setEnabled(true);
    Chooser->SetButtons();
}

void TForm_Cent_PC::SpeedButton_IPClick()
{
    try {
        RunTcpIpSettings(m_bd);
    } catch (...) {
        ui::Beep();
    }
}

void TForm_Cent_PC::Button_connectClick()
{
    if (m_link->state() != SessionLink::State::Idle) {
        // Stop: the handshake or the read says how it ended.
        if (m_sequencer->running())
            m_sequencer->stop();
        else if (m_handshake->running())
            m_handshake->stop();
        else
            ResetReadConnection();
        return;
    }
    if (!AskSitePassword(m_password, m_link->FrameAddress()))
        return;
    // The read-back request carries no version: the central is asked for it.
    if (!m_link->Connect({QByteArray(), ModelCode, m_codeDist.toLatin1()}))
        return;
    Label_progression->setText(QStringLiteral("Vérification code accès distant."));
    Button_connect->setText(QStringLiteral("&Stop"));
    Button_connect->setEnabled(false);
    Button_Annuler(false);
    if (!m_busyCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_busyCursor = true;
    }
}

void TForm_Cent_PC::onAccessGranted()
{
    Label_progression->setText(QStringLiteral("Connexion établie."));
    Button_connect->setEnabled(true);
    const bool lan = m_environment.comPort().trimmed() == QLatin1String("LAN");
    const bool modem = m_link->FrameAddress() == ModemFrameAddress;
    const int replyTimeoutMs = lan ? LanQuestionTimeoutMs : modem ? Profile.slowAccessCheckMs : Profile.accessCheckMs;
    m_handshake->start({replyTimeoutMs, Profile.serialReadTxdMs});
}

void TForm_Cent_PC::onHandshakeFinished(HardwareHandshake::Outcome outcome, const QString &message)
{
    switch (outcome) {
    case HardwareHandshake::Outcome::Completed:
        ShowReceivedConfig();
        return;
    case HardwareHandshake::Outcome::Failed:
        ResetReadConnection();
        ui::ShowMessage(ui::MessageKind::Error, message);
        return;
    case HardwareHandshake::Outcome::Stopped:
        ResetReadConnection();
        return;
    }
}

void TForm_Cent_PC::ShowReceivedConfig()
{
    if (m_busyCursor) {
        QApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
    int dialogResult = 0;
    try {
        TForm_receive_config dialog(this, m_handshake->report(), m_bd);
        Form_receive_config = &dialog;
        const auto forget = qScopeGuard([] { Form_receive_config = nullptr; });
        dialogResult = dialog.exec();
    } catch (...) {
        // The session stays as it is; "&Stop" ends it.
        ui::Beep();
        return;
    }
    // The link may have failed, or the call ended, while the dialog was open.
    if (!m_link->AccessAccepted())
        return;
    using Result = TForm_receive_config::Result;
    const bool chosen = DstList->count() > 0;
    bool read = dialogResult == Result::SiteUpdated && chosen;
    if (dialogResult == Result::NoDifference && chosen) {
        const ui::Message question{ui::MessageKind::Confirmation,
                                   QStringLiteral("Confirmer le remplacement \n des paramétres ?"),
                                   ui::Buttons::YesNo, QStringLiteral("Mise à jour fiche."), ui::Answer::No};
        read = ui::ShowMessage(question) == ui::Answer::Yes;
    }
    if (read && dialogResult == Result::SiteUpdated) {
        bool left = false;
        ui::RunCommand([&] { left = FilterChosenBlocks(); });
        read = left;
    }
    if (!m_link->AccessAccepted())
        return;
    if (!read) {
        ResetReadConnection();
        return;
    }
    ui::RunCommand([this] { StartRead(); });
    if (!m_sequencer->running())
        ResetReadConnection();
}

// The dialog has rewritten the site's model and version: the chosen blocks
// that they no longer have are not read, and the user is told which. False
// when none is left to read.
bool TForm_Cent_PC::FilterChosenBlocks()
{
    const QStringList offered = OfferedReadBlocks(ReadSiteForRead(m_bd).version, ModelCode);
    const QStringList chosen = Chooser->chosen();
    const QStringList dropped = BlocksNoLongerOffered(chosen, offered);
    if (dropped.isEmpty())
        return true;
    SrcList->clear();
    DstList->clear();
    for (const QString &name : offered)
        (chosen.contains(name) ? DstList : SrcList)->addItem(name);
    Chooser->SetButtons();
    ui::ShowMessage(ui::MessageKind::Information,
                    QStringLiteral("Non lus, la version ou le modèle de la centrale ne les ont pas : ") +
                        dropped.join(QStringLiteral(", ")) + QLatin1Char('.'));
    return DstList->count() > 0;
}

void TForm_Cent_PC::StartRead()
{
    const SiteForRead site = ReadSiteForRead(m_bd);
    m_sequencer->start(ReadPlan(SiteDir, {ModelCode, site.version, site.lists}, Chooser->chosen()));
}

void TForm_Cent_PC::onStepStarted(const ReadStep &step, int gaugeMaximum)
{
    // The user sees which block is being read.
    const QList<QListWidgetItem *> items = DstList->findItems(step.block->listName, Qt::MatchExactly);
    DstList->clearSelection();
    if (!items.isEmpty())
        DstList->setCurrentItem(items.first(), QItemSelectionModel::ClearAndSelect);
    Label_progression->setText(step.progressLabel);
    Gauge_progression->setRange(0, gaugeMaximum);
    Gauge_progression->setValue(0);
}

void TForm_Cent_PC::onReadFinished(const ReadResult &result)
{
    ResetReadConnection();
    switch (result.outcome) {
    case ReadOutcome::Completed:
        ui::ShowMessage(ui::MessageKind::Information, ReadEndText(result));
        break;
    case ReadOutcome::Failed:
    case ReadOutcome::OpenFailed:
    case ReadOutcome::WriteFailed:
        ui::ShowMessage(ui::MessageKind::Error, ReadEndText(result));
        break;
    case ReadOutcome::Stopped:
    case ReadOutcome::LinkLost:
        // What was written and what was not; the link has shown why it ended.
        ui::ShowMessage(ui::MessageKind::Information, ReadEndText(result));
        break;
    }
}

// The socket failed or the modem session ended; the link has said why.
void TForm_Cent_PC::onLinkEnded()
{
    if (m_sequencer->running()) {
        m_sequencer->linkLost();
        return;
    }
    m_handshake->linkLost();
    ResetReadConnection();
}

void TForm_Cent_PC::ResetReadConnection()
{
    m_link->Disconnect();
    Label_progression->setText(WaitingText);
    Gauge_progression->setValue(0);
    Button_connect->setText(QStringLiteral("&Connexion"));
    Button_connect->setEnabled(true);
    Button_Annuler(true);
    if (m_busyCursor) {
        QApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
    emit sessionEnded();
}

void TForm_Cent_PC::Button_Annuler(bool enable)
{
    Chooser->setMovesEnabled(enable);
    CancelBtn->setEnabled(enable);
}

// Escape and the window's close do what "&Fermer" does, and only when it may.
void TForm_Cent_PC::reject()
{
    if (CancelBtn->isEnabled())
        ModalForm::reject();
}

void TForm_Cent_PC::formClose()
{
    m_handshake->stop();
    m_sequencer->stop();
    m_link->ReleaseSerialReader();
}
