#pragma once

#include "sim/pseudo_terminal.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

class SimulatedCentral;

// A Hayes modem for the tests, on a pseudo-terminal. In command mode it
// echoes each command line and answers it (OK, ERROR, CONNECT with a speed,
// BUSY..., or nothing on demand); once a call is connected it carries the
// line to a simulated central, until "+++" framed by a second of silence on
// each side brings it back to command mode, or the central hangs up
// ("NO CARRIER"). It keeps a transcript of what the program sent, with the
// time of each write.
class SimulatedModem : public QObject {
    Q_OBJECT
public:
    struct Write {
        qint64 atMs; // since the modem opened
        QByteArray bytes;
    };

    explicit SimulatedModem(QObject *parent = nullptr);

    bool listenPty();
    QString devicePath() const { return m_pty.devicePath(); }
    // Waits up to `ms` until bytes the program wrote are on the line,
    // without taking them.
    bool waitForBytes(int ms) const { return m_pty.waitForBytes(ms); }
    // The central at the far end of every call.
    void setCentral(SimulatedCentral *central);

    // How the modem answers: the initialisation and other commands (an
    // empty text: silence), and the dialling (a result such as
    // "CONNECT 2400", "BUSY", "NO CARRIER"; empty: silence).
    void setCommandReply(const QByteArray &reply) { m_commandReply = reply; }
    void setDialResult(const QByteArray &result) { m_dialResult = result; }
    // The guard time around "+++" that the modem asks for.
    void setEscapeGuardMs(int ms) { m_escapeGuardMs = ms; }

    // An incoming call: "RING"; "ATA" then connects.
    void ring();
    // The central hangs up: "NO CARRIER" and back to command mode.
    void centralHangsUp();
    // The line vanishes, as a pulled USB adapter.
    void vanish() { m_pty.close(); }

    bool inCall() const { return m_inCall; }
    const QList<Write> &transcript() const { return m_transcript; }
    // Everything the program sent, in one text.
    QByteArray received() const;
    // The command lines taken in command mode, without their CR.
    const QList<QByteArray> &commands() const { return m_commands; }

private:
    void onBytes(const QByteArray &bytes);
    void onCommandLine(const QByteArray &line);
    void answer(const QByteArray &text);
    void connectCall();
    void endCall();
    void completeEscape();

    PseudoTerminal m_pty;
    SimulatedCentral *m_central = nullptr;
    QByteArray m_commandReply = "OK";
    QByteArray m_dialResult = "CONNECT 2400";
    int m_escapeGuardMs = 1000;

    QElapsedTimer m_clock;
    QList<Write> m_transcript;
    QList<QByteArray> m_commands;
    QByteArray m_line;
    bool m_inCall = false;
    bool m_ringing = false;
    qint64 m_lastDataMs = 0;
    bool m_escapePending = false; // "+++" came after a guard time
    qint64 m_escapeAtMs = 0;
    QTimer m_escapeTimer; // runs out the guard time after "+++"
};
