// The access request in its two variants and the reading of the central's
// one-letter reply.

#include "frame_recorder.h"
#include "link/access_request.h"

#include <QTest>

namespace {

QByteArray hex(const char *text)
{
    // QByteArray::fromHex skips characters that are not hex digits, so the space inside the first
    // read-back frame below leaves its bytes unchanged.
    return QByteArray::fromHex(text);
}

} // namespace

// Registers AccessReply with the meta-type system so that replies_data can use it as a column and
// replies can take it with QFETCH.
Q_DECLARE_METATYPE(AccessReply)

class TestAccessRequest : public QObject {
    Q_OBJECT

private slots:
    void requestPerModel_data();
    void requestPerModel();
    void readBackRequest();
    void refusedBeforeSending_data();
    void refusedBeforeSending();
    void replies_data();
    void replies();
};

// Model codes 1 to 6 give model bytes 0x10 to 0x15, and codes 0 and 7 fall back to 0x12, the byte
// of code 3. Each version digit is sent less 0x20 ('3', 0x33, goes out as 0x13). The code digits
// go out unchanged, followed by ETX, the check byte and EOT.
void TestAccessRequest::requestPerModel_data()
{
    QTest::addColumn<int>("modelCode");
    QTest::addColumn<QByteArray>("codeDist");
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("frame");
    // Version "307/xxx" goes out as 13 10 17, then the model byte.
    QTest::newRow("7410") << 1 << QByteArray("123456") << 0x10 << hex("010510020aff13101710313233343536039804");
    // The check byte is the running sum of oracle::checksumHolds. It starts from the address 0x10
    // and adds 0a, ff, 13, 10, 17, the model byte and 31 to 36, modulo 256, giving 0x98 for model
    // byte 0x10. Each higher model byte raises it by one, from 0x99 to 0x9d.
    QTest::newRow("7420") << 2 << QByteArray("123456") << 0x10 << hex("010510020aff13101711313233343536039904");
    QTest::newRow("7440") << 3 << QByteArray("123456") << 0x10 << hex("010510020aff13101712313233343536039a04");
    QTest::newRow("7411/7412") << 4 << QByteArray("123456") << 0x10 << hex("010510020aff13101713313233343536039b04");
    QTest::newRow("7421") << 5 << QByteArray("123456") << 0x10 << hex("010510020aff13101714313233343536039c04");
    QTest::newRow("7441") << 6 << QByteArray("123456") << 0x10 << hex("010510020aff13101715313233343536039d04");
    QTest::newRow("code 0 as 7440") << 0 << QByteArray("123456") << 0x10
                                    << hex("010510020aff13101712313233343536039a04");
    QTest::newRow("code 7 as 7440") << 7 << QByteArray("123456") << 0x10
                                    << hex("010510020aff13101712313233343536039a04");
    // At address 0x9E the second sum is used instead, which adds the first sum at every step. Over
    // this frame it comes to 0x34.
    QTest::newRow("modem session") << 6 << QByteArray("123456") << 0x9E
                                   << hex("01059e020aff13101715313233343536033404");
}

void TestAccessRequest::requestPerModel()
{
    QFETCH(int, modelCode);
    QFETCH(QByteArray, codeDist);
    QFETCH(int, address);
    QFETCH(QByteArray, frame);
    FrameBuilder builder{quint8(address)};
    FrameRecorder sender;
    SendAccessRequest(builder, sender, "307/xxx", modelCode, codeDist);
    QCOMPARE(sender.frames, QByteArrayList{frame});

    // Without a remote-access code the request ends after the model byte.
    sender.frames.clear();
    SendAccessRequest(builder, sender, "206/xxx", 3, {});
    QCOMPARE(sender.frames.size(), 1);
    // mid(4, 6) holds 0a ff, the digits of '206' as 12 10 16, and the model byte 0x12 of code 3.
    QCOMPARE(sender.frames[0].mid(4, 6), hex("0aff12101612"));
    QCOMPARE(quint8(sender.frames[0][10]), quint8(FrameEtx));
}

void TestAccessRequest::readBackRequest()
{
    FrameBuilder builder;
    FrameRecorder sender;
    // The read-back request puts 19 19 19 19 where the version and model bytes go, then the code.
    // With an empty code, ETX follows at once and the check byte drops from 0xb2 to 0x7d, the sum
    // without 31 to 36.
    SendReadAccessRequest(builder, sender, "123456");
    SendReadAccessRequest(builder, sender, {});
    QCOMPARE(sender.frames,
             (QByteArrayList{hex("010510020aff19191919313233343536 03b204"), hex("010510020aff19191919037d04")}));
}

void TestAccessRequest::refusedBeforeSending_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("codeDist");
    QTest::newRow("empty version") << QByteArray() << QByteArray("123456");
    QTest::newRow("two characters") << QByteArray("30") << QByteArray("123456");
    // Because digits go out less 0x20, a space would put 0x00 into the frame and '#' would put ETX
    // (0x03).
    QTest::newRow("space, would send 0x00") << QByteArray(" 07/xxx") << QByteArray("123456");
    QTest::newRow("'#', would send 0x03") << QByteArray("3#7/xxx") << QByteArray("123456");
    QTest::newRow("letter") << QByteArray("30a/xxx") << QByteArray("123456");
    QTest::newRow("code with 0x03") << QByteArray("307/xxx")
                                    << QByteArray("12\x03"
                                                  "456");
}

void TestAccessRequest::refusedBeforeSending()
{
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, codeDist);
    FrameBuilder builder;
    FrameRecorder sender;
    QVERIFY_THROWS_EXCEPTION(FrameError, SendAccessRequest(builder, sender, version, 1, codeDist));
    // The throw comes before SendFrame, so a refused request leaves nothing with the sender.
    QVERIFY(sender.frames.isEmpty());
}

void TestAccessRequest::replies_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<int>("address");
    QTest::addColumn<AccessReply>("reply");
    QTest::addColumn<QString>("message");
    const QString noAnswer = QStringLiteral("Pas de réponse centrale");
    // The first sum runs 0x10, 0x1a, 0x19, 0x7a over 0a ff 61, so 7a is the valid check byte. 'a,
    // bad check byte' changes only that byte, to 7b.
    QTest::newRow("a") << hex("010510020aff61037a04") << 0x10 << AccessReply::Granted << QString();
    QTest::newRow("f") << hex("010510020aff66037f04") << 0x10 << AccessReply::WrongAccessCode
                       << QStringLiteral("Code accès distant refusé");
    QTest::newRow("r") << hex("010510020aff72038b04") << 0x10 << AccessReply::NoAccessCode
                       << QStringLiteral("Pas de code accès distant");
    QTest::newRow("v") << hex("010510020aff76038f04") << 0x10 << AccessReply::IncompatibleVersion
                       << QStringLiteral("Version Incompatible");
    QTest::newRow("m") << hex("010510020aff6d038604") << 0x10 << AccessReply::OtherModel
                       << QStringLiteral("Centrale ne correspond pas");
    // Over 0a ff 61 the second sum reaches 0xf5, the check byte here. The same bytes read at 0x10
    // fail on their address byte.
    QTest::newRow("modem a") << hex("01059e020aff6103f504") << 0x9E << AccessReply::Granted << QString();
    QTest::newRow("modem m") << hex("01059e020aff6d031104") << 0x9E << AccessReply::OtherModel
                             << QStringLiteral("Centrale ne correspond pas");
    // Both of these carry valid check bytes, so they fail only because the letter is not one of a,
    // f, r, v or m.
    QTest::newRow("capital A") << hex("010510020aff41035a04") << 0x10 << AccessReply::NoAnswer << noAnswer;
    QTest::newRow("other letter") << hex("010510020aff78039104") << 0x10 << AccessReply::NoAnswer << noAnswer;
    QTest::newRow("a, bad check byte") << hex("010510020aff61037b04") << 0x10 << AccessReply::NoAnswer << noAnswer;
    QTest::newRow("a, other address") << hex("01059e020aff6103f504") << 0x10 << AccessReply::NoAnswer << noAnswer;
    QTest::newRow("a, no SOH") << hex("020510020aff61037a04") << 0x10 << AccessReply::NoAnswer << noAnswer;
    // The checksum holds here, but byte 5 is 0xd0 rather than 0xff.
    QTest::newRow("a, not the access item") << hex("010510020ad061034b04") << 0x10 << AccessReply::NoAnswer << noAnswer;
    QTest::newRow("short reply") << hex("010510020aff") << 0x10 << AccessReply::NoAnswer << noAnswer;
    // These eight bytes end at ETX, so no byte is left after it to hold the check value.
    QTest::newRow("a, cut before the check byte")
        << hex("010510020aff6103") << 0x10 << AccessReply::NoAnswer << noAnswer;
    // Seven bytes with a valid check byte of 0x10, the address alone because ETX comes at byte 4.
    // It is rejected because byte 4 is not 0x0A.
    QTest::newRow("empty frame") << hex("01061002031004") << 0x10 << AccessReply::NoAnswer << noAnswer;
    QTest::newRow("silence") << QByteArray() << 0x10 << AccessReply::NoAnswer << noAnswer;
}

void TestAccessRequest::replies()
{
    QFETCH(QByteArray, received);
    QFETCH(int, address);
    QFETCH(AccessReply, reply);
    QFETCH(QString, message);
    QCOMPARE(ParseAccessReply(received, quint8(address)), reply);
    QCOMPARE(AccessReplyMessage(reply), message);
}

QTEST_GUILESS_MAIN(TestAccessRequest)
#include "test_access_request.moc"
