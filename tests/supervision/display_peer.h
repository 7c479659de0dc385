#pragma once

// Two ways of driving a supervision display in the tests: against the
// simulated central's monitoring side over a logged-in session, or by hand,
// its replies and ticks given one by one and the bodies it sends recorded.

#include "supervision/monitoring_central.h"
#include "supervision/monitoring_poll.h"
#include "supervision/monitoring_session.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// A quick cycle after each reply (the central has read the line before),
// and the program's own time-out: a reply that a busy machine makes late is
// no resend, and a line after a command waits as long as in the program.
inline constexpr MonitoringPollDelays FastPoll{2, MonitoringPollDelays{}.replyTimeout};
// For the tests of the time-out itself, with a central that reads at once:
// still longer than a busy machine's stall between a line and its reading.
inline constexpr MonitoringPollDelays ShortTimeout{2, 1000};

// A session logged in to the simulated central, with the given sub-form shown.
struct LoggedInCentral {
    SimulatedCentral central;
    MonitoringSession session{MonitoringDelays{2000}};
    std::unique_ptr<MonitoringCentralSide> side;

    explicit LoggedInCentral(int subForm)
    {
        QVERIFY(central.listenTcp());
        session.setAccount("1234");
        session.setRemoteAccessCode("123");
        session.open(u"127.0.0.1"_s, central.tcpPort());
        QTRY_VERIFY(Written(central).contains("1234003123000001"));
        central.writeRaw(LoginAccepted);
        QTRY_VERIFY(session.loggedIn());
        session.setActiveSubForm(subForm);
        side = std::make_unique<MonitoringCentralSide>(central);
    }
    // Each line the program wrote came in a read of its own.
    ~LoggedInCentral()
    {
        if (side)
            QCOMPARE(side->joinedReads, QByteArrayList());
    }

    // Routes the session's replies to the display.
    void attach(MonitoringPoll &display)
    {
        AttachToSession(display, session);
    }
};

// A channel that records what the display sends. The ticks are the test's:
// the line before counts as answered unless `unanswered` says how long ago
// it went.
struct StandInChannel {
    QByteArrayList bodies;
    bool loggedIn = true;
    qint64 unanswered = -1;

    MonitoringChannel channel()
    {
        return {[this](const QByteArray &body) { bodies << body; }, [this] { return loggedIn; },
                [this] { return unanswered; }};
    }
    QByteArray last() const { return bodies.isEmpty() ? QByteArray() : bodies.last(); }
};

inline QByteArray Num(int value)
{
    return MonitoringCentralSide::Number(value);
}
