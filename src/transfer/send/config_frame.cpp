/*
 * Builds the Initialise centrale payload (item marker, then that block's write command) and sends
 * a block payload as one frame: begin, append, then end and send.
 */
#include "transfer/send/config_frame.h"

#include "transfer/send/config_block.h"

QByteArray InitialiseCentralePayload()
{
    QByteArray payload;
    payload.append(char(ItemMarker));
    payload.append(char(ConfigBlockOf(BlockStep::InitialiseCentrale).writeCommand));
    return payload;
}

void SendConfigFrame(FrameBuilder &builder, FrameSender &sender, QByteArrayView payload)
{
    builder.BeginFrame();
    builder.AppendFrameText(payload);
    builder.EndFrameAndSend(sender);
}
