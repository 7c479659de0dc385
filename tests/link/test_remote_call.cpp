#include "link/link_globals.h"
#include "link/modem_session.h"
#include "link/remote_call.h"
#include "link/session_link.h"
#include "sim/simulated_central.h"
#include "sim/simulated_modem.h"
#include "support/modem_call.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using State = RemoteCall::State;
using Outcome = RemoteCall::Outcome;

namespace {

constexpr int Patience = 15000;
// A fast clock for the modem's steps; the central's answer to a call-back
// request is awaited as long as the program awaits it, which a busy machine
// may need.
const RemoteCallDelays FastDelays{40, LinkDelays::CallBackReply, 10};
const QByteArray AccessPayload = QByteArray::fromHex("0AFF13101712313233343536"); // 307/xxx, 7440, 123456
const QByteArray AccessFrame = SimulatedCentral::frame(0x05, 0x9E, AccessPayload);
const QByteArray HangUpCommands = "+++ATH\r";

// A remote call over the simulated modem line; what it shows is recorded.
struct CallBench : ModemLine {
    std::unique_ptr<RemoteCall> call;
    QList<State> states;
    QStringList steps;
    QList<int> countdown;
    QList<Outcome> outcomes;

    using ModemLine::ModemLine;

    RemoteCall &open() { return open(environment); }

    // A new call, as a new form makes; what the last one showed is forgotten.
    RemoteCall &open(LinkEnvironment &settings)
    {
        call = std::make_unique<RemoteCall>(settings);
        states.clear();
        steps.clear();
        countdown.clear();
        outcomes.clear();
        QObject::connect(call.get(), &RemoteCall::stateChanged, [this](State s) { states << s; });
        QObject::connect(call.get(), &RemoteCall::stepShown, [this](const QString &text) { steps << text; });
        QObject::connect(call.get(), &RemoteCall::countdownShown, [this](int seconds, int) { countdown << seconds; });
        QObject::connect(call.get(), &RemoteCall::finished, [this](Outcome o) { outcomes << o; });
        return *call;
    }

    void waitForOutcome() { QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 1, Patience); }

    // The call is over: the line is down and the port closed.
    void verifyLineDown()
    {
        QCOMPARE(call->state(), State::Idle);
        QCOMPARE(RemoteSessionFlag, quint8(0));
        QVERIFY(!SerialReader);
        QVERIFY(!ModemSession::instance().hasPort());
        QVERIFY(!modem.inCall());
        QVERIFY(!call->watchingCarrier());
    }

    // The central grants the access and answers the call-back request with
    // `callBackLetter`, or not at all.
    void answerCallBack(std::optional<char> callBackLetter)
    {
        central.setResponder([callBackLetter](const QByteArray &request) -> std::optional<QByteArray> {
            if (request.startsWith("\n\xFF"))
                return QByteArray("\n\xFF"
                                  "a");
            if (callBackLetter)
                return QByteArray("\n\xD8") + *callBackLetter;
            return std::nullopt;
        });
    }
};

// Error boxes that stay open a while, as the user's boxes do: the event loop
// runs on under them.
struct LingeringBoxes : FakeLinkEnvironment {
    explicit LingeringBoxes(const FakeLinkEnvironment &settings)
        : FakeLinkEnvironment(settings)
    {
    }
    void showError(const QString &text) override
    {
        FakeLinkEnvironment::showError(text);
        QTest::qWait(2 * FastDelays.callBackReplyMs);
    }
};

} // namespace

class TestRemoteCall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void grantedCallCarriesTheSessionForms();
    void stepIsShownOnceItsLineHasGone();
    void dialResultOnlyChangesTheStep_data();
    void dialResultOnlyChangesTheStep();
    void noConnectionInTimeHangsUp();
    void ringWhileDiallingOffersToAnswer();
    void modemCheckFailures_data();
    void modemCheckFailures();
    void accessReplies_data();
    void accessReplies();
    void callBack_data();
    void callBack();
    void callBackWithoutANumberIsRefused();
    void waitForTheCentralsCall();
    void ringPatience();
    void carrierLoss_data();
    void carrierLoss();
    void userStops_data();
    void userStops();
};

void TestRemoteCall::initTestCase()
{
    RemoteCall::delays = FastDelays;
    ModemSession::instance().delays = {60, 20};
}

void TestRemoteCall::cleanup()
{
    ModemSession::instance().end();
    ModemResult = ModemNone;
    RemoteCall::delays = FastDelays;
}

// The modem is initialised, the site dialled, the access request goes out
// at the modem address; once granted, a session form runs over the call and
// leaves it open for the next.
void TestRemoteCall::grantedCallCarriesTheSessionForms()
{
    CallBench bench;
    RemoteCall &call = bench.open();
    call.call(QStringLiteral("0123"));
    bench.waitForOutcome();
    QCOMPARE(bench.outcomes, QList<Outcome>{Outcome::SessionUp});
    QCOMPARE(bench.states, (QList<State>{State::ModemCheck, State::Initialising, State::Dialling, State::CheckingAccess,
                                         State::SessionUp}));
    QCOMPARE(bench.steps, (QStringList{"Vérification modem, patientez S.V.P", "Numerotation en cours",
                                       "Vérification code distant", "Accés distant autorisé"}));
    QCOMPARE(bench.modem.commands(), (QList<QByteArray>{"ATZ", "ATDT0123"}));
    QCOMPARE(bench.central.receivedFrames(), QList<QByteArray>{AccessFrame});
    QCOMPARE(RemoteSessionFlag, quint8(1));
    QVERIFY(bench.environment.messages.isEmpty());
    QVERIFY(!call.watchingCarrier()); // the main window watches the session now
    bench.call.reset();
    QVERIFY(ModemSession::instance().hasPort()); // the session outlives the call

    // The recorder read-out, as any session form, runs over the call.
    SessionLink link(bench.environment, SessionProfiles::Recorder());
    link.AttachSerialReader();
    QCOMPARE(link.FrameAddress(), quint8(0x9E));
    QSignalSpy granted(&link, &SessionLink::accessGranted);
    QVERIFY(link.Connect({"307/xxx", 3, "123456"}));
    QTRY_COMPARE_WITH_TIMEOUT(granted.size(), 1, Patience);
    QSignalSpy ticks(&link, &SessionLink::transferTick);
    link.Timer_txd().start();
    link.SendFrame(SimulatedCentral::frame(0x05, 0x9E, QByteArray::fromHex("0A8911")));
    QTRY_VERIFY_WITH_TIMEOUT(!ticks.isEmpty(), Patience);
    QCOMPARE(link.received().first(7).toByteArray(), SimulatedCentral::frame(0x06, 0x9E, {}));
    link.ReleaseSerialReader();
    QVERIFY(ModemSession::instance().hasPort());
}

// The dialling and the access request go to the modem before the call
// shows the step that waits on them, never after.
void TestRemoteCall::stepIsShownOnceItsLineHasGone()
{
    CallBench bench;
    RemoteCall &call = bench.open();
    QStringList shown;
    QObject::connect(&call, &RemoteCall::stepShown, [&](const QString &step) {
        if (step == QStringLiteral("Numerotation en cours") || step == QStringLiteral("Vérification code distant"))
            shown << step + (bench.modem.waitForBytes(5000) ? QStringLiteral(", line gone")
                                                            : QStringLiteral(", line not sent"));
    });
    call.call(QStringLiteral("0123"));
    bench.waitForOutcome();
    QCOMPARE(bench.outcomes, QList<Outcome>{Outcome::SessionUp});
    QCOMPARE(shown, (QStringList{"Numerotation en cours, line gone", "Vérification code distant, line gone"}));
}

void TestRemoteCall::dialResultOnlyChangesTheStep_data()
{
    QTest::addColumn<QByteArray>("dialResult");
    QTest::addColumn<QString>("step");
    QTest::newRow("OK") << QByteArray("OK") << QStringLiteral("Message correct");
    QTest::newRow("BUSY") << QByteArray("BUSY") << QStringLiteral("Site distant occupé");
    QTest::newRow("NO CARRIER") << QByteArray("NO CARRIER") << QStringLiteral("Non connecté");
    QTest::newRow("NO ANSWER") << QByteArray("NO ANSWER") << QStringLiteral("Pas de réponse");
    QTest::newRow("NO DIALTONE") << QByteArray("NO DIALTONE") << QStringLiteral("Pas de tonalité");
    QTest::newRow("ERROR") << QByteArray("ERROR") << QStringLiteral("Erreur commandes");
}

// The modem's answer to the dialling is shown; the count runs on until the
// user hangs up.
void TestRemoteCall::dialResultOnlyChangesTheStep()
{
    QFETCH(QByteArray, dialResult);
    QFETCH(QString, step);
    CallBench bench;
    bench.modem.setDialResult(dialResult);
    RemoteCall &call = bench.open();
    call.call(QStringLiteral("0123"));
    QTRY_VERIFY_WITH_TIMEOUT(bench.steps.contains(step), Patience);
    const qsizetype shown = bench.countdown.size();
    QTRY_VERIFY_WITH_TIMEOUT(bench.countdown.size() > shown + 3, Patience);
    QCOMPARE(call.state(), State::Dialling);
    QCOMPARE(bench.steps.last(), step);

    call.hangUp();
    bench.waitForOutcome();
    QCOMPARE(bench.outcomes, QList<Outcome>{Outcome::HungUp});
    QCOMPARE(bench.states.last(2), (QList<State>{State::HangingUp, State::Idle}));
    QCOMPARE(bench.steps.last(), QStringLiteral("Raccrochage, patientez S.V.P"));
    QVERIFY(bench.modem.received().endsWith(HangUpCommands));
    bench.verifyLineDown();
    QVERIFY(bench.environment.messages.isEmpty());
}

// Without CONNECT the call is hung up when its count ends, without a
// message; the step keeps the modem's last answer until the hang-up.
void TestRemoteCall::noConnectionInTimeHangsUp()
{
    CallBench bench;
    bench.modem.setDialResult({});
    RemoteCall &call = bench.open();
    call.call(QStringLiteral("0123"));
    QTRY_COMPARE_WITH_TIMEOUT(bench.outcomes, QList<Outcome>{Outcome::NoConnection}, Patience * 2);
    const qsizetype dialStart = bench.countdown.indexOf(RemoteCall::ConnectSeconds);
    QCOMPARE(bench.countdown.sliced(dialStart).size(), RemoteCall::ConnectSeconds + 1); // 100 down to 0
    QCOMPARE(bench.countdown.last(), 0);
    QCOMPARE(bench.steps.last(2),
             (QStringList{QStringLiteral("Numerotation en cours"), QStringLiteral("Raccrochage, patientez S.V.P")}));
    QVERIFY(bench.modem.received().endsWith(HangUpCommands));
    bench.verifyLineDown();
    QVERIFY(bench.environment.messages.isEmpty());
}

void TestRemoteCall::ringWhileDiallingOffersToAnswer()
{
    CallBench bench;
    bench.modem.setDialResult({});
    RemoteCall &call = bench.open();
    QSignalSpy offered(&call, &RemoteCall::answerOffered);
    call.call(QStringLiteral("0123"));
    QTRY_COMPARE_WITH_TIMEOUT(call.state(), State::Dialling, Patience);
    bench.modem.ring();
    QTRY_COMPARE_WITH_TIMEOUT(bench.steps.last(), QStringLiteral("Sonnerie, veuillez décrocher"), Patience);
    QCOMPARE(offered.size(), 1);
    QCOMPARE(offered[0][0].toBool(), true);
    QCOMPARE(call.state(), State::Dialling);
}

void TestRemoteCall::modemCheckFailures_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("codeDist");
    QTest::addColumn<QString>("port"); // "default": the simulated modem's
    QTest::addColumn<QByteArray>("commandReply");
    QTest::addColumn<bool>("waitForCall");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Outcome>("outcome");
    const QString v307 = QStringLiteral("307/xxx");
    const QString code = QStringLiteral("123456");
    const QString modem = QStringLiteral("default");
    QTest::newRow("ERROR") << v307 << code << modem << QByteArray("ERROR") << false
                           << QStringLiteral("Erreur|Initialisation du modem") << Outcome::ModemError;
    QTest::newRow("ERROR, waiting for a call")
        << v307 << code << modem << QByteArray("ERROR") << true << QStringLiteral("Erreur|Initialisation du modem")
        << Outcome::ModemError;
    QTest::newRow("silence") << v307 << code << modem << QByteArray() << false
                             << QStringLiteral("Erreur|Pas de réponse du modem") << Outcome::ModemSilent;
    QTest::newRow("no modem chosen") << v307 << code << QString() << QByteArray("OK") << false
                                     << QStringLiteral("Erreur|pas de modem sélectionné") << Outcome::NoModem;
    QTest::newRow("no modem, waiting for a call")
        << v307 << code << QString() << QByteArray("OK") << true << QStringLiteral("Erreur|pas de modem sélectionné")
        << Outcome::NoModem;
    QTest::newRow("port that cannot open")
        << v307 << code << QStringLiteral("/dev/varnelis-no-such-port") << QByteArray("OK") << false
        << QStringLiteral("Erreur|COM non valide ou utilisé") << Outcome::PortUnavailable;
    QTest::newRow("version without digits")
        << QStringLiteral("V3/xxx") << code << modem << QByteArray("OK") << false
        << QStringLiteral("Erreur|Version de la centrale non valide") << Outcome::SiteUnfit;
    QTest::newRow("code a frame cannot carry")
        << v307 << QStringLiteral("12\u000334") << modem << QByteArray("OK") << false
        << QStringLiteral("Erreur|Code accès distant non valide") << Outcome::SiteUnfit;
}

// A call that fails at the modem tells why and goes back to idle with the
// port closed; nothing is dialled.
void TestRemoteCall::modemCheckFailures()
{
    QFETCH(QString, version);
    QFETCH(QString, codeDist);
    QFETCH(QString, port);
    QFETCH(QByteArray, commandReply);
    QFETCH(bool, waitForCall);
    QFETCH(QString, message);
    QFETCH(Outcome, outcome);
    CallBench bench{version};
    bench.environment.site->codeDist = codeDist;
    bench.modem.setCommandReply(commandReply);
    if (port != QLatin1String("default"))
        bench.environment.modem.port = port;
    RemoteCall &call = bench.open();
    QList<bool> waitingWhenIdle;
    connect(&call, &RemoteCall::stateChanged, [&](State s) {
        if (s == State::Idle)
            waitingWhenIdle << call.waitingForCall();
    });
    if (waitForCall)
        call.waitForCall();
    else
        call.call(QStringLiteral("0123"));
    bench.waitForOutcome();
    QCOMPARE(bench.outcomes, QList<Outcome>{outcome});
    QCOMPARE(bench.environment.messages, QStringList{message});
    QCOMPARE(bench.states.first(), State::ModemCheck);
    QCOMPARE(bench.states.last(), State::Idle);
    // A wait for the call that the modem fails is still marked when idle
    // is shown, so that the form does not offer to dial.
    const bool reachedTheModem = outcome == Outcome::ModemError || outcome == Outcome::ModemSilent;
    QCOMPARE(waitingWhenIdle, QList<bool>{waitForCall && reachedTheModem});
    QVERIFY(!call.waitingForCall());
    bench.verifyLineDown();
    QVERIFY(!bench.modem.received().contains("ATD"));
    if (!reachedTheModem)
        QVERIFY(bench.modem.transcript().isEmpty());
}

void TestRemoteCall::accessReplies_data()
{
    QTest::addColumn<char>("letter"); // 0: the central stays silent
    QTest::addColumn<QString>("message");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("a") << 'a' << QString() << Outcome::SessionUp;
    QTest::newRow("f") << 'f' << QStringLiteral("Erreur|Code accès distant refusé") << Outcome::AccessRefused;
    QTest::newRow("r") << 'r' << QStringLiteral("Erreur|Pas de code accès distant") << Outcome::AccessRefused;
    QTest::newRow("v") << 'v' << QStringLiteral("Erreur|Version Incompatible") << Outcome::AccessRefused;
    QTest::newRow("m") << 'm' << QStringLiteral("Erreur|Centrale ne correspond pas") << Outcome::AccessRefused;
    QTest::newRow("other letter") << 'x' << QString() << Outcome::AccessUnanswered;
    QTest::newRow("no reply") << '\0' << QString() << Outcome::AccessUnanswered;
}

// A refusal ends the check at the first tick after it came, with its
// message and a hang-up; any other answer waits out the 30 s.
void TestRemoteCall::accessReplies()
{
    QFETCH(char, letter);
    QFETCH(QString, message);
    QFETCH(Outcome, outcome);
    CallBench bench;
    if (letter)
        bench.central.setAccessReply(letter);
    else
        bench.central.setMisbehaviour(SimulatedCentral::Misbehaviour::Silence);
    RemoteCall &call = bench.open();
    call.call(QStringLiteral("0123"));
    QTRY_COMPARE_WITH_TIMEOUT(bench.outcomes, QList<Outcome>{outcome}, Patience);
    QCOMPARE(bench.central.receivedFrames().first(), AccessFrame);
    QCOMPARE(bench.environment.messages, message.isEmpty() ? QStringList() : QStringList{message});
    const QList<int> accessCount = bench.countdown.sliced(bench.countdown.lastIndexOf(RemoteCall::AccessCheckSeconds));
    if (outcome == Outcome::SessionUp) {
        QCOMPARE(call.state(), State::SessionUp);
        QCOMPARE(RemoteSessionFlag, quint8(1));
        return;
    }
    if (outcome == Outcome::AccessRefused) {
        QCOMPARE_LT(accessCount.size(), 5);
    } else {
        QCOMPARE(accessCount.size(), RemoteCall::AccessCheckSeconds); // 30 down to 1, then the hang-up
        QCOMPARE(accessCount.last(), 1);
    }
    QVERIFY(bench.modem.received().endsWith(HangUpCommands));
    bench.verifyLineDown();
}

void TestRemoteCall::callBack_data()
{
    QTest::addColumn<CallBackRequest>("callBack");
    QTest::addColumn<std::optional<char>>("reply");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("stored number, confirmed") << CallBackRequest{true, true, {}} << std::optional<char>('O')
                                              << QByteArray::fromHex("0AD810") << Outcome::CallBackConfirmed;
    QTest::newRow("typed number, confirmed")
        << CallBackRequest{true, false, QStringLiteral("0612")} << std::optional<char>('O')
        << QByteArray("\n\xD8\x11"
                      "0612")
        << Outcome::CallBackConfirmed;
    QTest::newRow("typed number, no answer")
        << CallBackRequest{true, false, QStringLiteral("0612")} << std::optional<char>()
        << QByteArray("\n\xD8\x11"
                      "0612")
        << Outcome::CallBackUnconfirmed;
    QTest::newRow("stored number, other letter") << CallBackRequest{true, true, {}} << std::optional<char>('a')
                                                 << QByteArray::fromHex("0AD810") << Outcome::CallBackUnconfirmed;
}

// Once access is granted the call-back request goes out; whatever the
// answer, the line is hung up. Confirmed, the central's call is awaited;
// not, the user is told after the hang-up.
void TestRemoteCall::callBack()
{
    QFETCH(CallBackRequest, callBack);
    QFETCH(std::optional<char>, reply);
    QFETCH(QByteArray, payload);
    QFETCH(Outcome, outcome);
    CallBench bench;
    bench.answerCallBack(reply);
    RemoteCall &call = bench.open();
    call.call(QStringLiteral("0123"), callBack);
    bench.waitForOutcome();
    QCOMPARE(bench.outcomes, QList<Outcome>{outcome});
    QCOMPARE(bench.central.receivedFrames(),
             (QList<QByteArray>{AccessFrame, SimulatedCentral::frame(0x05, 0x9E, payload)}));
    QVERIFY(bench.states.contains(State::CallBackAsked));
    QVERIFY(bench.steps.contains(QStringLiteral("Demande de réappel par la centrale")));
    QVERIFY(bench.modem.received().endsWith(HangUpCommands));
    bench.verifyLineDown();
    if (outcome == Outcome::CallBackConfirmed)
        QVERIFY(bench.environment.messages.isEmpty());
    else
        QCOMPARE(bench.environment.messages, QStringList{"Erreur|Pas de n° téléphone ou\n pas de réponse centrale"});
}

void TestRemoteCall::callBackWithoutANumberIsRefused()
{
    CallBench bench;
    RemoteCall &call = bench.open();
    call.call(QStringLiteral("0123"), {true, false, {}});
    QCOMPARE(bench.environment.messages, QStringList{"Erreur|Pas de numéro de réappel"});
    QCOMPARE(call.state(), State::Idle);
    QVERIFY(bench.states.isEmpty());
    QVERIFY(bench.outcomes.isEmpty());
    QVERIFY(!SerialReader);
}

// The central calls the PC (after a confirmed call-back): RING, the user
// answers, CONNECT, and the access is checked as after a dialled call.
void TestRemoteCall::waitForTheCentralsCall()
{
    CallBench bench;
    RemoteCall &call = bench.open();
    call.waitForCall();
    QVERIFY(call.waitingForCall());
    QTRY_COMPARE_WITH_TIMEOUT(call.state(), State::WaitingForRing, Patience);
    QCOMPARE(bench.steps.last(), QStringLiteral("Attente sonnerie, appel site distant"));
    bench.modem.ring();
    QTRY_COMPARE_WITH_TIMEOUT(bench.steps.last(), QStringLiteral("Sonnerie, veuillez décrocher"), Patience);
    call.answer();
    QVERIFY(!call.waitingForCall());
    bench.waitForOutcome();
    QCOMPARE(bench.outcomes, QList<Outcome>{Outcome::SessionUp});
    QCOMPARE(bench.states, (QList<State>{State::ModemCheck, State::Initialising, State::WaitingForRing,
                                         State::Answering, State::CheckingAccess, State::SessionUp}));
    QCOMPARE(bench.modem.commands(), (QList<QByteArray>{"ATZ", "ATA"}));
    QVERIFY(bench.steps.contains(QStringLiteral("Connexion avec site distant")));
    QCOMPARE(bench.central.receivedFrames(), QList<QByteArray>{AccessFrame});
    QCOMPARE(RemoteSessionFlag, quint8(1));
}

// A RING makes the call answerable until the ninth tick after it; a later
// RING starts that count again. The wait clock counts seconds, its bar
// steps 1 to 5.
void TestRemoteCall::ringPatience()
{
    RemoteCall::delays.tickMs = 100; // room for the second RING to come before the count ends
    CallBench bench;
    RemoteCall &call = bench.open();
    QStringList events; // "tick", "offered", "withdrawn", in order
    QList<std::pair<int, int>> clock;
    connect(&call, &RemoteCall::waitClockShown, [&](int elapsed, int bar) {
        clock.append({elapsed, bar});
        events << QStringLiteral("tick");
    });
    connect(&call, &RemoteCall::answerOffered,
            [&](bool offered) { events << (offered ? QStringLiteral("offered") : QStringLiteral("withdrawn")); });
    call.waitForCall();
    QTRY_COMPARE_WITH_TIMEOUT(call.state(), State::WaitingForRing, Patience);
    bench.modem.ring();
    QTRY_VERIFY_WITH_TIMEOUT(events.contains("offered"), Patience);
    const qsizetype firstRing = events.indexOf("offered");
    const qsizetype ticksToFirstRing = events.first(firstRing).count("tick");
    QTRY_VERIFY_WITH_TIMEOUT(events.count("tick") >= ticksToFirstRing + 5, Patience);
    bench.modem.ring();
    QTRY_VERIFY_WITH_TIMEOUT(events.contains("withdrawn"), Patience);
    QCOMPARE(bench.steps.last(), QStringLiteral("Attente sonnerie, appel site distant"));

    // Each RING is seen at a tick; the answer is withdrawn at the ninth
    // tick after the last one, not before.
    const qsizetype lastRing = events.lastIndexOf("offered");
    const qsizetype withdrawn = events.indexOf("withdrawn");
    QVERIFY(firstRing < lastRing && lastRing < withdrawn);
    QCOMPARE(events.sliced(lastRing, withdrawn - lastRing).count("tick"), 9);

    QCOMPARE(clock.first(), std::make_pair(0, 0));
    for (qsizetype i = 1; i < clock.size(); ++i)
        QCOMPARE(clock[i], std::make_pair(int(i - 1), int((i - 1) % RemoteCall::RingBarSteps + 1)));
    QCOMPARE(call.state(), State::WaitingForRing);
}

void TestRemoteCall::carrierLoss_data()
{
    QTest::addColumn<State>("step");
    QTest::newRow("access check") << State::CheckingAccess;
    QTest::newRow("call-back asked") << State::CallBackAsked;
    QTest::newRow("watched session") << State::SessionUp;
}

// The central hanging up is "NO CARRIER" from the modem: the session ends
// at the next tick with "Déconnexion du modem", and nothing else follows,
// not even while that box is open past the call-back's wait.
void TestRemoteCall::carrierLoss()
{
    QFETCH(State, step);
    CallBench bench;
    LingeringBoxes boxes{bench.environment};
    switch (step) {
    case State::CheckingAccess:
        bench.central.setMisbehaviour(SimulatedCentral::Misbehaviour::Silence);
        bench.open(boxes).call(QStringLiteral("0123"));
        break;
    case State::CallBackAsked:
        bench.answerCallBack(std::nullopt);
        bench.open(boxes).call(QStringLiteral("0123"), {true, true, {}});
        break;
    default:
        bench.open().call(QStringLiteral("0123"));
        bench.waitForOutcome();
        bench.open(boxes).watchSession();
        QCOMPARE(bench.steps, QStringList{"Connexion avec site en cours"});
        QTRY_COMPARE_WITH_TIMEOUT(bench.central.receivedFrames().size(), 2, Patience);
        QCOMPARE(bench.central.receivedFrames()[1], SimulatedCentral::frame(0x05, 0x9E, {})); // the empty frame
        break;
    }
    QTRY_COMPARE_WITH_TIMEOUT(bench.call->state(), step, Patience);
    QVERIFY(bench.call->watchingCarrier());
    bench.modem.centralHangsUp();
    QTRY_COMPARE_WITH_TIMEOUT(bench.outcomes, QList<Outcome>{Outcome::CarrierLost}, Patience);
    QCOMPARE(boxes.messages, QStringList{"Erreur|Déconnexion du modem"});
    bench.verifyLineDown();
    QTest::qWait(2 * FastDelays.callBackReplyMs);
    QCOMPARE(bench.outcomes, QList<Outcome>{Outcome::CarrierLost});
    QVERIFY(!bench.modem.received().contains("+++"));
}

void TestRemoteCall::userStops_data()
{
    QTest::addColumn<State>("step");
    QTest::addColumn<bool>("hangsUp"); // else the call is left (its form closed)
    QTest::newRow("initialising, left") << State::Initialising << false;
    QTest::newRow("waiting for the call, left") << State::WaitingForRing << false;
    QTest::newRow("dialling") << State::Dialling << true;
    QTest::newRow("answering") << State::Answering << true;
    QTest::newRow("checking access") << State::CheckingAccess << true;
    QTest::newRow("call-back asked") << State::CallBackAsked << true;
    QTest::newRow("session up") << State::SessionUp << true;
    QTest::newRow("session up, left") << State::SessionUp << false;
}

// The user's stop at each step: a call that reached the line is hung up;
// one left before it ends with its port, without a hang-up; a session that
// is up outlives the call left.
void TestRemoteCall::userStops()
{
    QFETCH(State, step);
    QFETCH(bool, hangsUp);
    CallBench bench;
    RemoteCall &call = bench.open();
    switch (step) {
    case State::Initialising:
        bench.modem.setCommandReply({});
        call.waitForCall();
        break;
    case State::WaitingForRing:
        call.waitForCall();
        break;
    case State::Dialling:
        bench.modem.setDialResult({});
        call.call(QStringLiteral("0123"));
        break;
    case State::Answering: // no RING: the modem says NO CARRIER and the count runs on
        call.waitForCall();
        QTRY_COMPARE_WITH_TIMEOUT(call.state(), State::WaitingForRing, Patience);
        call.answer();
        QTRY_COMPARE_WITH_TIMEOUT(bench.steps.last(), QStringLiteral("Non connecté"), Patience);
        break;
    case State::CheckingAccess:
        bench.central.setMisbehaviour(SimulatedCentral::Misbehaviour::Silence);
        call.call(QStringLiteral("0123"));
        break;
    case State::CallBackAsked:
        RemoteCall::delays.callBackReplyMs = Patience;
        bench.answerCallBack(std::nullopt);
        call.call(QStringLiteral("0123"), {true, true, {}});
        break;
    default:
        call.call(QStringLiteral("0123"));
        break;
    }
    QTRY_COMPARE_WITH_TIMEOUT(call.state(), step, Patience);
    const qsizetype outcomesBefore = bench.outcomes.size();

    if (!hangsUp) {
        call.abandon();
        QCOMPARE(bench.outcomes.size(), outcomesBefore);
        QVERIFY(!bench.modem.received().contains("+++"));
        if (step == State::SessionUp) {
            QCOMPARE(call.state(), State::SessionUp);
            QCOMPARE(RemoteSessionFlag, quint8(1));
            QVERIFY(ModemSession::instance().hasPort());
            return;
        }
        QCOMPARE(call.state(), State::Idle);
        QVERIFY(!SerialReader);
        QTest::qWait(3 * FastDelays.tickMs); // nothing more happens
        QCOMPARE(bench.outcomes.size(), outcomesBefore);
        QVERIFY(!bench.modem.received().contains("ATA"));
        return;
    }
    call.hangUp();
    QCOMPARE(call.state(), State::HangingUp);
    call.hangUp(); // a second click while the line goes down changes nothing
    QTRY_COMPARE_WITH_TIMEOUT(bench.outcomes.size(), outcomesBefore + 1, Patience);
    QCOMPARE(bench.outcomes.last(), Outcome::HungUp);
    QCOMPARE(bench.modem.received().count(HangUpCommands), 1);
    QVERIFY(bench.modem.received().endsWith(HangUpCommands));
    bench.verifyLineDown();
    QVERIFY(bench.environment.messages.isEmpty());
}

QTEST_GUILESS_MAIN(TestRemoteCall)
#include "test_remote_call.moc"
