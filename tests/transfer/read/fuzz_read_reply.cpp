// libFuzzer target: the judging of a reception against a block request,
// compared with an oracle written apart (read_reply_oracle.h). The first
// byte chooses the read command and the session's address, the second the
// length of the request's payload that follows; the rest is the reception.

#include "link/link_frame.h"
#include "read_reply_oracle.h"
#include "transfer/read/read_reply.h"

#include <cstdlib>

namespace {

constexpr quint8 ReadCommands[] = {0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D,
                                   0x7E, 0x7F, 0x80, 0x81, 0x82, 0x83, 0x86, 0x88, 0x89};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const quint8 command = ReadCommands[data[0] % std::size(ReadCommands)];
    const quint8 address = data[0] & 0x80 ? ModemFrameAddress : LocalFrameAddress;
    const size_t requestSize = std::min<size_t>(data[1], size - 2);
    const QByteArray request(reinterpret_cast<const char *>(data + 2), qsizetype(requestSize));
    const QByteArray received(reinterpret_cast<const char *>(data + 2 + requestSize),
                              qsizetype(size - 2 - requestSize));

    const QList<QByteArray> items = read_reply_oracle::Items(received, command);
    Check(ExtractReplyItems(received, command) == items);

    const JudgedReply judged = JudgeReply(received, address, command, request);
    const bool valid = received.size() >= 4 && quint8(received[0]) == FrameSoh && quint8(received[2]) == address &&
                       CheckReplyChecksum(received, address);
    Check((judged.verdict == ReplyVerdict::Garbled) == !valid);
    const bool answers = valid && read_reply_oracle::Answers(received, request, command);
    Check((judged.verdict == ReplyVerdict::Answer) == answers);
    Check(judged.items == (answers ? items : QList<QByteArray>{}));
    for (const QByteArray &item : judged.items)
        Check(!item.contains('\n') && !item.contains('\x03') && !item.contains('\0'));
    return 0;
}
