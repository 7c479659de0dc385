#pragma once

#include "link/modem_reply.h"

#include <QtGlobal>

class Com_rs232;

// State of the link that outlives the forms: the one serial reader and the
// modem session shared by the main window and every session form. Only the
// link layer writes them (the modem session, ModemSession); the rest of the
// program reads them.

// The one reader, or null while no form and no modem session holds it.
extern Com_rs232 *SerialReader;
// 1 while a modem session opened by the remote call is up, else 0.
extern quint8 RemoteSessionFlag;
// Seconds before the modem session is hung up for silence.
extern int ConnectTimeLeft;
// Last modem reply: 0 none, 1 OK, 2 CONNECT, 3 RING, 4 NO CARRIER or carrier
// lost, 5 ERROR, 6 NO DIALTONE, 7 BUSY, 8 NO ANSWER.
extern int ModemResult;

// The idle time a modem session is granted after each sign of life.
inline constexpr int ConnectTimeFull = 600;
