#pragma once

// The request cycle shared by the supervision displays (inputs, module
// states, sector commands, output tests): one line out at a time, sent by
// the display's tick, its reply awaited for a time-out. A polling request
// left without its reply goes out again at the next tick, for as long as the
// display is shown: after three in a row left without their answer (no reply,
// or only replies that answer nothing) the display says that the central does
// not answer, and takes up again by itself at its next answer.
// The central takes each read of the connection as one line: every line is a
// write of its own, and follows the line before (this display's or another
// sender's on the connection) only once the central has replied since, or
// the reply time-out has passed. So a line after a command or a test line,
// which draw no reply, waits for the next reply or the time-out.
// The commands the installer confirms wait their turn in the order confirmed,
// one per output or sector; also at the close: the display stays, telling
// how many remain, until they have gone at that pace. Those the central can
// no longer be sent (the session has ended, or the central has stopped
// answering) are dropped, and the installer is told; no command is taken
// meanwhile.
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
    // MonitoringSession::unansweredFor: how long the last line on the
    // connection has gone without a reply since, -1 once one has come.
    std::function<qint64()> unansweredFor;
};
MonitoringChannel SessionChannel(MonitoringSession &session);

// In milliseconds; tests shorten them.
struct MonitoringPollDelays {
    int tick = 100;           // the pace of the cycle once a reply has come
    int replyTimeout = 5000;  // how long a line's reply is awaited, or the central's
                              // reading of a line that draws none
};

class MonitoringPoll : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxUnanswered = 3;
    static constexpr int PauseTicks = 50;

    MonitoringPoll(MonitoringChannel channel, MonitoringPollDelays delays, QObject *parent = nullptr);

    // Starts the cycle (the form is shown).
    virtual void start();
    // The form closes. With commands still waiting and the session up, the
    // cycle goes on sending them at the lines' pace, and nothing else; it
    // stops after the last. Otherwise it stops at once, those waiting dropped
    // and told. stopped() follows either way.
    void stop();
    bool closing() const { return m_phase == Phase::Closing; }

    // A reply line's payload, from its byte 0.
    void OnReply(QByteArrayView payload);
    // The display's tick: `Timer_Demande` runs it.
    void Timer_DemandeTimer();
    // The session has ended while the display is shown (the central closed
    // or reset the connection, or it failed): the cycle stops for good.
    void OnSessionEnded();

    // Three polling requests in a row went without their answer, and none has
    // come since; the requests still go.
    bool centralSilent() const { return m_unanswered >= MaxUnanswered; }
    bool sessionLost() const { return m_sessionLost; }
    bool running() const { return Timer_Demande.isActive(); }
    // Whether the installer may confirm a command now: not while closing, nor
    // with the session ended or the central silent.
    bool takesCommands() const;
    // What the display says of its link to the central: "Connexion perdue.",
    // "Envoi des commandes en attente : 3." (how many remain to be sent) or
    // "La centrale ne répond pas."; empty while all goes well.
    QString linkText() const;

    QTimer Timer_Demande;

signals:
    // What the display shows has changed.
    void changed();
    // Confirmed commands that will never reach the central, each as its
    // confirmation named it, and why ("Connexion perdue", "La centrale ne
    // répond pas"); the display no longer shows them.
    void commandsNotSent(const QStringList &commands, const QString &why);
    // The cycle has stopped after stop(): the form may close.
    void stopped();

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
    // the place of the one still waiting for the same target. Only while the
    // display takes commands.
    void queueCommandLine(int target, const QByteArray &body, const QString &text);
    bool hasWaitingCommands() const { return !m_commands.isEmpty(); }
    // Sends the first command waiting.
    void sendNextCommand();
    // What the display shows of a command: it has gone, or it never will.
    virtual void commandSent(int target) { Q_UNUSED(target); }
    virtual void commandDropped(int target) { Q_UNUSED(target); }
    // The central can no longer be heard: no command sent is shown as on its way.
    virtual void forgetCommandsSent() {}

private:
    enum class Phase { Running, Closing, Stopped };
    struct Command {
        int target;
        QByteArray body;
        QString text;
    };

    void send(const QByteArray &body, Awaiting awaiting);
    void dropWaitingCommands(const QString &why);
    void sendWaitingCommand();
    void finishStop();
    // How long before a line may follow the last one on the connection.
    int lineWait() const;

    MonitoringChannel m_channel;
    MonitoringPollDelays m_delays;
    Phase m_phase = Phase::Running;
    bool m_sessionLost = false;
    Awaiting m_awaiting = Awaiting::Nothing;
    int m_unanswered = 0; // polling requests in a row left without their answer
    QList<Command> m_commands; // confirmed, not yet sent, in the order confirmed
};

// Routes the session's replies and its end to the display.
void AttachToSession(MonitoringPoll &display, MonitoringSession &session);
