#pragma once

#include "link/lan_connection.h"
#include "link/link_delays.h"
#include "link/link_frame.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

class Com_rs232;
class LinkEnvironment;

// What sets one session form's link apart from the others'. Every duration
// is here, so a test may shorten it.
struct SessionProfile {
    int ownerCode = 0;                  // OwnerCode of the serial reader
    bool readBackAccessRequest = false; // the read-back variant of the access request
    bool countsSends = true;            // SendCount kept
    int accessCheckMs = LinkDelays::AccessCheck;
    int slowAccessCheckMs = LinkDelays::AccessCheckSlow;
    int serialReplyTimeoutMs = LinkDelays::ReplyTimeout;
    int socketReplyTimeoutMs = LinkDelays::ReplyTimeout;
    int lanConnectMs = LinkDelays::LanConnect;
    // Timers re-armed when a reply has come; -1 leaves the timer alone.
    int socketReadTxdMs = LinkDelays::ReplyRead;
    int socketReadAccessMs = -1;
    int serialReadTxdMs = LinkDelays::ReplyRead;
    int serialReadAccessMs = -1;
};

namespace SessionProfiles {
SessionProfile Sending();  // TForm_PC_Cent
SessionProfile ReadBack(); // TForm_Cent_PC
SessionProfile History();  // TForm_historique
SessionProfile Recorder(); // TForm_cei
// TForm_Emul_Clavier; its socket read re-arms Timer_txd with its poll delay
// (setSocketReadTxd).
SessionProfile KeypadEmulation();
} // namespace SessionProfiles

// The site data the access request presents.
struct SiteAccess {
    QByteArray version; // SITE.DBF VERSION, e.g. "307/xxx"
    int modelCode = 0;
    QByteArray codeDist; // remote-access code as stored
};

// The framed link one session form holds with a central: the choice of
// address, the serial reader, the opening over the serial port, the modem
// session or TCP/IP, the sending of frames, the access exchange and the
// socket's events. The form builds its frames on frame() and sends them with
// EndFrameAndSend(link); it acts on transferTick(), when a reply has come
// or its time is up, and reads the reply from received().
class SessionLink : public QObject, public FrameSender {
    Q_OBJECT
public:
    enum class State { Idle, Connecting, Accepted };

    SessionLink(LinkEnvironment &environment, SessionProfile profile, QObject *parent = nullptr);
    // Closing the form: the link closes and a local session's reader goes.
    ~SessionLink() override;

    // The form's set-up, once when it is first shown: the address by the
    // modem session, a new reader for a local session, the owner code.
    void AttachSerialReader();
    // The form's exit button: a local session's port closes; the reader no
    // longer wakes this form.
    void ReleaseSerialReader();

    // Connexion, after the site password has been accepted: opens the link
    // and sends the access request (over TCP/IP once connected). False when
    // the link cannot be opened; the reason has been shown where there is one.
    bool Connect(const SiteAccess &site);
    // Stop, end of transfer, refused access, socket error: back to idle.
    void Disconnect();

    bool OpenCentraleLink();
    bool ConfigureLanSocket();
    void SendFrame(QByteArrayView frame) override;

    FrameBuilder &frame() { return m_frame; }
    quint8 FrameAddress() const { return m_frame.FrameAddress(); }
    State state() const { return m_state; }
    bool AccessAccepted() const { return m_state == State::Accepted; }
    int SendCount() const { return m_sendCount; }
    void resetSendCount() { m_sendCount = 0; }
    bool encrypted() const { return ClientSocket_LAN.encrypted(); }

    // The reply bytes received since the last frame sent.
    QByteArrayView received() const;

    QTimer &Timer_txd() { return m_txd; }
    QTimer &Timer_acces_distant() { return m_access; }
    void setSocketReadTxd(int ms) { m_profile.socketReadTxdMs = ms; }

signals:
    void accessGranted();
    // The central refused, or gave no valid answer; the message has been shown.
    void accessRefused();
    // The socket failed or was closed by the central; the message has been
    // shown and the link is idle. The form adds its own clean-up.
    void linkFailed();
    // Timer_txd fired: a reply is there to read, or its time is up.
    void transferTick();
    // Timer_acces_distant fired after the access was granted (keypad
    // emulation and read-back use it for their own steps).
    void accessTick();

private:
    void ClientSocket_LANConnect();
    void ClientSocket_LANError(const QString &text);
    void ClientSocket_LANRead(const QByteArray &reply);
    void onReaderWake(int ownerCode);
    void onAccessTimer();
    void sendAccessRequest();

    LinkEnvironment &m_environment;
    SessionProfile m_profile;
    FrameBuilder m_frame;
    LanConnection ClientSocket_LAN;
    QTimer m_txd;
    QTimer m_access;
    SiteAccess m_site;
    State m_state = State::Idle;
    int m_sendCount = 0;
    bool m_overSocket = false;
    Com_rs232 *m_createdReader = nullptr; // the reader of a local session, deleted with the link
};

// Sets a timer's interval: a running timer starts its wait again, a stopped
// one stays stopped with the new interval.
void RearmTimer(QTimer &timer, int ms);
