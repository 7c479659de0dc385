#include "supervision/monitoring_poll.h"

#include "supervision/monitoring_session.h"

#include <algorithm>
#include <utility>

namespace {

const QString SessionLostWhy = QStringLiteral("Connexion perdue");
const QString SilentWhy = QStringLiteral("La centrale ne répond pas");

} // namespace

MonitoringChannel SessionChannel(MonitoringSession &session)
{
    return {[&session](const QByteArray &body) { session.sendEvent(body); },
            [&session] { return session.loggedIn(); }, [&session] { return session.unansweredFor(); }};
}

void AttachToSession(MonitoringPoll &display, MonitoringSession &session)
{
    QObject::connect(&session, &MonitoringSession::replyReceived, &display, &MonitoringPoll::OnReply);
    QObject::connect(&session, &MonitoringSession::connectionLost, &display, &MonitoringPoll::OnSessionEnded);
}

MonitoringPoll::MonitoringPoll(MonitoringChannel channel, MonitoringPollDelays delays, QObject *parent)
    : QObject(parent)
    , m_channel(std::move(channel))
    , m_delays(delays)
{
    Timer_Demande.setInterval(m_delays.tick);
    connect(&Timer_Demande, &QTimer::timeout, this, &MonitoringPoll::Timer_DemandeTimer);
}

void MonitoringPoll::start()
{
    Timer_Demande.start(m_delays.tick);
}

void MonitoringPoll::stop()
{
    if (m_phase != Phase::Running)
        return;
    m_phase = Phase::Closing;
    if (!m_sessionLost && !m_channel.loggedIn()) {
        OnSessionEnded(); // drops and tells those waiting, then stops
        return;
    }
    if (!hasWaitingCommands()) {
        finishStop();
        return;
    }
    // Nothing is awaited any more; the first command goes as any line does,
    // once the line before has its reply or its time-out has passed.
    m_awaiting = Awaiting::Nothing;
    Timer_Demande.start(m_delays.tick);
    emit changed();
}

void MonitoringPoll::finishStop()
{
    m_phase = Phase::Stopped;
    Timer_Demande.stop();
    emit changed();
    emit stopped();
}

void MonitoringPoll::OnSessionEnded()
{
    if (m_sessionLost || m_phase == Phase::Stopped)
        return;
    m_sessionLost = true;
    Timer_Demande.stop();
    m_awaiting = Awaiting::Nothing;
    forgetCommandsSent();
    emit changed();
    dropWaitingCommands(SessionLostWhy);
    if (m_phase == Phase::Closing)
        finishStop();
}

bool MonitoringPoll::takesCommands() const
{
    return m_phase == Phase::Running && !m_sessionLost && !centralSilent() && m_channel.loggedIn();
}

QString MonitoringPoll::linkText() const
{
    if (m_sessionLost)
        return QStringLiteral("Connexion perdue.");
    if (m_phase == Phase::Closing)
        return QStringLiteral("Envoi des commandes en attente : %1.").arg(m_commands.size());
    if (centralSilent())
        return QStringLiteral("La centrale ne répond pas.");
    return {};
}

void MonitoringPoll::restart()
{
    if (m_phase != Phase::Running || m_sessionLost)
        return;
    m_awaiting = Awaiting::Nothing;
    m_unanswered = 0;
    Timer_Demande.start(m_delays.tick);
    emit changed();
}

void MonitoringPoll::send(const QByteArray &body, Awaiting awaiting)
{
    m_channel.sendEvent(body);
    m_awaiting = awaiting;
    // The next line goes a tick after the central's reply, or at the time-out.
    Timer_Demande.setInterval(m_delays.replyTimeout);
}

int MonitoringPoll::lineWait() const
{
    const qint64 unanswered = m_channel.unansweredFor();
    return unanswered < 0 ? 0 : int(std::max<qint64>(0, m_delays.replyTimeout - unanswered));
}

void MonitoringPoll::queueCommandLine(int target, const QByteArray &body, const QString &text)
{
    if (!takesCommands())
        return;
    const auto waiting = std::find_if(m_commands.begin(), m_commands.end(),
                                      [target](const Command &c) { return c.target == target; });
    if (waiting != m_commands.end())
        *waiting = {target, body, text};
    else
        m_commands << Command{target, body, text};
}

void MonitoringPoll::sendNextCommand()
{
    const Command command = m_commands.takeFirst();
    sendUnawaited(command.body);
    commandSent(command.target);
    emit changed();
}

void MonitoringPoll::dropWaitingCommands(const QString &why)
{
    if (m_commands.isEmpty())
        return;
    QStringList texts;
    for (const Command &command : std::exchange(m_commands, {})) {
        texts << command.text;
        commandDropped(command.target);
    }
    emit changed();
    emit commandsNotSent(texts, why);
}

void MonitoringPoll::OnReply(QByteArrayView payload)
{
    if (m_phase == Phase::Stopped || m_sessionLost)
        return;
    // Closing, the display sends its last commands and takes nothing in;
    // a reply only tells that the central has read the line before.
    if (m_phase == Phase::Closing) {
        Timer_Demande.start(m_delays.tick);
        return;
    }
    const Taken taken = takeReply(payload);
    // Only an answer clears the count of requests left unanswered: a central
    // whose replies never answer what is asked is told as one that does not.
    if (taken == Taken::Answer)
        m_unanswered = 0;
    if (taken != Taken::Nothing)
        emit changed();
    // A reply that does not answer the line out lets its time-out run on:
    // the request goes again then.
    if (m_awaiting != Awaiting::Nothing && taken != Taken::Answer)
        return;
    m_awaiting = Awaiting::Nothing;
    // The next line goes a tick after a reply.
    Timer_Demande.start(m_delays.tick);
}

void MonitoringPoll::Timer_DemandeTimer()
{
    Timer_Demande.stop();
    if (m_phase == Phase::Stopped || m_sessionLost)
        return;
    if (!m_channel.loggedIn()) {
        // Stays stopped: the session has ended, and the commands waiting with it.
        OnSessionEnded();
        return;
    }
    // The line before, this display's or another sender's, may not have
    // been read yet: the tick comes again once it may.
    if (const int wait = lineWait(); wait > 0) {
        Timer_Demande.start(wait);
        return;
    }
    if (m_phase == Phase::Closing) {
        sendWaitingCommand();
        return;
    }
    bool nowSilent = false;
    switch (m_awaiting) {
    case Awaiting::Reply:
        // The request goes again; from the third the display says so.
        nowSilent = ++m_unanswered == MaxUnanswered;
        break;
    case Awaiting::Nothing:
        break;
    }
    m_awaiting = Awaiting::Nothing;
    Timer_Demande.setInterval(m_delays.tick);
    step();
    Timer_Demande.start();
    if (!nowSilent)
        return;
    // Drawn once the next line is on its way. A command must not wait for a
    // central that may come back much later, nor a row claim one on its way.
    forgetCommandsSent();
    emit changed();
    dropWaitingCommands(SilentWhy);
}

// Closing: the next command goes a tick after the central's next reply, or
// at the time-out; the cycle stops after the last.
void MonitoringPoll::sendWaitingCommand()
{
    sendNextCommand();
    if (hasWaitingCommands())
        Timer_Demande.start();
    else
        finishStop();
}
