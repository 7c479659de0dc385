#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

class LanEncryption;

// Gathers what a session's socket reads into whole replies. TCP may deliver
// one reply in several reads, or two replies in one: a reply is complete at
// its EOT, and of several completed by one read the last one counts, as on
// the serial line. On an enciphered link whole blocks are gathered and
// deciphered along the chain that restarts at the vector for every reply.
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
    std::optional<QByteArray> addPlain(QByteArrayView bytes);
    std::optional<QByteArray> addEnciphered(QByteArrayView bytes);

    LanEncryption &m_encryption;
    QByteArray m_pending;
};
