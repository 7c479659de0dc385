#pragma once

// Reads one of the central's text logs over a session link once the central
// has granted access: one request in flight at a time, each answered line
// handed on, until the central's empty line ends the log. A request without
// a valid reply within the link's reply time goes again; the third in a row
// without one ends the read-out in failure, the lines already read kept.
//
// Replies carry no sequence number, so a late one is told apart by counting
// (as the sending does): a request sent k times may still draw k - 1 late
// replies once one has come. The next request waits until they have come or
// a reply time has passed quietly, so that none of them is taken for the
// next line.

#include "transfer/read/readout_reply.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class SessionLink;

class Readout : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Completed, // the central's empty line came
        Failed,    // MaxUnanswered requests in a row went without a valid reply
        Stopped,   // the user stopped the read-out
        LinkLost,  // the connection or the modem session ended under it
    };
    static constexpr int MaxUnanswered = 3;

    // `replyTimeoutMs` is how long late replies are waited for.
    Readout(SessionLink &link, ReadoutLog log, int replyTimeoutMs, QObject *parent = nullptr);

    // The access has been granted: the first request goes at the link's next
    // transfer tick, which this starts.
    void start();
    // The user's Stop: the link goes idle, nothing more is asked.
    void stop();
    // The link failed or the modem session ended; the link is idle already.
    void linkLost();

    bool running() const { return m_running; }
    // Valid replies of this read-out, the final empty one included.
    int ReadoutLineCount() const { return m_lineCount; }

signals:
    void lineReceived(const QString &line);
    // A valid reply came; `lineCount` as ReadoutLineCount().
    void progressed(int lineCount);
    void finished(Readout::Outcome outcome);

private:
    enum class RequestState { None, InFlight, Answered };

    void onReplyArrived();
    void onTick();
    void send(ReadoutRequest request);
    void end(Outcome outcome);

    SessionLink &m_link;
    ReadoutLog m_log;
    int m_replyTimeoutMs;
    bool m_running = false;
    int m_lineCount = 0;
    RequestState m_state = RequestState::None;
    int m_lateReplies = 0; // replies still owed to the request answered
    QElapsedTimer m_sinceReply;
};
