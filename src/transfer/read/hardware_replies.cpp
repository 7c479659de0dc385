#include "transfer/read/hardware_replies.h"

#include "link/link_frame.h"

namespace {

// A reply's items start after SOH, the second byte, the address and STX.
constexpr qsizetype ItemStart = FrameHeaderLength;
// The bytes of a reply before its first data byte: 0x0A, the command byte
// and, for the relay and module replies, the letter.
constexpr qsizetype VersionDataStart = 2;
constexpr qsizetype VectorDataStart = 3;

constexpr quint8 RelayCardByte = 0x10 + 2;
constexpr quint8 AbsentByte = 0x10;
constexpr quint8 PresentByte = 0x11;

// The payload of a right frame from the session's address, up to its ETX:
// its check byte is right, and it starts with 0x0A and `command` (and
// `letter` when given). Nothing otherwise.
std::optional<QByteArrayView> ReplyItem(QByteArrayView received, quint8 frameAddress, quint8 command,
                                        std::optional<quint8> letter = std::nullopt)
{
    if (received.size() <= ItemStart || quint8(received[0]) != FrameSoh || quint8(received[2]) != frameAddress ||
        !CheckReplyChecksum(received, frameAddress))
        return std::nullopt;
    // The check has found the ETX.
    const QByteArrayView payload = received.sliced(ItemStart, received.indexOf(char(FrameEtx), ItemStart) - ItemStart);
    const qsizetype head = letter ? VectorDataStart : VersionDataStart;
    if (payload.size() < head || quint8(payload[0]) != ItemMarker || quint8(payload[1]) != command ||
        (letter && quint8(payload[2]) != *letter))
        return std::nullopt;
    return payload.sliced(head);
}

} // namespace

QByteArray VersionRequestPayload()
{
    const char payload[] = {char(ItemMarker), char(VersionQuestion)};
    return QByteArray(payload, sizeof payload);
}

QByteArray RelaysRequestPayload()
{
    const char payload[] = {char(ItemMarker), char(RelaysQuestion), char(RelaysLetter)};
    return QByteArray(payload, sizeof payload);
}

QByteArray ModulesRequestPayload()
{
    const char payload[] = {char(ItemMarker), char(ModulesQuestion), char(ModulesLetter)};
    return QByteArray(payload, sizeof payload);
}

std::optional<CentralVersion> ParseVersionReply(QByteArrayView received, quint8 frameAddress)
{
    const std::optional<QByteArrayView> data = ReplyItem(received, frameAddress, VersionQuestion);
    if (!data || data->size() < 1 + ReportedVersionLength)
        return std::nullopt;
    // The code is a byte, as the central sends it: 0x0F gives 255.
    const int modelCode = quint8(quint8((*data)[0]) - 0x10);
    // The version bytes as they come: the dialog compares them with the
    // site's, and a central whose version the program does not know is
    // offered the blocks of the oldest.
    return CentralVersion{modelCode, data->sliced(1, ReportedVersionLength).toByteArray()};
}

std::optional<RelayVector> ParseRelaysReply(QByteArrayView received, quint8 frameAddress)
{
    const std::optional<QByteArrayView> data = ReplyItem(received, frameAddress, RelaysQuestion, RelaysLetter);
    if (!data || data->size() < HardwarePositions)
        return std::nullopt;
    RelayVector relays;
    for (int k = 0; k < HardwarePositions; ++k)
        relays[k] = quint8((*data)[k]) == RelayCardByte ? RelayFitted : RelayAbsent;
    return relays;
}

std::optional<ModuleVector> ParseModulesReply(QByteArrayView received, quint8 frameAddress)
{
    const std::optional<QByteArrayView> data = ReplyItem(received, frameAddress, ModulesQuestion, ModulesLetter);
    if (!data || data->size() < HardwarePositions)
        return std::nullopt;
    ModuleVector modules;
    for (int k = 0; k < HardwarePositions; ++k) {
        const quint8 b = quint8((*data)[k]);
        if (b != AbsentByte && b != PresentByte)
            return std::nullopt;
        modules[k] = b - AbsentByte;
    }
    return modules;
}

