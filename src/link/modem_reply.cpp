/*
 * Finds which Hayes modem reply a received text holds, using the position of each reply in a fixed
 * table as its enum value.
 */
#include "link/modem_reply.h"

ModemReply FindModemReply(QByteArrayView text)
{
    static constexpr const char *Table[] = {
        "OK", "CONNECT", "RING", "NO CARRIER", "ERROR", "NO DIALTONE", "BUSY", "NO ANSWER",
    };
    for (int position = ModemOk; const char *reply : Table) {
        if (text.contains(QByteArrayView(reply)))
            return ModemReply(position);
        ++position;
    }
    return ModemNone;
}
