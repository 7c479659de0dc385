#pragma once

// The first exchange of every framed session: the access request presents
// the site's firmware version, model and remote-access code, and the
// central answers with one letter.

#include "link/link_frame.h"

#include <QString>

#include <optional>

// Command byte of the access request and of its reply.
inline constexpr quint8 AccessCommand = 0xFF;

enum class AccessReply {
    Granted,             // 'a'
    WrongAccessCode,     // 'f'
    NoAccessCode,        // 'r'
    IncompatibleVersion, // 'v'
    OtherModel,          // 'm'
    NoAnswer,            // any other letter, or no valid frame
};

// Model byte of the request for the site's ModelCode (the large 7440 and any
// unknown code give 0x12).
quint8 AccessModelByte(int modelCode);

// Appends the request item to an open frame: 0x0A 0xFF, the first three
// characters of `version` each minus 0x20, the model byte, then `codeDist`
// as stored. A version whose first three characters are not all digits is
// refused with FrameError before anything is appended.
void AppendAccessRequest(FrameBuilder &frame, QByteArrayView version, int modelCode, QByteArrayView codeDist);

// Builds the request in a new frame on the builder's address and sends it.
void SendAccessRequest(FrameBuilder &frame, FrameSender &sender, QByteArrayView version, int modelCode,
                       QByteArrayView codeDist);

// The read-back form's variant: four bytes 0x19 take the place of the
// version and model bytes; the form asks for those after access.
void SendReadAccessRequest(FrameBuilder &frame, FrameSender &sender, QByteArrayView codeDist);

// Interprets the reply at the start of `received` for a session on
// `frameAddress`. Only a frame with 0x01 at byte 0, the session's address at
// byte 2, a right check byte and the access item 0x0A 0xFF counts; its
// letter at byte 6 decides.
AccessReply ParseAccessReply(QByteArrayView received, quint8 frameAddress);

// The meaning of a reply letter.
AccessReply AccessReplyOfLetter(char letter);

// The letter at byte 6 of a valid reply frame from the modem address (SOH,
// address 0x9E, right check byte), whatever its item; nothing otherwise.
// The remote call reads its access and call-back replies this way.
std::optional<char> RemoteReplyLetter(QByteArrayView received);

// Why the access request of a site cannot be built, as the user is told,
// checked before a link opens; empty when it can. The version must start
// with three digits; the remote-access code must fit the frame and hold no
// byte a frame cannot carry (0x00, 0x03).
QString AccessVersionFault(QByteArrayView version);
QString AccessCodeFault(QByteArrayView codeDist);

// The error box text for a reply other than Granted; empty for Granted.
QString AccessReplyMessage(AccessReply reply);
