#pragma once

// The remote call: a modem session opened with the open site's central. The
// modem is checked, then the site is dialled (or its call awaited and
// answered), the access is verified at the modem address and the central
// may be asked to call back. Once access is granted the session outlives
// the call, held by the modem session, and the session forms run over it.
//
// The sequence steps on one tick a second. It reads what the modem session
// gathered since the last tick: the modem's last reply and the bytes the
// serial reader received. A modem reply or a frame is therefore acted on at
// the first tick after it came, and a step's countdown is counted in ticks.
//
// The user's password check stays with the caller: call() and waitForCall()
// come after it. Error boxes go through the link environment; what is to be
// drawn (the step, the countdown, the wait clock, the answer button) comes
// by signals.

#include "link/link_delays.h"
#include "link/link_environment.h"
#include "link/link_frame.h"

#include <QObject>
#include <QTimer>

class ModemSession;

// The central's call-back, asked for once access is granted.
struct CallBackRequest {
    bool wanted = false;
    bool storedNumber = false; // the number the central holds, else `number`
    QString number;
};

struct RemoteCallDelays {
    int tickMs = LinkDelays::RemoteCallTick;
    int callBackReplyMs = LinkDelays::CallBackReply;
    // Lets the modem settle after its port opens, before the first command.
    int modemSettleMs = LinkDelays::ModemSettle;
};

class RemoteCall : public QObject {
    Q_OBJECT
public:
    enum class State {
        Idle,           // nothing under way
        ModemCheck,     // the site's data and the modem's port being checked
        Initialising,   // the initialisation command sent, its OK awaited
        Dialling,       // the site's number dialled, CONNECT awaited
        WaitingForRing, // the central's call awaited
        Answering,      // the central's call answered, CONNECT awaited
        CheckingAccess, // connected, the access request sent
        CallBackAsked,  // access granted, the call-back request sent
        HangingUp,      // the modem is leaving the line
        SessionUp,      // access granted: the session lives on without the call
    };
    Q_ENUM(State)

    // How a call ended. Every outcome but SessionUp leaves the call idle with
    // the modem's port closed.
    enum class Outcome {
        SessionUp,           // access granted, no call-back asked
        CallBackConfirmed,   // the central is to call back; the line is down
        SiteUnfit,           // the site's access request cannot be built
        NoModem,             // no modem chosen
        PortUnavailable,     // the modem's port cannot be opened
        ModemError,          // ERROR to the initialisation
        ModemSilent,         // no answer to the initialisation
        NoConnection,        // no CONNECT in time; the step shows the modem's last reply
        AccessRefused,       // the central refused the access
        AccessUnanswered,    // no valid access reply in time
        CallBackUnconfirmed, // the call-back request was not confirmed
        CarrierLost,         // the carrier went while the call or session was watched
        HungUp,              // the user hung up
    };
    Q_ENUM(Outcome)

    // Read as each step starts; tests shorten them.
    static inline RemoteCallDelays delays;

    // Seconds each step is granted, in ticks.
    static constexpr int ModemCheckSeconds = 5;
    static constexpr int ConnectSeconds = 100;
    static constexpr int AccessCheckSeconds = 30;
    // The wait clock's bar steps 1 to 5 and starts again.
    static constexpr int RingBarSteps = 5;

    // Reads the open site's row (nothing of it when no site is open).
    explicit RemoteCall(LinkEnvironment &environment, QObject *parent = nullptr);

    const RemoteSiteRow &site() const { return m_site; }
    // The oldest firmwares can neither call back nor call the PC.
    bool callBackOffered() const;
    State state() const { return m_state; }
    // From the choice of waiting for the central's call until it is answered
    // or the attempt fails.
    bool waitingForCall() const { return m_waitingForCall; }
    bool watchingCarrier() const { return m_carrierWatch.isActive(); }

    // Checks the modem and dials `number`. A call-back without a number is
    // refused with its message, before the modem is touched.
    void call(const QString &number, const CallBackRequest &callBack = {});
    // Checks the modem and waits for the central's call.
    void waitForCall();
    // Answers the central's call (after a RING, while waiting for it).
    void answer();
    // Hangs up the call under way or the session that is up.
    void hangUp();
    // Watches a session made by an earlier call: the idle count starts
    // again, an empty frame tells the central the PC is there, and a lost
    // carrier ends the session.
    void watchSession();
    // Leaving the call: a session that is up lives on; anything short of
    // one ends here with its port, without a message.
    void abandon();

signals:
    void stateChanged(RemoteCall::State state);
    // The step the call is at, in the user's words; empty when none.
    void stepShown(const QString &text);
    // Seconds left in the step, of `maximum`.
    void countdownShown(int seconds, int maximum);
    void countdownCleared();
    // While waiting for the central's call: the seconds waited and the
    // bar's step (0 at the start, then 1 to RingBarSteps).
    void waitClockShown(int elapsedSeconds, int barStep);
    // A RING makes the call answerable; about nine seconds after the last
    // one, it no longer is.
    void answerOffered(bool offered);
    void finished(RemoteCall::Outcome outcome);

private:
    void setState(State state);
    void startModemCheck();
    void failModemCheck(Outcome outcome, const QString &text);
    void sendInitialisation();
    void onTick();
    void initialisationTick();
    void connectTick();
    void ringTick();
    void accessTick();
    void onCallBackReply();
    void onCarrierWatch();
    void dial();
    void startWaitingForRing();
    void startAccessCheck();
    void sessionEstablished();
    void showModemResult();
    void startCountdown(int seconds);
    void countDown();
    void hangUpThen(Outcome outcome);
    void onLineDown();
    void stopTimers();
    void sendFrame();

    LinkEnvironment &m_environment;
    ModemSession &m_session;
    RemoteSiteRow m_site;
    FrameBuilder TxBuffer{ModemFrameAddress};
    State m_state = State::Idle;
    QString m_number;
    QString m_hayesInit;
    CallBackRequest m_callBack;
    bool m_waitingForCall = false;

    QTimer m_tick;         // the current step's second
    QTimer m_carrierWatch; // while access is checked or a session is watched
    QTimer m_callBackReply;
    QTimer m_settle;
    int CallCountdown = 0;
    int m_countdownMaximum = 0;
    int RingCount = 0;        // 0, or 1 + the ticks since the last RING
    int m_elapsedSeconds = 0; // while waiting for the central's call
    Outcome m_hangUpOutcome = Outcome::HungUp;
};
