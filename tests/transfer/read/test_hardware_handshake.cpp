// The three hardware questions asked over a real link: the simulated
// central on a pseudo-terminal, on a loopback socket (plain and enciphered)
// and at the end of a modem call.
#include "link/link_globals.h"
#include "link/session_link.h"
#include "sim/simulated_central.h"
#include "support/central_on_carrier.h"
#include "support/program_globals.h"
#include "transfer/read/hardware_handshake.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using Misbehaviour = SimulatedCentral::Misbehaviour;
using Outcome = HardwareHandshake::Outcome;

namespace {

constexpr int Patience = 20000;
// Longer than the tests wait: a handshake that ends in time has judged its
// replies as they came in whole, not at the end of their time-out.
constexpr int UnreachedTimeoutMs = 60000;
constexpr int ShortTimeoutMs = 400;

SimulatedCentral::Hardware SomeHardware()
{
    SimulatedCentral::Hardware hardware;
    hardware.modelCode = 5;
    hardware.version = "306B12";
    for (const int k : {0, 3, 9, 10, 23, 24, 32, 34})
        hardware.present[k] = true;
    for (const int k : {10, 23, 30})
        hardware.relayCard[k] = true;
    return hardware;
}

// A reading form's link and handshake against the simulated central; the
// enciphered socket goes by the outside address.
struct Bench {
    CentralOnCarrier farEnd;
    SimulatedCentral &central;
    FakeLinkEnvironment &environment;
    std::unique_ptr<SessionLink> link;
    std::unique_ptr<HardwareHandshake> handshake;

    explicit Bench(Carrier carrier)
        : farEnd(carrier, carrier == Carrier::EncipheredTcp ? QStringLiteral("W") : QStringLiteral("L"))
        , central(farEnd.central)
        , environment(farEnd.environment)
    {
        SessionProfile profile = SessionProfiles::ReadBack();
        profile.accessCheckMs = profile.slowAccessCheckMs = 500;
        link = std::make_unique<SessionLink>(environment, profile);
        link->AttachSerialReader();
        handshake = std::make_unique<HardwareHandshake>(*link);
    }

    // Connects, and once the access is granted asks the three questions;
    // waits for the end of the handshake.
    std::optional<std::pair<Outcome, QString>> run(int replyTimeoutMs)
    {
        QObject::connect(link.get(), &SessionLink::accessGranted, handshake.get(),
                         [this, replyTimeoutMs] { handshake->start({replyTimeoutMs, 2}); });
        QSignalSpy finished(handshake.get(), &HardwareHandshake::finished);
        if (!link->Connect({"307/xxx", 3, "123456"}))
            return std::nullopt;
        if (!finished.wait(Patience) && finished.isEmpty())
            return std::nullopt;
        return std::pair{finished.first().at(0).value<Outcome>(), finished.first().at(1).toString()};
    }

    // The payloads of the frames the central took after the access request.
    QList<QByteArray> questions() const
    {
        QList<QByteArray> payloads;
        for (const QByteArray &frame : central.receivedFrames().mid(1))
            payloads << frame.mid(4, frame.size() - 7);
        return payloads;
    }
};

const QList<QByteArray> ThreeQuestions{QByteArray::fromHex("0ad0"), QByteArray::fromHex("0acd61"),
                                       QByteArray::fromHex("0acc6d")};

} // namespace

class TestHardwareHandshake : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void reportOfTheCentral_data();
    void reportOfTheCentral();
    void model7412();
    void faultyReplies_data();
    void faultyReplies();
    void stopEndsQuietly();
    void lostLineEndsTheHandshake();

private:
    std::optional<ProgramGlobalsGuard> m_globals;
};

void TestHardwareHandshake::init()
{
    m_globals.emplace();
    RemoteSessionFlag = 0;
    ModemResult = ModemNone;
}

void TestHardwareHandshake::cleanup()
{
    EndModemCall();
    m_globals.reset();
}

void TestHardwareHandshake::reportOfTheCentral_data()
{
    QTest::addColumn<int>("carrier");
    QTest::newRow("pseudo-terminal") << int(Carrier::PseudoTerminal);
    QTest::newRow("TCP") << int(Carrier::Tcp);
    QTest::newRow("TCP enciphered") << int(Carrier::EncipheredTcp);
    QTest::newRow("modem session") << int(Carrier::Modem);
}

// The three questions in order, each after the previous reply, and the
// report as the central gave it.
void TestHardwareHandshake::reportOfTheCentral()
{
    QFETCH(int, carrier);
    Bench bench{Carrier(carrier)};
    const SimulatedCentral::Hardware hardware = SomeHardware();
    bench.central.setHardware(hardware);

    const auto result = bench.run(UnreachedTimeoutMs);
    QVERIFY(result);
    QCOMPARE(result->first, Outcome::Completed);
    QVERIFY(result->second.isEmpty());
    QCOMPARE(bench.questions(), ThreeQuestions);
    const HardwareReport &report = bench.handshake->report();
    QCOMPARE(report.modelCode, 5);
    QCOMPARE(report.version, QByteArray("306B12"));
    for (int k = 0; k < HardwarePositions; ++k) {
        QCOMPARE(int(report.modules[k]), int(hardware.present[k]));
        QCOMPARE(report.relays[k], hardware.relayCard[k] ? '8' : '4');
    }
    QVERIFY(!bench.link->Timer_acces_distant().isActive());
}

// A 7412 answers with the 7411's code and a version 307.
void TestHardwareHandshake::model7412()
{
    for (const auto &[version, code] : {std::pair{"307A00", 8}, std::pair{"306A00", 3}}) {
        Bench bench{Carrier::PseudoTerminal};
        SimulatedCentral::Hardware hardware;
        hardware.modelCode = 3;
        hardware.version = version;
        bench.central.setHardware(hardware);
        const auto result = bench.run(UnreachedTimeoutMs);
        QVERIFY(result);
        QCOMPARE(result->first, Outcome::Completed);
        QCOMPARE(bench.handshake->report().modelCode, code);
    }
}

// One try per question: a reply missing, garbled, short or of another
// question ends the handshake with that question's message; a reply split
// on the line is judged once whole.
void TestHardwareHandshake::faultyReplies_data()
{
    QTest::addColumn<int>("carrier");
    QTest::addColumn<int>("question"); // 1 version, 2 relays, 3 modules
    QTest::addColumn<int>("misbehaviour");
    QTest::addColumn<QByteArray>("payload"); // a reply of one's own when not empty
    QTest::addColumn<QString>("message");    // empty: completed

    const QString version = QStringLiteral("Erreur demande version.");
    const QString relays = QStringLiteral("Erreur demande Nb relais.");
    const QString modules = QStringLiteral("Erreur demande Nb modules.");
    const int none = int(Misbehaviour::None);
    for (const auto &carrierEntry :
         {std::pair{"pseudo-terminal", Carrier::PseudoTerminal}, std::pair{"TCP", Carrier::Tcp}}) {
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", name, carrierEntry.first) << int(carrierEntry.second);
        };
        row("silence at the version") << 1 << int(Misbehaviour::Silence) << QByteArray() << version;
        row("late version") << 1 << int(Misbehaviour::LateReply) << QByteArray() << version;
        row("bad check byte on the relays") << 2 << int(Misbehaviour::BadCheckByte) << QByteArray() << relays;
        row("modules from the other address") << 3 << int(Misbehaviour::WrongAddress) << QByteArray() << modules;
        row("split modules") << 3 << int(Misbehaviour::SplitWrites) << QByteArray() << QString();
        // A model the program does not know is shown as a 7440 (the dialog).
        row("unknown model") << 1 << none << QByteArray::fromHex("0ad017") + "306A00" << QString();
        // The version bytes are taken as they come.
        row("version not digits") << 1 << none << QByteArray::fromHex("0ad012") + "V06abc" << QString();
        row("acknowledgement for the relays") << 2 << none << QByteArray() + char(0x7F) << relays;
        row("short module reply") << 3 << none << QByteArray::fromHex("0acc6d") + QByteArray(20, 0x11) << modules;
        row("module byte out of range") << 3 << none << QByteArray::fromHex("0acc6d") + QByteArray(35, 0x13)
                                        << modules;
        row("version reply to the module question") << 3 << none << QByteArray::fromHex("0ad013") + "306A00"
                                                     << modules;
    }
    QTest::newRow("silence at the modules, modem session")
        << int(Carrier::Modem) << 3 << int(Misbehaviour::Silence) << QByteArray() << modules;
}

void TestHardwareHandshake::faultyReplies()
{
    QFETCH(int, carrier);
    QFETCH(int, question);
    QFETCH(int, misbehaviour);
    QFETCH(QByteArray, payload);
    QFETCH(QString, message);
    Bench bench{Carrier(carrier)};
    bench.central.setHardware(SomeHardware());
    bench.central.setReplyDelayMs(ShortTimeoutMs * 3);
    if (misbehaviour != int(Misbehaviour::None))
        bench.central.setMisbehaviourAt(question, Misbehaviour(misbehaviour));
    if (!payload.isEmpty()) {
        const QByteArray asked = ThreeQuestions[question - 1];
        SimulatedCentral *central = &bench.central;
        central->setResponder([central, asked, payload](const QByteArray &received) -> std::optional<QByteArray> {
            if (received == asked)
                return payload == QByteArray(1, char(0x7F)) ? QByteArray() : payload;
            if (const auto reply = central->hardwareReply(received))
                return reply;
            return QByteArray("\n\xFF" "a", 3);
        });
    }

    const auto result = bench.run(message.isEmpty() ? UnreachedTimeoutMs : ShortTimeoutMs);
    QVERIFY(result);
    QCOMPARE(result->first, message.isEmpty() ? Outcome::Completed : Outcome::Failed);
    QCOMPARE(result->second, message);
    // No question is asked again, and none after the failed one.
    QCOMPARE(bench.questions(), ThreeQuestions.mid(0, message.isEmpty() ? 3 : question));
    // A late reply coming after the failure changes nothing.
    QTest::qWait(misbehaviour == int(Misbehaviour::LateReply) ? ShortTimeoutMs * 3 : 0);
    QVERIFY(!bench.handshake->running());
    QCOMPARE(bench.questions(), ThreeQuestions.mid(0, message.isEmpty() ? 3 : question));
}

void TestHardwareHandshake::stopEndsQuietly()
{
    Bench bench{Carrier::PseudoTerminal};
    bench.central.setMisbehaviourAt(2, Misbehaviour::Silence);
    QSignalSpy finished(bench.handshake.get(), &HardwareHandshake::finished);
    QObject::connect(bench.link.get(), &SessionLink::accessGranted, bench.handshake.get(),
                     [&] { bench.handshake->start({UnreachedTimeoutMs, 2}); });
    QVERIFY(bench.link->Connect({"307/xxx", 3, "123456"}));
    QTRY_COMPARE_WITH_TIMEOUT(bench.questions().size(), 2, Patience);
    bench.handshake->stop();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).value<Outcome>(), Outcome::Stopped);
    QVERIFY(!bench.link->Timer_acces_distant().isActive());
    QTest::qWait(100);
    QCOMPARE(finished.size(), 1);
}

// The central's side closes during the handshake: the handshake is over
// without a message of its own (the link shows why).
void TestHardwareHandshake::lostLineEndsTheHandshake()
{
    Bench bench{Carrier::Tcp};
    bench.central.setMisbehaviourAt(2, Misbehaviour::DropConnection);
    QSignalSpy finished(bench.handshake.get(), &HardwareHandshake::finished);
    QObject::connect(bench.link.get(), &SessionLink::linkFailed, bench.handshake.get(),
                     [&] { bench.handshake->linkLost(); });
    QObject::connect(bench.link.get(), &SessionLink::accessGranted, bench.handshake.get(),
                     [&] { bench.handshake->start({UnreachedTimeoutMs, 2}); });
    QVERIFY(bench.link->Connect({"307/xxx", 3, "123456"}));
    QTRY_VERIFY_WITH_TIMEOUT(!bench.environment.messages.isEmpty(), Patience);
    QVERIFY(!bench.handshake->running());
    QVERIFY(finished.isEmpty());
    QVERIFY(!bench.link->Timer_acces_distant().isActive());
}

QTEST_GUILESS_MAIN(TestHardwareHandshake)
#include "test_hardware_handshake.moc"
