#include "transfer/send/send_sequencer.h"

#include "link/session_link.h"
#include "transfer/send/config_frame.h"

SendSequencer::SendSequencer(SessionLink &link, QObject *parent)
    : QObject(parent)
    , m_link(link)
{
    connect(&m_link, &SessionLink::replyArrived, this, &SendSequencer::onReplyArrived);
    connect(&m_link, &SessionLink::transferTick, this, &SendSequencer::onTick);
}

void SendSequencer::start(SendPlan plan)
{
    m_plan = std::move(plan);
    m_running = true;
    m_block = 0;
    m_frame = -1;
    m_state = FrameState::None;
    m_link.resetSendCount();
    // The reception of the access reply set the pause before the first frame.
    m_link.Timer_txd().start();
}

void SendSequencer::stop()
{
    if (m_running)
        end(Outcome::Stopped);
}

void SendSequencer::linkLost()
{
    if (m_running)
        end(Outcome::LinkLost);
}

const PlannedBlock *SendSequencer::currentBlock() const
{
    if (m_frame < 0 || m_block >= m_plan.blocks.size())
        return nullptr;
    return &m_plan.blocks[m_block];
}

// Judged as soon as a whole reply is in, before anything later can take
// its place in the receive buffer. Only an acknowledgement of the frame in
// flight counts; one in the pause after it is a duplicate.
void SendSequencer::onReplyArrived()
{
    if (!m_running || m_state != FrameState::InFlight || !IsAckFrame(m_link.received(), m_link.FrameAddress()))
        return;
    m_link.resetSendCount();
    m_state = FrameState::Acknowledged;
    emit progressed(currentBlock()->frames[m_frame].progress);
}

// A reply has come and the pause after it is over, or the reply time-out has
// passed: the frame in flight goes again, or the next one goes.
void SendSequencer::onTick()
{
    if (!m_running)
        return;
    if (m_state != FrameState::InFlight)
        sendNextFrame();
    else if (m_link.SendCount() >= MaxSends)
        end(Outcome::Failed);
    else
        m_link.SendFrame(m_wire);
}

void SendSequencer::sendNextFrame()
{
    if (m_frame >= 0 && m_frame + 1 < m_plan.blocks[m_block].frames.size()) {
        ++m_frame;
    } else {
        if (m_frame >= 0)
            ++m_block;
        if (m_block >= m_plan.blocks.size()) {
            end(Outcome::Completed);
            return;
        }
        m_frame = 0;
    }
    sendCurrentFrame();
    // The block is shown once its first frame is on its way, so that the
    // form's drawing (the gauge repaints at once) never holds the frame up.
    if (m_running && m_frame == 0)
        emit blockStarted(*currentBlock()->block, currentBlock()->gaugeMaximum);
}

void SendSequencer::sendCurrentFrame()
{
    m_state = FrameState::InFlight;
    FrameBuilder &builder = m_link.frame();
    SendConfigFrame(builder, m_link, currentBlock()->frames[m_frame].payload);
    m_wire = builder.Frame().toByteArray();
}

void SendSequencer::end(Outcome outcome)
{
    const PlannedBlock *block = currentBlock();
    const QString name = outcome == Outcome::Completed || !block ? QString() : block->block->listName;
    m_running = false;
    m_state = FrameState::None;
    m_link.Timer_txd().stop();
    if (outcome != Outcome::LinkLost)
        m_link.Disconnect();
    emit finished(outcome, name);
}
