#include "transfer/read/readout_reply.h"

#include <algorithm>

namespace {

// Offset of the line in a reply, after the item's two header bytes.
constexpr int LineOffset = 6;
constexpr quint8 RequestBase = 0x10;

} // namespace

QByteArray ReadoutRequestPayload(ReadoutLog log, ReadoutRequest request)
{
    QByteArray payload;
    payload += char(ItemMarker);
    payload += char(quint8(log));
    payload += char(RequestBase + quint8(request));
    return payload;
}

void SendReadoutRequest(FrameBuilder &builder, FrameSender &sender, ReadoutLog log, ReadoutRequest request)
{
    builder.BeginFrame();
    builder.AppendFrameText(ReadoutRequestPayload(log, request));
    builder.EndFrameAndSend(sender);
}

ReadoutReply ParseReadoutReply(QByteArrayView received, quint8 frameAddress)
{
    if (received.size() <= LineOffset || quint8(received[0]) != FrameSoh || quint8(received[2]) != frameAddress ||
        !CheckReplyChecksum(received, frameAddress))
        return {};
    // The checksum held, so the frame's ETX lies within the received bytes.
    // One in the header (an acknowledgement's, or a header holding 0x03)
    // ends the frame before the line: what follows it is not the central's
    // line.
    const qsizetype etx = received.indexOf(char(FrameEtx), FrameHeaderLength);
    if (etx < LineOffset)
        return {};
    if (etx == LineOffset)
        return {ReadoutReply::Kind::End, {}};
    // A longer text is a line all the same: its first characters are kept
    // and the read-out goes on.
    QByteArray line =
        received.sliced(LineOffset, std::min<qsizetype>(etx - LineOffset, MaxReadoutLineLength)).toByteArray();
    // Any byte is taken; those that would end or split the line in the
    // view and the file stand as a space.
    for (char &c : line) {
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    }
    return {ReadoutReply::Kind::Line, line};
}
