/*
 * Keeps one modem call alive across forms. A single instance owns the serial reader opened on the
 * modem's port and writes the globals RemoteSessionFlag, ModemResult and ConnectTimeLeft, which
 * other code reads. openPort replaces any earlier reader and wires its signals: line activity
 * refills the idle count, while modem replies, a lost carrier or a lost port land in ModemResult.
 * hangUp runs the escape, ATH and drop steps on one single-shot timer, and every path finishes in
 * end(), which lets the reader go and emits ended().
 */
#include "link/modem_session.h"

#include "link/com_rs232.h"
#include "link/link_globals.h"

ModemSession &ModemSession::instance()
{
    // A function-local static, built on the first call and shared by every caller afterwards.
    static ModemSession session;
    return session;
}

ModemSession::ModemSession(QObject *parent)
    : QObject(parent)
{
    m_hangUpTimer.setSingleShot(true);
    m_hangUpTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_hangUpTimer, &QTimer::timeout, this, &ModemSession::nextHangUpStep);
}

bool ModemSession::openPort(LinkEnvironment &environment, const QString &portName)
{
    // A reader left from an earlier call is dropped first, and ended() is emitted even if nothing
    // was open.
    end();
    auto *reader = new Com_rs232(environment);
    if (!reader->OpenModemPort(portName)) {
        delete reader;
        return false;
    }
    // The same reader goes both to the global that other code reads and to the guarded pointer
    // that end() clears.
    SerialReader = m_reader = reader;
    connect(reader, &Com_rs232::lineActivity, this, [] { ConnectTimeLeft = ConnectTimeFull; });
    connect(reader, &Com_rs232::modemReplied, this, [](int reply) { ModemResult = reply; });
    // A pulled adapter ends the call as a lost carrier does.
    connect(reader, &Com_rs232::carrierLost, this, [] { ModemResult = ModemNoCarrier; });
    connect(reader, &Com_rs232::portLost, this, [] { ModemResult = ModemNoCarrier; });
    return true;
}

bool ModemSession::hasPort() const
{
    return m_reader && m_reader->isPortOpen();
}

void ModemSession::send(QByteArrayView bytes)
{
    if (m_reader)
        m_reader->Send(bytes);
}

QByteArrayView ModemSession::received() const
{
    return m_reader ? m_reader->receivedBytes() : QByteArrayView();
}

void ModemSession::setUp()
{
    RemoteSessionFlag = 1;
}

bool ModemSession::isUp() const
{
    return RemoteSessionFlag == 1;
}

void ModemSession::clearModemResult()
{
    ModemResult = ModemNone;
}

int ModemSession::modemResult() const
{
    return ModemResult;
}

void ModemSession::restartIdleCount()
{
    ConnectTimeLeft = ConnectTimeFull;
}

void ModemSession::clearIdleCount()
{
    ConnectTimeLeft = 0;
}

void ModemSession::expireAtNextTick()
{
    ConnectTimeLeft = 1;
}

// Pre-decrement: a count of 1 returns 0, which is how expireAtNextTick ends the session on the
// next tick.
int ModemSession::countDownIdle()
{
    return --ConnectTimeLeft;
}

void ModemSession::hangUp()
{
    // A second call while the steps run is ignored, so the sequence is never restarted mid-way.
    if (isHangingUp())
        return;
    if (m_reader)
        m_reader->OwnerCode = 0;
    m_hangUpStep = HangUpStep::Escape;
    // The first guard time of silence passes before "+++" is sent in nextHangUpStep.
    m_hangUpTimer.start(delays.escapeGuardMs);
}

void ModemSession::nextHangUpStep()
{
    switch (m_hangUpStep) {
    case HangUpStep::Escape:
        send("+++");
        m_hangUpStep = HangUpStep::Command;
        m_hangUpTimer.start(delays.escapeGuardMs);
        break;
    case HangUpStep::Command:
        send("ATH\r");
        m_hangUpStep = HangUpStep::Drop;
        m_hangUpTimer.start(delays.hangUpMs);
        break;
    case HangUpStep::Drop:
    // A timeout with no step under way still ends the session rather than leaving the port open.
    case HangUpStep::None:
        end();
        break;
    }
}

void ModemSession::end()
{
    m_hangUpTimer.stop();
    m_hangUpStep = HangUpStep::None;
    RemoteSessionFlag = 0;
    if (Com_rs232 *reader = m_reader) {
        m_reader = nullptr;
        // SerialReader is cleared only when it still points at this call's reader, so a reader set
        // there by other code is left alone.
        if (SerialReader == reader)
            SerialReader = nullptr;
        reader->OwnerCode = 0;
        reader->DropLineAndStop();
        // The reader may be in the middle of reporting to us.
        reader->disconnect(this);
        // Deferred deletion, because the reader may be inside one of its own signals when end()
        // runs.
        reader->deleteLater();
    }
    emit ended();
}
