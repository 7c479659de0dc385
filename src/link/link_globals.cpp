/*
 * Defines the shared link state: no reader, no session, no modem reply.
 */
#include "link/link_globals.h"

Com_rs232 *SerialReader = nullptr;
quint8 RemoteSessionFlag = 0;
int ConnectTimeLeft = 0;
int ModemResult = ModemNone;
