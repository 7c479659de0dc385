#include "supervision/monitoring_session.h"

#include "platform/dbase/windows1252.h"
#include "supervision/monitoring_message.h"

#include <QSignalBlocker>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray PeriodicTest = QByteArrayLiteral("18160201001");

} // namespace

MonitoringSession::MonitoringSession(MonitoringDelays delays, QObject *parent)
    : QObject(parent)
    , m_delays(delays)
{
    m_loginDeadline.setSingleShot(true);
    // Never early: the test line follows the line before by its whole interval.
    m_keepAlive.setTimerType(Qt::PreciseTimer);
    m_keepAlive.setInterval(m_delays.keepAlive);
    connect(&m_socket, &QTcpSocket::connected, this, &MonitoringSession::onConnected);
    connect(&m_socket, &QTcpSocket::readyRead, this, &MonitoringSession::onReadyRead);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &MonitoringSession::onError);
    connect(&m_socket, &QTcpSocket::disconnected, this, &MonitoringSession::onDisconnected);
    connect(&m_loginDeadline, &QTimer::timeout, this, &MonitoringSession::onLoginDeadline);
    connect(&m_keepAlive, &QTimer::timeout, this, [this] { sendEvent(PeriodicTest); });
}

MonitoringSession::~MonitoringSession()
{
    // The socket outlives the timers (members go in reverse order) and would
    // report its closing to handlers that use them.
    m_socket.disconnect(this);
    endConnection();
}

void MonitoringSession::open(const QString &host, quint16 port)
{
    endConnection();
    m_wasConnected = false;
    m_socket.connectToHost(host, port);
    m_loginDeadline.start(m_delays.loginDeadline);
}

void MonitoringSession::stop()
{
    endConnection();
}

void MonitoringSession::sendEvent(const QByteArray &body)
{
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        return;
    writeLine(MonitoringEvent(m_account, body));
}

// Each line a write of its own, handed to the system now, not at the event
// loop's next turn: the display that sent the line draws after it.
void MonitoringSession::writeLine(const QByteArray &line)
{
    m_socket.write(line);
    m_socket.flush();
    m_sinceUnanswered.start();
}

qint64 MonitoringSession::unansweredFor() const
{
    return m_sinceUnanswered.isValid() ? m_sinceUnanswered.elapsed() : -1;
}

void MonitoringSession::setActiveSubForm(int subForm)
{
    m_activeSubForm = subForm;
    if (subForm != NoSubForm)
        m_keepAlive.stop();
    else if (m_loggedIn)
        m_keepAlive.start();
}

void MonitoringSession::onConnected()
{
    m_wasConnected = true;
    m_stateWatch = ::dup(int(m_socket.socketDescriptor()));
    // Every write is one line: the system sends it at once, never held back
    // to go with the next.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    writeLine(MonitoringLogin(m_account, m_codeDist));
}

// Each read is one line; what a read leaves behind (a line longer than the
// receive buffer) comes as the next line.
void MonitoringSession::onReadyRead()
{
    while (m_socket.bytesAvailable() > 0 && m_socket.isOpen()) {
        QByteArray line = m_socket.read(MonitoringLineMax);
        // The central's lines are texts: a NUL ends one.
        if (const qsizetype end = line.indexOf('\0'); end >= 0)
            line.truncate(end);
        handleLine(line);
    }
}

void MonitoringSession::handleLine(const QByteArray &line)
{
    const qsizetype payload = ParseMonitoringLine(line, m_account, m_loggedIn);
    // A reply tells that the central has read what went before it.
    if (payload && MonitoringMarker(line, payload) == 'C')
        m_sinceUnanswered.invalidate();
    if (m_loggedIn) {
        if (payload)
            dispatch(line, payload);
        return;
    }
    if (payload && IsLoginAccepted(QByteArrayView(line).sliced(payload))) {
        m_loggedIn = true;
        m_keepAlive.start();
        emit loginAccepted();
        return;
    }
    emit loginRefused();
}

void MonitoringSession::dispatch(const QByteArray &line, qsizetype payload)
{
    const QByteArray text = line.sliced(payload);
    switch (MonitoringMarker(line, payload)) {
    case 'H':
        // An input-change notice is the input display's cue, never a line
        // of the central's log.
        if (text.startsWith('#') && text.contains("#event input")) {
            if (m_activeSubForm == InputDisplay)
                emit inputChanged();
            break;
        }
        emit historyLine(dbase::fromWindows1252(text));
        break;
    case 'C':
        if (m_activeSubForm != NoSubForm)
            emit replyReceived(text);
        break;
    default:
        break;
    }
}

void MonitoringSession::onError(QAbstractSocket::SocketError error)
{
    // The central closing its side is an end, not a failure: disconnected()
    // follows. Its reset of the connection is a failure.
    if (error == QAbstractSocket::RemoteHostClosedError && !peerReset())
        return;
    const QString text = m_wasConnected ? QStringLiteral("Erreur connexion centrale")
                                        : QStringLiteral("Pas de réponse de la centrale");
    const bool wasLoggedIn = m_loggedIn;
    endConnection();
    if (wasLoggedIn)
        emit connectionLost();
    emit failed(text);
}

void MonitoringSession::onDisconnected()
{
    const bool wasLoggedIn = m_loggedIn;
    endConnection();
    if (wasLoggedIn)
        emit connectionLost();
    emit disconnected();
}

// A reset ends the connection at once (TCP state CLOSE); a normal close
// leaves it waiting for our own close (CLOSE_WAIT).
bool MonitoringSession::peerReset() const
{
    tcp_info info{};
    socklen_t size = sizeof info;
    return m_stateWatch >= 0 && ::getsockopt(m_stateWatch, IPPROTO_TCP, TCP_INFO, &info, &size) == 0
        && info.tcpi_state == TCP_CLOSE;
}

void MonitoringSession::onLoginDeadline()
{
    if (!m_loggedIn)
        endConnection();
    emit loginDeadlinePassed(m_loggedIn);
}

void MonitoringSession::endConnection()
{
    m_loginDeadline.stop();
    m_keepAlive.stop();
    m_loggedIn = false;
    m_sinceUnanswered.invalidate();
    const QSignalBlocker quiet(m_socket);
    m_socket.abort();
    if (m_stateWatch >= 0) {
        ::close(m_stateWatch);
        m_stateWatch = -1;
    }
}
