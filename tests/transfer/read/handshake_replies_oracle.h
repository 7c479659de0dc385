#pragma once

// The replies to the three hardware questions read again from the frame
// rules alone, byte by byte, to compare with the program's parsers in the
// fuzz loop of the tests and in the libFuzzer target.

#include "link/reply_checks_oracle.h"
#include "transfer/read/hardware_replies.h"

#include <vector>

namespace oracle {

// Index of the first ETX from the payload on; 0 when none.
inline size_t etxIndex(const std::vector<quint8> &f)
{
    for (size_t i = 4; i < f.size(); ++i)
        if (f[i] == 0x03)
            return i;
    return 0;
}

// SOH, the address, a right check byte, and the item head at bytes 4 to
// 4 + head.size() - 1, with at least `data` bytes after it before the ETX.
inline bool frameHolds(const std::vector<quint8> &f, quint8 address, const std::vector<quint8> &head, size_t data)
{
    if (f.size() < 5 || f[0] != 0x01 || f[2] != address || !checksumHolds(f, address))
        return false;
    const size_t etx = etxIndex(f);
    if (etx < 4 + head.size() + data)
        return false;
    for (size_t i = 0; i < head.size(); ++i)
        if (f[4 + i] != head[i])
            return false;
    return true;
}

inline std::optional<CentralVersion> version(const std::vector<quint8> &f, quint8 address)
{
    if (!frameHolds(f, address, {0x0A, 0xD0}, 7))
        return std::nullopt;
    const int code = (int(f[6]) + 256 - 16) % 256;
    QByteArray text;
    for (size_t i = 7; i < 13; ++i)
        text += char(f[i]);
    return CentralVersion{code, text};
}

inline std::optional<RelayVector> relays(const std::vector<quint8> &f, quint8 address)
{
    if (!frameHolds(f, address, {0x0A, 0xCD, 0x61}, 35))
        return std::nullopt;
    RelayVector v;
    for (size_t k = 0; k < 35; ++k)
        v[k] = f[7 + k] == 0x12 ? '8' : '4';
    return v;
}

inline std::optional<ModuleVector> modules(const std::vector<quint8> &f, quint8 address)
{
    if (!frameHolds(f, address, {0x0A, 0xCC, 0x6D}, 35))
        return std::nullopt;
    ModuleVector v;
    for (size_t k = 0; k < 35; ++k) {
        if (f[7 + k] != 0x10 && f[7 + k] != 0x11)
            return std::nullopt;
        v[k] = f[7 + k] == 0x11 ? 1 : 0;
    }
    return v;
}

} // namespace oracle

// True when the three parsers agree with the plain reading, for both
// addresses.
inline bool HandshakeRepliesAgree(QByteArrayView received)
{
    const std::vector<quint8> bytes(received.begin(), received.end());
    for (const quint8 address : {LocalFrameAddress, ModemFrameAddress}) {
        const auto version = ParseVersionReply(received, address);
        const auto expectedVersion = oracle::version(bytes, address);
        if (version.has_value() != expectedVersion.has_value() ||
            (version && (version->modelCode != expectedVersion->modelCode ||
                         version->version != expectedVersion->version)))
            return false;
        if (ParseRelaysReply(received, address) != oracle::relays(bytes, address) ||
            ParseModulesReply(received, address) != oracle::modules(bytes, address))
            return false;
    }
    return true;
}
