#pragma once

#include <QByteArrayView>

// The Hayes modem's replies, numbered by their place in the table the
// received text is searched with.
enum ModemReply {
    ModemNone,
    ModemOk,
    ModemConnect,
    ModemRing,
    ModemNoCarrier, // also a carrier lost during the call
    ModemError,
    ModemNoDialtone,
    ModemBusy,
    ModemNoAnswer
};

// The first reply of the table (OK, CONNECT, RING, NO CARRIER, ERROR,
// NO DIALTONE, BUSY, NO ANSWER, in this order) found anywhere in `text`, or
// ModemNone. The order decides when a text holds two: "CONNECT OK" is OK.
ModemReply FindModemReply(QByteArrayView text);
