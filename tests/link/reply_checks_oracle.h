#pragma once

// Runs the checks of a received frame, the access reply parser and the
// remote call's reply letter on one input and compares them with a plain
// reading of the frame rules, for the fuzz loop of the tests and the
// libFuzzer target. The input is placed at the very end of a readable page,
// with an unreadable page behind it, so that a read past the received bytes
// faults at once, with or without a sanitizer.

#include "link/access_request.h"
#include "link/link_frame.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

class GuardedBuffer {
public:
    GuardedBuffer()
        : pageSize_(size_t(sysconf(_SC_PAGESIZE)))
    {
        void *pages = mmap(nullptr, 2 * pageSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        pages_ = pages == MAP_FAILED ? nullptr : static_cast<char *>(pages);
        if (pages_)
            mprotect(pages_ + pageSize_, pageSize_, PROT_NONE);
    }
    ~GuardedBuffer()
    {
        if (pages_)
            munmap(pages_, 2 * pageSize_);
    }
    GuardedBuffer(const GuardedBuffer &) = delete;
    GuardedBuffer &operator=(const GuardedBuffer &) = delete;

    bool isReady() const { return pages_ != nullptr; }
    size_t capacity() const { return pageSize_; }

    // The bytes, ending right before the unreadable page.
    QByteArrayView place(const char *data, size_t size)
    {
        char *start = pages_ + pageSize_ - size;
        std::memcpy(start, data, size);
        return QByteArrayView(start, qsizetype(size));
    }

private:
    size_t pageSize_;
    char *pages_;
};

namespace oracle {

inline bool checksumHolds(const std::vector<quint8> &f, quint8 frameAddress)
{
    if (f.size() < 3)
        return false;
    unsigned s1 = f[2], s2 = f[2];
    size_t i = 4;
    while (i < f.size() && f[i] != 0x03) {
        s1 = (s1 + f[i]) % 256;
        s2 = (s2 + s1) % 256;
        ++i;
    }
    if (i + 1 >= f.size())
        return false;
    if (s1 < 0x10)
        s1 += 0x10;
    if (s2 < 0x10)
        s2 += 0x10;
    return f[i + 1] == (frameAddress == 0x9E ? s2 : s1);
}

inline AccessReply accessReply(const std::vector<quint8> &f, quint8 frameAddress)
{
    if (f.size() < 7 || f[0] != 0x01 || f[2] != frameAddress || f[4] != 0x0A || f[5] != 0xFF ||
        !checksumHolds(f, frameAddress))
        return AccessReply::NoAnswer;
    switch (f[6]) {
    case 'a':
        return AccessReply::Granted;
    case 'f':
        return AccessReply::WrongAccessCode;
    case 'r':
        return AccessReply::NoAccessCode;
    case 'v':
        return AccessReply::IncompatibleVersion;
    case 'm':
        return AccessReply::OtherModel;
    default:
        return AccessReply::NoAnswer;
    }
}

inline bool isAck(const std::vector<quint8> &f, quint8 frameAddress)
{
    // SOH, then the address at bytes 2 and 5; nothing else is looked at.
    return f.size() >= 6 && f[0] == 0x01 && f[2] == frameAddress && f[5] == frameAddress;
}

// The remote call's reading of its replies: any item, the letter at byte 6.
inline std::optional<char> remoteReplyLetter(const std::vector<quint8> &f)
{
    if (f.size() < 7 || f[0] != 0x01 || f[2] != 0x9E || !checksumHolds(f, 0x9E))
        return std::nullopt;
    return char(f[6]);
}

} // namespace oracle

// True when every check agrees with the plain reading, for both addresses.
inline bool ReplyChecksAgree(QByteArrayView received)
{
    const std::vector<quint8> bytes(received.begin(), received.end());
    for (quint8 address : {LocalFrameAddress, ModemFrameAddress}) {
        if (CheckReplyChecksum(received, address) != oracle::checksumHolds(bytes, address) ||
            ParseAccessReply(received, address) != oracle::accessReply(bytes, address) ||
            IsAckFrame(received, address) != oracle::isAck(bytes, address))
            return false;
    }
    return RemoteReplyLetter(received) == oracle::remoteReplyLetter(bytes);
}
