/*
 * Drives the "PC -> Centrale." form from choosing blocks to the end of a send. Activation stores
 * the site row's equipment in m_lists and offers the blocks that OfferedSendBlocks allows for this
 * model, version, modem address and LAN route. Button_connectClick builds the whole SendPlan
 * before any link opens. The sequencer starts on that plan only once the central grants access,
 * and its blockStarted, progressed and finished signals drive the label, the gauge and the end
 * message. While a session runs, m_sessionRunning keeps "&Connexion" from following the chosen
 * list, and the same button then stops the send.
 */
#include "transfer/send/form_pc_cent.h"

#include "link/link_environment.h"
#include "platform/ui/list_chooser.h"
#include "platform/ui/messages.h"
#include "site/site_state.h"
#include "transfer/send/refused_values.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

TForm_PC_Cent *Form_PC_Cent = nullptr;

namespace {

// AdjustListForLan looks for this exact text in both the offered and the chosen list, so the item
// is added only once.
const QString InitialiseName = QStringLiteral("Initialise centrale");
// Ends every error box raised before the link opens, since those refusals leave the central
// untouched.
const QString NothingSentText = QStringLiteral("\n\nRien n'a été transmis à la centrale.");

// INI COM "LAN" with the central reached over the public network or GPRS.
bool LanOverInternet(LinkEnvironment &environment)
{
    // The port is trimmed first, so "LAN " still counts; any other port gives false whatever the
    // LAN settings say.
    if (environment.comPort().trimmed() != QLatin1String("LAN"))
        return false;
    // No LAN settings count as false; only connexion "W" or "G" is true, so "L" gives false.
    const std::optional<LanSettings> lan = environment.lanSettings();
    return lan && (lan->connexion == QLatin1String("W") || lan->connexion == QLatin1String("G"));
}

// What an installer reads after a complete send: the end, and what it did
// not carry.
QString EndText(const SendPlan &plan)
{
    // Empty blocks are joined by ", " and passed through WithFullStop; each left-out row then goes
    // on a line of its own after a blank line.
    QString text = QStringLiteral("Fin de transmission");
    if (!plan.emptyBlocks.isEmpty())
        text += QStringLiteral("\n\nNon transmis, aucun enregistrement : ") +
                WithFullStop(plan.emptyBlocks.join(QStringLiteral(", ")));
    if (!plan.leftOutRows.isEmpty())
        text += QStringLiteral("\n\n") + plan.leftOutRows.join(QLatin1Char('\n'));
    return text;
}

} // namespace

TForm_PC_Cent::TForm_PC_Cent(QWidget *owner, LinkEnvironment &environment, TSite_Bd &bd)
    : TransferForm(owner, environment, Profile, bd)
    , m_sequencer(std::make_unique<SendSequencer>(link()))
{
    setObjectName(QStringLiteral("Form_PC_Cent"));
    setWindowTitle(QStringLiteral("PC -> Centrale."));
    // Stays disabled until updateConnectButton finds at least one chosen block.
    Button_connect->setEnabled(false);

    connect(Chooser, &ui::ListChooser::listsChanged, this, &TForm_PC_Cent::updateConnectButton);

    connect(&link(), &SessionLink::accessGranted, this, &TForm_PC_Cent::onAccessGranted);
    // A refused access code returns the form to idle without an error box.
    connect(&link(), &SessionLink::accessRefused, this, [this] { ReturnToIdle(WaitingText); });
    connect(m_sequencer.get(), &SendSequencer::blockStarted, this, &TForm_PC_Cent::onBlockStarted);
    connect(m_sequencer.get(), &SendSequencer::progressed, Gauge_progression, &QProgressBar::setValue);
    connect(m_sequencer.get(), &SendSequencer::finished, this, &TForm_PC_Cent::onFinished);
}

TForm_PC_Cent::~TForm_PC_Cent() = default;

void TForm_PC_Cent::FormActivate()
{
    // m_lists is taken from the site row here and used both for the offer below and later by
    // BuildSendPlan.
    ActivateSession([this](const SiteRowReader &row) { m_lists = BuildSelectionLists(row); });
    // The modem flag is true only when the link's frame address equals ModemFrameAddress.
    SrcList->addItems(OfferedSendBlocks({siteVersion(), ModelCode, m_lists, link().FrameAddress() == ModemFrameAddress,
                                         LanOverInternet(m_environment)}));
    Chooser->SetButtons();
}

// The socket failed, or the modem call has gone.
void TForm_PC_Cent::onLinkLost()
{
    // During a send the loss is passed to the sequencer; with nothing running the form returns to
    // idle at once.
    if (m_sequencer->running())
        m_sequencer->linkLost();
    else
        ReturnToIdle(WaitingText);
}

// A change to W or G offers "Initialise centrale" (once); back to L removes nothing.
void TForm_PC_Cent::AdjustListForLan()
{
    // Nothing removes the item when the route goes back to "L"; checking both lists keeps it from
    // being added twice.
    if (LanOverInternet(m_environment) && !Chooser->offered().contains(InitialiseName) &&
        !Chooser->chosen().contains(InitialiseName)) {
        SrcList->addItem(InitialiseName);
        Chooser->SetButtons();
    }
}

void TForm_PC_Cent::SpeedButton_IPClick()
{
    SessionForm::SpeedButton_IPClick();
    ui::RunCommand([this] { AdjustListForLan(); });
}

void TForm_PC_Cent::Button_connectClick()
{
    // While a send runs, the same button stops it instead of starting another.
    if (m_sequencer->running()) {
        m_sequencer->stop();
        return;
    }
    if (!AskPassword())
        return;
    // Every frame is built and checked before the link opens; a value
    // refused, every value refused is named, as the read's end box names them.
    try {
        const SendingSite site{ModelCode, siteVersion()};
        try {
            m_plan = BuildSendPlan(m_bd, SiteDir, site, m_lists, Chooser->chosen());
        } catch (const BlockRefusal &refusal) {
            QList<SendRefusal> refused = FindRefusedValues(m_bd, SiteDir, site, m_lists, Chooser->chosen());
            if (refused.isEmpty())
                refused << refusal.refusal();
            ui::ShowMessage(ui::MessageKind::Error, RefusedValuesText(refused) + NothingSentText);
            return;
        }
    } catch (const SendPlanError &error) {
        ui::ShowMessage(ui::MessageKind::Error, error.message() + NothingSentText);
        return;
    }
    // If the link fails to open, m_sessionRunning stays false and the button keeps its state.
    if (!OpenLink(siteVersion().toLatin1()))
        return;
    // Set before Button_Annuler(false), so the updateConnectButton it calls leaves "&Connexion"
    // alone during the session.
    m_sessionRunning = true;
    Button_Annuler(false);
}

void TForm_PC_Cent::onAccessGranted()
{
    Label_progression->setText(QStringLiteral("Connexion établie."));
    // Enabled so that the button can stop the send.
    Button_connect->setEnabled(true);
    // Sends the plan built and checked at the click, not one rebuilt now.
    m_sequencer->start(m_plan);
}

void TForm_PC_Cent::onBlockStarted(const ConfigBlock &block, int gaugeMaximum)
{
    ShowBlockStarted(block.listName, block.progressLabel, gaugeMaximum);
}

void TForm_PC_Cent::onFinished(SendSequencer::Outcome outcome, const QString &block)
{
    using Outcome = SendSequencer::Outcome;
    // The failed block's name follows the prefix in both the label and the box.
    const QString failure = QStringLiteral("Erreur transfert ") + block;
    switch (outcome) {
    case Outcome::Completed:
        EndSession(WaitingText, ui::MessageKind::Information, EndText(m_plan));
        break;
    case Outcome::Failed:
        EndSession(failure, ui::MessageKind::Error, failure);
        break;
    case Outcome::Stopped:
        EndSession(QStringLiteral("Transmission arrêtée."));
        break;
    case Outcome::LinkLost:
        // The link has shown why.
        EndSession(failure);
        break;
    }
}

void TForm_PC_Cent::ReturnToIdle(const QString &label)
{
    // Cleared before Button_Annuler(true), so updateConnectButton sets "&Connexion" from DstList
    // again.
    m_sessionRunning = false;
    CloseLink(label);
    Button_Annuler(true);
}

void TForm_PC_Cent::Button_Annuler(bool enable)
{
    TransferForm::Button_Annuler(enable);
    updateConnectButton();
}

void TForm_PC_Cent::updateConnectButton()
{
    // An empty chosen list disables the button; one block enables it.
    if (!m_sessionRunning)
        Button_connect->setEnabled(DstList->count() > 0);
}

void TForm_PC_Cent::formClose()
{
    // The sequencer stops before the session form closes, so no block is sent after the form is
    // gone.
    m_sequencer->stop();
    SessionForm::formClose();
}
