/*
 * Builds and checks the framed envelope. FrameBuilder writes header, payload and trailer into its
 * fixed buffer, while the free functions compute the check byte, make the empty and
 * acknowledgement frames and test replies. A frame must be begun before any append and ended once;
 * after end, an append or a second end throws until the next begin.
 */
#include "link/link_frame.h"

#include <algorithm>
#include <cstring>

namespace {

// Raises a running sum that ended below 0x10, so that the check byte is
// never a control byte of the envelope.
quint8 raiseBelow0x10(quint8 sum)
{
    // A sum of 0x05 becomes 0x15; a sum of 0x10 or more is kept.
    return sum < 0x10 ? quint8(sum + 0x10) : sum;
}

bool isKnownAddress(quint8 address)
{
    return address == LocalFrameAddress || address == ModemFrameAddress;
}

// Both running sums are seeded with the address; the modem address takes
// the second one.
quint8 checkByte(quint8 seed, QByteArrayView payload, bool secondSum)
{
    // For address 0x10 and payload 0x41, s1 becomes 0x51 and s2 becomes 0x61; the local address
    // returns 0x51.
    quint8 s1 = seed;
    quint8 s2 = seed;
    for (char c : payload) {
        s1 = quint8(s1 + quint8(c));
        s2 = quint8(s2 + s1);
    }
    return raiseBelow0x10(secondSum ? s2 : s1);
}

} // namespace

quint8 FrameChecksum(quint8 frameAddress, QByteArrayView payload)
{
    return checkByte(frameAddress, payload, frameAddress == ModemFrameAddress);
}

QByteArray EmptyFrame(quint8 frameAddress)
{
    // With no payload both sums stay at the address, so for 0x10 the frame is 01 05 10 02 03 10
    // 04.
    const char frame[] = {char(FrameSoh), char(FrameEnq), char(frameAddress),
                          char(FrameStx), char(FrameEtx), char(FrameChecksum(frameAddress, {})),
                          char(FrameEot)};
    return QByteArray(frame, sizeof frame);
}

bool CheckReplyChecksum(QByteArrayView received, quint8 frameAddress)
{
    if (received.size() <= FrameHeaderLength)
        return false;
    // The search for 0x03 starts after the four-byte header, and a byte must follow it to be
    // compared.
    const qsizetype etx = received.indexOf(char(FrameEtx), FrameHeaderLength);
    if (etx < 0 || etx + 1 >= received.size())
        return false;
    const QByteArrayView payload = received.sliced(FrameHeaderLength, etx - FrameHeaderLength);
    // The sums are seeded with the address byte received, but which sum is compared follows the
    // session's address.
    return quint8(received[etx + 1]) == checkByte(quint8(received[2]), payload, frameAddress == ModemFrameAddress);
}

QByteArray AckFrame(quint8 frameAddress)
{
    QByteArray frame = EmptyFrame(frameAddress);
    // Only byte 1 differs from the empty frame; the check byte still equals the address.
    frame[1] = char(FrameAck);
    return frame;
}

bool IsAckFrame(QByteArrayView received, quint8 frameAddress)
{
    constexpr qsizetype CheckByteIndex = 5;
    // Byte 5 is where an empty frame carries its check byte, which equals the address.
    return received.size() > CheckByteIndex && quint8(received[0]) == FrameSoh && quint8(received[2]) == frameAddress &&
           quint8(received[CheckByteIndex]) == frameAddress;
}

FrameBuilder::FrameBuilder(quint8 frameAddress)
{
    SetFrameAddress(frameAddress);
}

void FrameBuilder::SetFrameAddress(quint8 frameAddress)
{
    // An unknown address throws before anything changes, so the builder keeps its previous
    // address.
    if (!isKnownAddress(frameAddress))
        throw FrameError("unknown frame address");
    frameAddress_ = frameAddress;
}

void FrameBuilder::BeginFrame()
{
    begin(frameAddress_);
}

void FrameBuilder::BeginRemoteFrame()
{
    begin(ModemFrameAddress);
}

void FrameBuilder::begin(quint8 address)
{
    const char header[] = {char(FrameSoh), char(FrameEnq), char(address), char(FrameStx)};
    std::memcpy(TxBuffer.data(), header, FrameHeaderLength);
    length_ = FrameHeaderLength;
    // A NUL after the last byte keeps TxBuffer a terminated string at every step.
    TxBuffer[length_] = '\0';
    openAddress_ = address;
}

void FrameBuilder::AppendFrameByte(quint8 byte)
{
    const char c = char(byte);
    append(QByteArrayView(&c, 1));
}

void FrameBuilder::AppendFrameText(QByteArrayView text)
{
    append(text);
}

void FrameBuilder::append(QByteArrayView bytes)
{
    if (openAddress_ == 0)
        throw FrameError("no frame is open");
    if (bytes.contains('\0'))
        throw FrameError("a frame cannot carry the byte 0x00");
    if (bytes.contains(char(FrameEtx)))
        throw FrameError("a payload cannot carry the byte 0x03");
    // The payload holds at most 72 bytes, so appending 5 bytes onto 70 is refused whole.
    if (length_ - FrameHeaderLength + bytes.size() > MaxPayloadLength)
        throw FrameError("the frame would exceed 79 bytes");
    // An empty view may have no data at all, which memcpy must not be given.
    std::copy(bytes.begin(), bytes.end(), TxBuffer.begin() + length_);
    length_ += int(bytes.size());
    TxBuffer[length_] = '\0';
}

void FrameBuilder::end()
{
    if (openAddress_ == 0)
        throw FrameError("no frame is open");
    // The sum is seeded with the address the frame was begun with, which for a remote frame is the
    // modem address rather than frameAddress_.
    const QByteArrayView payload = Frame().sliced(FrameHeaderLength);
    const char trailer[] = {char(FrameEtx), char(FrameChecksum(openAddress_, payload)), char(FrameEot)};
    std::memcpy(TxBuffer.data() + length_, trailer, FrameTrailerLength);
    length_ += FrameTrailerLength;
    TxBuffer[length_] = '\0';
    openAddress_ = 0;
}

void FrameBuilder::EndFrameAndSend(FrameSender &sender)
{
    end();
    // The frame stays in TxBuffer after sending, so Frame() returns it until the next begin.
    sender.SendFrame(Frame());
}

void FrameBuilder::EndRemoteFrame()
{
    end();
}
