/*
 * Drives the remote-call dialog from the RemoteCall object it owns. The constructor builds the
 * widgets and connects RemoteCall's signals to slots that redraw them, so the form follows the
 * call without polling it. User actions flow the other way: the main button is routed by the
 * call's current state to answer, call or hang up, and both calling and waiting for the central
 * first pass ConfirmSitePassword on the password read at activation. showState sets which buttons
 * are enabled in each state, holdCallChoices freezes the number and mode during a call, and
 * resetForm restores the idle layout. showOutcome closes the form with accept once a session is
 * up.
 */
#include "link/forms/form_appel_site.h"

#include "link/forms/password_dlg_distant.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/key_filter.h"
#include "platform/ui/messages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

// Starts null, and nothing in this file assigns it.
TForm_Appel_Site *Form_Appel_Site = nullptr;

namespace {

// Caps both number entries; FormActivate also cuts the stored site number to this length.
constexpr int MaxNumberLength = 16;

// The one main button cycles through these three captions: call when idle, hang up while dialling,
// answering or in session, and answer while waiting for the central's call; & marks each mnemonic
// letter.
const QString CallCaption = QStringLiteral("A&ppeler");
const QString HangUpCaption = QStringLiteral("&Raccrocher");
const QString AnswerCaption = QStringLiteral("Dé&crocher");

// Zero-pads to at least two digits without truncating: 7 gives "07" and 125 gives "125", so a wait
// of 125 hours still shows in full.
QString TwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// FormActivate runs last because it reads the call and sets widgets that must all exist by then.
TForm_Appel_Site::TForm_Appel_Site(QWidget *owner, LinkEnvironment &environment,
                                   ConnectionIndicator showConnectionState)
    : ui::ModalForm(owner)
    , m_call(environment)
    , m_showConnectionState(std::move(showConnectionState))
{
    setWindowTitle(QStringLiteral("Appeler le site"));
    // No close box: the form is left with "&Fermer".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Label_Tel_Site = new QLabel(QStringLiteral("N° de téléphone"), this);
    Edit_Tel_Site = new QLineEdit(this);
    Label_Tel_Site->setBuddy(Edit_Tel_Site);
    Edit_Tel_Site->setMaxLength(MaxNumberLength);
    // The filter is parented to the edit, so Qt deletes it with the edit; this entry uses the
    // Dialling key set, the forced re-call number below uses Digits.
    new ui::KeyFilter(ui::KeySet::Dialling, Edit_Tel_Site);
    // Typing only changes the call button while the call is idle; in other states showState owns
    // it.
    connect(Edit_Tel_Site, &QLineEdit::textChanged, this, &TForm_Appel_Site::Edit_Tel_SiteChange);

    GroupBox_Mode = new QGroupBox(QStringLiteral(" Choix du mode de connexion "), this);
    RadioButton_Appelle_Connexion = new QRadioButton(QStringLiteral("Appeler le site"), GroupBox_Mode);
    // Calling is the default mode; resetForm ticks this button again after each call.
    RadioButton_Appelle_Connexion->setChecked(true);
    RadioButton_Attend_Connexion = new QRadioButton(QStringLiteral("Attente appel du site"), GroupBox_Mode);
    // Only the wait button has a handler; ticking the call button runs nothing, and the return to
    // calling mode comes from resetForm.
    connect(RadioButton_Attend_Connexion, &QRadioButton::clicked, this,
            [this] { ui::RunCommand([this] { RadioButton_Attend_ConnexionClick(); }); });
    auto *modeLayout = new QVBoxLayout(GroupBox_Mode);
    modeLayout->addWidget(RadioButton_Appelle_Connexion);
    modeLayout->addWidget(RadioButton_Attend_Connexion);

    GroupBox_ContreRappel = new QGroupBox(QStringLiteral(" Demande à la centrale de rappeler "), this);
    CheckBox_Valide_ContreRappel =
        new QCheckBox(QStringLiteral("Contre rappel par le site distant "), GroupBox_ContreRappel);
    // Ticking call-back shows the three re-call widgets, unticking hides them.
    connect(CheckBox_Valide_ContreRappel, &QCheckBox::clicked, this,
            &TForm_Appel_Site::CheckBox_Valide_ContreRappelClick);
    CheckBox_Telephone_Reappel =
        new QCheckBox(QStringLiteral("N° de réappel mémorisé dans la centrale "), GroupBox_ContreRappel);
    connect(CheckBox_Telephone_Reappel, &QCheckBox::clicked, this, &TForm_Appel_Site::CheckBox_Telephone_ReappelClick);
    Label_TelForce_ContreRappel = new QLabel(QStringLiteral("Forcer n° réappel  "), GroupBox_ContreRappel);
    Edit_Telephone_Reappel = new QLineEdit(GroupBox_ContreRappel);
    Label_TelForce_ContreRappel->setBuddy(Edit_Telephone_Reappel);
    Edit_Telephone_Reappel->setMaxLength(MaxNumberLength);
    new ui::KeyFilter(ui::KeySet::Digits, Edit_Telephone_Reappel);
    connect(Edit_Telephone_Reappel, &QLineEdit::textChanged, this, &TForm_Appel_Site::Edit_Telephone_ReappelChange);
    auto *callBackLayout = new QGridLayout(GroupBox_ContreRappel);
    callBackLayout->addWidget(CheckBox_Valide_ContreRappel, 0, 0, 1, 2);
    callBackLayout->addWidget(CheckBox_Telephone_Reappel, 1, 0, 1, 2);
    callBackLayout->addWidget(Label_TelForce_ContreRappel, 2, 0);
    callBackLayout->addWidget(Edit_Telephone_Reappel, 2, 1);
    // The re-call widgets start hidden and appear only while call-back is ticked.
    for (QWidget *w :
         {static_cast<QWidget *>(CheckBox_Telephone_Reappel), static_cast<QWidget *>(Edit_Telephone_Reappel),
          static_cast<QWidget *>(Label_TelForce_ContreRappel)})
        w->hide();

    BitBtn_Appeler = new QPushButton(CallCaption, this);
    connect(BitBtn_Appeler, &QPushButton::clicked, this, [this] { ui::RunCommand([this] { BitBtn_AppelerClick(); }); });
    CancelBtn = new QPushButton(QStringLiteral("&Fermer"), this);
    // Fermer accepts rather than rejects; Escape goes through the reject override instead.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::accept);

    Label_Suivi_Connexion = new QLabel(this);
    Label_Tempo_Connexion = new QLabel(this);
    ProgressBar_Tempo_Connexion = new QProgressBar(this);
    ProgressBar_Tempo_Connexion->setTextVisible(false);
    // This first range is provisional: showCountdown and showWaitClock set their own range on
    // every update.
    ProgressBar_Tempo_Connexion->setRange(0, RemoteCall::ModemCheckSeconds);
    ProgressBar_Tempo_Connexion->setValue(0);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ui::Line(this, {Label_Tel_Site, Edit_Tel_Site}));
    layout->addWidget(GroupBox_Mode);
    layout->addWidget(GroupBox_ContreRappel);
    layout->addWidget(Label_Suivi_Connexion);
    layout->addWidget(ui::Line(this, {Label_Tempo_Connexion, ProgressBar_Tempo_Connexion}));
    layout->addLayout(ui::ButtonRow({BitBtn_Appeler, CancelBtn}));

    connect(&m_call, &RemoteCall::stateChanged, this, &TForm_Appel_Site::showState);
    connect(&m_call, &RemoteCall::finished, this, &TForm_Appel_Site::showOutcome);
    // Each connection step's text goes straight into the label, with no slot of the form in
    // between.
    connect(&m_call, &RemoteCall::stepShown, Label_Suivi_Connexion, &QLabel::setText);
    connect(&m_call, &RemoteCall::countdownShown, this, &TForm_Appel_Site::showCountdown);
    connect(&m_call, &RemoteCall::countdownCleared, this, &TForm_Appel_Site::clearCountdown);
    connect(&m_call, &RemoteCall::waitClockShown, this, &TForm_Appel_Site::showWaitClock);
    // The central's ring enables or disables the main button directly.
    connect(&m_call, &RemoteCall::answerOffered, BitBtn_Appeler, &QPushButton::setEnabled);

    FormActivate();
}

void TForm_Appel_Site::FormActivate()
{
    Label_Suivi_Connexion->clear();
    Label_Tempo_Connexion->clear();
    // The password is copied once per activation, and every later check compares against this
    // copy.
    MOT_PASSE = m_call.site().password;
    // A session that is up is watched first, so the number does not offer
    // to dial.
    m_call.watchSession();
    // setText emits textChanged, so Edit_Tel_SiteChange already sets the button when idle; the
    // check below repeats it.
    Edit_Tel_Site->setText(m_call.site().telephone.left(MaxNumberLength));
    if (m_call.state() == RemoteCall::State::Idle)
        BitBtn_Appeler->setEnabled(!Edit_Tel_Site->text().isEmpty());
    // Without call-back on offer, dialling is the only mode shown: the call-back group and the
    // wait button are both hidden.
    if (!m_call.callBackOffered()) {
        GroupBox_ContreRappel->hide();
        RadioButton_Attend_Connexion->hide();
    }
}

// Escape reaches here, so while showState keeps Fermer disabled the form cannot be dismissed from
// the keyboard.
void TForm_Appel_Site::reject()
{
    // Escape leaves the form only when "&Fermer" could.
    if (CancelBtn->isEnabled())
        ui::ModalForm::reject();
}

// The caption and the action both follow the call's state. In WaitingForRing the button reads
// "Décrocher" and answers; when Idle it calls after the password check; in any other state, such
// as Dialling or SessionUp, it hangs up.
void TForm_Appel_Site::BitBtn_AppelerClick()
{
    switch (m_call.state()) {
    case RemoteCall::State::WaitingForRing:
        m_call.answer();
        break;
    case RemoteCall::State::Idle:
        // A refused password sends nothing and leaves the form idle. The call takes the number,
        // the two call-back ticks and the forced re-call number, which may be empty.
        if (ConfirmSitePassword(MOT_PASSE))
            m_call.call(Edit_Tel_Site->text(),
                        {CheckBox_Valide_ContreRappel->isChecked(), CheckBox_Telephone_Reappel->isChecked(),
                         Edit_Telephone_Reappel->text()});
        break;
    default:
        m_call.hangUp();
        break;
    }
}

// Also reached from showOutcome after a confirmed call-back, so the password is asked again before
// waiting.
void TForm_Appel_Site::RadioButton_Attend_ConnexionClick()
{
    CheckBox_Valide_ContreRappel->setChecked(false);
    // setChecked does not emit clicked, so the handler is called by hand to hide the re-call
    // widgets.
    CheckBox_Valide_ContreRappelClick(false);
    BitBtn_Appeler->setText(AnswerCaption);
    // The answer button stays disabled until answerOffered enables it.
    BitBtn_Appeler->setEnabled(false);
    holdCallChoices();
    // A check that does not reach the modem shows the form idle again.
    if (ConfirmSitePassword(MOT_PASSE))
        m_call.waitForCall();
    else
        resetForm();
    // Whichever branch ran, Fermer is left enabled when this handler returns.
    CancelBtn->setEnabled(true);
}

// Each state touches only the widgets it needs to; the others keep whatever the previous state
// left.
void TForm_Appel_Site::showState(RemoteCall::State state)
{
    switch (state) {
    case RemoteCall::State::Idle:
        resetForm();
        break;
    case RemoteCall::State::ModemCheck:
        // During the modem check both Fermer and Escape are refused, because reject tests this
        // button.
        CancelBtn->setEnabled(false);
        break;
    case RemoteCall::State::Initialising:
        BitBtn_Appeler->setEnabled(false);
        holdCallChoices();
        break;
    case RemoteCall::State::WaitingForRing:
        CancelBtn->setEnabled(true);
        break;
    // Answering also locks Fermer, then shares Dialling's enabled hang-up button.
    case RemoteCall::State::Answering:
        CancelBtn->setEnabled(false);
        [[fallthrough]];
    case RemoteCall::State::Dialling:
        BitBtn_Appeler->setText(HangUpCaption);
        BitBtn_Appeler->setEnabled(true);
        break;
    case RemoteCall::State::CheckingAccess:
        // Access checking leaves the form exactly as Dialling or Answering left it.
        break;
    case RemoteCall::State::CallBackAsked:
        // The indicator comes on as soon as call-back is asked, before any session exists.
        m_showConnectionState(true);
        CancelBtn->setEnabled(false);
        break;
    case RemoteCall::State::HangingUp:
        // Both buttons stay locked until the next state arrives; Idle re-enables them through
        // resetForm.
        BitBtn_Appeler->setEnabled(false);
        CancelBtn->setEnabled(false);
        break;
    case RemoteCall::State::SessionUp:
        BitBtn_Appeler->setText(HangUpCaption);
        // The main button's enabled state is left as the earlier state set it; only its caption
        // changes.
        holdCallChoices();
        break;
    }
}

// Outcomes other than these two leave the form unchanged here.
void TForm_Appel_Site::showOutcome(RemoteCall::Outcome outcome)
{
    switch (outcome) {
    // Fermer is re-enabled before accept, in case an earlier state disabled it.
    case RemoteCall::Outcome::SessionUp:
        m_showConnectionState(true);
        CancelBtn->setEnabled(true);
        accept(); // the session lives on
        break;
    case RemoteCall::Outcome::CallBackConfirmed:
        RadioButton_Attend_ConnexionClick(); // take the central's call
        break;
    default:
        break;
    }
}

// The bar's range follows each update, and negative seconds clamp only the bar: seconds -2 gives
// an empty bar and the label "Reste -2 s".
void TForm_Appel_Site::showCountdown(int seconds, int maximum)
{
    ProgressBar_Tempo_Connexion->setRange(0, maximum);
    ProgressBar_Tempo_Connexion->setValue(std::max(seconds, 0));
    Label_Tempo_Connexion->setText(QStringLiteral("Reste %1 s").arg(seconds));
}

// Formats elapsed seconds as hh:mm:ss; for example, 3725 gives 3725/3600 = 1, 3725/60 % 60 = 2 and
// 3725 % 60 = 5, shown as "01:02:05".
void TForm_Appel_Site::showWaitClock(int elapsedSeconds, int barStep)
{
    const int s = elapsedSeconds;
    Label_Tempo_Connexion->setText(TwoDigits(s / 3600) + ':' + TwoDigits(s / 60 % 60) + ':' + TwoDigits(s % 60));
    ProgressBar_Tempo_Connexion->setRange(0, RemoteCall::RingBarSteps);
    ProgressBar_Tempo_Connexion->setValue(barStep);
}

void TForm_Appel_Site::clearCountdown()
{
    // Only the value is zeroed; the range stays as the last update set it.
    Label_Tempo_Connexion->clear();
    ProgressBar_Tempo_Connexion->setValue(0);
}

// The number and the mode stay as they were chosen for the call under way.
void TForm_Appel_Site::holdCallChoices()
{
    Edit_Tel_Site->setEnabled(false);
    Label_Tel_Site->setEnabled(false);
    GroupBox_Mode->setEnabled(false);
    // The call-back group stays hidden until resetForm shows it again.
    GroupBox_ContreRappel->hide();
}

// A failed wait for the central's call does not offer to dial until the
// number is typed again.
void TForm_Appel_Site::resetForm()
{
    BitBtn_Appeler->setText(CallCaption);
    BitBtn_Appeler->setEnabled(!Edit_Tel_Site->text().isEmpty() && !m_call.waitingForCall());
    Edit_Tel_Site->setEnabled(true);
    Label_Tel_Site->setEnabled(true);
    GroupBox_Mode->setEnabled(true);
    // Ticking the call button unticks the wait button, since both are radio buttons in the same
    // group box.
    RadioButton_Appelle_Connexion->setChecked(true);
    // The call-back group and the wait button are shown again only when the call offers call-back.
    GroupBox_ContreRappel->setVisible(m_call.callBackOffered());
    RadioButton_Attend_Connexion->setVisible(m_call.callBackOffered());
    Label_Suivi_Connexion->clear();
    clearCountdown();
    // Every reset switches the main window's indicator off, including the one that follows a
    // hang-up.
    m_showConnectionState(false);
    CancelBtn->setEnabled(true);
}

void TForm_Appel_Site::CheckBox_Valide_ContreRappelClick(bool checked)
{
    for (QWidget *w :
         {static_cast<QWidget *>(CheckBox_Telephone_Reappel), static_cast<QWidget *>(Edit_Telephone_Reappel),
          static_cast<QWidget *>(Label_TelForce_ContreRappel)})
        w->setVisible(checked);
}

void TForm_Appel_Site::CheckBox_Telephone_ReappelClick(bool checked)
{
    // Clearing emits textChanged with empty text, so Edit_Telephone_ReappelChange keeps this box
    // enabled and it can still be unticked.
    Edit_Telephone_Reappel->clear();
    // Ticking the stored number locks the forced-number entry, so only one of the two can be
    // given.
    Edit_Telephone_Reappel->setEnabled(!checked);
    Label_TelForce_ContreRappel->setEnabled(!checked);
}

void TForm_Appel_Site::Edit_Telephone_ReappelChange(const QString &text)
{
    // Any typed digit, for example "0", disables the stored-number box; erasing the whole entry
    // enables it again.
    CheckBox_Telephone_Reappel->setEnabled(text.isEmpty());
}

void TForm_Appel_Site::Edit_Tel_SiteChange(const QString &text)
{
    if (m_call.state() == RemoteCall::State::Idle)
        BitBtn_Appeler->setEnabled(!text.isEmpty());
}

// A session that is up stays up; a call still being made, or a wait for the
// central's call, ends here with its port. The form draws nothing more, and
// the main window's indicator stays as it is.
void TForm_Appel_Site::formClose()
{
    m_call.disconnect();
    m_call.abandon();
}
