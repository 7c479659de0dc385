/*
 * Tests that SocketReplyGatherer turns socket reads into whole replies, whether the bytes come
 * plain or enciphered, and however TCP splits or joins them. The helpers build what a central
 * would put on the wire. onWire gives CBC blocks padded by SimulatedCentral, and onWireUnpadded
 * gives the same blocks with a tail that is not padded. Each test loads a LanEncryption from
 * LanSettings and lends it to the gatherer. It then feeds reads to add(), which returns a reply
 * only when one is whole.
 */
#include "link/lan_encryption.h"
#include "link/link_environment.h"
#include "link/socket_reply_gatherer.h"
#include "sim/simulated_central.h"

#include <QTest>

namespace {

const QString PassPhrase = QStringLiteral("phrase");

QByteArray ack()
{
    return QByteArray::fromHex("01061002031004");
}

QByteArray accessReply()
{
    return SimulatedCentral::frame(0x06, 0x10,
                                   QByteArray("\n\xFF"
                                              "a",
                                              3));
}

// The bytes as the central puts them on the wire (OpenSSL's side).
QByteArray onWire(const QByteArray &frame, bool enciphered)
{
    if (!enciphered)
        return frame;
    // The key comes from the Latin-1 bytes of the phrase, the same way the gatherer's
    // LanEncryption derives it from settings.cleEncryp.
    return SimulatedCentral::encipher(SimulatedCentral::keyFromPassPhrase(PassPhrase.toLatin1()),
                                      LanEncryption::CentraleVector(), frame);
}

// A reply as a central sends it without padding: whole blocks by CBC, the
// last partial block by the tail rule (XOR with the enciphered last cipher
// block, or the vector when there is no whole block).
QByteArray onWireUnpadded(const QByteArray &frame)
{
    const QByteArray key = SimulatedCentral::keyFromPassPhrase(PassPhrase.toLatin1());
    // Rounds the length down to whole blocks. For longReply's 27 bytes that is 16, which leaves a
    // tail of 11.
    const qsizetype whole = frame.size() / LanEncryption::BlockBytes * LanEncryption::BlockBytes;
    QByteArray wire = SimulatedCentral::encipher(key, LanEncryption::CentraleVector(), frame.left(whole));
    // The tail's chain value is the last whole cipher block, or the central's vector when the
    // frame is shorter than one block, as with accessReply.
    const QByteArray chain = whole > 0 ? wire.right(LanEncryption::BlockBytes) : LanEncryption::CentraleVector();
    // Enciphering one zero block with the chain as vector gives the encipherment of the chain
    // itself, which is the key stream for the tail.
    const QByteArray stream = SimulatedCentral::encipher(key, chain, QByteArray(LanEncryption::BlockBytes, '\0'));
    // The tail is shorter than a block, so i - whole always stays inside the 16-byte stream.
    for (qsizetype i = whole; i < frame.size(); ++i)
        wire += char(frame[i] ^ stream[i - whole]);
    return wire;
}

// A reply of 27 bytes: one whole block and a tail of 11.
QByteArray longReply()
{
    // Twenty payload bytes plus the seven framing bytes of SimulatedCentral::frame make 27.
    return SimulatedCentral::frame(0x06, 0x10, QByteArray("0123456789ABCDEFGHIJ"));
}

// A read-out reply of the longest line.
QByteArray longestLine()
{
    return SimulatedCentral::frame(0x06, 0x10, "\n\xD1" + QByteArray(79, 'L'));
}

} // namespace

// What the socket reads become: whole replies, whatever TCP did to them.
class TestSocketReplyGatherer : public QObject {
    Q_OBJECT
private slots:
    void replies_data();
    void replies();
    void splitAnywhere_data();
    void splitAnywhere();
};

void TestSocketReplyGatherer::replies_data()
{
    QTest::addColumn<bool>("enciphered");
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QList<QByteArray>>("replies"); // one entry per read, empty: none yet
    for (const bool enciphered : {false, true}) {
        const char *mode = enciphered ? "enciphered" : "plain";
        const QByteArray a = onWire(ack(), enciphered);
        const QByteArray r = onWire(accessReply(), enciphered);
        QTest::addRow("%s: one read", mode) << enciphered << QList<QByteArray>{r} << QList<QByteArray>{accessReply()};
        // Only the last whole reply in a read is returned. The ack before it is passed over.
        QTest::addRow("%s: two replies in one read, the last counts", mode)
            << enciphered << QList<QByteArray>{a + r} << QList<QByteArray>{accessReply()};
        // The cut after five bytes falls inside the access reply. The first read returns the ack,
        // and the second read completes the access reply from the bytes held back.
        QTest::addRow("%s: a reply and the start of the next", mode)
            << enciphered << QList<QByteArray>{a + r.left(5), r.mid(5)} << QList<QByteArray>{ack(), accessReply()};
    }
    QByteArray noise(300, 'x');
    // The 300 bytes never end in a reply and are not kept, so the ack that follows comes back
    // alone.
    QTest::newRow("plain: 300 bytes without EOT, then a reply")
        << false << QList<QByteArray>{noise, ack()} << QList<QByteArray>{QByteArray(), ack()};
    QTest::newRow("plain: noise before SOH is dropped")
        << false << QList<QByteArray>{"xy" + ack()} << QList<QByteArray>{ack()};
    QTest::newRow("enciphered: five blocks without EOT are dropped")
        << true << QList<QByteArray>{onWire(QByteArray(80, 'x'), true), onWire(ack(), true)}
        << QList<QByteArray>{QByteArray(), ack()};
    // A read-out line of 79 characters makes a reply of 88 bytes.
    QTest::newRow("enciphered: a reply of six blocks")
        << true << QList<QByteArray>{onWire(longestLine(), true)} << QList<QByteArray>{longestLine()};
    QTest::newRow("enciphered: six blocks, not padded")
        << true << QList<QByteArray>{onWireUnpadded(longestLine())} << QList<QByteArray>{longestLine()};
    QTest::newRow("enciphered: sixteen blocks from SOH without EOT are dropped")
        << true << QList<QByteArray>{onWire('\x01' + QByteArray(255, 'x'), true), onWire(ack(), true)}
        << QList<QByteArray>{QByteArray(), ack()};
    QTest::newRow("enciphered: a reply shorter than a block, not padded")
        << true << QList<QByteArray>{onWireUnpadded(accessReply())} << QList<QByteArray>{accessReply()};
    QTest::newRow("enciphered: a reply ending in a partial block")
        << true << QList<QByteArray>{onWireUnpadded(longReply())} << QList<QByteArray>{longReply()};
    QTest::newRow("enciphered: a padded reply, then one that is not")
        << true << QList<QByteArray>{onWire(ack(), true) + onWireUnpadded(longReply())}
        << QList<QByteArray>{longReply()};
    // Three stray bytes are less than a block. They must not shift the block boundaries of the
    // enciphered reply that comes next.
    QTest::newRow("enciphered: stray bytes before a reply")
        << true << QList<QByteArray>{"xyz", onWire(accessReply(), true), onWire(ack(), true)}
        << QList<QByteArray>{QByteArray(), accessReply(), ack()};
    // Deciphered, the first block starts with "x" rather than SOH, so nothing from it is taken as
    // a reply.
    QTest::newRow("enciphered: a block without SOH is no reply")
        << true << QList<QByteArray>{onWire("x" + ack(), true), onWire(ack(), true)}
        << QList<QByteArray>{QByteArray(), ack()};
}

void TestSocketReplyGatherer::replies()
{
    QFETCH(bool, enciphered);
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QList<QByteArray>, replies);
    LanEncryption encryption;
    LanSettings settings;
    // An empty valEncryp leaves the encryption off, so reads are taken as plain bytes.
    settings.valEncryp = enciphered ? QStringLiteral("O") : QString();
    settings.cleEncryp = PassPhrase;
    encryption.LoadLanEncryptionKey(settings);
    SocketReplyGatherer gatherer(encryption);
    for (qsizetype i = 0; i < reads.size(); ++i)
        QCOMPARE(gatherer.add(reads[i]).value_or(QByteArray()), replies[i]);
}

void TestSocketReplyGatherer::splitAnywhere_data()
{
    QTest::addColumn<bool>("enciphered");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("plain") << false << onWire(accessReply(), false) << accessReply();
    QTest::newRow("enciphered") << true << onWire(accessReply(), true) << accessReply();
    QTest::newRow("enciphered, not padded") << true << onWireUnpadded(longReply()) << longReply();
}

void TestSocketReplyGatherer::splitAnywhere()
{
    QFETCH(bool, enciphered);
    QFETCH(QByteArray, wire);
    QFETCH(QByteArray, reply);
    LanEncryption encryption;
    LanSettings settings;
    settings.valEncryp = enciphered ? QStringLiteral("O") : QString();
    settings.cleEncryp = PassPhrase;
    encryption.LoadLanEncryptionKey(settings);
    SocketReplyGatherer gatherer(encryption);
    // Tries every cut from one byte to one byte short of the whole. reset() makes each cut start
    // from an empty gatherer.
    for (int cut = 1; cut < wire.size(); ++cut) {
        gatherer.reset();
        // The first part alone must never make a reply. The message names the cut that failed.
        QVERIFY2(!gatherer.add(wire.left(cut)), qPrintable(QString::number(cut)));
        QCOMPARE(gatherer.add(wire.mid(cut)).value_or(QByteArray()), reply);
    }
}

QTEST_GUILESS_MAIN(TestSocketReplyGatherer)
#include "test_socket_reply_gatherer.moc"
