/*
 * Drives SessionLink, the link a sending form uses, over a pseudo-terminal, TCP or a modem call to
 * a SimulatedCentral set up through CentralOnCarrier. Bench builds the carrier and far end first,
 * then the link with the sending profile and its serial reader attached. Its grantAccess connects
 * with the site's access and waits for accessGranted. The tests check that steady chatter from the
 * central does not stop the transfer tick, that a request which cannot be built is refused before
 * any connection, and that ending the modem session resets the link; cleanup ends any modem call
 * after each test.
 */
#include "link/link_globals.h"
#include "link/modem_session.h"
#include "link/session_link.h"
#include "sim/simulated_central.h"
#include "support/central_on_carrier.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

constexpr int Patience = 10000;

SiteAccess site()
{
    // Version, a number and the remote access code, which the simulated central accepts in
    // grantAccess.
    return {"307/xxx", 3, "123456"};
}

// A sending form's link over the chosen carrier, access granted.
struct Bench {
    // Declared first so it is built before the two references below bind to its central and
    // environment.
    CentralOnCarrier farEnd;
    SimulatedCentral &central;
    FakeLinkEnvironment &environment;
    std::unique_ptr<SessionLink> link;

    explicit Bench(Carrier carrier)
        : farEnd(carrier)
        , central(farEnd.central)
        , environment(farEnd.environment)
    {
        link = std::make_unique<SessionLink>(environment, SessionProfiles::Sending());
        // The reader attached here is released only by the modem test, at its end.
        link->AttachSerialReader();
    }

    void grantAccess()
    {
        // The spy is made before Connect, so a grant that arrives quickly is still counted.
        QSignalSpy granted(link.get(), &SessionLink::accessGranted);
        QVERIFY(link->Connect(site()));
        QTRY_COMPARE_WITH_TIMEOUT(granted.size(), 1, Patience);
    }
};

} // namespace

class TestLinkTransport : public QObject {
    Q_OBJECT
private slots:
    // Ends any modem call a test left open, so the next test starts without one.
    void cleanup() { EndModemCall(); }
    void talkativeCentralCannotHoldTheTimeOutOff_data();
    void talkativeCentralCannotHoldTheTimeOutOff();
    void requestThatCannotBeBuiltIsRefusedFirst_data();
    void requestThatCannotBeBuiltIsRefusedFirst();
    void endOfTheModemSessionTidiesTheLink();
};

void TestLinkTransport::talkativeCentralCannotHoldTheTimeOutOff_data()
{
    QTest::addColumn<int>("carrier");
    QTest::newRow("pseudo-terminal") << int(Carrier::PseudoTerminal);
    QTest::newRow("TCP") << int(Carrier::Tcp);
    QTest::newRow("modem") << int(Carrier::Modem);
}

// A frame every 40 ms, each one a reply that re-arms the reading: the form
// still gets its tick, counted from the send.
void TestLinkTransport::talkativeCentralCannotHoldTheTimeOutOff()
{
    QFETCH(int, carrier);
    Bench bench{Carrier(carrier)};
    bench.grantAccess();
    // Silence after access leaves the timed frames below as the central's only traffic.
    bench.central.setMisbehaviour(SimulatedCentral::Misbehaviour::Silence);
    // An empty 0x06 frame on the carrier's own address, with a CR added on the modem carrier.
    const QByteArray chatter = SimulatedCentral::frame(0x06, carrier == int(Carrier::Modem) ? 0x9E : 0x10, {}) +
                               (carrier == int(Carrier::Modem) ? "\r" : "");
    QTimer talk;
    QObject::connect(&talk, &QTimer::timeout, &bench.central, [&] { bench.central.writeRaw(chatter); });
    QSignalSpy ticks(bench.link.get(), &SessionLink::transferTick);
    // The timer is started just before the send, and the chatter starts only after it.
    bench.link->Timer_txd().start();
    bench.link->SendFrame(SimulatedCentral::frame(0x05, 0x10, {}));
    talk.start(40);
    QTRY_VERIFY_WITH_TIMEOUT(!ticks.isEmpty(), Patience);
}

void TestLinkTransport::requestThatCannotBeBuiltIsRefusedFirst_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArray>("codeDist");
    QTest::addColumn<QString>("message");
    // Each row breaks one field of the access. Connect must refuse it and name the bad field.
    QTest::newRow("letter in the version")
        << QByteArray("3O7/xxx") << QByteArray("123456") << QStringLiteral("Version de la centrale non valide");
    QTest::newRow("version too short") << QByteArray("30") << QByteArray("123456")
                                       << QStringLiteral("Version de la centrale non valide");
    QTest::newRow("code too long for the frame")
        << QByteArray("307/xxx") << QByteArray(67, '1') << QStringLiteral("Code accès distant non valide");
    QTest::newRow("code with an ETX") << QByteArray("307/xxx")
                                      << QByteArray("12\x03"
                                                    "456")
                                      << QStringLiteral("Code accès distant non valide");
}

void TestLinkTransport::requestThatCannotBeBuiltIsRefusedFirst()
{
    QFETCH(QByteArray, version);
    QFETCH(QByteArray, codeDist);
    QFETCH(QString, message);
    Bench bench{Carrier::Tcp};
    // The refusal is synchronous: Connect returns false, the link stays Idle and the message is
    // already shown.
    QVERIFY(!bench.link->Connect({version, 3, codeDist}));
    QCOMPARE(bench.link->state(), SessionLink::State::Idle);
    QCOMPARE(bench.environment.messages, QStringList{"Erreur|" + message});
    // This gives any connection attempt time to show before checking that none reached the
    // central.
    QTest::qWait(100);
    QVERIFY(!bench.central.hasClient()); // no connection was even tried
}

void TestLinkTransport::endOfTheModemSessionTidiesTheLink()
{
    Bench bench{Carrier::Modem};
    // The modem carrier puts the link on address 0x9E.
    QCOMPARE(bench.link->FrameAddress(), quint8(0x9E));
    bench.grantAccess();
    QSignalSpy ended(bench.link.get(), &SessionLink::remoteSessionEnded);
    bench.link->Timer_txd().start();
    // Ending the session acts at once, so the signal, the state and the timers are checked with no
    // wait.
    ModemSession::instance().end();
    QCOMPARE(ended.size(), 1);
    QCOMPARE(bench.link->state(), SessionLink::State::Idle);
    QVERIFY(!bench.link->Timer_txd().isActive());
    QVERIFY(!bench.link->Timer_acces_distant().isActive());
    bench.link->SendFrame(SimulatedCentral::frame(0x05, 0x9E, {})); // nothing to send on, and no harm
    QVERIFY(bench.link->received().isEmpty());
    QVERIFY(!bench.link->Connect(site())); // the call is gone
    // Releases the reader Bench attached.
    bench.link->ReleaseSerialReader();
}

QTEST_GUILESS_MAIN(TestLinkTransport)
#include "test_link_transport.moc"
