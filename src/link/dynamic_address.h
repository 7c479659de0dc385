#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class QTcpSocket;
class QTimer;

// The account with which a dynamic-address service is asked for the
// current address of one site's central.
struct ServiceAccount {
    QString service; // host name or address of the service
    QString user;
    QString password;
    QString site; // name under which the central reports itself
};

// The service's request: one HTTP/1.1 GET on port 80 with Basic
// authorization. Texts go out in the program's code page; the site name is
// percent-encoded, so no entry can add a header or end the request early.
QByteArray BuildServiceRequest(const ServiceAccount &account);

// The body of a whole answer (what follows the first blank line), cut to
// the 79 characters the program keeps; nothing when the answer has no blank
// line.
std::optional<QByteArray> ServiceAnswerBody(const QByteArray &answer);

// The address and port in a body: the address from character 11 up to the
// first comma, the port after the first "port ".
QString ParseServiceAddress(const QString &body);
QString ParseServicePort(const QString &body);

// One request to a dynamic-address service. The answer is gathered until
// the service closes the connection or the length its headers announce has
// come; a time limit ends a service that does neither. The client never
// connects again by itself.
class DynamicAddressClient : public QObject {
    Q_OBJECT
public:
    // Port of the service, and how long one request may take.
    static constexpr quint16 ServicePort = 80;
    static constexpr int DefaultTimeLimitMs = 10000;
    // An answer this long or longer is not a service's answer.
    static constexpr int AnswerLimit = 1024;

    explicit DynamicAddressClient(QObject *parent = nullptr);
    ~DynamicAddressClient() override;

    void setTimeLimit(int ms);
    void setPort(quint16 port) { m_port = port; }

    // Starts one request; a request under way is abandoned first.
    void start(const ServiceAccount &account);
    void abort();
    bool isRunning() const;

signals:
    // The request has ended: `message` is what the user is shown (the body,
    // or an error), `body` the kept body of a good answer, else empty.
    void finished(const QString &message, const QByteArray &body);

private:
    void onConnected();
    void onReadyRead();
    void onDisconnected();
    void onError();
    void onTimeLimit();
    bool answerComplete() const;
    void takeAnswer();
    void finish(const QString &message, const QByteArray &body = {});

    QTcpSocket *m_socket;
    QTimer *m_timeLimit;
    quint16 m_port = ServicePort;
    QByteArray m_request;
    QByteArray m_received;
    bool m_running = false;
};

// The texts the service dialog shows.
namespace ServiceMessages {
inline const QString NoAnswer = QStringLiteral("Erreur pas de réponse du service");
inline const QString ConnectionError = QStringLiteral("Erreur connexion service");
inline const QString BadAnswer = QStringLiteral("Erreur vérifier le service demandé");
} // namespace ServiceMessages
