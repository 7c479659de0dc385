// The frame builder and the checks made on received frames.

#include "frame_recorder.h"
#include "link/link_frame.h"

#include <QTest>

namespace {

// Turns hex text into bytes. QByteArray::fromHex skips characters that are not hex digits, so the
// spaces inside some row strings leave the bytes unchanged.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace

// Each data function feeds rows to the test slot of the same name. The tests reach FrameBuilder
// and the free check functions only through their public calls.
class TestLinkFrame : public QObject {
    Q_OBJECT

private slots:
    void framesAndCheckBytes_data();
    void framesAndCheckBytes();
    void remoteFrames();
    void refusedAppends_data();
    void refusedAppends();
    void longestFrame();
    void replyChecks_data();
    void replyChecks();
    void ackFrame_data();
    void ackFrame();
};

// Rows give an address, the payload appended byte by byte, and the whole frame expected: SOH, byte
// 1, address, STX, payload, ETX, check byte, EOT. With an empty payload the check byte equals the
// address (0x10 or 0x9E), so the frame is 7 bytes.
void TestLinkFrame::framesAndCheckBytes_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");
    // The worked frames.
    QTest::newRow("local, empty") << 0x10 << QByteArray() << hex("01051002031004");
    QTest::newRow("local, history request") << 0x10 << hex("0ad110") << hex("0105100 20ad11003fb04");
    QTest::newRow("local, first sum wraps to 0x02") << 0x10 << hex("0ad810") << hex("010510020ad8100312 04");
    QTest::newRow("modem, history request") << 0x9E << hex("0ad110") << hex("01059e020ad1100348 04");
    QTest::newRow("modem, keypad poll") << 0x9E << hex("0acc6d") << hex("01059e020acc6d039b04");
    QTest::newRow("modem, empty") << 0x9E << QByteArray() << hex("01059e02039e04");
    // The raise below 0x10: 0x0F becomes 0x1F, 0x00 becomes 0x10, 0x10 stays.
    QTest::newRow("local, first sum 0x0f") << 0x10 << hex("ff") << hex("01051002ff031f04");
    QTest::newRow("local, first sum 0x00") << 0x10 << hex("f0") << hex("01051002f0031004");
    QTest::newRow("local, first sum 0x10") << 0x10 << hex("8080") << hex("010510028080031004");
    QTest::newRow("modem, second sum 0x0f") << 0x9E << hex("d3") << hex("01059e02d3031f04");
    QTest::newRow("modem, second sum 0x10") << 0x9E << hex("d4") << hex("01059e02d4031004");
}

// The builder gives the frame, and the reading side accepts it as a reply
// to a session on the same address and refuses it with the check byte
// changed.
void TestLinkFrame::framesAndCheckBytes()
{
    QFETCH(int, address);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);
    FrameBuilder builder{quint8(address)};
    FrameRecorder sender;
    builder.BeginFrame();
    for (char byte : payload)
        builder.AppendFrameByte(quint8(byte));
    builder.EndFrameAndSend(sender);
    QCOMPARE(sender.frames, QByteArrayList{frame});
    // The check byte sits second to last, just before the EOT. FrameChecksum must give the same
    // value the builder wrote there.
    QCOMPARE(FrameChecksum(quint8(address), payload), quint8(frame[frame.size() - 2]));
    if (payload.isEmpty())
        QCOMPARE(EmptyFrame(quint8(address)), frame);

    QVERIFY(CheckReplyChecksum(frame, quint8(address)));
    QByteArray damaged = frame;
    // Flipping the lowest bit makes the check byte differ by one, which is enough for the check to
    // fail.
    damaged[damaged.size() - 2] = char(damaged[damaged.size() - 2] ^ 0x01);
    QVERIFY(!CheckReplyChecksum(damaged, quint8(address)));
}

void TestLinkFrame::remoteFrames()
{
    // The remote call form's frames go to the modem address whatever the
    // builder's own address, and are not sent by the builder.
    FrameBuilder builder(LocalFrameAddress);
    builder.BeginRemoteFrame();
    builder.AppendFrameText(hex("0ad110"));
    builder.EndRemoteFrame();
    // These are the same bytes as the "modem, history request" row, although the builder was made
    // with the local address.
    QCOMPARE(builder.Frame().toByteArray(), hex("01059e020ad1100348 04"));
}

void TestLinkFrame::refusedAppends_data()
{
    // The test first appends payloadBefore bytes of 'x', so the refused append lands on a frame
    // that already holds them.
    QTest::addColumn<int>("payloadBefore");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("asText");
    QTest::newRow("byte 0x00") << 2 << hex("00") << false;
    QTest::newRow("byte 0x03") << 2 << hex("03") << false;
    // The length 5 is given because the literal holds a NUL, which would otherwise end the array
    // after two bytes.
    QTest::newRow("text with 0x00") << 2
                                    << QByteArray("12\0"
                                                  "34",
                                                  5)
                                    << true;
    // The literal is split so that the escape stops at 0x03 and does not take the following "34"
    // as more hex digits.
    QTest::newRow("text with 0x03") << 2
                                    << QByteArray("12\x03"
                                                  "34")
                                    << true;
    // With 72 bytes already in, one more makes 73. The text row reaches 73 with two bytes added to
    // 71.
    QTest::newRow("byte past 72 payload bytes") << 72 << hex("11") << false;
    QTest::newRow("text past 72 payload bytes") << 71 << QByteArray("12") << true;
}

// A refused append leaves the frame as it was: nothing is cut or dropped
// silently.
void TestLinkFrame::refusedAppends()
{
    QFETCH(int, payloadBefore);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, asText);
    FrameBuilder builder;
    builder.BeginFrame();
    builder.AppendFrameText(QByteArray(payloadBefore, 'x'));
    // This snapshot is taken before the refused append and compared after it.
    const QByteArray before = builder.Frame().toByteArray();
    if (asText)
        QVERIFY_THROWS_EXCEPTION(FrameError, builder.AppendFrameText(bytes));
    else
        QVERIFY_THROWS_EXCEPTION(FrameError, builder.AppendFrameByte(quint8(bytes[0])));
    QCOMPARE(builder.Frame().toByteArray(), before);
}

void TestLinkFrame::longestFrame()
{
    FrameBuilder builder(ModemFrameAddress);
    FrameRecorder sender;
    // Appending before BeginFrame throws, and so does sending.
    QVERIFY_THROWS_EXCEPTION(FrameError, builder.AppendFrameByte(0x10)); // nothing begun
    QVERIFY_THROWS_EXCEPTION(FrameError, builder.EndFrameAndSend(sender));
    builder.BeginFrame();
    builder.AppendFrameText(QByteArray(MaxPayloadLength, 'z'));
    builder.AppendFrameText({}); // an empty text appends nothing, even when full
    builder.EndFrameAndSend(sender);
    QCOMPARE(sender.frames.size(), 1);
    // The frame is 79 bytes: MaxPayloadLength payload bytes (72, going by the rows above) plus the
    // 7 bytes an empty frame has.
    QCOMPARE(sender.frames[0].size(), 79);
    // No NUL appears anywhere in the frame, the check byte included.
    QVERIFY(!sender.frames[0].contains('\0'));
    QVERIFY(CheckReplyChecksum(sender.frames[0], ModemFrameAddress));
    // A closed frame takes no more bytes until the next one begins.
    QVERIFY_THROWS_EXCEPTION(FrameError, builder.AppendFrameByte(0x10));
    // A builder for address 0x00 cannot be made.
    QVERIFY_THROWS_EXCEPTION(FrameError, FrameBuilder(0x00));
}

void TestLinkFrame::replyChecks_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("valid");
    // These are the same bytes as the built "local, history request" frame.
    const QByteArray reply = hex("010510020ad11003fb04");
    QTest::newRow("whole reply") << reply << 0x10 << true;
    // Dropping the EOT still passes, but dropping the check byte too does not: the check needs the
    // byte after the ETX.
    QTest::newRow("reply without its EOT") << reply.left(9) << 0x10 << true;
    QTest::newRow("reply cut after the ETX") << reply.left(8) << 0x10 << false;
    QTest::newRow("no ETX") << reply.left(7) << 0x10 << false;
    QTest::newRow("header only") << reply.left(4) << 0x10 << false;
    QTest::newRow("nothing") << QByteArray() << 0x10 << false;
    QTest::newRow("three bytes") << reply.left(3) << 0x10 << false;
    // Trailing zeros, as a read buffer may carry, do not stop the frame from being accepted.
    QTest::newRow("zero padding behind") << reply + QByteArray(6, '\0') << 0x10 << true;
    // The address takes part in the check, so a frame checked against the other address fails.
    QTest::newRow("local reply checked as modem") << reply << 0x9E << false;
    QTest::newRow("modem reply") << hex("01059e020ad1100348 04") << 0x9E << true;
    QTest::newRow("modem reply checked as local") << hex("01059e020ad1100348 04") << 0x10 << false;
    // The payload ends at the first ETX, so the byte right after it is the one checked, and here
    // it does not match.
    QTest::newRow("sums end at the first ETX") << hex("010510020a03fb1a04") << 0x10 << false;
}

void TestLinkFrame::replyChecks()
{
    QFETCH(QByteArray, received);
    QFETCH(int, address);
    QFETCH(bool, valid);
    QCOMPARE(CheckReplyChecksum(received, quint8(address)), valid);
}

void TestLinkFrame::ackFrame_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("ack");
    // An acknowledgement is an empty frame with 0x06 as byte 1 and the address at byte 2 and at
    // byte 5, where the check byte of an empty frame sits.
    QTest::newRow("central's acknowledgement") << hex("01061002031004") << 0x10 << true;
    QTest::newRow("modem acknowledgement") << hex("01069e02039e04") << 0x9E << true;
    QTest::newRow("other address") << hex("01069e02039e04") << 0x10 << false;
    QTest::newRow("frame with a payload") << hex("010510020ad11003fb04") << 0x10 << false;
    QTest::newRow("no SOH") << hex("02061002031004") << 0x10 << false;
    // Five bytes end before byte 5 can be read, so the answer is no.
    QTest::newRow("cut before byte 5") << hex("0106100203") << 0x10 << false;
    QTest::newRow("wrong check byte") << hex("01061002031104") << 0x10 << false;
    // Six bytes are enough once byte 5 is there.
    QTest::newRow("address at byte 5, the rest cut") << hex("010610020310") << 0x10 << true;
    QTest::newRow("modem acknowledgement and its line end") << hex("01069e02039e040d0a") << 0x9E << true;
    // Bytes after the EOT are ignored, whether they are a line end or the start of another frame.
    QTest::newRow("bytes after the EOT") << hex("0106100203100401") << 0x10 << true;
    // The bytes a central of another shape may answer with: only SOH and the
    // address at bytes 2 and 5 are tested.
    QTest::newRow("byte 1 not ACK") << hex("01051002031004") << 0x10 << true;
    QTest::newRow("byte 3 not STX") << hex("01061000031004") << 0x10 << true;
    QTest::newRow("byte 4 not ETX") << hex("01061002001004") << 0x10 << true;
    QTest::newRow("no EOT") << hex("01061002031000") << 0x10 << true;
    // A payload byte equal to the address at byte 5 is enough. The check byte is never read.
    QTest::newRow("payload frame with byte 5 the address, wrong check byte")
        << hex("010610020a10031a04") << 0x10 << true;
    QTest::newRow("address at byte 5 only") << hex("01061102031004") << 0x10 << false;
}

void TestLinkFrame::ackFrame()
{
    QFETCH(QByteArray, received);
    QFETCH(int, address);
    QFETCH(bool, ack);
    QCOMPARE(IsAckFrame(received, quint8(address)), ack);
}

// QTEST_GUILESS_MAIN runs these tests under QCoreApplication, since no widget is needed here.
QTEST_GUILESS_MAIN(TestLinkFrame)
#include "test_link_frame.moc"
