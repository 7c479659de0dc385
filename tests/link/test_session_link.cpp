#include "link/com_rs232.h"
#include "link/lan_encryption.h"
#include "link/link_globals.h"
#include "link/session_link.h"
#include "sim/simulated_central.h"
#include "support/central_settings.h"
#include "support/program_globals.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>

using Misbehaviour = SimulatedCentral::Misbehaviour;

namespace {

constexpr int Patience = 15000; // generous: the CI machine may be loaded
// The link's own access check, out of the way: the tests have the reply
// examined as soon as it is in (Bench::examineAccessReply).
constexpr int PatientAccessCheck = 60000;
// The same for the reply time-out, where a test is of the reply's own tick.
constexpr int PatientReplyTimeout = 60000;
const QString PassPhrase = QStringLiteral("Clé de Noël");

enum class Carrier { PseudoTerminal, Lan, Wan, Gprs };

SiteAccess site()
{
    return {"307/xxx", 3, "123456"};
}

// The access request of site(): version digits less 0x20, model byte, code.
QByteArray accessRequest(quint8 address)
{
    return SimulatedCentral::frame(0x05, address, QByteArray::fromHex("0AFF13101712313233343536"));
}

// The central's answer to the access request: SOH, ACK, address, STX, LF,
// 0xFF, letter, ETX, check byte, EOT.
constexpr qsizetype AccessReplyBytes = 10;

// A session form's link, against a simulated central on the chosen carrier.
struct Bench {
    SimulatedCentral central;
    FakeLinkEnvironment environment;
    std::unique_ptr<SessionLink> link;

    explicit Bench(Carrier carrier, SessionProfile profile = SessionProfiles::Sending())
    {
        const char *connexion = carrier == Carrier::PseudoTerminal ? ""
                                : carrier == Carrier::Lan          ? "L"
                                : carrier == Carrier::Wan          ? "W"
                                                                   : "G";
        ListenForTheProgram(central, environment, connexion);
        profile.accessCheckMs = PatientAccessCheck;
        profile.slowAccessCheckMs = PatientAccessCheck;
        link = std::make_unique<SessionLink>(environment, profile);
        link->AttachSerialReader();
    }

    // The link examines the access reply once, a fixed time after the
    // request. The test has it examined as soon as the central has read the
    // request and `replyBytes` of its answer are in: quick, and still right
    // on a loaded machine. False when the bytes never came.
    bool awaitAccessReply(qsizetype replyBytes)
    {
        return QTest::qWaitFor([&] { return !central.rawWrites().isEmpty() && link->received().size() >= replyBytes; },
                               Patience);
    }
    bool examineAccessReply(qsizetype replyBytes)
    {
        const bool answered = awaitAccessReply(replyBytes);
        RearmTimer(link->Timer_acces_distant(), 0);
        return answered;
    }

    void encipher(const QString &programPhrase, const QString &centralPhrase)
    {
        environment.lan->valEncryp = QStringLiteral("O");
        environment.lan->cleEncryp = programPhrase;
        central.setEncryption(centralPhrase.toLatin1(), LanEncryption::CentraleVector());
    }
};

} // namespace

class TestSessionLink : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void accessReplyLetters_data();
    void accessReplyLetters();
    void faultyReplies_data();
    void faultyReplies();
    void accessJudgedWhenWhole_data();
    void accessJudgedWhenWhole();
    void frameAcknowledged_data();
    void frameAcknowledged();
    void droppedConnectionIsReported_data();
    void droppedConnectionIsReported();
    void connectionNeverMade();
    void linkThatCannotOpen();
    void everyAccessCheckWaitsAlike();
    void encryption_data();
    void encryption();
    void cipherMatchesOpenSsl_data();
    void cipherMatchesOpenSsl();
    void modemSessionKeepsItsReader();
    void formDifferences_data();
    void formDifferences();

private:
    std::optional<ProgramGlobalsGuard> m_globals;
};

void TestSessionLink::init()
{
    m_globals.emplace();
    RemoteSessionFlag = 0;
    ModemResult = ModemNone;
}

void TestSessionLink::cleanup()
{
    m_globals.reset();
}

static void addCarrierRows(const char *name, const std::function<void(QTestData &)> &rest)
{
    rest(QTest::addRow("%s, pseudo-terminal", name) << int(Carrier::PseudoTerminal));
    rest(QTest::addRow("%s, TCP", name) << int(Carrier::Lan));
}

void TestSessionLink::accessReplyLetters_data()
{
    QTest::addColumn<int>("carrier");
    QTest::addColumn<char>("letter");
    QTest::addColumn<QString>("message");
    const QList<std::pair<char, QString>> letters = {
        {'a', {}},
        {'f', "Code accès distant refusé"},
        {'r', "Pas de code accès distant"},
        {'v', "Version Incompatible"},
        {'m', "Centrale ne correspond pas"},
        {'A', "Pas de réponse centrale"},
    };
    for (const auto &letter : letters)
        addCarrierRows(QByteArray(1, letter.first).constData(),
                       [&](QTestData &row) { row << letter.first << letter.second; });
}

void TestSessionLink::accessReplyLetters()
{
    QFETCH(int, carrier);
    QFETCH(char, letter);
    QFETCH(QString, message);
    Bench bench{Carrier(carrier)};
    bench.central.setAccessReply(letter);
    QSignalSpy granted(bench.link.get(), &SessionLink::accessGranted);
    QSignalSpy refused(bench.link.get(), &SessionLink::accessRefused);

    QVERIFY(bench.link->Connect(site()));
    QCOMPARE(bench.link->state(), SessionLink::State::Connecting);
    QVERIFY(bench.examineAccessReply(AccessReplyBytes));
    QTRY_COMPARE_WITH_TIMEOUT(granted.size() + refused.size(), 1, Patience);
    QCOMPARE(bench.central.receivedFrames(), QList<QByteArray>{accessRequest(0x10)});
    if (message.isEmpty()) {
        QCOMPARE(granted.size(), 1);
        QVERIFY(bench.link->AccessAccepted());
        QVERIFY(bench.environment.messages.isEmpty());
    } else {
        QCOMPARE(refused.size(), 1);
        QCOMPARE(bench.link->state(), SessionLink::State::Idle);
        QCOMPARE(bench.environment.messages, QStringList{"Erreur|" + message});
    }
}

void TestSessionLink::faultyReplies_data()
{
    QTest::addColumn<int>("carrier");
    QTest::addColumn<int>("misbehaviour");
    QTest::addColumn<bool>("granted");
    QTest::addColumn<qsizetype>("replyBytes"); // in when the reply is examined
    const QList<std::tuple<const char *, Misbehaviour, bool, qsizetype>> cases = {
        {"silence", Misbehaviour::Silence, false, 0},
        {"bad check byte", Misbehaviour::BadCheckByte, false, AccessReplyBytes},
        {"wrong address", Misbehaviour::WrongAddress, false, AccessReplyBytes},
        {"late reply", Misbehaviour::LateReply, false, 0},
        {"split reply", Misbehaviour::SplitWrites, true, AccessReplyBytes},
        {"stale frame first", Misbehaviour::TwoFramesInOneWrite, true, AccessReplyBytes},
    };
    // Named fields rather than a structured binding: clang 14 cannot capture one in the lambda.
    for (const auto &entry : cases)
        addCarrierRows(std::get<0>(entry), [&](QTestData &row) {
            row << int(std::get<1>(entry)) << std::get<2>(entry) << std::get<3>(entry);
        });
}

void TestSessionLink::faultyReplies()
{
    QFETCH(int, carrier);
    QFETCH(int, misbehaviour);
    QFETCH(bool, granted);
    QFETCH(qsizetype, replyBytes);
    Bench bench{Carrier(carrier)};
    bench.central.setMisbehaviour(Misbehaviour(misbehaviour));
    bench.central.setReplyDelayMs(500); // after the access reply is examined
    bench.central.setSplitDelayMs(150);
    QSignalSpy accepted(bench.link.get(), &SessionLink::accessGranted);
    QSignalSpy refused(bench.link.get(), &SessionLink::accessRefused);

    QVERIFY(bench.link->Connect(site()));
    QVERIFY(bench.examineAccessReply(replyBytes));
    QTRY_COMPARE_WITH_TIMEOUT(accepted.size() + refused.size(), 1, Patience);
    QCOMPARE(accepted.size(), int(granted));
    QCOMPARE(bench.environment.messages,
             granted ? QStringList() : QStringList{QStringLiteral("Erreur|Pas de réponse centrale")});
    QCOMPARE(bench.central.receivedFrames().size(), 1);
}

void TestSessionLink::accessJudgedWhenWhole_data()
{
    QTest::addColumn<int>("carrier");
    QTest::addColumn<char>("letter");
    for (const char letter : {'a', 'f'})
        addCarrierRows(QByteArray(1, letter).constData(), [&](QTestData &row) { row << letter; });
    QTest::newRow("a, WAN") << int(Carrier::Wan) << 'a';
}

// A whole access reply is judged as it comes: the access wait, long here, is
// only the time limit of a central that does not answer.
void TestSessionLink::accessJudgedWhenWhole()
{
    QFETCH(int, carrier);
    QFETCH(char, letter);
    Bench bench{Carrier(carrier)};
    bench.central.setAccessReply(letter);
    QSignalSpy granted(bench.link.get(), &SessionLink::accessGranted);
    QSignalSpy refused(bench.link.get(), &SessionLink::accessRefused);
    QSignalSpy replies(bench.link.get(), &SessionLink::replyArrived);
    QVERIFY(bench.link->Connect(site()));
    QTRY_COMPARE_WITH_TIMEOUT(granted.size() + refused.size(), 1, Patience);
    QCOMPARE(granted.size(), letter == 'a' ? 1 : 0);
    QVERIFY(!bench.link->Timer_acces_distant().isActive());
    // The access reply is not passed on as a reply to the form's first frame.
    QCOMPARE(replies.size(), 0);
}

void TestSessionLink::frameAcknowledged_data()
{
    QTest::addColumn<int>("carrier");
    QTest::newRow("pseudo-terminal") << int(Carrier::PseudoTerminal);
    QTest::newRow("TCP") << int(Carrier::Lan);
}

void TestSessionLink::frameAcknowledged()
{
    QFETCH(int, carrier);
    // The reply time-out out of the way: a tick can only be the reply's.
    SessionProfile profile = SessionProfiles::Sending();
    profile.serialReplyTimeoutMs = PatientReplyTimeout;
    profile.socketReplyTimeoutMs = PatientReplyTimeout;
    Bench bench{Carrier(carrier), profile};
    QSignalSpy granted(bench.link.get(), &SessionLink::accessGranted);
    QVERIFY(bench.link->Connect(site()));
    QVERIFY(bench.examineAccessReply(AccessReplyBytes));
    QTRY_COMPARE_WITH_TIMEOUT(granted.size(), 1, Patience);

    // The form's transfer: one frame, its acknowledgement wakes the form,
    // which reads it and, having no frame left, stops the timer (the timer
    // repeats until the form sends again or stops it).
    QSignalSpy ticks(bench.link.get(), &SessionLink::transferTick);
    QByteArray readAtTick;
    connect(bench.link.get(), &SessionLink::transferTick, this, [&] {
        readAtTick = bench.link->received().toByteArray();
        bench.link->Timer_txd().stop();
    });
    bench.link->Timer_txd().start();
    FrameBuilder &frame = bench.link->frame();
    frame.BeginFrame();
    frame.AppendFrameByte(0x0A);
    frame.AppendFrameByte(0x16);
    frame.AppendFrameText("A1");
    frame.EndFrameAndSend(*bench.link);
    QCOMPARE(bench.link->SendCount(), 2); // the access request counts too
    QTRY_COMPARE_WITH_TIMEOUT(ticks.size(), 1, Patience);
    QCOMPARE(readAtTick, QByteArray::fromHex("01061002031004"));
    QCOMPARE(bench.central.receivedFrames().last(), SimulatedCentral::frame(0x05, 0x10,
                                                                            "\n\x16"
                                                                            "A1"));
}

void TestSessionLink::droppedConnectionIsReported_data()
{
    QTest::addColumn<int>("carrier");
    QTest::addColumn<QString>("message");
    QTest::newRow("TCP") << int(Carrier::Lan) << QStringLiteral("Erreur TCP/IP|Erreur connexion centrale");
    // The far end of a pseudo-terminal closed, as a pulled USB adapter.
    QTest::newRow("serial port") << int(Carrier::PseudoTerminal)
                                 << QStringLiteral("Erreur liaison série|Liaison perdue avec la centrale : "
                                                   "le port %1 ne répond plus.");
}

// The link's end goes under an open session: it is reported at once, titled
// after its carrier, and the link is idle.
void TestSessionLink::droppedConnectionIsReported()
{
    QFETCH(int, carrier);
    QFETCH(QString, message);
    Bench bench{Carrier(carrier)};
    QSignalSpy granted(bench.link.get(), &SessionLink::accessGranted);
    QSignalSpy failed(bench.link.get(), &SessionLink::linkFailed);
    QVERIFY(bench.link->Connect(site()));
    QVERIFY(bench.examineAccessReply(AccessReplyBytes));
    QTRY_COMPARE_WITH_TIMEOUT(granted.size(), 1, Patience);

    bench.central.dropConnection();
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, Patience);
    QCOMPARE(bench.environment.messages, QStringList{message.arg(bench.environment.com)});
    QCOMPARE(bench.link->state(), SessionLink::State::Idle);
    QVERIFY(!bench.link->Timer_txd().isActive());
}

void TestSessionLink::connectionNeverMade()
{
    // A port bound but not listened on: refused at once. The socket holds
    // the port, so that no other test running beside this one listens there.
    const int bound = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in deadAddress{};
    deadAddress.sin_family = AF_INET;
    deadAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t deadLength = sizeof deadAddress;
    QVERIFY(::bind(bound, reinterpret_cast<sockaddr *>(&deadAddress), deadLength) == 0);
    QVERIFY(::getsockname(bound, reinterpret_cast<sockaddr *>(&deadAddress), &deadLength) == 0);
    const quint16 deadPort = ntohs(deadAddress.sin_port);
    // A host whose queue of connections is full never completes one: the
    // time limit ends the attempt.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr *>(&address), length) == 0);
    QVERIFY(::listen(listener, 0) == 0);
    QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0);
    const quint16 fullPort = ntohs(address.sin_port);
    QTcpSocket filler;
    filler.connectToHost(QHostAddress::LocalHost, fullPort);
    QVERIFY(filler.waitForConnected(Patience));

    for (const quint16 port : {deadPort, fullPort}) {
        SessionProfile profile = SessionProfiles::History();
        profile.lanConnectMs = 200;
        Bench bench(Carrier::Lan, profile);
        bench.environment.lan->portExt = QString::number(port);
        QSignalSpy failed(bench.link.get(), &SessionLink::linkFailed);
        QVERIFY(bench.link->Connect(site()));
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, Patience);
        QCOMPARE(bench.environment.messages, QStringList{"Erreur TCP/IP|Pas de réponse de la centrale"});
        QCOMPARE(bench.link->state(), SessionLink::State::Idle);
    }
    ::close(listener);
    ::close(bound);
}

void TestSessionLink::linkThatCannotOpen()
{
    Bench lan(Carrier::Lan);
    lan.environment.lan->portExt.clear();
    QVERIFY(!lan.link->Connect(site()));
    lan.environment.lan.reset();
    QVERIFY(!lan.link->Connect(site()));
    QVERIFY(lan.environment.messages.isEmpty()); // nothing on the screen

    Bench serial(Carrier::PseudoTerminal);
    serial.environment.com = QStringLiteral("/dev/varnelis-no-such-port");
    QVERIFY(!serial.link->Connect(site()));
    QCOMPARE(serial.environment.messages, QStringList{"/dev/varnelis-no-such-port|Erreur ouverture ou utilisé."});
    QCOMPARE(serial.link->state(), SessionLink::State::Idle);
}

// A reply read over TCP/IP shortens the access timer, and a form's own
// steps after the access may set it: the next Connexion on the same link
// waits for the access reply as long as the first did.
void TestSessionLink::everyAccessCheckWaitsAlike()
{
    Bench bench(Carrier::Lan);
    bench.link->Timer_acces_distant().setInterval(250);
    QVERIFY(bench.link->Connect(site()));
    QCOMPARE(bench.link->Timer_acces_distant().interval(), PatientAccessCheck);
}

void TestSessionLink::encryption_data()
{
    QTest::addColumn<int>("carrier");
    QTest::addColumn<QString>("valEncryp");
    QTest::addColumn<QString>("centralPhrase");
    QTest::addColumn<bool>("enciphered");
    QTest::addColumn<bool>("granted");
    // The central keys with the Windows-1252 bytes of the phrase.
    const QString same = PassPhrase;
    QTest::newRow("LAN enciphered") << int(Carrier::Lan) << "O" << same << true << true;
    QTest::newRow("WAN enciphered") << int(Carrier::Wan) << "O" << same << true << true;
    QTest::newRow("empty pass phrase") << int(Carrier::Lan) << "O" << QString() << true << true;
    QTest::newRow("wrong pass phrase") << int(Carrier::Lan) << "O"
                                       << "Cle de Noel" << true << false;
    QTest::newRow("lower-case o is plain") << int(Carrier::Lan) << "o" << QString() << false << true;
    QTest::newRow("GPRS always in clear") << int(Carrier::Gprs) << "O" << same << false << true;
}

void TestSessionLink::encryption()
{
    QFETCH(int, carrier);
    QFETCH(QString, valEncryp);
    QFETCH(QString, centralPhrase);
    QFETCH(bool, enciphered);
    QFETCH(bool, granted);
    Bench bench{Carrier(carrier)};
    const QString programPhrase = centralPhrase.isEmpty() && enciphered ? QString() : PassPhrase;
    if (enciphered)
        bench.encipher(programPhrase, centralPhrase);
    bench.environment.lan->valEncryp = valEncryp;
    bench.environment.lan->cleEncryp = programPhrase;
    QSignalSpy accepted(bench.link.get(), &SessionLink::accessGranted);
    QSignalSpy refused(bench.link.get(), &SessionLink::accessRefused);

    QVERIFY(bench.link->Connect(site()));
    // A central with another key cannot read the request and stays silent.
    QVERIFY(bench.examineAccessReply(granted ? AccessReplyBytes : 0));
    QTRY_COMPARE_WITH_TIMEOUT(accepted.size() + refused.size(), 1, Patience);
    QCOMPARE(accepted.size(), int(granted));
    QCOMPARE(bench.link->encrypted(), enciphered && granted);
    const QByteArray wire = bench.central.rawWrites().join();
    if (enciphered) {
        QCOMPARE(wire.size(), 32); // the 19-byte request in two blocks
        QVERIFY(!wire.contains("123456"));
    } else {
        QCOMPARE(wire, accessRequest(0x10));
    }
    if (granted) {
        QCOMPARE(bench.central.receivedFrames(), QList<QByteArray>{accessRequest(0x10)});
    }
    bench.link->Disconnect();
    QVERIFY(!bench.link->encrypted()); // the key goes with the link
}

void TestSessionLink::cipherMatchesOpenSsl_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("onWire");
    QTest::newRow("empty frame") << 7 << 16;
    QTest::newRow("one block") << 16 << 16;
    QTest::newRow("one byte more") << 17 << 32;
    QTest::newRow("longest frame") << 79 << 80;
}

void TestSessionLink::cipherMatchesOpenSsl()
{
    QFETCH(int, length);
    QFETCH(int, onWire);
    QByteArray frame(length, '\x41');
    frame[0] = 0x01;
    frame[length - 1] = 0x04;
    LanSettings settings;
    settings.valEncryp = QStringLiteral("O");
    settings.cleEncryp = PassPhrase;
    LanEncryption encryption;
    encryption.LoadLanEncryptionKey(settings);

    const QByteArray key = SimulatedCentral::keyFromPassPhrase(PassPhrase.toLatin1());
    const QByteArray expected = SimulatedCentral::encipher(key, LanEncryption::CentraleVector(), frame);
    const QByteArray cipher = encryption.encipherFrame(frame);
    QCOMPARE(cipher.size(), onWire);
    QCOMPARE(cipher, expected);
    QCOMPARE(encryption.encipherFrame(frame), cipher); // the chain restarts for every frame

    QByteArray back = cipher;
    encryption.DecryptReceived(back.data(), back.size());
    QCOMPARE(back.left(length), frame);
    QVERIFY(back.mid(length).count('\0') == onWire - length);
}

void TestSessionLink::modemSessionKeepsItsReader()
{
    // The remote call leaves a reader open on the modem port; a session form
    // then talks to the central at the modem address through it.
    SimulatedCentral central;
    QVERIFY(central.listenPty());
    central.setAddress(0x9E);
    FakeLinkEnvironment environment;
    environment.com = QStringLiteral("LAN"); // a modem session ignores the choice
    auto *reader = new Com_rs232(environment);
    QVERIFY(reader->OpenModemPort(central.devicePath()));
    SerialReader = reader;
    RemoteSessionFlag = 1;
    {
        SessionProfile profile = SessionProfiles::Recorder();
        profile.slowAccessCheckMs = PatientAccessCheck;
        SessionLink link(environment, profile);
        link.AttachSerialReader();
        QCOMPARE(link.FrameAddress(), quint8(0x9E));
        QCOMPARE(SerialReader, reader);
        QCOMPARE(reader->OwnerCode, 4);
        QSignalSpy granted(&link, &SessionLink::accessGranted);
        QVERIFY(link.Connect(site()));
        QVERIFY(QTest::qWaitFor([&] { return link.received().size() >= AccessReplyBytes; }, Patience));
        RearmTimer(link.Timer_acces_distant(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(granted.size(), 1, Patience);
        QCOMPARE(central.receivedFrames(), QList<QByteArray>{accessRequest(0x9E)});
        link.ReleaseSerialReader();
        QCOMPARE(reader->OwnerCode, 0);
    }
    QCOMPARE(SerialReader, reader);
    QVERIFY(reader->isPortOpen());
    delete reader;
    SerialReader = nullptr;
}

void TestSessionLink::formDifferences_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QByteArray>("requestPayload");
    QTest::addColumn<int>("accessAfterReply"); // 0: the reply leaves the access timer alone
    QTest::addColumn<int>("sendCount");
    QTest::addColumn<int>("replyTimeout");
    const QByteArray request = QByteArray::fromHex("0AFF13101712313233343536");
    const QByteArray readBack = QByteArray::fromHex("0AFF19191919313233343536");
    QTest::newRow("sending") << 1 << request << 0 << 1 << 5000;
    QTest::newRow("read-back") << 2 << readBack << 250 << 1 << 5000;
    QTest::newRow("history") << 3 << request << 0 << 1 << 5000;
    QTest::newRow("recorder") << 4 << request << 0 << 1 << 5000;
    QTest::newRow("keypad emulation") << 5 << request << 100 << 0 << 10000;
}

void TestSessionLink::formDifferences()
{
    QFETCH(int, form);
    QFETCH(QByteArray, requestPayload);
    QFETCH(int, accessAfterReply);
    QFETCH(int, sendCount);
    QFETCH(int, replyTimeout);
    const QList<SessionProfile> profiles = {SessionProfiles::Sending(), SessionProfiles::ReadBack(),
                                            SessionProfiles::History(), SessionProfiles::Recorder(),
                                            SessionProfiles::KeypadEmulation()};
    Bench bench(Carrier::Lan, profiles[form - 1]);
    QCOMPARE(SerialReader->OwnerCode, form);
    QSignalSpy granted(bench.link.get(), &SessionLink::accessGranted);
    QVERIFY(bench.link->Connect(site()));
    QVERIFY(bench.awaitAccessReply(AccessReplyBytes));
    QCOMPARE(bench.link->Timer_acces_distant().interval(), accessAfterReply ? accessAfterReply : PatientAccessCheck);
    QVERIFY(bench.examineAccessReply(AccessReplyBytes));
    QTRY_COMPARE_WITH_TIMEOUT(granted.size(), 1, Patience);
    QCOMPARE(bench.central.receivedFrames(), QList<QByteArray>{SimulatedCentral::frame(0x05, 0x10, requestPayload)});
    QCOMPARE(bench.link->SendCount(), sendCount);

    bench.central.setMisbehaviour(Misbehaviour::Silence);
    bench.link->Timer_txd().start();
    bench.link->SendFrame(QByteArray::fromHex("01051002031004"));
    QCOMPARE(bench.link->Timer_txd().interval(), replyTimeout);
}

QTEST_GUILESS_MAIN(TestSessionLink)
#include "test_session_link.moc"
