#include "link/link_transport.h"

#include "link/com_rs232.h"
#include "link/link_environment.h"
#include "link/link_globals.h"
#include "link/socket_reply_gatherer.h"

namespace {

// Relays the reader's wake-ups meant for this form.
void ForwardWakeUps(LinkTransport &transport, Com_rs232 *reader, int ownerCode)
{
    if (!reader)
        return;
    QObject::connect(reader, &Com_rs232::ownerWakeUp, &transport, [&transport, ownerCode](int woken) {
        if (woken == ownerCode)
            emit transport.replyArrived();
    });
}

} // namespace

SerialTransport::SerialTransport(Com_rs232 &reader, int ownerCode, QObject *parent)
    : LinkTransport(parent)
    , m_reader(&reader)
{
    ForwardWakeUps(*this, m_reader, ownerCode);
    // A pulled adapter or a closed far end ends the session at once, rather
    // than after every resend has waited out its reply time-out.
    connect(m_reader, &Com_rs232::portLost, this, [this] {
        emit failed(QStringLiteral("Liaison perdue avec la centrale : le port %1 ne répond plus.")
                        .arg(m_reader ? m_reader->portName() : QString()));
    });
}

QString SerialTransport::failureTitle() const
{
    return QStringLiteral("Erreur liaison série");
}

bool SerialTransport::open()
{
    if (!m_reader || !m_reader->OpenCentralePort())
        return false;
    emit connected();
    return true;
}

void SerialTransport::release()
{
    if (m_reader)
        m_reader->Stop();
}

void SerialTransport::send(QByteArrayView frame)
{
    if (m_reader)
        m_reader->Send(frame);
}

QByteArrayView SerialTransport::received() const
{
    return m_reader ? m_reader->receivedBytes() : QByteArrayView();
}

ModemTransport::ModemTransport(int ownerCode, QObject *parent)
    : LinkTransport(parent)
{
    ForwardWakeUps(*this, SerialReader, ownerCode);
}

// The call's port is open already; a session whose call has gone (or whose
// adapter was pulled) cannot open.
bool ModemTransport::open()
{
    if (RemoteSessionFlag != 1 || !SerialReader || !SerialReader->isPortOpen())
        return false;
    emit connected();
    return true;
}

// SerialReader is looked up at every use: the call may have ended, and its
// reader gone, since the form opened.
void ModemTransport::send(QByteArrayView frame)
{
    if (SerialReader)
        SerialReader->Send(frame);
}

QByteArrayView ModemTransport::received() const
{
    return SerialReader ? SerialReader->receivedBytes() : QByteArrayView();
}

QString ModemTransport::failureTitle() const
{
    return QStringLiteral("Erreur modem");
}

TcpTransport::TcpTransport(LinkEnvironment &environment, int connectLimitMs, QObject *parent)
    : LinkTransport(parent)
    , m_environment(environment)
    , m_connectLimitMs(connectLimitMs)
{
    connect(&m_socket, &LanConnection::connected, this, &LinkTransport::connected);
    connect(&m_socket, &LanConnection::failed, this, &LinkTransport::failed);
    connect(&m_socket, &LanConnection::replyReceived, this, [this](const QByteArray &reply) {
        // One read event holds one reply; it replaces the previous one.
        m_reply = reply.left(SocketReplyGatherer::MaxReplyBytes);
        emit replyArrived();
    });
}

bool TcpTransport::open()
{
    m_socket.close();
    m_reply.clear();
    const std::optional<LanSettings> settings = m_environment.lanSettings();
    if (!settings)
        return false;
    const std::optional<LanEndpoint> endpoint = m_socket.open(*settings, m_connectLimitMs);
    if (!endpoint)
        return false;
    m_overInternet = endpoint->overInternet;
    return true;
}

QString TcpTransport::failureTitle() const
{
    return QStringLiteral("Erreur TCP/IP");
}

void TcpTransport::close()
{
    m_socket.close();
}

void TcpTransport::send(QByteArrayView frame)
{
    // A stale reply is never taken for the answer to this frame.
    m_reply.clear();
    if (m_socket.isConnected())
        m_socket.send(frame);
}
