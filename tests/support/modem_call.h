#pragma once

#include "link/link_globals.h"
#include "link/modem_session.h"
#include "sim/simulated_central.h"
#include "sim/simulated_modem.h"
#include "support/fake_link_environment.h"

#include <QTest>

// A simulated central behind a simulated modem on a pseudo-terminal, and
// the program's settings pointing at them: the modem's port, initialised
// with "ATZ", and an open site of firmware `version` (7440, remote-access
// code "123456", no password) whose number is "0123".
struct ModemLine {
    SimulatedCentral central;
    SimulatedModem modem;
    FakeLinkEnvironment environment;

    explicit ModemLine(const QString &version = QStringLiteral("307/xxx"))
    {
        central.setAddress(0x9E);
        modem.setEscapeGuardMs(40);
        QVERIFY(modem.listenPty());
        modem.setCentral(&central);
        environment.modem = {modem.devicePath(), QStringLiteral("ATZ")};
        environment.site = RemoteSiteRow{version, 3, QStringLiteral("123456"), {}, QStringLiteral("0123")};
    }
};

// A modem session made as the remote call makes it: the simulated modem
// dials the simulated central, CONNECT comes and the session is up.
struct ModemCall : ModemLine {
    static constexpr int Patience = 10000;

    ModemSession &session = ModemSession::instance();

    ModemCall()
    {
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
