/*
 * Holds one session form's framed link with a central and runs its access exchange and reply
 * timers. AttachSerialReader picks the frame address and the serial reader. Connect checks the
 * site data and opens a transport: the modem, TCP when the port is "LAN", or the serial reader.
 * Once connected, the access request is sent and m_access runs. While Connecting, replies are
 * judged as they arrive or when m_access fires. After that, the timers and replies are handed to
 * the form through transferTick, accessTick and replyArrived.
 */
#include "link/session_link.h"

#include "link/access_request.h"
#include "link/com_rs232.h"
#include "link/link_environment.h"
#include "link/link_globals.h"
#include "link/modem_session.h"

// The running state is read before setInterval, so a stopped timer is never started. A running one
// is started again, so its wait counts from now: with 200 ms left, RearmTimer(t, 1000) fires 1000
// ms from this call.
void RearmTimer(QTimer &timer, int ms)
{
    const bool running = timer.isActive();
    timer.setInterval(ms);
    if (running)
        timer.start();
}

// Only ever shortens a running timer. With 800 ms left, HastenTimer(t, 50) fires in 50 ms; with 30
// ms left it is untouched and fires in 30 ms.
void HastenTimer(QTimer &timer, int ms)
{
    if (!timer.isActive())
        timer.setInterval(ms);
    else if (timer.remainingTime() > ms)
        timer.start(ms);
}

namespace {

// The timings of a profile for how the replies come.
struct CarriageTimings {
    int replyTimeoutMs;
    int readTxdMs;
    int readAccessMs;
};

// Only the Socket carriage takes the socket timings; every other carriage gets the serial ones.
CarriageTimings TimingsFor(const SessionProfile &p, LinkTransport::Carriage carriage)
{
    if (carriage == LinkTransport::Carriage::Socket)
        return {p.socketReplyTimeoutMs, p.socketReadTxdMs, p.socketReadAccessMs};
    return {p.serialReplyTimeoutMs, p.serialReadTxdMs, p.serialReadAccessMs};
}

} // namespace

namespace SessionProfiles {

SessionProfile Sending()
{
    SessionProfile p;
    // AttachSerialReader writes this code into the reader's OwnerCode, and ReleaseSerialReader
    // sets it back to 0.
    p.ownerCode = 1;
    return p;
}

SessionProfile ReadBack()
{
    SessionProfile p;
    p.ownerCode = 2;
    // Connect then skips the version check, and sendAccessRequest sends the read variant.
    p.readBackAccessRequest = true;
    p.socketReadAccessMs = LinkDelays::ReadBackAccessRead;
    return p;
}

SessionProfile History()
{
    SessionProfile p;
    p.ownerCode = 3;
    return p;
}

SessionProfile Recorder()
{
    SessionProfile p;
    p.ownerCode = 4;
    return p;
}

SessionProfile KeypadEmulation()
{
    SessionProfile p;
    p.ownerCode = 5;
    // SendFrame then leaves m_sendCount at the 0 that Connect set.
    p.countsSends = false;
    p.accessCheckMs = LinkDelays::AccessCheckSlow;
    p.socketReplyTimeoutMs = LinkDelays::KeypadSocketReplyTimeout;
    p.socketReadAccessMs = LinkDelays::ReplyRead;
    p.serialReadTxdMs = LinkDelays::KeypadSerialRead;
    p.serialReadAccessMs = LinkDelays::ReplyRead;
    return p;
}

} // namespace SessionProfiles

SessionLink::SessionLink(LinkEnvironment &environment, SessionProfile profile, QObject *parent)
    : QObject(parent)
    , m_environment(environment)
    , m_profile(profile)
{
    // The protocol's delays are short and the central counts on them.
    m_txd.setTimerType(Qt::PreciseTimer);
    m_access.setTimerType(Qt::PreciseTimer);
    // A starting value only: SendFrame sets the carriage's reply time-out before every send.
    m_txd.setInterval(m_profile.serialReplyTimeoutMs);
    m_access.setInterval(m_profile.accessCheckMs);
    connect(&m_txd, &QTimer::timeout, this, &SessionLink::transferTick);
    connect(&m_access, &QTimer::timeout, this, &SessionLink::onAccessTimer);
}

// The transport was built on the reader, so it goes first. Only a reader this link created is
// deleted; a modem session's or another link's reader stays.
SessionLink::~SessionLink()
{
    m_transport.reset();
    if (SerialReader && SerialReader == m_createdReader) {
        delete SerialReader;
        SerialReader = nullptr;
    }
}

void SessionLink::AttachSerialReader()
{
    // Drops any earlier link to the modem session, so repeated calls never connect ended twice.
    disconnect(&ModemSession::instance(), nullptr, this, nullptr);
    if (RemoteSessionFlag == 1) {
        m_frame.SetFrameAddress(ModemFrameAddress);
        m_access.setInterval(m_profile.slowAccessCheckMs);
        connect(&ModemSession::instance(), &ModemSession::ended, this, &SessionLink::onRemoteSessionEnded);
    } else {
        m_frame.SetFrameAddress(LocalFrameAddress);
        // No modem session is up, so a reader left behind serves no one.
        delete SerialReader;
        SerialReader = new Com_rs232(m_environment);
        // Remembered so that the destructor deletes only this reader, even if the global points
        // elsewhere by then.
        m_createdReader = SerialReader;
    }
    m_state = State::Idle;
    if (SerialReader)
        SerialReader->OwnerCode = m_profile.ownerCode;
}

void SessionLink::ReleaseSerialReader()
{
    // Disconnect stops both timers and closes the transport before the port or reader is let go.
    Disconnect();
    if (m_transport)
        m_transport->release();
    else if (FrameAddress() == LocalFrameAddress && SerialReader)
        SerialReader->Stop();
    if (SerialReader)
        SerialReader->OwnerCode = 0;
    m_transport.reset();
}

bool SessionLink::Connect(const SiteAccess &site)
{
    // A request that cannot be built is refused before any link opens.
    QString fault = m_profile.readBackAccessRequest ? QString() : AccessVersionFault(site.version);
    if (fault.isEmpty())
        fault = AccessCodeFault(site.codeDist);
    if (!fault.isEmpty()) {
        m_environment.showError(fault);
        return false;
    }
    m_site = site;
    m_sendCount = 0;
    m_state = State::Connecting;
    // A reply read, or a form's handshake, may have changed the access
    // timer's interval in an earlier session: every access check waits as
    // long as the first.
    m_access.setInterval(FrameAddress() == ModemFrameAddress ? m_profile.slowAccessCheckMs : m_profile.accessCheckMs);
    // Back to Idle, so a connected signal that comes late is ignored by onConnected.
    if (!OpenCentraleLink()) {
        m_state = State::Idle;
        return false;
    }
    return true;
}

void SessionLink::Disconnect()
{
    m_state = State::Idle;
    m_txd.stop();
    m_access.stop();
    if (m_transport)
        m_transport->close();
}

std::unique_ptr<LinkTransport> SessionLink::chooseTransport()
{
    // The modem address wins over the COM setting. "LAN" is matched after trimming, case as
    // written. Without a reader there is no transport, and OpenCentraleLink returns false.
    if (FrameAddress() == ModemFrameAddress)
        return std::make_unique<ModemTransport>(m_profile.ownerCode);
    if (m_environment.comPort().trimmed() == QLatin1String("LAN"))
        return std::make_unique<TcpTransport>(m_environment, m_profile.lanConnectMs);
    if (!SerialReader)
        return nullptr;
    return std::make_unique<SerialTransport>(*SerialReader, m_profile.ownerCode);
}

bool SessionLink::OpenCentraleLink()
{
    m_transport = chooseTransport();
    if (!m_transport)
        return false;
    // Connected before open(), so signals raised while opening reach this link.
    connect(m_transport.get(), &LinkTransport::connected, this, &SessionLink::onConnected);
    connect(m_transport.get(), &LinkTransport::failed, this, &SessionLink::onLinkFailed);
    connect(m_transport.get(), &LinkTransport::replyArrived, this, &SessionLink::onReplyArrived);
    if (!m_transport->open())
        return false;
    // Overrides the interval Connect chose for this session.
    if (m_transport->slowAccess())
        m_access.setInterval(m_profile.slowAccessCheckMs);
    return true;
}

void SessionLink::SendFrame(QByteArrayView frame)
{
    // With no transport, the serial time-out is used and nothing is sent, but the send is still
    // counted.
    const LinkTransport::Carriage carriage = m_transport ? m_transport->carriage() : LinkTransport::Carriage::Serial;
    // Armed before sending, so the wait covers the whole round trip.
    RearmTimer(m_txd, TimingsFor(m_profile, carriage).replyTimeoutMs);
    if (m_transport)
        m_transport->send(frame);
    if (m_profile.countsSends)
        ++m_sendCount;
}

QByteArrayView SessionLink::received() const
{
    return m_transport ? m_transport->received() : QByteArrayView();
}

void SessionLink::sendAccessRequest()
{
    if (m_profile.readBackAccessRequest)
        SendReadAccessRequest(m_frame, *this, m_site.codeDist);
    else
        SendAccessRequest(m_frame, *this, m_site.version, m_site.modelCode, m_site.codeDist);
}

void SessionLink::onConnected()
{
    if (m_state != State::Connecting)
        return;
    sendAccessRequest();
    m_access.start();
}

void SessionLink::onLinkFailed(const QString &text)
{
    // The title is taken from the transport before Disconnect closes it.
    const QString title = m_transport->failureTitle();
    Disconnect();
    // A held failure replaces any held earlier. linkFailed is emitted in both cases.
    if (m_holdingFailure)
        m_heldFailure = Failure{title, text};
    else
        m_environment.showMessage(title, text, true);
    emit linkFailed();
}

void SessionLink::holdFailure(bool hold)
{
    m_holdingFailure = hold;
    m_heldFailure.reset();
}

void SessionLink::onReplyArrived()
{
    const CarriageTimings timings = TimingsFor(m_profile, m_transport->carriage());
    // A value of 0 still applies, making a running timer fire at once; only a negative value
    // leaves it alone.
    if (timings.readTxdMs >= 0)
        HastenTimer(m_txd, timings.readTxdMs);
    if (timings.readAccessMs >= 0)
        HastenTimer(m_access, timings.readAccessMs);
    // A whole access reply is judged as it comes, as the acknowledgements
    // are; the access wait is only its time limit. Anything else (a stale
    // frame, a garbled one) leaves the judgement to that limit.
    if (m_state == State::Connecting) {
        const AccessReply reply = ParseAccessReply(received(), FrameAddress());
        // NoAnswer falls through to the form, and the access timer's expiry judges it later.
        if (reply != AccessReply::NoAnswer) {
            judgeAccess(reply);
            return;
        }
    }
    emit replyArrived();
}

void SessionLink::onAccessTimer()
{
    // After Connecting, m_access belongs to the form's own steps.
    if (m_state != State::Connecting) {
        emit accessTick();
        return;
    }
    judgeAccess(ParseAccessReply(received(), FrameAddress()));
}

void SessionLink::judgeAccess(AccessReply reply)
{
    // Stopped first so it cannot fire again. Only Granted accepts; every other reply, NoAnswer
    // included, disconnects with a message.
    m_access.stop();
    if (reply == AccessReply::Granted) {
        m_state = State::Accepted;
        emit accessGranted();
        return;
    }
    Disconnect();
    m_environment.showError(AccessReplyMessage(reply));
    emit accessRefused();
}

void SessionLink::onRemoteSessionEnded()
{
    Disconnect();
    // The transport ran over the ended modem session and is dropped, not just closed.
    m_transport.reset();
    emit remoteSessionEnded();
}
