#pragma once

#include "sim/simulated_central.h"
#include "support/fake_link_environment.h"

#include <QTest>

// Has the simulated central listen and points the link's settings at it:
// its pseudo-terminal as the serial port when `connexion` is empty, else
// TCP on 127.0.0.1 with ADR_IP.DBF `CONNEXION` "L", "W" or "G", every
// address and port of the row on the central.
inline void ListenForTheProgram(SimulatedCentral &central, FakeLinkEnvironment &environment,
                                const QString &connexion = {})
{
    if (connexion.isEmpty()) {
        QVERIFY(central.listenPty());
        environment.com = central.devicePath();
        return;
    }
    QVERIFY(central.listenTcp());
    environment.com = QStringLiteral("LAN");
    LanSettings lan;
    const QString port = QString::number(central.tcpPort());
    lan.connexion = connexion;
    lan.ipLocal = lan.adrExt = lan.adrGprs = QStringLiteral("127.0.0.1");
    lan.portExt = lan.portGprs = port;
    environment.lan = lan;
}
