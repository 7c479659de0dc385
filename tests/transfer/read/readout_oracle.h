#pragma once

// A plain reading of the read-out reply rules, written apart from the
// program's parser, for the fuzz loop of the tests and the libFuzzer target:
// a reply is a frame from the session's address whose check byte holds and
// whose ETX comes after the item's two header bytes (whatever they are); its
// text up to the ETX gives the line (empty: the end), of which the first 79
// bytes are kept, a CR, LF or NUL standing as a space.

#include "link/reply_checks_oracle.h"
#include "transfer/read/readout_reply.h"

#include <optional>
#include <vector>

namespace oracle {

// The line's bytes; an empty vector for the end; nothing for no reply.
inline std::optional<std::vector<quint8>> readoutLine(const std::vector<quint8> &f, quint8 frameAddress)
{
    if (f.size() < 7 || f[0] != 0x01 || f[2] != frameAddress || !checksumHolds(f, frameAddress))
        return std::nullopt;
    size_t etx = 4;
    while (f[etx] != 0x03)
        ++etx;
    if (etx < 6)
        return std::nullopt;
    std::vector<quint8> line;
    for (size_t i = 6; i < etx && line.size() < 79; ++i)
        line.push_back(f[i] == '\r' || f[i] == '\n' || f[i] == 0x00 ? quint8(' ') : f[i]);
    return line;
}

} // namespace oracle

// True when the parser agrees with the plain reading for both addresses.
inline bool ReadoutParseAgrees(QByteArrayView received)
{
    const std::vector<quint8> bytes(received.begin(), received.end());
    for (quint8 address : {LocalFrameAddress, ModemFrameAddress}) {
        const ReadoutReply reply = ParseReadoutReply(received, address);
        const auto expected = oracle::readoutLine(bytes, address);
        if (!expected) {
            if (reply.kind != ReadoutReply::Kind::None)
                return false;
            continue;
        }
        const ReadoutReply::Kind kind = expected->empty() ? ReadoutReply::Kind::End : ReadoutReply::Kind::Line;
        if (reply.kind != kind ||
            reply.line != QByteArray(reinterpret_cast<const char *>(expected->data()), qsizetype(expected->size())))
            return false;
    }
    return true;
}
