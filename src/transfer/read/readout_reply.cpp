#include "transfer/read/readout_reply.h"

namespace {

// Offsets in a reply: the item's marker and command, then the line.
constexpr int ItemMarkerOffset = 4;
constexpr int CommandOffset = 5;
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

ReadoutReply ParseReadoutReply(QByteArrayView received, quint8 frameAddress, ReadoutLog log)
{
    if (received.size() <= LineOffset || quint8(received[0]) != FrameSoh || quint8(received[2]) != frameAddress ||
        !CheckReplyChecksum(received, frameAddress))
        return {};
    if (quint8(received[ItemMarkerOffset]) != ItemMarker || quint8(received[CommandOffset]) != quint8(log))
        return {};
    // The checksum held, so an ETX lies within the received bytes, and it
    // comes after the command byte since neither of those is 0x03.
    const qsizetype etx = received.indexOf(char(FrameEtx), LineOffset);
    const QByteArrayView line = received.sliced(LineOffset, etx - LineOffset);
    if (line.isEmpty())
        return {ReadoutReply::Kind::End, {}};
    if (line.size() > MaxReadoutLineLength || line.contains('\0'))
        return {};
    return {ReadoutReply::Kind::Line, line.toByteArray()};
}
