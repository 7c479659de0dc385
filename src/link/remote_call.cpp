/*
 * Drives a modem call to the open site's central as a state machine stepped by one repeating tick
 * timer, with other timers for the modem's settle time, the call-back reply and carrier watching.
 * call() and waitForCall() check the site's access data and open the modem's port; the settle
 * timer then sends the initialisation, and each tick works according to the state, waiting for OK,
 * CONNECT, a RING or the access reply letter. Modem replies come through the session's shared
 * result, which showModemResult reads once and clears. Failures after the port opens either end
 * the session at once or go through hangUpThen, whose outcome finished() reports when the
 * session's ended() arrives.
 */
#include "link/remote_call.h"

#include "link/access_request.h"
#include "link/modem_reply.h"
#include "link/modem_session.h"

namespace {

// A call is to be answered within about nine seconds of its last RING: the
// RING's tick leaves the count at 2, the ninth tick after it passes this.
constexpr int RingPatience = 10;

// The call-back frame is ItemMarker, the command byte, then either the stored-number byte alone or
// the typed-number byte followed by the number as text.
constexpr quint8 CallBackCommand = 0xD8;
constexpr quint8 CallBackStoredNumber = 0x10;
constexpr quint8 CallBackTypedNumber = 0x11;
// The reply letter that onCallBackReply counts as confirmation; any other letter, or none, is
// unconfirmed.
constexpr char CallBackConfirmedLetter = 'O';

const QString ErrorTitle = QStringLiteral("Erreur");
// Shared by startWaitingForRing and ringTick, which puts it back once a RING's patience runs out.
const QString WaitingText = QStringLiteral("Attente sonnerie, appel site distant");

// What a modem reply shows as the step; CONNECT and RING are acted on.
QString ModemReplyStep(int reply)
{
    switch (reply) {
    case ModemOk:
        return QStringLiteral("Message correct");
    case ModemNoCarrier:
        return QStringLiteral("Non connecté");
    case ModemError:
        return QStringLiteral("Erreur commandes");
    case ModemNoDialtone:
        return QStringLiteral("Pas de tonalité");
    case ModemBusy:
        return QStringLiteral("Site distant occupé");
    case ModemNoAnswer:
        return QStringLiteral("Pas de réponse");
    default:
        return {};
    }
}

} // namespace

RemoteCall::RemoteCall(LinkEnvironment &environment, QObject *parent)
    : QObject(parent)
    , m_environment(environment)
    , m_session(ModemSession::instance())
{
    // With no open site, m_site keeps its default values, and the access checks in startModemCheck
    // report the fault.
    if (const std::optional<RemoteSiteRow> row = environment.remoteSiteRow())
        m_site = *row;
    for (QTimer *timer : {&m_tick, &m_carrierWatch, &m_callBackReply, &m_settle})
        timer->setTimerType(Qt::PreciseTimer);
    // Only these two fire once; m_tick and m_carrierWatch repeat until they are stopped.
    m_callBackReply.setSingleShot(true);
    m_settle.setSingleShot(true);
    connect(&m_tick, &QTimer::timeout, this, &RemoteCall::onTick);
    connect(&m_carrierWatch, &QTimer::timeout, this, &RemoteCall::onCarrierWatch);
    connect(&m_callBackReply, &QTimer::timeout, this, &RemoteCall::onCallBackReply);
    connect(&m_settle, &QTimer::timeout, this, &RemoteCall::sendInitialisation);
}

bool RemoteCall::callBackOffered() const
{
    // Only the three listed versions are denied; any other version, an empty one included, is
    // offered the call-back.
    return m_site.version != QLatin1String("103/xxx") && m_site.version != QLatin1String("201/xxx") &&
           m_site.version != QLatin1String("202/xxx");
}

void RemoteCall::call(const QString &number, const CallBackRequest &callBack)
{
    // Ignored while a call is under way or a session is up, so two calls never share the modem.
    if (m_state != State::Idle || m_session.isUp())
        return;
    if (callBack.wanted && !callBack.storedNumber && callBack.number.isEmpty()) {
        m_environment.showError(QStringLiteral("Pas de numéro de réappel"));
        return;
    }
    m_number = number;
    m_callBack = callBack;
    // Cleared so that the OK of the initialisation leads to dial() and not to waiting for a RING.
    m_waitingForCall = false;
    startModemCheck();
}

void RemoteCall::waitForCall()
{
    if (m_state != State::Idle || m_session.isUp())
        return;
    m_callBack = {};
    m_waitingForCall = true;
    startModemCheck();
}

void RemoteCall::startModemCheck()
{
    setState(State::ModemCheck);
    emit stepShown(QStringLiteral("Vérification modem, patientez S.V.P"));
    startCountdown(ModemCheckSeconds);

    // The site's access request is checked before the modem is touched.
    QString fault = AccessVersionFault(m_site.version.toLatin1());
    if (fault.isEmpty())
        fault = AccessCodeFault(m_site.codeDist.toLatin1());
    if (!fault.isEmpty()) {
        failModemCheck(Outcome::SiteUnfit, fault);
        return;
    }
    const ModemSettings settings = m_environment.modemSettings();
    // An older setting holds the number of a COM port.
    const QString port = settings.port.size() == 1 ? QStringLiteral("COM") + settings.port : settings.port;
    if (port.isEmpty()) {
        failModemCheck(Outcome::NoModem, QStringLiteral("pas de modem sélectionné"));
        return;
    }
    if (!m_session.openPort(m_environment, port)) {
        failModemCheck(Outcome::PortUnavailable, QStringLiteral("COM non valide ou utilisé"));
        return;
    }
    // Kept for sendInitialisation, which runs only once the settle timer fires.
    m_hayesInit = settings.hayes;
    setState(State::Initialising);
    // Cleared so that a reply left from before the port opened cannot pass for the OK of the
    // initialisation.
    m_session.clearModemResult();
    m_settle.start(delays.modemSettleMs);
}

// The step and its countdown are cleared before the user reads why.
void RemoteCall::failModemCheck(Outcome outcome, const QString &text)
{
    m_waitingForCall = false;
    emit stepShown({});
    emit countdownCleared();
    m_environment.showMessage(ErrorTitle, text, true);
    setState(State::Idle);
    emit finished(outcome);
}

void RemoteCall::sendInitialisation()
{
    // An empty Hayes setting sends "AT\r" instead.
    m_session.send((m_hayesInit.isEmpty() ? QByteArray("AT") : m_hayesInit.toLatin1()) + '\r');
    m_tick.start(delays.tickMs);
}

void RemoteCall::onTick()
{
    // States with no work per second (Idle, ModemCheck, CallBackAsked, HangingUp, SessionUp) stop
    // the tick if it is still running.
    switch (m_state) {
    case State::Initialising:
        initialisationTick();
        break;
    case State::Dialling:
    case State::Answering:
        connectTick();
        break;
    case State::WaitingForRing:
        ringTick();
        break;
    case State::CheckingAccess:
        accessTick();
        break;
    default:
        m_tick.stop();
        break;
    }
}

void RemoteCall::initialisationTick()
{
    // With 5 seconds, ticks bring the count to 4, 3, 2, 1 and 0; an OK read on the fifth tick is
    // tested first and still wins.
    countDown();
    const int result = m_session.modemResult();
    if (result == ModemOk) {
        m_tick.stop();
        if (m_waitingForCall)
            startWaitingForRing();
        else
            dial();
        return;
    }
    // No reply yet and time left: the next tick looks again.
    if (result != ModemError && CallCountdown > 0)
        return;
    m_tick.stop();
    // Idle is shown while the wait is still marked, so a failed wait for
    // the central's call does not offer to dial.
    setState(State::Idle);
    m_waitingForCall = false;
    // Ends the session straight away, with no hang-up sequence, since no call was placed.
    m_session.end();
    const bool error = result == ModemError;
    m_environment.showMessage(
        ErrorTitle, error ? QStringLiteral("Initialisation du modem") : QStringLiteral("Pas de réponse du modem"),
        true);
    emit finished(error ? Outcome::ModemError : Outcome::ModemSilent);
}

void RemoteCall::dial()
{
    m_session.clearModemResult();
    m_session.send("ATDT" + m_number.toLatin1() + '\r');
    setState(State::Dialling);
    emit stepShown(QStringLiteral("Numerotation en cours"));
    startCountdown(ConnectSeconds);
    m_tick.start(delays.tickMs);
}

void RemoteCall::answer()
{
    // Only a call that is awaited can be answered; a click in any other state does nothing.
    if (m_state != State::WaitingForRing)
        return;
    m_waitingForCall = false;
    m_tick.stop();
    m_session.clearModemResult();
    m_session.send("ATA\r");
    setState(State::Answering);
    emit stepShown(QStringLiteral("Connexion avec site distant"));
    startCountdown(ConnectSeconds);
    m_tick.start(delays.tickMs);
}

// BUSY or NO CARRIER only change the step: the count runs on until the user
// hangs up or it ends.
void RemoteCall::connectTick()
{
    // CONNECT read here sets the session up, so isUp() must be tested after this call.
    showModemResult();
    if (m_session.isUp()) {
        emit countdownCleared();
        m_tick.stop();
        startAccessCheck();
        return;
    }
    countDown();
    // ConnectSeconds allows 100 ticks, after which the modem is hung up.
    if (CallCountdown <= 0)
        hangUpThen(Outcome::NoConnection);
}

// The modem's last reply, once: it is forgotten after it has been shown.
void RemoteCall::showModemResult()
{
    const int result = m_session.modemResult();
    switch (result) {
    case ModemNone:
        return;
    case ModemConnect:
        m_session.setUp();
        break;
    case ModemRing:
        emit stepShown(QStringLiteral("Sonnerie, veuillez décrocher"));
        emit answerOffered(true);
        // Each new RING restarts the patience, so the answer stays offered while the central keeps
        // ringing.
        RingCount = 1;
        break;
    default:
        emit stepShown(ModemReplyStep(result));
        break;
    }
    m_session.clearModemResult();
}

void RemoteCall::startWaitingForRing()
{
    RingCount = 0;
    m_elapsedSeconds = 0;
    emit waitClockShown(0, 0);
    emit stepShown(WaitingText);
    m_session.clearModemResult();
    m_tick.start(delays.tickMs);
    setState(State::WaitingForRing);
}

void RemoteCall::ringTick()
{
    // Post-increment: the first tick shows 0 seconds with bar 1, and the bar runs 1 to 5 and
    // starts again.
    const int elapsed = m_elapsedSeconds++;
    emit waitClockShown(elapsed, elapsed % RingBarSteps + 1);
    showModemResult();
    if (RingCount == 0)
        return;
    // Once past the patience the count keeps growing, so answerOffered(false) repeats on every
    // tick until the next RING.
    if (++RingCount > RingPatience) {
        emit stepShown(WaitingText);
        emit answerOffered(false);
    }
}

// Each frame goes before the form shows the step that waits on it.
void RemoteCall::startAccessCheck()
{
    // The request is built in TxBuffer, addressed to ModemFrameAddress, and closed by sendFrame.
    TxBuffer.BeginRemoteFrame();
    AppendAccessRequest(TxBuffer, m_site.version.toLatin1(), m_site.modelCode, m_site.codeDist.toLatin1());
    sendFrame();
    setState(State::CheckingAccess);
    emit stepShown(QStringLiteral("Vérification code distant"));
    startCountdown(AccessCheckSeconds);
    m_tick.start(delays.tickMs);
    // The carrier is watched from the moment the request goes, not only once the session is up.
    m_carrierWatch.start(delays.tickMs);
}

// A refusal ends the check at once; any other letter than the grant and the
// refusals is ignored until the time is over.
void RemoteCall::accessTick()
{
    bool granted = false;
    bool refused = false;
    // No complete reply letter yet leaves both flags false, and the tick only counts down.
    if (const std::optional<char> letter = RemoteReplyLetter(m_session.received())) {
        const AccessReply reply = AccessReplyOfLetter(*letter);
        if (reply == AccessReply::Granted) {
            emit stepShown(QStringLiteral("Accés distant autorisé"));
            granted = true;
        } else if (reply != AccessReply::NoAnswer) {
            m_tick.stop();
            m_environment.showError(AccessReplyMessage(reply));
            refused = true;
        }
    }
    // The order decides: a refusal wins, then an exhausted count, then the grant. A grant read on
    // the tick that brings the count to 0 therefore ends as AccessUnanswered.
    --CallCountdown;
    if (refused)
        hangUpThen(Outcome::AccessRefused);
    else if (CallCountdown <= 0)
        hangUpThen(Outcome::AccessUnanswered);
    else if (granted)
        sessionEstablished();
    else
        emit countdownShown(CallCountdown, m_countdownMaximum);
}

void RemoteCall::sessionEstablished()
{
    m_tick.stop();
    // No call-back wanted: the call ends here with the session up and the port still open.
    if (!m_callBack.wanted) {
        emit countdownCleared();
        // The main window watches the session from now on.
        m_carrierWatch.stop();
        setState(State::SessionUp);
        emit finished(Outcome::SessionUp);
        return;
    }
    TxBuffer.BeginRemoteFrame();
    TxBuffer.AppendFrameByte(ItemMarker);
    TxBuffer.AppendFrameByte(CallBackCommand);
    if (m_callBack.storedNumber) {
        TxBuffer.AppendFrameByte(CallBackStoredNumber);
    } else {
        TxBuffer.AppendFrameByte(CallBackTypedNumber);
        TxBuffer.AppendFrameText(m_callBack.number.toLatin1());
    }
    sendFrame();
    emit countdownCleared();
    emit stepShown(QStringLiteral("Demande de réappel par la centrale"));
    setState(State::CallBackAsked);
    // The reply is read once, when this single-shot timer fires; whatever has arrived by then
    // decides.
    m_callBackReply.start(delays.callBackReplyMs);
}

// Whatever the central said, the line is hung up: a confirmed call-back
// comes as the central's own call.
void RemoteCall::onCallBackReply()
{
    // A hang-up or a lost carrier that came first has already moved the state, so a late timeout
    // does nothing.
    if (m_state != State::CallBackAsked)
        return;
    // A missing letter compares unequal to 'O' and counts as unconfirmed.
    const bool confirmed = RemoteReplyLetter(m_session.received()) == CallBackConfirmedLetter;
    hangUpThen(confirmed ? Outcome::CallBackConfirmed : Outcome::CallBackUnconfirmed);
}

// Every step stops before the box: while it is open, a call-back reply due
// meanwhile would otherwise hang up the lost line and answer for the call.
void RemoteCall::onCarrierWatch()
{
    // Only NO CARRIER matters here; the result is not cleared, so other readers still see it.
    if (m_session.modemResult() != ModemNoCarrier)
        return;
    stopTimers();
    m_environment.showError(QStringLiteral("Déconnexion du modem"));
    // The carrier is already gone, so the session ends without the escape and ATH steps.
    m_session.end();
    setState(State::Idle);
    emit finished(Outcome::CarrierLost);
}

void RemoteCall::hangUp()
{
    // In these states there is no line to drop, or the hang-up is already under way.
    switch (m_state) {
    case State::Idle:
    case State::ModemCheck:
    case State::Initialising:
    case State::HangingUp:
        return;
    default:
        hangUpThen(Outcome::HungUp);
    }
}

void RemoteCall::hangUpThen(Outcome outcome)
{
    // A second request while hanging up is ignored, so the first outcome is the one reported.
    if (m_state == State::HangingUp)
        return;
    stopTimers();
    emit stepShown(QStringLiteral("Raccrochage, patientez S.V.P"));
    m_hangUpOutcome = outcome;
    setState(State::HangingUp);
    // A single-shot connection, so onLineDown runs once for this hang-up and not for later ended()
    // signals.
    connect(&m_session, &ModemSession::ended, this, &RemoteCall::onLineDown, Qt::SingleShotConnection);
    // Returns at once; the escape, ATH and drop steps run on the session's timer and finish with
    // ended().
    m_session.hangUp();
}

void RemoteCall::onLineDown()
{
    setState(State::Idle);
    // This message waits until the line is down, and it is the only outcome here that shows one.
    if (m_hangUpOutcome == Outcome::CallBackUnconfirmed)
        m_environment.showError(QStringLiteral("Pas de n° téléphone ou\n pas de réponse centrale"));
    emit finished(m_hangUpOutcome);
}

void RemoteCall::watchSession()
{
    // Without a session up there is nothing to watch, and the state is left as it is.
    if (!m_session.isUp())
        return;
    m_carrierWatch.start(delays.tickMs);
    m_session.restartIdleCount();
    m_session.send(EmptyFrame(ModemFrameAddress));
    emit stepShown(QStringLiteral("Connexion avec site en cours"));
    setState(State::SessionUp);
}

void RemoteCall::abandon()
{
    // The timers stop even when a session stays up, so carrier watching here ends too.
    stopTimers();
    if (m_session.isUp())
        return;
    m_waitingForCall = false;
    setState(State::Idle);
    // Emits ended() even when no port was open.
    m_session.end();
}

void RemoteCall::setState(State state)
{
    // No signal for an unchanged state, so listeners see only real transitions.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void RemoteCall::startCountdown(int seconds)
{
    // The maximum is kept so that each later countDown can report the seconds left out of the
    // step's full length.
    CallCountdown = seconds;
    m_countdownMaximum = seconds;
    emit countdownShown(seconds, seconds);
}

void RemoteCall::countDown()
{
    --CallCountdown;
    emit countdownShown(CallCountdown, m_countdownMaximum);
}

void RemoteCall::stopTimers()
{
    for (QTimer *timer : {&m_tick, &m_carrierWatch, &m_callBackReply, &m_settle})
        timer->stop();
}

void RemoteCall::sendFrame()
{
    // The frame is closed in TxBuffer before its bytes are taken and sent.
    TxBuffer.EndRemoteFrame();
    m_session.send(TxBuffer.Frame());
}
