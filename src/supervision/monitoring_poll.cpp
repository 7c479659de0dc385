#include "supervision/monitoring_poll.h"

#include "supervision/monitoring_session.h"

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
    Timer_Demande.setInterval(m_delays.replyTimeout);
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
    if (!m_channel.loggedIn())
        return; // stays stopped: the session has ended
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
