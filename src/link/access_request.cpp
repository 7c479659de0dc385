/*
 * Builds and reads the frames of the access exchange with the central. AppendAccessRequest writes
 * the item marker, the access command, three shifted version digits, a model byte and the remote
 * access code into a frame already begun with BeginFrame. The Send functions wrap that between
 * BeginFrame and EndFrameAndSend, and the read-back variant puts placeholder bytes where the
 * version and model go. A reply's start byte, address, marker, command and checksum are checked
 * before its letter at offset 6 becomes an AccessReply. The fault and message functions turn these
 * results into French texts for the user.
 */
#include "link/access_request.h"

#include <algorithm>

namespace {

// Characters of a site version text are sent shifted down by 0x20, so that
// "307/xxx" goes out as 0x13 0x10 0x17.
constexpr int VersionBytes = 3;
constexpr quint8 VersionShift = 0x20;
// Stands for the version and model bytes in the read-back variant.
constexpr quint8 ReadBackPlaceholder = 0x19;
// Offset of the reply letter, after the header positions 0, 2, 4 and 5 that ParseAccessReply
// checks.
constexpr int ReplyLetterOffset = 6;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool versionUsable(QByteArrayView version)
{
    // Only the first three characters must be digits; any text after them is accepted.
    return version.size() >= VersionBytes && std::all_of(version.begin(), version.begin() + VersionBytes, isDigit);
}

} // namespace

quint8 AccessModelByte(int modelCode)
{
    // Any code not listed, 0 and 3 included, gives 0x12.
    switch (modelCode) {
    case 1:
        return 0x10;
    case 2:
        return 0x11;
    case 4:
        return 0x13;
    case 5:
        return 0x14;
    case 6:
        return 0x15;
    default:
        return 0x12;
    }
}

void AppendAccessRequest(FrameBuilder &frame, QByteArrayView version, int modelCode, QByteArrayView codeDist)
{
    // The check runs before anything is appended, so a refused version leaves the frame unchanged.
    if (!versionUsable(version))
        throw FrameError("the firmware version does not start with three digits");
    frame.AppendFrameByte(ItemMarker);
    frame.AppendFrameByte(AccessCommand);
    for (int i = 0; i < VersionBytes; ++i)
        frame.AppendFrameByte(quint8(version[i] - VersionShift));
    frame.AppendFrameByte(AccessModelByte(modelCode));
    // The trial version "000" of AccessCodeFault always passes the version check, so a FrameError
    // it catches can only come from the code text.
    frame.AppendFrameText(codeDist);
}

void SendAccessRequest(FrameBuilder &frame, FrameSender &sender, QByteArrayView version, int modelCode,
                       QByteArrayView codeDist)
{
    frame.BeginFrame();
    AppendAccessRequest(frame, version, modelCode, codeDist);
    frame.EndFrameAndSend(sender);
}

void SendReadAccessRequest(FrameBuilder &frame, FrameSender &sender, QByteArrayView codeDist)
{
    frame.BeginFrame();
    frame.AppendFrameByte(ItemMarker);
    frame.AppendFrameByte(AccessCommand);
    // VersionBytes + 1 placeholders take the place of the three version bytes and the model byte,
    // keeping the layout of AppendAccessRequest.
    for (int i = 0; i < VersionBytes + 1; ++i)
        frame.AppendFrameByte(ReadBackPlaceholder);
    frame.AppendFrameText(codeDist);
    frame.EndFrameAndSend(sender);
}

AccessReply ParseAccessReply(QByteArrayView received, quint8 frameAddress)
{
    // A size above 6 makes every index read here valid, up to the letter at 6.
    const bool valid = received.size() > ReplyLetterOffset && quint8(received[0]) == FrameSoh &&
                       quint8(received[2]) == frameAddress && quint8(received[4]) == ItemMarker &&
                       quint8(received[5]) == AccessCommand && CheckReplyChecksum(received, frameAddress);
    if (!valid)
        return AccessReply::NoAnswer;
    // A valid frame with an unknown letter also gives NoAnswer.
    return AccessReplyOfLetter(received[ReplyLetterOffset]);
}

AccessReply AccessReplyOfLetter(char letter)
{
    switch (letter) {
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

std::optional<char> RemoteReplyLetter(QByteArrayView received)
{
    // Applies the same checks as ParseAccessReply against ModemFrameAddress, without the marker
    // and command bytes, and returns the raw letter for the caller to read.
    if (received.size() <= ReplyLetterOffset || quint8(received[0]) != FrameSoh ||
        quint8(received[2]) != ModemFrameAddress || !CheckReplyChecksum(received, ModemFrameAddress))
        return std::nullopt;
    return received[ReplyLetterOffset];
}

QString AccessVersionFault(QByteArrayView version)
{
    return versionUsable(version) ? QString() : QStringLiteral("Version de la centrale non valide");
}

QString AccessCodeFault(QByteArrayView codeDist)
{
    // The code is checked by building a throwaway frame; this model code and version are never
    // sent.
    FrameBuilder trial;
    trial.BeginFrame();
    try {
        AppendAccessRequest(trial, "000", 0, codeDist);
    } catch (const FrameError &) {
        return QStringLiteral("Code accès distant non valide");
    }
    return {};
}

QString AccessReplyMessage(AccessReply reply)
{
    switch (reply) {
    case AccessReply::Granted:
        return {};
    case AccessReply::WrongAccessCode:
        return QStringLiteral("Code accès distant refusé");
    case AccessReply::NoAccessCode:
        return QStringLiteral("Pas de code accès distant");
    case AccessReply::IncompatibleVersion:
        return QStringLiteral("Version Incompatible");
    case AccessReply::OtherModel:
        return QStringLiteral("Centrale ne correspond pas");
    case AccessReply::NoAnswer:
        break;
    }
    // NoAnswer and any other value end here.
    return QStringLiteral("Pas de réponse centrale");
}
