#pragma once

// The read-out of a central's text logs (its event history, its recorder):
// the program asks for one line at a time and the central answers each
// request with a frame that carries the line, or with an empty line once the
// log is over.
//
//   request: 0x0A, log command, 0x10 + n  (n: ReadoutRequest)
//   reply:   0x01 0x06 address 0x02 header(2) line... 0x03 check 0x04
//
// The two header bytes are the item's (0x0A and the log's command from the
// centrals we know). They are not examined: a firmware may put other bytes
// there, and a late reply is told from the next line by counting
// (readout.h), not by its header.

#include "link/link_frame.h"

#include <QByteArray>
#include <QByteArrayView>

// The log a read-out fetches, by its command byte.
enum class ReadoutLog : quint8 {
    History = 0xD1,
    Recorder = 0xD2,
};

// What the request asks of the central.
enum class ReadoutRequest : quint8 {
    First = 0, // start at the first line: nothing received yet
    Next = 1,  // the previous line came: the one after it
    Again = 2, // the previous answer was lost: the same line again
};

// The longest line the central sends; of a longer text the first
// MaxReadoutLineLength characters are the line.
inline constexpr int MaxReadoutLineLength = 79;

// The payload of a read-out request.
QByteArray ReadoutRequestPayload(ReadoutLog log, ReadoutRequest request);
// Builds the request on the session's transmit buffer and sends it.
void SendReadoutRequest(FrameBuilder &builder, FrameSender &sender, ReadoutLog log, ReadoutRequest request);

struct ReadoutReply {
    enum class Kind {
        None, // no reply to this read-out: a damaged frame, or one too short to hold a line
        Line, // one line of the log
        End,  // the empty line: the log is over
    };
    Kind kind = Kind::None;
    QByteArray line; // the line's bytes (Windows-1252), for Kind::Line
};

// Reads the reply at the start of `received` for a read-out on a session at
// `frameAddress`. Only the bytes of `received` are looked at. A frame that
// fails the frame checks, or whose ETX comes before the line's place, is no
// reply: the request goes again. Of the text, the first
// MaxReadoutLineLength characters are the line, and a CR, LF or NUL in it
// becomes a space, so that it stays one line of the view and of the file.
ReadoutReply ParseReadoutReply(QByteArrayView received, quint8 frameAddress);
