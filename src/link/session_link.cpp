#include "link/session_link.h"

#include "link/access_request.h"
#include "link/com_rs232.h"
#include "link/link_environment.h"
#include "link/link_globals.h"

void RearmTimer(QTimer &timer, int ms)
{
    const bool running = timer.isActive();
    timer.setInterval(ms);
    if (running)
        timer.start();
}

namespace SessionProfiles {

SessionProfile Sending()
{
    SessionProfile p;
    p.ownerCode = 1;
    return p;
}

SessionProfile ReadBack()
{
    SessionProfile p;
    p.ownerCode = 2;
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
    m_txd.setInterval(m_profile.serialReplyTimeoutMs);
    m_access.setInterval(m_profile.accessCheckMs);
    connect(&m_txd, &QTimer::timeout, this, &SessionLink::transferTick);
    connect(&m_access, &QTimer::timeout, this, &SessionLink::onAccessTimer);
    connect(&ClientSocket_LAN, &LanConnection::connected, this, &SessionLink::ClientSocket_LANConnect);
    connect(&ClientSocket_LAN, &LanConnection::failed, this, &SessionLink::ClientSocket_LANError);
    connect(&ClientSocket_LAN, &LanConnection::replyReceived, this, &SessionLink::ClientSocket_LANRead);
}

SessionLink::~SessionLink()
{
    ClientSocket_LAN.close();
    if (SerialReader && SerialReader == m_createdReader) {
        delete SerialReader;
        SerialReader = nullptr;
    }
}

void SessionLink::AttachSerialReader()
{
    if (RemoteSessionFlag == 1) {
        m_frame.SetFrameAddress(ModemFrameAddress);
        m_access.setInterval(m_profile.slowAccessCheckMs);
    } else {
        m_frame.SetFrameAddress(LocalFrameAddress);
        // No modem session is up, so a reader left behind serves no one.
        delete SerialReader;
        SerialReader = new Com_rs232(m_environment);
        m_createdReader = SerialReader;
    }
    m_state = State::Idle;
    if (SerialReader) {
        SerialReader->OwnerCode = m_profile.ownerCode;
        connect(SerialReader, &Com_rs232::ownerWakeUp, this, &SessionLink::onReaderWake, Qt::UniqueConnection);
    }
}

void SessionLink::ReleaseSerialReader()
{
    Disconnect();
    if (FrameAddress() == LocalFrameAddress && SerialReader)
        SerialReader->Stop();
    if (SerialReader) {
        SerialReader->OwnerCode = 0;
        disconnect(SerialReader, nullptr, this, nullptr);
    }
}

bool SessionLink::Connect(const SiteAccess &site)
{
    m_site = site;
    m_sendCount = 0;
    if (!OpenCentraleLink())
        return false;
    m_state = State::Connecting;
    if (!m_overSocket) {
        sendAccessRequest();
        m_access.start();
    }
    return true;
}

void SessionLink::Disconnect()
{
    m_state = State::Idle;
    m_txd.stop();
    m_access.stop();
    ClientSocket_LAN.close();
}

bool SessionLink::OpenCentraleLink()
{
    ClientSocket_LAN.close();
    m_overSocket = RemoteSessionFlag == 0 && m_environment.comPort().trimmed() == QLatin1String("LAN");
    if (m_overSocket)
        return ConfigureLanSocket();
    return SerialReader && SerialReader->OpenCentralePort();
}

bool SessionLink::ConfigureLanSocket()
{
    const std::optional<LanSettings> settings = m_environment.lanSettings();
    if (!settings)
        return false;
    const std::optional<LanEndpoint> endpoint = ClientSocket_LAN.open(*settings, m_profile.lanConnectMs);
    if (!endpoint)
        return false;
    if (endpoint->overInternet)
        m_access.setInterval(m_profile.slowAccessCheckMs);
    return true;
}

void SessionLink::SendFrame(QByteArrayView frame)
{
    const bool socketActive = ClientSocket_LAN.isConnected();
    RearmTimer(m_txd, socketActive ? m_profile.socketReplyTimeoutMs : m_profile.serialReplyTimeoutMs);
    if (socketActive) {
        // A stale reply is never taken for the answer to this frame.
        if (SerialReader)
            SerialReader->clearReceived();
        ClientSocket_LAN.send(frame);
    } else if (SerialReader) {
        SerialReader->Send(frame);
    }
    if (m_profile.countsSends)
        ++m_sendCount;
}

QByteArrayView SessionLink::received() const
{
    return SerialReader ? SerialReader->receivedBytes() : QByteArrayView();
}

void SessionLink::sendAccessRequest()
{
    if (m_profile.readBackAccessRequest)
        SendReadAccessRequest(m_frame, *this, m_site.codeDist);
    else
        SendAccessRequest(m_frame, *this, m_site.version, m_site.modelCode, m_site.codeDist);
}

void SessionLink::ClientSocket_LANConnect()
{
    if (m_state != State::Connecting)
        return;
    sendAccessRequest();
    m_access.start();
}

void SessionLink::ClientSocket_LANError(const QString &text)
{
    Disconnect();
    m_environment.showMessage(QStringLiteral("Erreur TCP/IP"), text, true);
    emit linkFailed();
}

void SessionLink::ClientSocket_LANRead(const QByteArray &reply)
{
    if (!SerialReader)
        return;
    SerialReader->storeSocketReply(reply);
    if (m_profile.socketReadTxdMs >= 0)
        RearmTimer(m_txd, m_profile.socketReadTxdMs);
    if (m_profile.socketReadAccessMs >= 0)
        RearmTimer(m_access, m_profile.socketReadAccessMs);
}

void SessionLink::onAccessTimer()
{
    if (m_state != State::Connecting) {
        emit accessTick();
        return;
    }
    m_access.stop();
    const AccessReply reply = ParseAccessReply(received(), FrameAddress());
    if (reply == AccessReply::Granted) {
        m_state = State::Accepted;
        emit accessGranted();
        return;
    }
    Disconnect();
    m_environment.showError(AccessReplyMessage(reply));
    emit accessRefused();
}

void SessionLink::onReaderWake(int ownerCode)
{
    if (ownerCode != m_profile.ownerCode)
        return;
    if (m_profile.serialReadTxdMs >= 0)
        RearmTimer(m_txd, m_profile.serialReadTxdMs);
    if (m_profile.serialReadAccessMs >= 0)
        RearmTimer(m_access, m_profile.serialReadAccessMs);
}
