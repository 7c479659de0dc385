#pragma once

// A plain reading of the read-out reply rules, written apart from the
// program's parser, for the fuzz loop of the tests and the libFuzzer target:
// a reply is a frame from the session's address whose check byte holds,
// whose item is the log's command, and whose text up to the ETX is the line
// (empty: the end), at most 79 bytes and without NUL.

#include "link/reply_checks_oracle.h"
#include "transfer/read/readout_reply.h"

#include <optional>
#include <vector>

namespace oracle {

// The line's bytes; an empty vector for the end; nothing for no reply.
inline std::optional<std::vector<quint8>> readoutLine(const std::vector<quint8> &f, quint8 frameAddress,
                                                      quint8 command)
{
    if (f.size() < 7 || f[0] != 0x01 || f[2] != frameAddress || f[4] != 0x0A || f[5] != command ||
        !checksumHolds(f, frameAddress))
        return std::nullopt;
    std::vector<quint8> line;
    for (size_t i = 6; f[i] != 0x03; ++i) {
        if (f[i] == 0x00 || line.size() == 79)
            return std::nullopt;
        line.push_back(f[i]);
    }
    return line;
}

} // namespace oracle

// True when the parser agrees with the plain reading for both addresses and
// both logs.
inline bool ReadoutParseAgrees(QByteArrayView received)
{
    const std::vector<quint8> bytes(received.begin(), received.end());
    for (quint8 address : {LocalFrameAddress, ModemFrameAddress}) {
        for (ReadoutLog log : {ReadoutLog::History, ReadoutLog::Recorder}) {
            const ReadoutReply reply = ParseReadoutReply(received, address, log);
            const auto expected = oracle::readoutLine(bytes, address, quint8(log));
            if (!expected) {
                if (reply.kind != ReadoutReply::Kind::None)
                    return false;
                continue;
            }
            const ReadoutReply::Kind kind = expected->empty() ? ReadoutReply::Kind::End : ReadoutReply::Kind::Line;
            if (reply.kind != kind || reply.line != QByteArray(reinterpret_cast<const char *>(expected->data()),
                                                               qsizetype(expected->size())))
                return false;
        }
    }
    return true;
}
