#pragma once

// What the monitoring tests read and write on the simulated central's side.

#include "sim/simulated_central.h"

#include <QByteArray>

// The login reply that accepts a session of account 1234: byte 0, 0xFF, 'a'.
inline const QByteArray LoginAccepted = QByteArrayLiteral("1234 C 0\xff" "a");

// Everything the program wrote, as one text (TCP may join two lines).
inline QByteArray Written(const SimulatedCentral &central)
{
    QByteArray all;
    for (const QByteArray &write : central.rawWrites())
        all += write;
    return all;
}
