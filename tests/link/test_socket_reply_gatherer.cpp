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
    return SimulatedCentral::encipher(SimulatedCentral::keyFromPassPhrase(PassPhrase.toLatin1()),
                                      LanEncryption::CentraleVector(), frame);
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
        QTest::addRow("%s: two replies in one read, the last counts", mode)
            << enciphered << QList<QByteArray>{a + r} << QList<QByteArray>{accessReply()};
        QTest::addRow("%s: a reply and the start of the next", mode)
            << enciphered << QList<QByteArray>{a + r.left(5), r.mid(5)} << QList<QByteArray>{ack(), accessReply()};
    }
    QByteArray noise(300, 'x');
    QTest::newRow("plain: 300 bytes without EOT, then a reply")
        << false << QList<QByteArray>{noise, ack()} << QList<QByteArray>{QByteArray(), ack()};
    QTest::newRow("plain: noise before SOH is dropped")
        << false << QList<QByteArray>{"xy" + ack()} << QList<QByteArray>{ack()};
    QTest::newRow("enciphered: five blocks without EOT are dropped")
        << true << QList<QByteArray>{onWire(QByteArray(80, 'x'), true), onWire(ack(), true)}
        << QList<QByteArray>{QByteArray(), ack()};
}

void TestSocketReplyGatherer::replies()
{
    QFETCH(bool, enciphered);
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QList<QByteArray>, replies);
    LanEncryption encryption;
    LanSettings settings;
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
    QTest::newRow("plain") << false;
    QTest::newRow("enciphered") << true;
}

void TestSocketReplyGatherer::splitAnywhere()
{
    QFETCH(bool, enciphered);
    LanEncryption encryption;
    LanSettings settings;
    settings.valEncryp = enciphered ? QStringLiteral("O") : QString();
    settings.cleEncryp = PassPhrase;
    encryption.LoadLanEncryptionKey(settings);
    SocketReplyGatherer gatherer(encryption);
    const QByteArray wire = onWire(accessReply(), enciphered);
    for (int cut = 1; cut < wire.size(); ++cut) {
        gatherer.reset();
        QVERIFY2(!gatherer.add(wire.left(cut)), qPrintable(QString::number(cut)));
        QCOMPARE(gatherer.add(wire.mid(cut)).value_or(QByteArray()), accessReply());
    }
}

QTEST_GUILESS_MAIN(TestSocketReplyGatherer)
#include "test_socket_reply_gatherer.moc"
