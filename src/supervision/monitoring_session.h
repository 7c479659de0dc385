#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>

// How long the monitoring session waits, in milliseconds; tests shorten them.
struct MonitoringDelays {
    int loginDeadline = 5000; // the login must be accepted within this after the connect command
    int keepAlive = 5000;     // a test line this often while logged in and no sub-form is shown
};

// The monitoring connection to a central: its own TCP connection, the login
// with the site's remote access code, the keep-alive test line, and the
// routing of the central's lines to the history or to the sub-form shown.
// No widgets: the monitoring form binds its controls to the signals.
class MonitoringSession : public QObject {
    Q_OBJECT
public:
    // The sub-form shown, whose number routes the replies.
    enum SubForm { NoSubForm = 0, InputDisplay = 101, ModuleStates = 102, SectorCommands = 103, OutputTests = 104 };

    explicit MonitoringSession(MonitoringDelays delays = {}, QObject *parent = nullptr);
    ~MonitoringSession() override;

    // The account typed in the form and the site's remote access code, as
    // the lines carry them.
    void setAccount(const QByteArray &account) { m_account = account; }
    void setRemoteAccessCode(const QByteArray &codeDist) { m_codeDist = codeDist; }

    // Connects anew and starts the login deadline.
    void open(const QString &host, quint16 port);
    // The user's stop: logged out and closed, nothing sent to the central.
    void stop();
    bool loggedIn() const { return m_loggedIn; }
    bool isOpen() const { return m_socket.state() != QAbstractSocket::UnconnectedState; }

    // Sends a command line of the 11-digit body; dropped while not connected.
    void sendEvent(const QByteArray &body);
    // How long the last line sent has gone without a reply of the central
    // since, in milliseconds; -1 once one has come, or before any line. A
    // central takes each read as one line: the next line waits for that
    // reply, or for the reply time-out, lest both come in one read.
    qint64 unansweredFor() const;

    // The keep-alive pauses while a sub-form is shown.
    void setActiveSubForm(int subForm);
    int activeSubForm() const { return m_activeSubForm; }

signals:
    // The central has accepted the login.
    void loginAccepted();
    // A line came before the login that is not an accepted login reply.
    void loginRefused();
    // The login deadline has passed; without a login the connection is closed.
    void loginDeadlinePassed(bool loggedIn);
    // A line of the central's event log.
    void historyLine(const QString &text);
    // An input changed while the input display is shown.
    void inputChanged();
    // A reply for the sub-form shown (`activeSubForm()`), from its byte 0.
    void replyReceived(const QByteArray &payload);
    // The connection is lost (closed or reset by the central, or failed),
    // before disconnected() or failed() tell it.
    void connectionLost();
    // The connection has ended: closed by the central or failed.
    void disconnected();
    // The failure's message: "Pas de réponse de la centrale" or "Erreur connexion centrale".
    void failed(const QString &text);

private:
    void writeLine(const QByteArray &line);
    void onConnected();
    void onReadyRead();
    void onError(QAbstractSocket::SocketError error);
    void onDisconnected();
    void onLoginDeadline();
    void handleLine(const QByteArray &line);
    void dispatch(const QByteArray &line, qsizetype payload);
    void endConnection();
    bool peerReset() const;

    MonitoringDelays m_delays;
    QTcpSocket m_socket;
    QTimer m_loginDeadline; // Timer_acces_distant
    QTimer m_keepAlive;     // Timer_TC
    QByteArray m_account;
    QByteArray m_codeDist;
    bool m_loggedIn = false;
    bool m_wasConnected = false;
    QElapsedTimer m_sinceUnanswered; // invalid once the central has replied
    // A second descriptor of the connection, which keeps its TCP state
    // readable once the socket has closed its own: a reset by the central
    // and its normal close reach the socket as the same error.
    int m_stateWatch = -1;
    int m_activeSubForm = NoSubForm;
};
