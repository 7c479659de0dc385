/*
 * Plays a modem on a pseudo-terminal. Outside a call, each CR ends a command line, which is echoed
 * and answered. During a call, the program's bytes go to the central, and the central's writes
 * reach the program through the writer set in setCentral. A "+++" that arrives as one write after
 * a guard time of silence is held back. If nothing more comes within the guard time, the call
 * returns to command mode with "OK". If bytes do come within the guard time, the held "+++" is
 * sent on as data ahead of them.
 */
#include "sim/simulated_modem.h"

#include "sim/simulated_central.h"

SimulatedModem::SimulatedModem(QObject *parent)
    : QObject(parent)
{
    m_escapeTimer.setSingleShot(true);
    m_escapeTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_escapeTimer, &QTimer::timeout, this, &SimulatedModem::completeEscape);
    connect(&m_pty, &PseudoTerminal::bytesRead, this, &SimulatedModem::onBytes);
}

bool SimulatedModem::listenPty()
{
    m_clock.start();
    return m_pty.open();
}

void SimulatedModem::setCentral(SimulatedCentral *central)
{
    m_central = central;
    // The central's writes are dropped outside a call, so after an escape or a hang-up nothing it
    // sends reaches the program.
    central->attachToLine([this](const QByteArray &bytes) {
        if (m_inCall)
            m_pty.write(bytes);
    });
}

void SimulatedModem::ring()
{
    m_ringing = true;
    m_pty.write("\r\nRING\r\n");
}

void SimulatedModem::centralHangsUp()
{
    if (m_inCall)
        endCall();
}

QByteArray SimulatedModem::received() const
{
    QByteArray all;
    for (const Write &w : m_transcript)
        all += w.bytes;
    return all;
}

void SimulatedModem::onBytes(const QByteArray &bytes)
{
    const qint64 now = m_clock.elapsed();
    // The silence is measured before m_lastDataMs is moved to now, so it covers the gap before
    // this write.
    const qint64 silence = now - m_lastDataMs;
    m_transcript.append({now, bytes});
    m_lastDataMs = now;
    // For example, with a 1000 ms guard, "+++" at 5000 ms and the next bytes at 6200 ms, the
    // escape completes first, and those bytes are read as commands.
    if (m_escapePending && now - m_escapeAtMs >= m_escapeGuardMs)
        completeEscape(); // the guard time is over, whether its timer has run or not
    if (m_inCall) {
        QByteArray data = bytes;
        if (m_escapePending) {
            // Bytes within the guard time: the "+++" was data after all.
            m_escapePending = false;
            m_escapeTimer.stop();
            data.prepend("+++");
        } else if (bytes == "+++" && silence >= m_escapeGuardMs) {
            m_escapePending = true;
            m_escapeAtMs = now;
            m_escapeTimer.start(m_escapeGuardMs);
            return;
        }
        if (m_central)
            m_central->lineBytes(data);
        return;
    }
    for (char c : bytes) {
        if (c != '\r') {
            m_line += c;
            continue;
        }
        // Only CR ends a line. trimmed() drops the LF and spaces around it. The echo is sent even
        // for an empty line, which gets no answer.
        const QByteArray line = m_line.trimmed();
        m_line.clear();
        m_pty.write(line + "\r"); // echo
        if (!line.isEmpty())
            onCommandLine(line);
    }
}

void SimulatedModem::onCommandLine(const QByteArray &line)
{
    m_commands.append(line);
    const QByteArray command = line.toUpper();
    // Commands are compared in upper case, but they are recorded as typed.
    if (!command.startsWith("AT")) {
        answer("ERROR");
        return;
    }
    // A dial result that is not CONNECT is answered as set; an empty one goes through answer() and
    // gives silence.
    if (command.startsWith("ATD")) {
        if (m_dialResult.startsWith("CONNECT"))
            connectCall();
        else
            answer(m_dialResult);
        return;
    }
    if (command == "ATA") {
        if (m_ringing)
            connectCall();
        else
            answer("NO CARRIER");
        return;
    }
    if (command.startsWith("ATH"))
        m_ringing = false;
    answer(m_commandReply);
}

void SimulatedModem::answer(const QByteArray &text)
{
    if (!text.isEmpty())
        m_pty.write("\r\n" + text + "\r\n");
}

void SimulatedModem::connectCall()
{
    m_ringing = false;
    // When ATA connects while the dial result is, say, "BUSY", the modem reports "CONNECT 2400"
    // instead.
    answer(m_dialResult.startsWith("CONNECT") ? m_dialResult : QByteArray("CONNECT 2400"));
    m_inCall = true;
}

void SimulatedModem::completeEscape()
{
    // Either the timer or onBytes may complete or cancel the escape first, so a late call here
    // does nothing.
    if (!m_escapePending)
        return;
    m_escapePending = false;
    m_escapeTimer.stop();
    m_inCall = false;
    answer("OK");
}

void SimulatedModem::endCall()
{
    m_escapePending = false;
    m_escapeTimer.stop();
    m_inCall = false;
    answer("NO CARRIER");
}
