#include "link/socket_reply_gatherer.h"

#include "link/lan_encryption.h"
#include "link/link_frame.h"

void SocketReplyGatherer::reset()
{
    m_pending.clear();
}

std::optional<QByteArray> SocketReplyGatherer::add(QByteArrayView bytes)
{
    return m_encryption.isOn() ? addEnciphered(bytes) : addPlain(bytes);
}

std::optional<QByteArray> SocketReplyGatherer::addPlain(QByteArrayView bytes)
{
    std::optional<QByteArray> reply;
    for (const char c : bytes) {
        if (c == char(FrameSoh))
            m_pending.clear(); // a frame starts at index 0
        m_pending += c;
        if (c == char(FrameEot)) {
            reply = m_pending;
            m_pending.clear();
        } else if (m_pending.size() >= MaxReplyBytes) {
            m_pending.clear();
        }
    }
    return reply;
}

std::optional<QByteArray> SocketReplyGatherer::addEnciphered(QByteArrayView bytes)
{
    constexpr int Block = LanEncryption::BlockBytes;
    std::optional<QByteArray> reply;
    m_pending += bytes;
    for (;;) {
        const qsizetype whole = m_pending.size() / Block * Block;
        if (whole == 0)
            break;
        QByteArray plain = m_pending.left(whole);
        m_encryption.DecryptReceived(plain.data(), plain.size());
        const qsizetype eot = plain.indexOf(char(FrameEot));
        if (eot >= 0) {
            // The reply ends with the block that holds its EOT; the zero
            // padding behind the EOT is not part of it.
            reply = plain.left(eot + 1);
            m_pending.remove(0, (eot / Block + 1) * Block);
        } else if (whole >= LanEncryption::MaxWireBytes) {
            m_pending.remove(0, whole); // no frame is that long: noise or another key
        } else {
            break;
        }
    }
    return reply;
}
