#include "link/forms/form_appel_site.h"

#include "link/access_request.h"
#include "link/forms/password_dlg_distant.h"
#include "link/link_environment.h"
#include "link/modem_reply.h"
#include "link/modem_session.h"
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

TForm_Appel_Site *Form_Appel_Site = nullptr;

namespace {

constexpr int ModemCheckSeconds = 5;
constexpr int DialSeconds = 100;
constexpr int AccessCheckSeconds = 30;
constexpr int RingBarSteps = 5;
// A call is to be answered within about nine seconds of its last RING.
constexpr int RingPatience = 10;
constexpr int MaxNumberLength = 16;
constexpr quint8 CallBackCommand = 0xD8;
constexpr quint8 CallBackStoredNumber = 0x10;
constexpr quint8 CallBackTypedNumber = 0x11;

const QString ErrorTitle = QStringLiteral("Erreur");
const QString CallCaption = QStringLiteral("A&ppeler");
const QString HangUpCaption = QStringLiteral("&Raccrocher");
const QString AnswerCaption = QStringLiteral("Dé&crocher");
const QString WaitingText = QStringLiteral("Attente sonnerie, appel site distant");

QString TwoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

TForm_Appel_Site::TForm_Appel_Site(QWidget *owner, LinkEnvironment &environment,
                                   ConnectionIndicator showConnectionState)
    : ui::ModalForm(owner)
    , m_environment(environment)
    , m_session(ModemSession::instance())
    , m_showConnectionState(std::move(showConnectionState))
{
    setWindowTitle(QStringLiteral("Appeler le site"));
    // No close box: the form is left with "&Fermer".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Label_Tel_Site = new QLabel(QStringLiteral("N° de téléphone"), this);
    Edit_Tel_Site = new QLineEdit(this);
    Edit_Tel_Site->setMaxLength(MaxNumberLength);
    new ui::KeyFilter(ui::KeySet::Dialling, Edit_Tel_Site);
    connect(Edit_Tel_Site, &QLineEdit::textChanged, this, &TForm_Appel_Site::Edit_Tel_SiteChange);

    GroupBox_Mode = new QGroupBox(QStringLiteral(" Choix du mode de connexion "), this);
    RadioButton_Appelle_Connexion = new QRadioButton(QStringLiteral("Appeler le site"), GroupBox_Mode);
    RadioButton_Appelle_Connexion->setChecked(true);
    RadioButton_Attend_Connexion = new QRadioButton(QStringLiteral("Attente appel du site"), GroupBox_Mode);
    connect(RadioButton_Attend_Connexion, &QRadioButton::clicked, this,
            &TForm_Appel_Site::RadioButton_Attend_ConnexionClick);
    auto *modeLayout = new QVBoxLayout(GroupBox_Mode);
    modeLayout->addWidget(RadioButton_Appelle_Connexion);
    modeLayout->addWidget(RadioButton_Attend_Connexion);

    GroupBox_ContreRappel = new QGroupBox(QStringLiteral(" Demande à la centrale de rappeler "), this);
    CheckBox_Valide_ContreRappel =
        new QCheckBox(QStringLiteral("Contre rappel par le site distant "), GroupBox_ContreRappel);
    connect(CheckBox_Valide_ContreRappel, &QCheckBox::clicked, this,
            &TForm_Appel_Site::CheckBox_Valide_ContreRappelClick);
    CheckBox_Telephone_Reappel =
        new QCheckBox(QStringLiteral("N° de réappel mémorisé dans la centrale "), GroupBox_ContreRappel);
    connect(CheckBox_Telephone_Reappel, &QCheckBox::clicked, this, &TForm_Appel_Site::CheckBox_Telephone_ReappelClick);
    Label_TelForce_ContreRappel = new QLabel(QStringLiteral("Forcer n° réappel  "), GroupBox_ContreRappel);
    Edit_Telephone_Reappel = new QLineEdit(GroupBox_ContreRappel);
    Edit_Telephone_Reappel->setMaxLength(MaxNumberLength);
    new ui::KeyFilter(ui::KeySet::Digits, Edit_Telephone_Reappel);
    connect(Edit_Telephone_Reappel, &QLineEdit::textChanged, this, &TForm_Appel_Site::Edit_Telephone_ReappelChange);
    auto *callBackLayout = new QGridLayout(GroupBox_ContreRappel);
    callBackLayout->addWidget(CheckBox_Valide_ContreRappel, 0, 0, 1, 2);
    callBackLayout->addWidget(CheckBox_Telephone_Reappel, 1, 0, 1, 2);
    callBackLayout->addWidget(Label_TelForce_ContreRappel, 2, 0);
    callBackLayout->addWidget(Edit_Telephone_Reappel, 2, 1);
    for (QWidget *w :
         {static_cast<QWidget *>(CheckBox_Telephone_Reappel), static_cast<QWidget *>(Edit_Telephone_Reappel),
          static_cast<QWidget *>(Label_TelForce_ContreRappel)})
        w->hide();

    BitBtn_Appeler = new QPushButton(CallCaption, this);
    connect(BitBtn_Appeler, &QPushButton::clicked, this, &TForm_Appel_Site::BitBtn_AppelerClick);
    CancelBtn = new QPushButton(QStringLiteral("&Fermer"), this);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::accept);

    Label_Suivi_Connexion = new QLabel(this);
    Label_Tempo_Connexion = new QLabel(this);
    ProgressBar_Tempo_Connexion = new QProgressBar(this);
    ProgressBar_Tempo_Connexion->setTextVisible(false);
    ProgressBar_Tempo_Connexion->setRange(0, ModemCheckSeconds);
    ProgressBar_Tempo_Connexion->setValue(0);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ui::Line(this, {Label_Tel_Site, Edit_Tel_Site}));
    layout->addWidget(GroupBox_Mode);
    layout->addWidget(GroupBox_ContreRappel);
    layout->addWidget(Label_Suivi_Connexion);
    layout->addWidget(ui::Line(this, {Label_Tempo_Connexion, ProgressBar_Tempo_Connexion}));
    layout->addLayout(ui::ButtonRow({BitBtn_Appeler, CancelBtn}));

    const std::pair<QTimer *, void (TForm_Appel_Site::*)()> timers[] = {
        {&Timer_Init_Modem, &TForm_Appel_Site::Timer_Init_ModemTimer},
        {&Timer_Appel, &TForm_Appel_Site::Timer_AppelTimer},
        {&Timer_code_distant, &TForm_Appel_Site::Timer_code_distantTimer},
        {&Timer_no_carrier, &TForm_Appel_Site::Timer_no_carrierTimer},
        {&Timer_Attend_Ring, &TForm_Appel_Site::Timer_Attend_RingTimer},
        {&Timer_Contre_Appel, &TForm_Appel_Site::Timer_Contre_AppelTimer},
    };
    for (const auto &[timer, handler] : timers) {
        timer->setTimerType(Qt::PreciseTimer);
        timer->setInterval(TickMs);
        connect(timer, &QTimer::timeout, this, handler);
    }
    Timer_Contre_Appel.setInterval(CallBackWaitMs);
    Timer_Contre_Appel.setSingleShot(true);

    FormActivate();
}

void TForm_Appel_Site::FormActivate()
{
    WaitingForCall = false;
    Label_Suivi_Connexion->clear();
    Label_Tempo_Connexion->clear();
    if (const std::optional<RemoteSiteRow> row = m_environment.remoteSiteRow()) {
        CODE_DIST = row->codeDist;
        MOT_PASSE = row->password;
        VERSION = row->version;
        m_modelCode = row->modelCode;
        Edit_Tel_Site->setText(row->telephone.left(MaxNumberLength));
    }
    if (m_session.isUp()) {
        Timer_no_carrier.start();
        m_session.restartIdleCount();
        BitBtn_Appeler->setText(HangUpCaption);
        Label_Suivi_Connexion->setText(QStringLiteral("Connexion avec site en cours"));
        m_session.send(EmptyFrame(ModemFrameAddress));
        Edit_Tel_Site->setEnabled(false);
        Label_Tel_Site->setEnabled(false);
        GroupBox_ContreRappel->hide();
        GroupBox_Mode->setEnabled(false);
    } else {
        CallState = 0;
        BitBtn_Appeler->setEnabled(!Edit_Tel_Site->text().isEmpty());
    }
    if (!callBackOffered()) {
        GroupBox_ContreRappel->hide();
        RadioButton_Attend_Connexion->hide();
    }
}

bool TForm_Appel_Site::callBackOffered() const
{
    return VERSION != QLatin1String("103/xxx") && VERSION != QLatin1String("201/xxx") &&
           VERSION != QLatin1String("202/xxx");
}

void TForm_Appel_Site::reject()
{
    // Escape leaves the form only when "&Fermer" could.
    if (CancelBtn->isEnabled())
        ui::ModalForm::reject();
}

void TForm_Appel_Site::BitBtn_AppelerClick()
{
    if (WaitingForCall) {
        answerCall();
        return;
    }
    if (m_session.isUp() || CallState == 3) {
        hangUp();
        return;
    }
    if (CallState != 0 || m_hangingUp)
        return;
    if (ConfirmSitePassword(MOT_PASSE) && callBackInputComplete())
        startModemCheck();
    if (CallState == 1) { // the check did not get as far as the modem
        CallState = 0;
        resetForm();
    }
}

bool TForm_Appel_Site::callBackInputComplete()
{
    if (CheckBox_Valide_ContreRappel->isChecked() && !CheckBox_Telephone_Reappel->isChecked() &&
        Edit_Telephone_Reappel->text().isEmpty()) {
        m_environment.showError(QStringLiteral("Pas de numéro de réappel"));
        return false;
    }
    return true;
}

void TForm_Appel_Site::startModemCheck()
{
    CallState = 1;
    CancelBtn->setEnabled(false);
    Label_Suivi_Connexion->setText(QStringLiteral("Vérification modem, patientez S.V.P"));
    setCountdown(ModemCheckSeconds, true);

    // The site's access request is checked before the modem is touched.
    const QString fault = !AccessVersionFault(VERSION.toLatin1()).isEmpty() ? AccessVersionFault(VERSION.toLatin1())
                                                                            : AccessCodeFault(CODE_DIST.toLatin1());
    if (!fault.isEmpty()) {
        failCall(fault);
        return;
    }
    const ModemSettings settings = m_environment.modemSettings();
    // An older setting holds the number of a COM port.
    ModemPort = settings.port.size() == 1 ? QStringLiteral("COM") + settings.port : settings.port;
    HayesInit = settings.hayes;
    if (ModemPort.isEmpty()) {
        failCall(QStringLiteral("pas de modem sélectionné"));
        return;
    }
    if (!m_session.openPort(m_environment, ModemPort)) {
        failCall(QStringLiteral("COM non valide ou utilisé"));
        return;
    }
    BitBtn_Appeler->setEnabled(false);
    Edit_Tel_Site->setEnabled(false);
    Label_Tel_Site->setEnabled(false);
    GroupBox_Mode->setEnabled(false);
    GroupBox_ContreRappel->hide();
    CallState = 2;
    m_session.clearModemResult();
    QTimer::singleShot(SettleMs, this, [this] {
        if (CallState != 2)
            return;
        m_session.send((HayesInit.isEmpty() ? QByteArray("AT") : HayesInit.toLatin1()) + '\r');
        Timer_Init_Modem.start();
    });
}

// A call that stops before the modem: the user is told; the caller resets.
void TForm_Appel_Site::failCall(const QString &text)
{
    WaitingForCall = false;
    Label_Suivi_Connexion->clear();
    clearCountdown();
    m_environment.showMessage(ErrorTitle, text, true);
}

void TForm_Appel_Site::Timer_Init_ModemTimer()
{
    setCountdown(--CallCountdown);
    const int result = m_session.modemResult();
    if (result == ModemOk) {
        Timer_Init_Modem.stop();
        if (WaitingForCall) {
            waitForCall();
        } else {
            BitBtn_Appeler->setEnabled(true);
            dial();
        }
        return;
    }
    if (result != ModemError && CallCountdown > 0)
        return;
    Timer_Init_Modem.stop();
    const bool waiting = WaitingForCall;
    resetForm();
    BitBtn_Appeler->setEnabled(!waiting && !Edit_Tel_Site->text().isEmpty());
    WaitingForCall = false;
    m_session.end();
    CallState = 0;
    m_environment.showMessage(ErrorTitle,
                              result == ModemError ? QStringLiteral("Initialisation du modem")
                                                   : QStringLiteral("Pas de réponse du modem"),
                              true);
}

void TForm_Appel_Site::dial()
{
    CallState = 3;
    BitBtn_Appeler->setText(HangUpCaption);
    m_session.clearModemResult();
    m_session.send("ATDT" + Edit_Tel_Site->text().toLatin1() + '\r');
    Label_Suivi_Connexion->setText(QStringLiteral("Numerotation en cours"));
    setCountdown(DialSeconds, true);
    Timer_Appel.start();
}

void TForm_Appel_Site::answerCall()
{
    WaitingForCall = false;
    Timer_Attend_Ring.stop();
    BitBtn_Appeler->setText(HangUpCaption);
    BitBtn_Appeler->setEnabled(true);
    CallState = 3;
    m_session.clearModemResult();
    m_session.send("ATA\r");
    Label_Suivi_Connexion->setText(QStringLiteral("Connexion avec site distant"));
    setCountdown(DialSeconds, true);
    Timer_Appel.start();
    CancelBtn->setEnabled(false);
}

void TForm_Appel_Site::showModemResult()
{
    const int result = m_session.modemResult();
    if (result == ModemNone)
        return;
    switch (result) {
    case ModemOk:
        Label_Suivi_Connexion->setText(QStringLiteral("Message correct"));
        break;
    case ModemConnect:
        m_session.setUp();
        break;
    case ModemRing:
        if (CallState == 3) {
            Label_Suivi_Connexion->setText(QStringLiteral("Sonnerie, veuillez décrocher"));
            BitBtn_Appeler->setEnabled(true);
            RingCount = 1;
        }
        break;
    case ModemNoCarrier:
        Label_Suivi_Connexion->setText(QStringLiteral("Non connecté"));
        break;
    case ModemError:
        Label_Suivi_Connexion->setText(QStringLiteral("Erreur commandes"));
        break;
    case ModemNoDialtone:
        Label_Suivi_Connexion->setText(QStringLiteral("Pas de tonalité"));
        break;
    case ModemBusy:
        Label_Suivi_Connexion->setText(QStringLiteral("Site distant occupé"));
        break;
    case ModemNoAnswer:
        Label_Suivi_Connexion->setText(QStringLiteral("Pas de réponse"));
        break;
    default:
        break;
    }
    m_session.clearModemResult();
}

// BUSY or NO CARRIER only change the step text: the count runs on until the
// user hangs up or it ends.
void TForm_Appel_Site::Timer_AppelTimer()
{
    showModemResult();
    if (m_session.isUp()) {
        clearCountdown();
        Timer_Appel.stop();
        startAccessCheck();
        return;
    }
    setCountdown(--CallCountdown);
    if (CallCountdown <= 0)
        hangUp();
}

void TForm_Appel_Site::RadioButton_Attend_ConnexionClick()
{
    CheckBox_Valide_ContreRappel->setChecked(false);
    CheckBox_Valide_ContreRappelClick(false);
    BitBtn_Appeler->setText(AnswerCaption);
    BitBtn_Appeler->setEnabled(false);
    Edit_Tel_Site->setEnabled(false);
    Label_Tel_Site->setEnabled(false);
    GroupBox_Mode->setEnabled(false);
    GroupBox_ContreRappel->hide();
    if (ConfirmSitePassword(MOT_PASSE)) {
        WaitingForCall = true;
        startModemCheck();
    }
    // A check that did not reach the modem, or a refused password, leaves
    // the form as it was.
    if (CallState <= 1) {
        CallState = 0;
        WaitingForCall = false;
        resetForm();
    }
    CancelBtn->setEnabled(true);
}

void TForm_Appel_Site::waitForCall()
{
    RingCount = 0;
    m_elapsedSeconds = 0;
    Label_Tempo_Connexion->setText(QStringLiteral("00:00:00"));
    Label_Suivi_Connexion->setText(WaitingText);
    ProgressBar_Tempo_Connexion->setRange(0, RingBarSteps);
    ProgressBar_Tempo_Connexion->setValue(0);
    m_session.clearModemResult();
    Timer_Attend_Ring.start();
    CallState = 3;
    CancelBtn->setEnabled(true);
}

void TForm_Appel_Site::Timer_Attend_RingTimer()
{
    const int s = m_elapsedSeconds++;
    Label_Tempo_Connexion->setText(TwoDigits(s / 3600) + ':' + TwoDigits(s / 60 % 60) + ':' + TwoDigits(s % 60));
    ProgressBar_Tempo_Connexion->setValue(s % RingBarSteps + 1);
    showModemResult();
    if (RingCount == 0)
        return;
    if (++RingCount > RingPatience) {
        Label_Suivi_Connexion->setText(WaitingText);
        BitBtn_Appeler->setEnabled(false);
    }
}

void TForm_Appel_Site::startAccessCheck()
{
    Label_Suivi_Connexion->setText(QStringLiteral("Vérification code distant"));
    setCountdown(AccessCheckSeconds, true);
    TxBuffer.BeginRemoteFrame();
    AppendAccessRequest(TxBuffer, VERSION.toLatin1(), m_modelCode, CODE_DIST.toLatin1());
    sendFrame();
    Timer_code_distant.start();
    Timer_no_carrier.start();
    AccessAccepted = false;
}

void TForm_Appel_Site::sendFrame()
{
    TxBuffer.EndRemoteFrame();
    m_session.send(TxBuffer.Frame());
}

void TForm_Appel_Site::Timer_code_distantTimer()
{
    const bool refused = [this] {
        const std::optional<char> letter = RemoteReplyLetter(m_session.received());
        if (!letter)
            return false;
        if (*letter == 'a') {
            Label_Suivi_Connexion->setText(QStringLiteral("Accés distant autorisé"));
            AccessAccepted = true;
            return false;
        }
        const AccessReply reply = AccessReplyOfLetter(*letter);
        if (reply == AccessReply::NoAnswer)
            return false; // any other letter: the check goes on
        Timer_code_distant.stop();
        m_environment.showError(AccessReplyMessage(reply));
        return true;
    }();
    --CallCountdown;
    if (refused || CallCountdown <= 0) {
        hangUp();
        return;
    }
    if (AccessAccepted)
        sessionEstablished();
    else
        setCountdown(CallCountdown);
}

void TForm_Appel_Site::sessionEstablished()
{
    Timer_code_distant.stop();
    clearCountdown();
    m_showConnectionState(true);
    CancelBtn->setEnabled(true);
    if (!CheckBox_Valide_ContreRappel->isChecked()) {
        accept(); // the session lives on
        return;
    }
    TxBuffer.BeginRemoteFrame();
    TxBuffer.AppendFrameByte(ItemMarker);
    TxBuffer.AppendFrameByte(CallBackCommand);
    if (CheckBox_Telephone_Reappel->isChecked()) {
        TxBuffer.AppendFrameByte(CallBackStoredNumber);
    } else {
        TxBuffer.AppendFrameByte(CallBackTypedNumber);
        TxBuffer.AppendFrameText(Edit_Telephone_Reappel->text().toLatin1());
    }
    sendFrame();
    Label_Suivi_Connexion->setText(QStringLiteral("Demande de réappel par la centrale"));
    CancelBtn->setEnabled(false);
    Timer_Contre_Appel.start();
}

void TForm_Appel_Site::Timer_Contre_AppelTimer()
{
    if (CallState != 3)
        return;
    const bool accepted = RemoteReplyLetter(m_session.received()) == 'O';
    hangUp([this, accepted] {
        if (accepted)
            RadioButton_Attend_ConnexionClick(); // take the central's call
        else
            m_environment.showError(QStringLiteral("Pas de n° téléphone ou\n pas de réponse centrale"));
    });
}

void TForm_Appel_Site::Timer_no_carrierTimer()
{
    if (m_session.modemResult() != ModemNoCarrier)
        return;
    Timer_code_distant.stop();
    Timer_no_carrier.stop();
    m_environment.showError(QStringLiteral("Déconnexion du modem"));
    CallState = 0;
    m_session.end();
    resetForm();
}

void TForm_Appel_Site::hangUp(std::function<void()> then)
{
    if (m_hangingUp)
        return;
    for (QTimer *timer : {&Timer_Appel, &Timer_code_distant, &Timer_no_carrier, &Timer_Attend_Ring})
        timer->stop();
    Label_Suivi_Connexion->setText(QStringLiteral("Raccrochage, patientez S.V.P"));
    CallState = 0;
    m_hangingUp = true;
    BitBtn_Appeler->setEnabled(false);
    CancelBtn->setEnabled(false);
    connect(
        &m_session, &ModemSession::ended, this,
        [this, then = std::move(then)] {
            m_hangingUp = false;
            resetForm();
            if (then)
                then();
        },
        Qt::SingleShotConnection);
    m_session.hangUp();
}

void TForm_Appel_Site::resetForm()
{
    BitBtn_Appeler->setText(CallCaption);
    BitBtn_Appeler->setEnabled(!Edit_Tel_Site->text().isEmpty());
    Edit_Tel_Site->setEnabled(true);
    Label_Tel_Site->setEnabled(true);
    GroupBox_Mode->setEnabled(true);
    RadioButton_Appelle_Connexion->setChecked(true);
    GroupBox_ContreRappel->setVisible(callBackOffered());
    RadioButton_Attend_Connexion->setVisible(callBackOffered());
    Label_Suivi_Connexion->clear();
    clearCountdown();
    m_showConnectionState(false);
    CancelBtn->setEnabled(true);
}

void TForm_Appel_Site::setCountdown(int seconds, bool newMaximum)
{
    CallCountdown = seconds;
    if (newMaximum)
        ProgressBar_Tempo_Connexion->setRange(0, seconds);
    ProgressBar_Tempo_Connexion->setValue(std::max(seconds, 0));
    Label_Tempo_Connexion->setText(QStringLiteral("Reste %1 s").arg(seconds));
}

void TForm_Appel_Site::clearCountdown()
{
    Label_Tempo_Connexion->clear();
    ProgressBar_Tempo_Connexion->setValue(0);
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
    Edit_Telephone_Reappel->clear();
    Edit_Telephone_Reappel->setEnabled(!checked);
    Label_TelForce_ContreRappel->setEnabled(!checked);
}

void TForm_Appel_Site::Edit_Telephone_ReappelChange(const QString &text)
{
    CheckBox_Telephone_Reappel->setEnabled(text.isEmpty());
}

void TForm_Appel_Site::Edit_Tel_SiteChange(const QString &text)
{
    if (!m_session.isUp() && CallState == 0)
        BitBtn_Appeler->setEnabled(!text.isEmpty());
}

// A session that is up stays up; a call still being made, or a wait for the
// central's call, ends here with its port.
void TForm_Appel_Site::formClose()
{
    for (QTimer *timer : {&Timer_Init_Modem, &Timer_Appel, &Timer_code_distant, &Timer_no_carrier, &Timer_Attend_Ring,
                          &Timer_Contre_Appel})
        timer->stop();
    if (!m_session.isUp())
        m_session.end();
}
