#pragma once

// Sends a prepared plan over a session link once the central has granted
// access: one frame in flight at a time, in the plan's order; the next frame
// goes after the central's acknowledgement and the link's pause after each
// reception. A frame without acknowledgement is sent again with the same
// bytes, and the fifth send without one ends the send in failure.
//
// Acknowledgements carry no sequence number. A frame goes again only after
// a reply that was no acknowledgement (the central answered that send) or
// after a whole reply time-out without one, so an earlier send of it is owed
// nothing: the acknowledgement that comes next is the frame's, and the next
// frame follows after the link's pause. An acknowledgement that comes in
// that pause, the late duplicate of an earlier send, is dropped rather than
// taken for the next frame's. One later still cannot be told from the next
// frame's own: waiting a whole time-out for it after every resend would
// make each lost acknowledgement cost two.

#include "transfer/send/send_plan.h"

#include <QObject>

class SessionLink;

class SendSequencer : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Completed, // every frame acknowledged
        Failed,    // a frame went MaxSends times without acknowledgement
        Stopped,   // the user stopped the send
        LinkLost,  // the connection or the modem session ended under it
    };
    static constexpr int MaxSends = 5;

    explicit SendSequencer(SessionLink &link, QObject *parent = nullptr);

    // The access has been granted: the first frame goes at the link's next
    // transfer tick, which this starts.
    void start(SendPlan plan);
    // The user's Stop: the link goes idle, nothing more is sent.
    void stop();
    // The link failed or the modem session ended; the link is idle already.
    void linkLost();

    bool running() const { return m_running; }
    const SendPlan &plan() const { return m_plan; }
    // The block being sent; nullptr when none.
    const PlannedBlock *currentBlock() const;

signals:
    // A block's first frame has gone: the form shows the block.
    void blockStarted(const ConfigBlock &block, int gaugeMaximum);
    void progressed(int position);
    // `block` is the list name of the block being sent when it ended; empty
    // after a complete send.
    void finished(SendSequencer::Outcome outcome, const QString &block);

private:
    enum class FrameState { None, InFlight, Acknowledged };

    void onReplyArrived();
    void onTick();
    void sendNextFrame();
    void sendCurrentFrame();
    void end(Outcome outcome);

    SessionLink &m_link;
    SendPlan m_plan;
    bool m_running = false;
    int m_block = 0;
    int m_frame = -1;  // index in the current block; -1 before its first frame
    QByteArray m_wire; // the frame as sent, for identical resends
    FrameState m_state = FrameState::None;
};
