/*
 * Wraps a QTcpSocket for one connection to the central. open picks an endpoint from the settings
 * and starts a connect timer, and send enciphers when encryption is on. Received bytes go to a
 * reply gatherer and, for listeners, to readArrived. Any error or timeout closes everything and
 * emits failed.
 */
#include "link/lan_connection.h"

#include <QMetaMethod>

namespace {

constexpr qint64 ReadChunkBytes = 4096;

} // namespace

LanConnection::LanConnection(QObject *parent)
    : QObject(parent)
{
    // A flood is taken a little at a time, so the window keeps answering.
    m_socket.setReadBufferSize(ReadChunkBytes);
    m_connectLimit.setSingleShot(true);
    connect(&m_connectLimit, &QTimer::timeout, this, &LanConnection::onError);
    connect(&m_socket, &QTcpSocket::connected, this, &LanConnection::onConnected);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &LanConnection::onError);
    connect(&m_socket, &QTcpSocket::readyRead, this, &LanConnection::onReadyRead);
}

LanConnection::~LanConnection()
{
    close();
}

std::optional<LanEndpoint> LanConnection::open(const LanSettings &settings, int connectLimitMs)
{
    // Opening always starts from a closed state, so a second open drops the first connection.
    close();
    const std::optional<LanEndpoint> endpoint = ChooseLanEndpoint(settings);
    if (!endpoint)
        return std::nullopt;
    if (endpoint->mayEncrypt)
        m_encryption.LoadLanEncryptionKey(settings);
    m_socket.connectToHost(endpoint->host, endpoint->port);
    // A timeout before connected reaches onError with the no-answer message.
    m_connectLimit.start(connectLimitMs);
    return endpoint;
}

void LanConnection::close()
{
    m_connectLimit.stop();
    m_wasConnected = false;
    m_socket.abort();
    m_gatherer.reset();
    m_encryption.reset();
}

void LanConnection::send(QByteArrayView frame)
{
    // The gatherer restarts with each frame sent, so a reply is collected only from bytes that
    // arrive after it.
    m_gatherer.reset();
    m_socket.write(m_encryption.isOn() ? m_encryption.encipherFrame(frame) : frame.toByteArray());
    // Handed to the system at once: a frame sent just before the link closes
    // (the keypad's release) still reaches the central.
    m_socket.flush();
}

void LanConnection::onReadyRead()
{
    const QByteArray bytes = m_socket.readAll();
    // The decrypted copy is made only when something listens, and a partial block at its end is
    // dropped. The gatherer always gets the raw bytes.
    if (isSignalConnected(QMetaMethod::fromSignal(&LanConnection::readArrived))) {
        QByteArray read = bytes;
        if (m_encryption.isOn()) {
            read.truncate(read.size() / LanEncryption::BlockBytes * LanEncryption::BlockBytes);
            m_encryption.DecryptReceived(read.data(), read.size());
        }
        emit readArrived(read);
    }
    if (const std::optional<QByteArray> reply = m_gatherer.add(bytes))
        emit replyReceived(*reply);
}

void LanConnection::onConnected()
{
    m_connectLimit.stop();
    m_wasConnected = true;
    emit connected();
}

void LanConnection::onError()
{
    // The message is chosen before close, because close clears m_wasConnected.
    const QString text =
        m_wasConnected ? QStringLiteral("Erreur connexion centrale") : QStringLiteral("Pas de réponse de la centrale");
    close();
    emit failed(text);
}
