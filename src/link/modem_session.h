#pragma once

#include <QByteArrayView>
#include <QObject>
#include <QPointer>
#include <QTimer>

class Com_rs232;
class LinkEnvironment;

// The modem call that outlives the remote call form: the reader open on the
// modem's port (SerialReader), the session flag, the last modem reply and
// the idle count. It is the one writer of RemoteSessionFlag, ModemResult
// and ConnectTimeLeft; the remote call form makes the call through it, the
// session forms run over it and the main window counts its idle time down.
class ModemSession : public QObject {
    Q_OBJECT
public:
    // The pauses of the hang-up, in milliseconds; tests shorten them.
    struct Delays {
        // Silence before and after "+++": a Hayes modem takes the escape
        // sequence only between two guard times of a second (S12), counted
        // on the line, so the program leaves a little more.
        int escapeGuardMs = 1100;
        // After "ATH" before DTR drops and the port closes.
        int hangUpMs = 1000;
    };

    static ModemSession &instance();

    Delays delays;

    // Opens the modem's port with a new reader (a leftover one goes first);
    // false, and no reader, when the port cannot be opened.
    bool openPort(LinkEnvironment &environment, const QString &portName);
    bool hasPort() const;
    // A modem command or a frame, straight to the port; nothing without a
    // reader.
    void send(QByteArrayView bytes);
    // What the modem or the central sent since the last send.
    QByteArrayView received() const;

    // CONNECT: the session is up and the idle count starts.
    void setUp();
    bool isUp() const;
    void clearModemResult();
    int modemResult() const;

    // The idle count: full again (600 s), stopped at 0, or set to end at
    // the next tick (closing the site).
    void restartIdleCount();
    void clearIdleCount();
    void expireAtNextTick();
    // One second has passed: the seconds left.
    int countDownIdle();

    // Hangs up: guard time, "+++" without CR, guard time, "ATH" and CR,
    // a pause, then DTR drops, the port closes and the session ends. The
    // reader wakes no form meanwhile. finished() follows, whatever the
    // modem does.
    void hangUp();
    bool isHangingUp() const { return m_hangUpStep != HangUpStep::None; }
    // Ends the session now: the port closes, the reader goes, the flag
    // clears and ended() follows (also when nothing was open).
    void end();

signals:
    // The session is over; every form that ran over it tidies itself.
    void ended();

private:
    enum class HangUpStep { None, Escape, Command, Drop };

    explicit ModemSession(QObject *parent = nullptr);
    void nextHangUpStep();

    QPointer<Com_rs232> m_reader; // the reader of the call, also in SerialReader
    QTimer m_hangUpTimer;
    HangUpStep m_hangUpStep = HangUpStep::None;
};
