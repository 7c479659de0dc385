#pragma once

// The envelope of every framed exchange with a central:
//   0x01 0x05 address 0x02 payload... 0x03 check 0x04
// A frame is held as a NUL-terminated string, so no byte of it may be 0x00,
// and a reader ends the payload at the first 0x03, so no payload byte may be
// 0x03 either. The builder refuses any append that would break this or pass
// the 79 bytes that a transmit buffer holds.

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <stdexcept>

// Address byte: a local session (serial port or TCP/IP), or a session
// carried by an established modem call.
inline constexpr quint8 LocalFrameAddress = 0x10;
inline constexpr quint8 ModemFrameAddress = 0x9E;

enum FrameControl : quint8 {
    FrameSoh = 0x01,
    FrameStx = 0x02,
    FrameEtx = 0x03,
    FrameEot = 0x04,
    FrameEnq = 0x05, // second byte of every frame the program sends
    FrameAck = 0x06, // second byte of the port test's acknowledgement
    ItemMarker = 0x0A,
};

inline constexpr int TxBufferSize = 80; // including the terminating NUL
inline constexpr int MaxFrameLength = TxBufferSize - 1;
inline constexpr int FrameHeaderLength = 4;
inline constexpr int FrameTrailerLength = 3;
inline constexpr int MaxPayloadLength = MaxFrameLength - FrameHeaderLength - FrameTrailerLength;

// A frame that cannot be built as asked (too long, a forbidden byte, an
// unknown address). Nothing of the refused append is written.
class FrameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Check byte of a payload: the first running sum for a local address, the
// second for the modem address, each raised by 0x10 when below 0x10.
quint8 FrameChecksum(quint8 frameAddress, QByteArrayView payload);

// The frame without payload (its check byte equals the address).
QByteArray EmptyFrame(quint8 frameAddress);

// Verifies the check byte of the frame at the start of `received` for a
// session on `frameAddress`: the sums are seeded with the address byte that
// was received, run over the payload up to the first 0x03 and compared with
// the byte after it. Only the bytes of `received` are looked at; a reply
// without 0x03 or without a byte after it fails. Callers test byte 0 and the
// address byte first.
bool CheckReplyChecksum(QByteArrayView received, quint8 frameAddress);

// The central's acknowledgement of a configuration frame, the empty frame
// 01 06 address 02 03 address 04. It is recognised as the centrals expect
// it to be: SOH at byte 0 and the session's address at byte 2 and at byte
// 5, where an empty frame has its check byte. Byte 1, the rest and the
// check of a longer frame are not looked at: a central that answers in
// another shape must still see its frames taken. A late duplicate of an
// earlier send's acknowledgement is no concern of this test; the sending
// sequencer guards against it.
QByteArray AckFrame(quint8 frameAddress);
bool IsAckFrame(QByteArrayView received, quint8 frameAddress);

// Where a finished frame goes: the session link sends it over its carrier.
class FrameSender {
public:
    virtual void SendFrame(QByteArrayView frame) = 0;

protected:
    ~FrameSender() = default;
};

// The transmit buffer of a framed session and its builder. Callers build a
// frame with BeginFrame, any number of AppendFrameByte / AppendFrameText,
// then EndFrameAndSend.
class FrameBuilder {
public:
    explicit FrameBuilder(quint8 frameAddress = LocalFrameAddress);

    quint8 FrameAddress() const { return frameAddress_; }
    void SetFrameAddress(quint8 frameAddress);

    void BeginFrame();
    // The remote call form's frames always go to the modem address.
    void BeginRemoteFrame();

    void AppendFrameByte(quint8 byte);
    void AppendFrameText(QByteArrayView text);

    // Closes the frame with 0x03, the check byte and 0x04 and hands it to
    // `sender`.
    void EndFrameAndSend(FrameSender &sender);
    // Closes a frame begun with BeginRemoteFrame the same way; the caller
    // hands it to the serial reader.
    void EndRemoteFrame();

    // The frame as built so far, without the terminating NUL.
    QByteArrayView Frame() const { return QByteArrayView(TxBuffer.data(), length_); }

private:
    void begin(quint8 address);
    void end();
    void append(QByteArrayView bytes);

    std::array<char, TxBufferSize> TxBuffer{};
    int length_ = 0;
    quint8 frameAddress_;
    quint8 openAddress_ = 0; // address of the frame being built, 0 when none is open
};
