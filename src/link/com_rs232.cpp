#include "link/com_rs232.h"

#include "link/link_environment.h"
#include "link/link_frame.h"
#include "link/modem_reply.h"

#include <QRegularExpression>
#include <QSerialPortInfo>

#include <algorithm>

namespace {

constexpr quint8 CR = 0x0D;
// After an overflow without SOH the newest half of the buffer is kept.
constexpr int KeptOnOverflow = 127;

std::optional<bool> PortCarrier(QSerialPort &port)
{
    const QSerialPort::PinoutSignals pins = port.pinoutSignals();
    if (port.error() != QSerialPort::NoError) {
        port.clearError();
        return std::nullopt;
    }
    return pins.testFlag(QSerialPort::DataCarrierDetectSignal);
}

} // namespace

QStringList SystemSerialPorts()
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << info.systemLocation();
    names.sort();
    return names;
}

QString serialDeviceName(const QString &storedName)
{
    static const QRegularExpression dosName(QStringLiteral("^COM([1-9])$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = dosName.match(storedName.trimmed());
    if (m.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(m.captured(1).toInt() - 1);
    return storedName.trimmed();
}

Com_rs232::Com_rs232(LinkEnvironment &environment, QObject *parent)
    : QObject(parent)
    , m_environment(environment)
    , m_carrierProbe(PortCarrier)
{
    m_carrierTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_port, &QSerialPort::readyRead, this, &Com_rs232::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &Com_rs232::onPortError);
    connect(&m_carrierTimer, &QTimer::timeout, this, &Com_rs232::pollCarrier);
}

Com_rs232::~Com_rs232()
{
    Stop();
}

bool Com_rs232::OpenCentralePort()
{
    if (m_port.isOpen())
        return true;
    const QString name = m_environment.comPort().trimmed();
    if (openPort(serialDeviceName(name), CentraleBaudRate, CentraleEventChar))
        return true;
    m_environment.showMessage(name, QStringLiteral("Erreur ouverture ou utilisé."), true);
    return false;
}

bool Com_rs232::OpenModemPort(const QString &portName)
{
    if (!openPort(serialDeviceName(portName), ModemBaudRate, ModemEventChar))
        return false;
    // Held on for the whole call; a port without the lines (a pseudo-terminal)
    // still carries the call.
    m_port.setDataTerminalReady(true);
    m_port.setRequestToSend(true);
    m_port.clearError();
    return true;
}

bool OpenSerialPort(QSerialPort &port, const QString &deviceName, int baudRate)
{
    port.setPortName(deviceName);
    const bool ready = !deviceName.isEmpty() && port.open(QIODevice::ReadWrite) && port.setBaudRate(baudRate) &&
                       port.setDataBits(QSerialPort::Data8) && port.setParity(QSerialPort::NoParity) &&
                       port.setStopBits(QSerialPort::OneStop) && port.setFlowControl(QSerialPort::NoFlowControl);
    if (!ready && port.isOpen())
        port.close();
    return ready;
}

bool Com_rs232::openPort(const QString &deviceName, int baudRate, char eventChar)
{
    m_carrierTimer.stop();
    if (!OpenSerialPort(m_port, deviceName, baudRate))
        return false;
    m_deviceName = deviceName;
    m_eventChar = eventChar;
    m_port.clear(QSerialPort::AllDirections);
    m_port.clearError();
    RxCount = 0;
    watchCarrier();
    return true;
}

// Only a change of the line counts, so a port that never had a carrier (a
// plain cable to the central) is never taken for a lost call.
void Com_rs232::watchCarrier()
{
    m_carrierTimer.stop();
    if (!m_port.isOpen())
        return;
    if (const std::optional<bool> present = m_carrierProbe(m_port)) {
        m_carrierPresent = *present;
        m_carrierTimer.start(CarrierPollMs);
    }
}

void Com_rs232::setCarrierProbe(CarrierProbe probe)
{
    m_carrierProbe = std::move(probe);
    watchCarrier();
}

void Com_rs232::Stop()
{
    ClosePortHandle();
}

void Com_rs232::DropLineAndStop()
{
    if (m_port.isOpen()) {
        m_port.flush();
        m_port.setDataTerminalReady(false);
    }
    ClosePortHandle();
}

void Com_rs232::ClosePortHandle()
{
    m_carrierTimer.stop();
    if (m_port.isOpen())
        m_port.close();
}

void Com_rs232::Send(QByteArrayView bytes)
{
    clearReceived();
    if (!m_port.isOpen())
        return;
    m_port.clear(QSerialPort::AllDirections);
    m_port.clearError();
    // A failed write is not reported: the session's reply time-out catches it.
    if (m_port.write(bytes.data(), bytes.size()) != bytes.size())
        m_port.clearError();
    // Handed to the port now rather than at the event loop's next turn.
    m_port.flush();
}

void Com_rs232::onReadyRead()
{
    // Nothing goes to RxBuffer before the event character has come, as with
    // a port that wakes its reader on that character only.
    const QByteArray held = m_port.peek(m_port.bytesAvailable());
    if (!held.contains(m_eventChar) && held.size() < MaxHeldBytes)
        return;
    ReceiveBytes(m_port.readAll());
}

void Com_rs232::onPortError(QSerialPort::SerialPortError error)
{
    // A vanished adapter keeps reporting a readable port that fails: close it
    // at once rather than spin. A local session's time-out reports the
    // silence; a modem session ends on portLost.
    if ((error == QSerialPort::ReadError || error == QSerialPort::ResourceError) && m_port.isOpen()) {
        ClosePortHandle();
        emit portLost();
    }
}

void Com_rs232::pollCarrier()
{
    const std::optional<bool> present = m_carrierProbe(m_port);
    if (!present) {
        m_carrierTimer.stop();
        return;
    }
    if (m_carrierPresent && !*present)
        MarkCarrierLost();
    m_carrierPresent = *present;
}

void Com_rs232::ReceiveBytes(QByteArrayView chunk)
{
    quint8 lastTerminator = 0;
    for (const char c : chunk) {
        const quint8 b = quint8(c);
        if (b == FrameSoh)
            RxCount = 0; // a frame always starts at index 0
        if (RxCount == RxBufferSize) {
            std::copy(RxBuffer.end() - KeptOnOverflow, RxBuffer.end(), RxBuffer.begin());
            RxCount = KeptOnOverflow;
        }
        if (b == FrameEot || b == CR)
            lastTerminator = b;
        RxBuffer[RxCount++] = b;
    }
    if (lastTerminator == 0)
        return;
    emit lineActivity();
    if (lastTerminator == CR)
        ParseModemReply();
    if (OwnerCode != 0)
        emit ownerWakeUp(OwnerCode);
}

bool Com_rs232::CheckRemoteFrame() const
{
    const QByteArrayView received = receivedBytes();
    return !received.isEmpty() && quint8(received[0]) == FrameSoh && CheckReplyChecksum(received, ModemFrameAddress);
}

void Com_rs232::ParseModemReply()
{
    // Text without a known reply (an echoed command) stays, and the next
    // chunk is matched together with it. A frame of the call is no modem
    // text, but what the modem says after it is ("NO CARRIER" when the
    // central hangs up).
    QByteArrayView text = receivedBytes();
    if (CheckRemoteFrame())
        text = text.sliced(std::min(text.size(), text.indexOf(char(FrameEtx)) + FrameTrailerLength));
    const ModemReply reply = FindModemReply(text);
    if (reply == ModemNone)
        return;
    clearReceived();
    if (m_port.isOpen())
        m_port.clear(QSerialPort::Input);
    emit modemReplied(reply);
}

void Com_rs232::MarkCarrierLost()
{
    emit carrierLost();
}

QByteArrayView Com_rs232::receivedBytes() const
{
    return QByteArrayView(reinterpret_cast<const char *>(RxBuffer.data()), RxCount);
}

void Com_rs232::clearReceived()
{
    RxCount = 0;
    RxBuffer[0] = 0;
}
