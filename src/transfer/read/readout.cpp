/*
 * Runs a log read-out as a state machine driven by two link signals. Each transfer tick either
 * sends the first, next or repeated request, or waits. Each whole reply is parsed and either taken
 * as the answer to the request in flight or counted off as a late reply. start() must come first;
 * end() stops the transmit timer.
 */
#include "transfer/read/readout.h"

#include "link/session_link.h"
#include "platform/dbase/windows1252.h"

Readout::Readout(SessionLink &link, ReadoutLog log, int replyTimeoutMs, QObject *parent)
    : QObject(parent)
    , m_link(link)
    , m_log(log)
    , m_replyTimeoutMs(replyTimeoutMs)
{
    connect(&m_link, &SessionLink::replyArrived, this, &Readout::onReplyArrived);
    connect(&m_link, &SessionLink::transferTick, this, &Readout::onTick);
}

void Readout::start()
{
    m_running = true;
    m_lineCount = 0;
    m_state = RequestState::None;
    m_lateReplies = 0;
    // Zeroing here makes SendCount count only the sends of the first request, which onTick checks
    // against MaxUnanswered.
    m_link.resetSendCount();
    // The reception of the access reply set the pause before the first request.
    m_link.Timer_txd().start();
}

void Readout::stop()
{
    if (m_running)
        end(Outcome::Stopped);
}

void Readout::linkLost()
{
    if (m_running)
        end(Outcome::LinkLost);
}

// Judged as soon as a whole reply is in, before anything later can take its
// place in the receive buffer.
void Readout::onReplyArrived()
{
    if (!m_running)
        return;
    const ReadoutReply reply = ParseReadoutReply(m_link.received(), m_link.FrameAddress());
    if (reply.kind == ReadoutReply::Kind::None)
        return;
    // A reply after the answer pays off one late reply owed, so Next can go as soon as all have
    // come.
    if (m_state == RequestState::Answered) {
        if (m_lateReplies > 0)
            --m_lateReplies;
        return;
    }
    if (m_state != RequestState::InFlight)
        return;
    // Each send beyond the first may still draw a reply: a request sent twice leaves one owed.
    m_lateReplies = m_link.SendCount() - 1;
    m_link.resetSendCount();
    m_state = RequestState::Answered;
    m_sinceReply.start();
    // The empty end line is counted too.
    ++m_lineCount;
    emit progressed(m_lineCount);
    if (reply.kind == ReadoutReply::Kind::End) {
        end(Outcome::Completed);
        return;
    }
    emit lineReceived(dbase::fromWindows1252(reply.line));
}

void Readout::onTick()
{
    if (!m_running)
        return;
    switch (m_state) {
    case RequestState::InFlight:
        // After the third send without a reply, the read-out fails instead of sending a fourth.
        if (m_link.SendCount() >= MaxUnanswered)
            end(Outcome::Failed);
        else
            send(m_lineCount == 0 ? ReadoutRequest::First : ReadoutRequest::Again);
        return;
    case RequestState::Answered:
        if (m_lateReplies > 0) {
            // With a 2000 ms reply time and 500 ms since the reply, the timer is rearmed for 1500
            // ms; after that, Next goes even if replies are still owed.
            const qint64 left = m_replyTimeoutMs - m_sinceReply.elapsed();
            if (left > 0) {
                RearmTimer(m_link.Timer_txd(), int(left));
                return;
            }
        }
        send(ReadoutRequest::Next);
        return;
    case RequestState::None:
        send(ReadoutRequest::First);
        return;
    }
}

void Readout::send(ReadoutRequest request)
{
    m_state = RequestState::InFlight;
    SendReadoutRequest(m_link.frame(), m_link, m_log, request);
}

void Readout::end(Outcome outcome)
{
    m_running = false;
    m_state = RequestState::None;
    m_link.Timer_txd().stop();
    // A lost link is idle already, so only the other endings disconnect.
    if (outcome != Outcome::LinkLost)
        m_link.Disconnect();
    emit finished(outcome);
}
