#pragma once

#include "link/access_request.h"
#include "link/link_delays.h"
#include "link/link_frame.h"
#include "link/link_transport.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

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
// session or TCP/IP (one LinkTransport each), the sending of frames, the
// access exchange and the reply timers. The form builds its frames on
// frame() and sends them with EndFrameAndSend(link); it acts on
// transferTick(), when a reply has come or its time is up, and reads the
// reply from received().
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
    // the request cannot be built or the link cannot be opened; the reason
    // has been shown where there is one.
    bool Connect(const SiteAccess &site);
    // Stop, end of transfer, refused access, socket error: back to idle.
    void Disconnect();

    // Opens the link chosen in INI.DBF `COM`, or the modem session's call.
    bool OpenCentraleLink();
    void SendFrame(QByteArrayView frame) override;

    FrameBuilder &frame() { return m_frame; }
    quint8 FrameAddress() const { return m_frame.FrameAddress(); }
    State state() const { return m_state; }
    bool AccessAccepted() const { return m_state == State::Accepted; }
    int SendCount() const { return m_sendCount; }
    void resetSendCount() { m_sendCount = 0; }
    bool encrypted() const { return m_transport && m_transport->encrypted(); }

    // How the link failed under a session: the box's title (after the
    // carrier) and its text.
    struct Failure {
        QString title;
        QString text;
    };
    // A session that ends in a box of its own tells a link failure in that
    // box, so that one event gives one box: while held, a failure is not
    // shown but kept (heldFailure). Holding again, or letting go, forgets it.
    void holdFailure(bool hold);
    const std::optional<Failure> &heldFailure() const { return m_heldFailure; }

    // The reply bytes received since the last frame sent.
    QByteArrayView received() const;

    QTimer &Timer_txd() { return m_txd; }
    QTimer &Timer_acces_distant() { return m_access; }
    void setSocketReadTxd(int ms) { m_profile.socketReadTxdMs = ms; }

signals:
    void accessGranted();
    // The central refused, or gave no valid answer; the message has been shown.
    void accessRefused();
    // The link failed under the session (the socket failed or was closed by
    // the central, the serial port went away); the message, titled after the
    // carrier, has been shown (or held, see holdFailure) and the link is
    // idle. The form adds its own clean-up.
    void linkFailed();
    // A reply has come in whole (a frame end on the serial line, a gathered
    // socket reply); Timer_txd has been brought forward. The access reply,
    // judged as it comes, is not passed on.
    void replyArrived();
    // Timer_txd fired: a reply is there to read, or its time is up.
    void transferTick();
    // Timer_acces_distant fired after the access was granted (keypad
    // emulation and read-back use it for their own steps).
    void accessTick();
    // The modem session this form ran over has ended (hang-up, idle count,
    // lost carrier): the link is idle and its reader gone; the form tidies
    // its buttons.
    void remoteSessionEnded();

private:
    void onConnected();
    void onLinkFailed(const QString &text);
    void onReplyArrived();
    void onAccessTimer();
    void judgeAccess(AccessReply reply);
    void onRemoteSessionEnded();
    void sendAccessRequest();
    std::unique_ptr<LinkTransport> chooseTransport();

    LinkEnvironment &m_environment;
    SessionProfile m_profile;
    FrameBuilder m_frame;
    std::unique_ptr<LinkTransport> m_transport;
    QTimer m_txd;
    QTimer m_access;
    SiteAccess m_site;
    State m_state = State::Idle;
    int m_sendCount = 0;
    bool m_holdingFailure = false;
    std::optional<Failure> m_heldFailure;
    Com_rs232 *m_createdReader = nullptr; // the reader of a local session, deleted with the link
};

// Sets a timer's interval: a running timer starts its wait again, a stopped
// one stays stopped with the new interval.
void RearmTimer(QTimer &timer, int ms);

// A reply has come: a running timer fires within `ms`, but never later than
// it would have, so a central that keeps talking cannot hold the reply
// time-out off. A stopped timer stays stopped with the new interval.
void HastenTimer(QTimer &timer, int ms);
