#include "transfer/read/form_cent_pc.h"

#include "platform/ui/list_chooser.h"
#include "platform/ui/messages.h"
#include "site/site_state.h"
#include "transfer/read/form_receive_config.h"
#include "transfer/read/received_config.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

TForm_Cent_PC *Form_Cent_PC = nullptr;

namespace {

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
    : TransferForm(owner, environment, Profile, bd)
    , m_handshake(std::make_unique<HardwareHandshake>(link()))
    , m_sequencer(std::make_unique<ReadSequencer>(link(),
                                                  std::max(Profile.serialReplyTimeoutMs, Profile.socketReplyTimeoutMs)))
{
    setObjectName(QStringLiteral("Form_Cent_PC"));
    setWindowTitle(QStringLiteral("Centrale -> PC"));
    Label_progression->setAlignment(Qt::AlignCenter);
    Label_progression->setStyleSheet(QStringLiteral("color: blue"));
    Label_IP->setStyleSheet(QStringLiteral("color: gray"));

    connect(&link(), &SessionLink::accessGranted, this, &TForm_Cent_PC::onAccessGranted);
    connect(&link(), &SessionLink::accessRefused, this, [this] { ReturnToIdle(WaitingText); });
    connect(m_handshake.get(), &HardwareHandshake::finished, this, &TForm_Cent_PC::onHandshakeFinished);
    connect(m_sequencer.get(), &ReadSequencer::stepStarted, this, &TForm_Cent_PC::onStepStarted);
    connect(m_sequencer.get(), &ReadSequencer::progressed, Gauge_progression, &QProgressBar::setValue);
    connect(m_sequencer.get(), &ReadSequencer::saving, this, &TForm_Cent_PC::onSaving);
    connect(m_sequencer.get(), &ReadSequencer::finished, this, &TForm_Cent_PC::onReadFinished);
}

TForm_Cent_PC::~TForm_Cent_PC()
{
    if (m_busyCursor)
        QApplication::restoreOverrideCursor();
}

void TForm_Cent_PC::FormActivate()
{
    ActivateSession();
    SrcList->addItems(OfferedReadBlocks(siteVersion(), ModelCode));
    Chooser->SetButtons();
}

void TForm_Cent_PC::Button_connectClick()
{
    // The read keeps its session until the blocks read are saved.
    if (link().state() != SessionLink::State::Idle || m_sequencer->running()) {
        // Stop: the handshake or the read says how it ended.
        if (m_sequencer->running())
            m_sequencer->stop();
        else if (m_handshake->running())
            m_handshake->stop();
        else
            ReturnToIdle(WaitingText);
        return;
    }
    if (!AskPassword())
        return;
    // The read-back request carries no version: the central is asked for it.
    if (!OpenLink(QByteArray()))
        return;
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
    const bool modem = link().FrameAddress() == ModemFrameAddress;
    const int replyTimeoutMs = LanLink() ? LanQuestionTimeoutMs : modem ? Profile.slowAccessCheckMs : Profile.accessCheckMs;
    m_handshake->start({replyTimeoutMs, Profile.serialReadTxdMs});
}

void TForm_Cent_PC::onHandshakeFinished(HardwareHandshake::Outcome outcome, const QString &message)
{
    switch (outcome) {
    case HardwareHandshake::Outcome::Completed:
        ShowReceivedConfig();
        return;
    case HardwareHandshake::Outcome::Failed:
        EndSession(WaitingText, ui::MessageKind::Error, message);
        return;
    case HardwareHandshake::Outcome::Stopped:
        ReturnToIdle(WaitingText);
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
    if (!link().AccessAccepted())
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
    if (!link().AccessAccepted())
        return;
    if (!read) {
        ReturnToIdle(WaitingText);
        return;
    }
    ui::RunCommand([this] { StartRead(); });
    if (!m_sequencer->running())
        ReturnToIdle(WaitingText);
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
                        WithFullStop(dropped.join(QStringLiteral(", "))));
    return DstList->count() > 0;
}

void TForm_Cent_PC::StartRead()
{
    const SiteForRead site = ReadSiteForRead(m_bd);
    // A lost link is told in the read's end box.
    link().holdFailure(true);
    m_sequencer->start(ReadPlan(SiteDir, {ModelCode, site.version, site.lists}, Chooser->chosen()));
}

void TForm_Cent_PC::onStepStarted(const ReadStep &step, int gaugeMaximum)
{
    ShowBlockStarted(step.block->listName, step.progressLabel, gaugeMaximum);
}

// The central is no longer read: the form says which block is being saved
// and how many are left, and offers no Stop.
void TForm_Cent_PC::onSaving(const QString &block, int left)
{
    if (m_labelBeforeSaving.isNull())
        m_labelBeforeSaving = Label_progression->text();
    // A block's name may end with a full stop of its own ("Lecteur Prox.").
    Label_progression->setText(
        QStringLiteral("Enregistrement des blocs lus : %1 Blocs restants : %2.").arg(WithFullStop(block)).arg(left));
    Button_connect->setText(QStringLiteral("&Connexion"));
    Button_connect->setEnabled(false);
}

void TForm_Cent_PC::onReadFinished(const ReadResult &result)
{
    // The box is shown over the read as it ended, whose session is over.
    if (!m_labelBeforeSaving.isNull())
        Label_progression->setText(std::exchange(m_labelBeforeSaving, QString()));
    Button_connect->setText(QStringLiteral("&Connexion"));
    Button_connect->setEnabled(false);
    // A stop or a lost link too says what was written and what was not; a
    // lost link says it in the link's own box, with why.
    ui::Message box{ui::MessageKind::Error, ReadEndText(result), ui::Buttons::Yes};
    switch (result.outcome) {
    case ReadOutcome::Completed:
        box.kind = ui::MessageKind::Information;
        break;
    case ReadOutcome::Stopped:
        box.kind = ui::MessageKind::Warning;
        break;
    case ReadOutcome::LinkLost:
        if (const std::optional<SessionLink::Failure> &failure = link().heldFailure()) {
            box.title = failure->title;
            box.text = failure->text + QStringLiteral("\n\n") + box.text;
        }
        break;
    case ReadOutcome::Failed:
    case ReadOutcome::OpenFailed:
    case ReadOutcome::WriteFailed:
        break;
    }
    EndSession(WaitingText, box);
}

void TForm_Cent_PC::onLinkLost()
{
    if (m_sequencer->running()) {
        m_sequencer->linkLost();
        return;
    }
    m_handshake->linkLost();
    ReturnToIdle(WaitingText);
}

void TForm_Cent_PC::ReturnToIdle(const QString &label)
{
    // Out of a read, the link tells its failures itself.
    link().holdFailure(false);
    CloseLink(label);
    Button_connect->setEnabled(true);
    Button_Annuler(true);
    if (m_busyCursor) {
        QApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
    emit sessionEnded();
}

void TForm_Cent_PC::formClose()
{
    m_handshake->stop();
    m_sequencer->stop();
    // The end box tells what reached the disk before the form goes.
    m_sequencer->waitForWrites();
    SessionForm::formClose();
}
