// libFuzzer target: the judging of a reception against a block request,
// compared with an oracle written apart (read_reply_oracle.h). The first
// byte chooses the block (its read command and its items' letters) and the
// session's address, the second the length of the request's payload that
// follows; the rest is the reception.

#include "link/link_frame.h"
#include "read_reply_oracle.h"
#include "transfer/read/read_reply.h"

#include <cstdlib>

namespace {

// Each read command with the letters of its block's items and where an item
// carries its letter (after the record index, or first).
struct Block {
    quint8 command;
    const char *letters;
    qsizetype position;
};
constexpr Block Blocks[] = {{0x75, "fdcepsgtr", 1}, {0x76, "fmtpsc", 1}, {0x77, "cdftm", 1},   {0x78, "dtrcsvh", 1},
                            {0x79, "vapdh", 1},     {0x7A, "vdesc", 1},  {0x7B, "beas", 1},    {0x7C, "bt", 0},
                            {0x7D, "gdce", 0},      {0x7E, "vbif", 0},   {0x7F, "vca", 0},     {0x80, "srtfn", 0},
                            {0x81, "dbfe", 1},      {0x82, "prlsbgat", 1}, {0x83, "z", 1},     {0x86, "", 0},
                            {0x88, "", 0},          {0x89, "", 0}};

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
    const Block &block = Blocks[data[0] % std::size(Blocks)];
    const quint8 command = block.command;
    const ItemLetters letters{block.letters, block.position};
    const quint8 address = data[0] & 0x80 ? ModemFrameAddress : LocalFrameAddress;
    const size_t requestSize = std::min<size_t>(data[1], size - 2);
    const QByteArray request(reinterpret_cast<const char *>(data + 2), qsizetype(requestSize));
    const QByteArray received(reinterpret_cast<const char *>(data + 2 + requestSize),
                              qsizetype(size - 2 - requestSize));

    const QList<QByteArray> items = read_reply_oracle::Items(received, command);
    Check(ExtractReplyItems(received, command) == items);

    const JudgedReply judged = JudgeReply(received, address, command, request, letters);
    const bool valid = received.size() >= 4 && quint8(received[0]) == FrameSoh && quint8(received[2]) == address &&
                       CheckReplyChecksum(received, address);
    Check((judged.verdict == ReplyVerdict::Garbled) == !valid);
    const bool answers =
        valid && read_reply_oracle::Answers(received, request, command, block.letters, block.position);
    Check((judged.verdict == ReplyVerdict::Answer) == answers);
    Check(judged.items == (answers ? items : QList<QByteArray>{}));
    for (const QByteArray &item : judged.items)
        Check(!item.contains('\n') && !item.contains('\x03') && !item.contains('\0'));
    return 0;
}
