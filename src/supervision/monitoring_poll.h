#pragma once

// The request cycle shared by the supervision displays (inputs, module
// states, sector commands, output tests): one line out at a time, sent by
// the display's tick, its reply awaited for a time-out. A polling request
// left without its reply goes out again at the next tick, for as long as the
// display is shown: after three in a row left without their answer (no reply,
// or only replies that answer nothing) the display says that the central does
// not answer, and takes up again by itself at its next answer.
// The commands the installer confirms wait their turn in the order confirmed,
// one per output or sector; a command draws no reply, so the next line goes a
// tick after it. Those still waiting when the display closes go then; those
// the session can no longer carry are dropped, and the installer is told.
// Nothing here draws: each display's form binds its controls to the display
// and redraws on changed().

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class MonitoringSession;

// How a display reaches the central: through the monitoring session in the
// program, through a stand-in where no connection is wanted.
struct MonitoringChannel {
    std::function<void(const QByteArray &body)> sendEvent;
    std::function<bool()> loggedIn;
};
MonitoringChannel SessionChannel(MonitoringSession &session);

// In milliseconds; tests shorten them.
struct MonitoringPollDelays {
    int tick = 100;           // the pace of the cycle once a reply has come
    int replyTimeout = 5000;  // how long a line's reply is awaited
};

class MonitoringPoll : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxUnanswered = 3;
    static constexpr int PauseTicks = 50;

    MonitoringPoll(MonitoringChannel channel, MonitoringPollDelays delays, QObject *parent = nullptr);

    // Starts the cycle (the form is shown) and stops it (the form closes),
    // sending the commands still waiting first.
    virtual void start();
    void stop();

    // A reply line's payload, from its byte 0.
    void OnReply(QByteArrayView payload);
    // The display's tick: `Timer_Demande` runs it.
    void Timer_DemandeTimer();

    // Three polling requests in a row went without their answer, and none has
    // come since; the requests still go.
    bool centralSilent() const { return m_unanswered >= MaxUnanswered; }
    bool running() const { return Timer_Demande.isActive(); }

    QTimer Timer_Demande;

signals:
    // What the display shows has changed.
    void changed();
    // Confirmed commands that will never reach the central (the session has
    // ended), each as its confirmation named it; the display no longer shows them.
    void commandsNotSent(const QStringList &commands);

protected:
    // What the line out awaits.
    enum class Awaiting {
        Nothing, // no line out, or one that draws no reply (test lines, commands)
        Reply,   // a polling request: its own reply
    };

    // What a reply was to the display.
    enum class Taken {
        Nothing, // not one it takes: nothing changed
        Stored,  // it holds what the reply told
        Answer,  // that, and the reply answers the line out: the cycle moves on
    };

    // The tick's work: sends the next line, or counts a pause.
    virtual void step() = 0;
    // Every reply of the central: the display takes what the reply names,
    // wherever its cycle stands, and tells whether it answers the line out
    // (`awaiting()`).
    virtual Taken takeReply(QByteArrayView payload) = 0;

    void sendRequest(const QByteArray &body) { send(body, Awaiting::Reply); }
    void sendUnawaited(const QByteArray &body) { send(body, Awaiting::Nothing); }
    Awaiting awaiting() const { return m_awaiting; }
    // The user's "Rafraîchir": the cycle runs again, from the start that the
    // display has set.
    void restart();

    // A confirmed command for `target` (an output, a sector) and the text of
    // its confirmation: it waits behind those confirmed before it, or takes
    // the place of the one still waiting for the same target. With the
    // session ended it is dropped at once.
    void queueCommandLine(int target, const QByteArray &body, const QString &text);
    bool hasWaitingCommands() const { return !m_commands.isEmpty(); }
    // Sends the first command waiting.
    void sendNextCommand();
    // What the display shows of a command: it has gone, or it never will.
    virtual void commandSent(int target) { Q_UNUSED(target); }
    virtual void commandDropped(int target) { Q_UNUSED(target); }

private:
    struct Command {
        int target;
        QByteArray body;
        QString text;
    };

    void send(const QByteArray &body, Awaiting awaiting);
    void dropWaitingCommands();

    MonitoringChannel m_channel;
    MonitoringPollDelays m_delays;
    Awaiting m_awaiting = Awaiting::Nothing;
    int m_unanswered = 0; // polling requests in a row left without their answer
    QList<Command> m_commands; // confirmed, not yet sent, in the order confirmed
};
