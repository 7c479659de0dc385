#pragma once

// Before a central's configuration is read back, the reading form asks the
// central what it is and what is fitted to it. The three questions go one
// after the other once the access is granted; each reply is judged when it
// has come in whole (or when its time is up). A reply missing or refused
// ends the handshake with that question's message.

#include "transfer/read/hardware_replies.h"

#include <QObject>
#include <QString>

class SessionLink;

// Asks the three questions over a session link whose access has been
// granted and gathers the answers into a HardwareReport. Driven by the
// link's whole-reply event and the tick of its access timer: a whole reply
// brings the tick forward to the pause after a reception, and the tick
// judges the reply (or its absence) and asks the next question. One try per
// question.
class HardwareHandshake : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Completed, // the three replies taken; report() holds them
        Failed,    // a reply missing or wrong; the message names the question
        Stopped,   // the user stopped the session
    };
    Q_ENUM(Outcome)

    struct Timings {
        int replyTimeoutMs; // from a question to the tick that judges it
        int replyReadMs;    // from a whole reply to that tick
    };

    explicit HardwareHandshake(SessionLink &link, QObject *parent = nullptr);

    // The access has been granted: the first question goes now.
    void start(Timings timings);
    // The user's Stop: nothing more is asked; the link is the caller's.
    void stop();
    // The link failed or the modem session ended: the handshake ends quietly.
    void linkLost();

    bool running() const { return m_question != Question::None; }
    const HardwareReport &report() const { return m_report; }

signals:
    // `message` is the error box text of a failure, empty otherwise.
    void finished(HardwareHandshake::Outcome outcome, const QString &message);

private:
    enum class Question { None, Version, Relays, Modules };

    void ask(Question question);
    void onReplyArrived();
    void onTick();
    void end(Outcome outcome, const QString &message = {});

    SessionLink &m_link;
    Timings m_timings{};
    Question m_question = Question::None;
    HardwareReport m_report;
};
