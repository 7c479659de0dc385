#pragma once

// Which reply answers a block request. The central's replies carry no
// sequence number, so a reply is told apart by what it holds: items of the
// block's read command, each beginning with the bytes that one item of the
// request put after the command (the record index, the letter, or both).
// A late reply to an earlier request, a reply for another record or one
// with only another command's items answers nothing, so it can never be
// written into the row being read. An item for the record asked whose letter
// the block does not read (a firmware's addition) is passed over; one whose
// letter the block reads though this request did not ask it (a family's
// schedule beside its settings) is more of the record, taken with the reply,
// unless the reply holds nothing that was asked: then it is the late answer
// to the record's other request. A frame without any item is the answer of a
// central that lacks the record: it writes nothing.

#include "transfer/read/read_block.h"

#include <QByteArrayView>

#include <optional>

// The items of `command` in the frame at the start of `received`: at each
// 0x0A followed by the command, the bytes after the command up to the next
// 0x0A, 0x03 or NUL. The scan starts after the frame's header and stops at
// the first 0x03 or NUL.
ReplyItems ExtractReplyItems(QByteArrayView received, quint8 command);

// What a reception is to the request in flight.
enum class ReplyVerdict {
    Answer,   // a valid frame whose items of the command all answer the request or are of the
              // record asked, or without any item
    Garbled,  // no valid frame of this session: wrong start, address or check byte
    Unrelated // a valid frame, but no answer to this request (stale, another record or command)
};

struct JudgedReply {
    ReplyVerdict verdict = ReplyVerdict::Garbled;
    ReplyItems items; // the answer's items, in frame order
};

// Judges the frame at the start of `received` against the request whose
// payload (its items 0x0A, command, heading) is `requestPayload`, for a block
// whose items carry `letters`.
JudgedReply JudgeReply(QByteArrayView received, quint8 frameAddress, quint8 readCommand, QByteArrayView requestPayload,
                       const ItemLetters &letters = {});
