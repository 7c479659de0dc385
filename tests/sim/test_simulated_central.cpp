/*
 * Checks the static frame builder against fixed frames at the local address 0x10 and the modem
 * address 0x9E. Each expected frame reads SOH, 0x05, address, STX, payload, ETX, check byte, EOT.
 */
#include "sim/simulated_central.h"

#include <QTest>

// The simulated central is the oracle of the link tests: its own check byte
// must give the documented frames.
class TestSimulatedCentral : public QObject {
    Q_OBJECT
private slots:
    void documentedFrames_data();
    void documentedFrames();
};

void TestSimulatedCentral::documentedFrames_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");
    // With an empty payload, the check byte equals the address at both addresses.
    QTest::newRow("empty, local") << 0x10 << QByteArray() << QByteArray::fromHex("01051002031004");
    QTest::newRow("empty, modem") << 0x9E << QByteArray() << QByteArray::fromHex("01059E02039E04");
    QTest::newRow("history, local") << 0x10 << QByteArray::fromHex("0AD110")
                                    << QByteArray::fromHex("010510020AD11003FB04");
    QTest::newRow("first sum lifted") << 0x10 << QByteArray::fromHex("0AD810")
                                      << QByteArray::fromHex("010510020AD810031204");
    QTest::newRow("history, modem") << 0x9E << QByteArray::fromHex("0AD110")
                                    << QByteArray::fromHex("01059E020AD110034804");
    QTest::newRow("keypad poll, modem") << 0x9E << QByteArray::fromHex("0ACC6D")
                                        << QByteArray::fromHex("01059E020ACC6D039B04");
}

void TestSimulatedCentral::documentedFrames()
{
    QFETCH(int, address);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);
    // The second byte 0x05 is given to frame() directly, and the whole frame, check byte included,
    // must match byte for byte.
    QCOMPARE(SimulatedCentral::frame(0x05, quint8(address), payload), frame);
}

QTEST_GUILESS_MAIN(TestSimulatedCentral)
#include "test_simulated_central.moc"
