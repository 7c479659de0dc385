#pragma once

#include "link/lan_encryption.h"
#include "link/link_environment.h"
#include "link/socket_reply_gatherer.h"

#include <QObject>
#include <QTcpSocket>
#include <QTimer>

// A framed TCP/IP connection to a central: opened on the site's chosen
// address, enciphered when the site asks for it (never over GPRS), its reads
// gathered into whole replies. A connection that is not made within the time
// limit fails as a refused one does.
class LanConnection : public QObject {
    Q_OBJECT
public:
    explicit LanConnection(QObject *parent = nullptr);
    ~LanConnection() override;

    // Starts connecting; nothing when the settings give no usable address.
    std::optional<LanEndpoint> open(const LanSettings &settings, int connectLimitMs);
    // Closes the connection and wipes the key.
    void close();

    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    bool encrypted() const { return m_encryption.isOn(); }
    // Sends one frame; a reply gathered before it is dropped.
    void send(QByteArrayView frame);

signals:
    void connected();
    void replyReceived(const QByteArray &reply);
    // Every read by itself, as the link test judges it: the bytes as they
    // came, or on an enciphered link their whole blocks deciphered from the
    // vector. Sent only while something listens.
    void readArrived(const QByteArray &bytes);
    // The connection was not made ("Pas de réponse de la centrale") or
    // failed afterwards ("Erreur connexion centrale"); it is closed.
    void failed(const QString &text);

private:
    void onConnected();
    void onError();
    void onReadyRead();

    QTcpSocket m_socket;
    QTimer m_connectLimit;
    LanEncryption m_encryption;
    SocketReplyGatherer m_gatherer{m_encryption};
    bool m_wasConnected = false;
};
