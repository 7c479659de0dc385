#include "supervision/monitoring_poll.h"

#include "supervision/monitoring_session.h"

#include <algorithm>
#include <utility>

MonitoringChannel SessionChannel(MonitoringSession &session)
{
    return {[&session](const QByteArray &body) { session.sendEvent(body); },
            [&session] { return session.loggedIn(); }};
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
    if (m_channel.loggedIn()) {
        while (!m_commands.isEmpty())
            sendNextCommand();
    } else {
        dropWaitingCommands();
    }
    Timer_Demande.stop();
}

void MonitoringPoll::restart()
{
    m_awaiting = Awaiting::Nothing;
    m_unanswered = 0;
    Timer_Demande.start(m_delays.tick);
    emit changed();
}

void MonitoringPoll::send(const QByteArray &body, Awaiting awaiting)
{
    m_channel.sendEvent(body);
    m_awaiting = awaiting;
    // A line that draws no reply holds nothing up: the next goes a tick after it.
    Timer_Demande.setInterval(awaiting == Awaiting::Reply ? m_delays.replyTimeout : m_delays.tick);
}

void MonitoringPoll::queueCommandLine(int target, const QByteArray &body, const QString &text)
{
    const auto waiting = std::find_if(m_commands.begin(), m_commands.end(),
                                      [target](const Command &c) { return c.target == target; });
    if (waiting != m_commands.end())
        *waiting = {target, body, text};
    else
        m_commands << Command{target, body, text};
    // No tick comes once the session has ended.
    if (!m_channel.loggedIn())
        dropWaitingCommands();
}

void MonitoringPoll::sendNextCommand()
{
    const Command command = m_commands.takeFirst();
    sendUnawaited(command.body);
    commandSent(command.target);
    emit changed();
}

void MonitoringPoll::dropWaitingCommands()
{
    if (m_commands.isEmpty())
        return;
    QStringList texts;
    for (const Command &command : std::exchange(m_commands, {})) {
        texts << command.text;
        commandDropped(command.target);
    }
    emit changed();
    emit commandsNotSent(texts);
}

void MonitoringPoll::OnReply(QByteArrayView payload)
{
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
    if (!m_channel.loggedIn()) {
        // Stays stopped: the session has ended, and the commands waiting with it.
        dropWaitingCommands();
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
    // Drawn once the next line is on its way.
    if (nowSilent)
        emit changed();
}
