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

// A quick cycle; a time-out long enough for a loaded machine's loopback.
inline constexpr MonitoringPollDelays FastPoll{2, 300};

// A session logged in to the simulated central, with the given sub-form shown.
struct LoggedInCentral {
    SimulatedCentral central;
    MonitoringSession session{MonitoringDelays{2000, 100}};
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

// A channel that records what the display sends.
struct StandInChannel {
    QByteArrayList bodies;
    bool loggedIn = true;

    MonitoringChannel channel()
    {
        return {[this](const QByteArray &body) { bodies << body; }, [this] { return loggedIn; }};
    }
    QByteArray last() const { return bodies.isEmpty() ? QByteArray() : bodies.last(); }
};

inline QByteArray Num(int value)
{
    return MonitoringCentralSide::Number(value);
}
