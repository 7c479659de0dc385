#pragma once

#include "link/link_globals.h"
#include "link/modem_session.h"
#include "sim/simulated_central.h"
#include "sim/simulated_modem.h"
#include "support/fake_link_environment.h"

#include <QTest>

// A modem session made as the remote call makes it: the simulated modem
// dials the simulated central, CONNECT comes and the session is up.
struct ModemCall {
    static constexpr int Patience = 10000;

    SimulatedCentral central;
    SimulatedModem modem;
    FakeLinkEnvironment environment;
    ModemSession &session = ModemSession::instance();

    ModemCall()
    {
        central.setAddress(0x9E);
        modem.setEscapeGuardMs(40);
        QVERIFY(modem.listenPty());
        modem.setCentral(&central);
        QVERIFY(session.openPort(environment, modem.devicePath()));
        session.send("ATDT0123\r");
        QTRY_COMPARE_WITH_TIMEOUT(ModemResult, int(ModemConnect), Patience);
        QVERIFY(modem.inCall());
        session.setUp();
    }
};

// Ends the modem session a case made and clears what its call left, so that
// the next case's session form starts a local session.
inline void EndModemCall()
{
    ModemSession::instance().end();
    RemoteSessionFlag = 0;
    ModemResult = ModemNone;
}
