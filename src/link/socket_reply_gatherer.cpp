#include "link/socket_reply_gatherer.h"

#include "link/link_frame.h"

#include <algorithm>

void SocketReplyGatherer::reset()
{
    m_pending.clear();
    m_partial.clear();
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
    // A reply begun by an earlier read that turns out to be none was stray
    // bytes or an unfinished reply: the blocks are aligned again on this read.
    bool begunEarlier = !m_pending.isEmpty() || !m_partial.isEmpty();
    for (qsizetype pos = 0; pos < bytes.size();) {
        const qsizetype take = std::min<qsizetype>(Block - m_partial.size(), bytes.size() - pos);
        m_partial += bytes.sliced(pos, take);
        pos += take;
        if (m_partial.size() < Block)
            break;
        const BlockEnd end = takeBlock(reply);
        if (end == BlockEnd::NoReply && begunEarlier)
            pos = 0;
        if (end != BlockEnd::Continues)
            begunEarlier = false;
    }
    if (const std::optional<QByteArray> tailReply = replyEndingInTail()) {
        reply = tailReply;
        reset();
    }
    return reply;
}

SocketReplyGatherer::BlockEnd SocketReplyGatherer::takeBlock(std::optional<QByteArray> &reply)
{
    constexpr int Block = LanEncryption::BlockBytes;
    const bool first = m_pending.isEmpty();
    LanEncryption::Block cipher;
    std::copy_n(m_partial.constData(), Block, cipher.begin());
    m_encryption.DecryptReceived(m_partial.data(), Block, first ? m_encryption.initialVector() : m_chain);
    m_chain = cipher;
    m_pending += m_partial;
    m_partial.clear();
    if (first && m_pending.at(0) != char(FrameSoh)) {
        reset();
        return BlockEnd::NoReply;
    }
    // The reply ends with the block that holds its EOT; the zero padding
    // behind the EOT is not part of it.
    const qsizetype eot = m_pending.indexOf(char(FrameEot), m_pending.size() - Block);
    if (eot >= 0 && eot < MaxReplyBytes) {
        reply = m_pending.left(eot + 1);
        reset();
        return BlockEnd::EndsReply;
    }
    if (m_pending.size() >= MaxReplyBytes) {
        reset(); // no reply is that long: noise or another key
        return BlockEnd::NoReply;
    }
    return BlockEnd::Continues;
}

std::optional<QByteArray> SocketReplyGatherer::replyEndingInTail() const
{
    if (m_partial.isEmpty())
        return std::nullopt;
    QByteArray tail = m_partial;
    m_encryption.DecryptReceived(tail.data(), tail.size(),
                                 m_pending.isEmpty() ? m_encryption.initialVector() : m_chain);
    const QByteArray candidate = m_pending + tail;
    // Without padding, the EOT is the very last byte of the reply.
    if (candidate.size() <= MaxReplyBytes && candidate.startsWith(char(FrameSoh)) && candidate.endsWith(char(FrameEot)))
        return candidate;
    return std::nullopt;
}
