/*
 * Asks a dynamic-address service over HTTP for a site's address. Free functions build the request
 * and take the body, address and port out of an answer. DynamicAddressClient runs one exchange:
 * start clears the old state, arms a single-shot timer and connects; onConnected sends the
 * request; answer bytes gather in m_received, up to AnswerLimit. The answer is taken once the
 * announced length has come, on close, or at the time limit if a blank line has arrived. Every
 * outcome goes through finish, and each handler checks m_running so signals arriving afterwards do
 * nothing.
 */
#include "link/dynamic_address.h"

#include "link/crypto/base64.h"
#include "platform/dbase/windows1252.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr qsizetype KeptBodyLength = 79;
// Separates the headers from the body.
const QByteArray BlankLine = QByteArrayLiteral("\r\n\r\n");

// The text's bytes in the program's code page; a character that the code
// page lacks becomes "?", as the central's service would see it anyway.
QByteArray CodePageBytes(const QString &text)
{
    // Most texts convert in one pass; only a failing text is checked character by character.
    if (const std::optional<QByteArray> bytes = dbase::toWindows1252(text))
        return *bytes;
    QString replaced = text;
    for (QChar &c : replaced)
        if (!dbase::toWindows1252(QString(c)))
            c = QLatin1Char('?');
    // Each character now converts on its own or has become "?", so the result is used without a
    // check.
    return *dbase::toWindows1252(replaced);
}

// RFC 3986 percent-encoding of bytes: the unreserved characters stand as
// they are, every other byte as %XX.
QByteArray PercentEncoded(const QByteArray &bytes)
{
    // For example, a space becomes "%20", and byte 0x05 becomes "%05" after padding to two digits.
    QByteArray encoded;
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~')
            encoded += byte;
        else
            encoded += '%' + QByteArray::number(c, 16).rightJustified(2, '0').toUpper();
    }
    return encoded;
}

// The length the answer's headers announce, if any.
std::optional<qsizetype> AnnouncedLength(const QByteArray &headers)
{
    // Splitting on '\n' leaves a '\r' at the end of each line, which trimmed removes. Names are
    // matched without regard to case, and the first Content-Length that is valid and not negative
    // wins.
    for (const QByteArray &line : headers.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().toLower() != "content-length")
            continue;
        bool ok = false;
        const qsizetype length = line.mid(colon + 1).trimmed().toLongLong(&ok);
        if (ok && length >= 0)
            return length;
    }
    return std::nullopt;
}

} // namespace

QByteArray BuildServiceRequest(const ServiceAccount &account)
{
    // Both parts are in the code page before Base64, so the service receives the same bytes as it
    // would from the dialog.
    const QByteArray credentials = CodePageBytes(account.user) + ':' + CodePageBytes(account.password);
    // Line breaks cannot be typed in the dialog's entries; none may reach
    // the request from anywhere else either.
    const auto oneLine = [](QByteArray bytes) { return bytes.replace('\r', "").replace('\n', ""); };
    QByteArray request;
    // Percent-encoding also turns CR, LF and spaces in the site into %XX, so the request line
    // stays one line.
    request += "GET /view/index.php?hostname=" + PercentEncoded(CodePageBytes(account.site)) + " HTTP/1.1\r\n";
    request += "Authorization: Basic " + Base64EncodeStr(credentials) + "\r\n";
    request += "Accept: */*\r\n";
    request += "Host: " + oneLine(CodePageBytes(account.service)) + "\r\n";
    request += "Connection: Keep-Alive\r\n";
    // The empty line ends the headers; the request has no body.
    request += "\r\n";
    return request;
}

std::optional<QByteArray> ServiceAnswerBody(const QByteArray &answer)
{
    const qsizetype blank = answer.indexOf(BlankLine);
    if (blank < 0)
        return std::nullopt;
    // Takes at most 79 bytes after the blank line. An empty body yields an empty array, not
    // nothing.
    return answer.mid(blank + BlankLine.size(), KeptBodyLength);
}

QString ParseServiceAddress(const QString &body)
{
    // A body shorter than 11 characters yields an empty address.
    const QString fromAddress = body.mid(11);
    const qsizetype comma = fromAddress.indexOf(QLatin1Char(','));
    return comma < 0 ? fromAddress : fromAddress.left(comma);
}

QString ParseServicePort(const QString &body)
{
    // Returns everything after the first "port ", to the end of the body.
    const qsizetype port = body.indexOf(QLatin1String("port "));
    return port < 0 ? QString() : body.mid(port + 5);
}

DynamicAddressClient::DynamicAddressClient(QObject *parent)
    : QObject(parent)
    , m_socket(new QTcpSocket(this))
    , m_timeLimit(new QTimer(this))
{
    // Single shot: one timeout at most for each start.
    m_timeLimit->setSingleShot(true);
    m_timeLimit->setInterval(DefaultTimeLimitMs);
    connect(m_timeLimit, &QTimer::timeout, this, &DynamicAddressClient::onTimeLimit);
    connect(m_socket, &QTcpSocket::connected, this, &DynamicAddressClient::onConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &DynamicAddressClient::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &DynamicAddressClient::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &DynamicAddressClient::onError);
}

DynamicAddressClient::~DynamicAddressClient()
{
    // m_running is cleared before abort, so no handler acts on signals the abort may raise.
    m_running = false;
    m_socket->abort();
}

void DynamicAddressClient::setTimeLimit(int ms)
{
    m_timeLimit->setInterval(ms);
}

void DynamicAddressClient::start(const ServiceAccount &account)
{
    // Ends any request under way without emitting finished, so its late signals are ignored.
    abort();
    m_request = BuildServiceRequest(account);
    m_received.clear();
    m_running = true;
    m_timeLimit->start();
    m_socket->connectToHost(account.service.trimmed(), m_port);
}

void DynamicAddressClient::abort()
{
    // Emits nothing; the caller gets no finished signal for an aborted request.
    m_running = false;
    m_timeLimit->stop();
    m_socket->abort();
}

bool DynamicAddressClient::isRunning() const
{
    return m_running;
}

void DynamicAddressClient::onConnected()
{
    // The connection may come after an abort or finish; then nothing is sent.
    if (m_running)
        m_socket->write(m_request);
}

void DynamicAddressClient::onReadyRead()
{
    if (!m_running)
        return;
    // Never more than the limit in memory, whatever the service sends.
    m_received += m_socket->read(AnswerLimit - m_received.size());
    // A read is capped at the room left, so a full buffer or bytes still waiting mean the answer
    // is too long. For example, with 1000 bytes held and 50 arriving, 24 are read, the size
    // reaches 1024, and the answer is bad.
    if (m_received.size() >= AnswerLimit || m_socket->bytesAvailable() > 0) {
        finish(ServiceMessages::BadAnswer);
        return;
    }
    // Without a Content-Length the answer is only taken on close or at the time limit.
    if (answerComplete())
        takeAnswer();
}

void DynamicAddressClient::onDisconnected()
{
    if (m_running)
        takeAnswer();
}

void DynamicAddressClient::onError()
{
    if (!m_running)
        return;
    // A failure while still connected is shown as a connection error, one before connecting as no
    // answer.
    switch (m_socket->error()) {
    case QAbstractSocket::RemoteHostClosedError:
        // The service closes once it has answered.
        takeAnswer();
        break;
    case QAbstractSocket::ConnectionRefusedError:
    case QAbstractSocket::HostNotFoundError:
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::SocketTimeoutError:
        finish(m_socket->state() == QAbstractSocket::ConnectedState ? ServiceMessages::ConnectionError
                                                                    : ServiceMessages::NoAnswer);
        break;
    default:
        finish(ServiceMessages::ConnectionError);
    }
}

void DynamicAddressClient::onTimeLimit()
{
    if (!m_running)
        return;
    // A service that answered but keeps the connection open still gave its
    // answer.
    if (ServiceAnswerBody(m_received))
        takeAnswer();
    else
        finish(ServiceMessages::NoAnswer);
}

// For example, a blank line at index 100 and a length of 20 need at least 124 bytes.
bool DynamicAddressClient::answerComplete() const
{
    const qsizetype blank = m_received.indexOf(BlankLine);
    if (blank < 0)
        return false;
    const std::optional<qsizetype> length = AnnouncedLength(m_received.left(blank));
    return length && m_received.size() - blank - BlankLine.size() >= *length;
}

void DynamicAddressClient::takeAnswer()
{
    // A connection closed before any byte came is treated as no answer.
    if (m_received.isEmpty()) {
        finish(ServiceMessages::NoAnswer);
        return;
    }
    const std::optional<QByteArray> body = ServiceAnswerBody(m_received);
    if (!body) {
        finish(ServiceMessages::BadAnswer);
        return;
    }
    // The user sees the body converted from the code page, and the raw bytes go along for parsing.
    finish(dbase::fromWindows1252(*body), *body);
}

// The state is reset before the signal, so a slot connected to finished can call start again.
void DynamicAddressClient::finish(const QString &message, const QByteArray &body)
{
    m_running = false;
    m_timeLimit->stop();
    m_socket->abort();
    emit finished(message, body);
}
