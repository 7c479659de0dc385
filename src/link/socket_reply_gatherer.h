#pragma once

#include "link/lan_encryption.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Gathers what a session's socket reads into whole replies. TCP may deliver
// one reply in several reads, or two replies in one: a reply is complete at
// its EOT, and of several completed by one read the last one counts, as on
// the serial line.
//
// On an enciphered link each block is deciphered once, along the chain that
// restarts at the vector for every reply; a reply starts with SOH and holds
// at most MaxReplyBytes, as a plain one: a read-out line makes a reply longer
// than any frame the program sends. A reply that is not padded to whole
// blocks ends in a partial block, which the tail rule deciphers when a read
// ends on it. What is gathered is bounded, so a flood of noise costs time in
// proportion to its length and nothing more.
class SocketReplyGatherer {
public:
    // A reply longer than the receive buffer takes is line noise.
    static constexpr int MaxReplyBytes = 255;

    explicit SocketReplyGatherer(LanEncryption &encryption)
        : m_encryption(encryption)
    {
    }

    void reset();
    // The last reply completed by these bytes, if any.
    std::optional<QByteArray> add(QByteArrayView bytes);

private:
    enum class BlockEnd { Continues, EndsReply, NoReply };

    std::optional<QByteArray> addPlain(QByteArrayView bytes);
    std::optional<QByteArray> addEnciphered(QByteArrayView bytes);
    // Deciphers the whole block gathered in m_partial and adds it to the reply.
    BlockEnd takeBlock(std::optional<QByteArray> &reply);
    // The reply that the partial block left by a read would end, if any.
    std::optional<QByteArray> replyEndingInTail() const;

    LanEncryption &m_encryption;
    QByteArray m_pending;           // the reply so far, deciphered
    QByteArray m_partial;           // enciphered: the cipher bytes of a block not yet whole
    LanEncryption::Block m_chain{}; // enciphered: the reply's last cipher block
};
