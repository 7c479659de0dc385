#pragma once

// A configuration frame on the session's frame builder.

#include "link/link_frame.h"

#include <QByteArray>

// The payload of the "Initialise centrale" block: the item 0x0A 0xFE.
QByteArray InitialiseCentralePayload();

// Builds the frame of a block payload on the builder's address and hands it
// to `sender`. The builder refuses (FrameError) a payload that a frame
// cannot carry.
void SendConfigFrame(FrameBuilder &builder, FrameSender &sender, QByteArrayView payload);
