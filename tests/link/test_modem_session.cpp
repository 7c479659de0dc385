#include "link/com_rs232.h"
#include "link/link_globals.h"
#include "link/modem_session.h"
#include "support/modem_call.h"

#include <QSignalSpy>
#include <QTest>

constexpr int Patience = ModemCall::Patience;

class TestModemSession : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void repliesAndActivityReachTheGlobals();
    void hangUpKeepsTheGuardTimes();
    void carrierLossThroughThePortLines();
    void vanishedPortEndsLikeALostCarrier();
    void endTidiesEverything();
};

void TestModemSession::cleanup()
{
    ModemSession::instance().end();
    ModemSession::instance().delays = {};
    ModemResult = ModemNone;
    ConnectTimeLeft = 0;
}

void TestModemSession::repliesAndActivityReachTheGlobals()
{
    ModemCall call;
    QCOMPARE(RemoteSessionFlag, quint8(1));
    ConnectTimeLeft = 5;
    call.session.send(SimulatedCentral::frame(0x05, 0x9E, {}));
    QTRY_COMPARE_WITH_TIMEOUT(ConnectTimeLeft, ConnectTimeFull, Patience); // the central's acknowledgement
    QCOMPARE(ModemResult, int(ModemConnect));                              // a frame is no modem reply
}

// The modem takes "+++" only between two guard times of a second: the
// transcript shows the silences around it and no CR after it.
void TestModemSession::hangUpKeepsTheGuardTimes()
{
    ModemCall call;
    call.modem.setEscapeGuardMs(1000);
    QSignalSpy ended(&call.session, &ModemSession::ended);
    call.session.send("data\r");
    call.session.hangUp();
    QVERIFY(call.session.isHangingUp());
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, Patience);

    const QList<SimulatedModem::Write> &t = call.modem.transcript();
    QCOMPARE(t.size(), 4);
    QCOMPARE(t[1].bytes, QByteArray("data\r"));
    QCOMPARE(t[2].bytes, QByteArray("+++"));
    QCOMPARE(t[3].bytes, QByteArray("ATH\r"));
    QCOMPARE_GE(t[2].atMs - t[1].atMs, 1000);
    QCOMPARE_GE(t[3].atMs - t[2].atMs, 1000);
    QCOMPARE(call.modem.commands().last(), QByteArray("ATH")); // taken as a command, not as data
    QVERIFY(!call.modem.inCall());
    QVERIFY(!SerialReader);
    QCOMPARE(RemoteSessionFlag, quint8(0));
}

// Pseudo-terminals report no modem lines; a probe stands in for a port that
// does.
void TestModemSession::carrierLossThroughThePortLines()
{
    Com_rs232::CarrierPollMs = 20;
    ModemCall call;
    bool carrier = true;
    SerialReader->setCarrierProbe([&carrier](QSerialPort &) -> std::optional<bool> { return carrier; });
    QTest::qWait(100);
    QCOMPARE(ModemResult, int(ModemConnect));
    carrier = false;
    QTRY_COMPARE_WITH_TIMEOUT(ModemResult, int(ModemNoCarrier), Patience);
    Com_rs232::CarrierPollMs = 250;
}

void TestModemSession::vanishedPortEndsLikeALostCarrier()
{
    ModemCall call;
    call.modem.vanish();
    QTRY_COMPARE_WITH_TIMEOUT(ModemResult, int(ModemNoCarrier), Patience);
    QVERIFY(!call.session.hasPort());
    call.session.send("AT\r"); // nothing to write to, and no harm
}

void TestModemSession::endTidiesEverything()
{
    ModemCall call;
    call.session.restartIdleCount();
    QSignalSpy ended(&call.session, &ModemSession::ended);
    call.session.end();
    QCOMPARE(ended.size(), 1);
    QVERIFY(!SerialReader);
    QVERIFY(!call.session.hasPort());
    QCOMPARE(RemoteSessionFlag, quint8(0));
    QVERIFY(call.session.received().isEmpty());
}

QTEST_GUILESS_MAIN(TestModemSession)
#include "test_modem_session.moc"
