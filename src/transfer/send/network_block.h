#pragma once

// The network block ("Réseaux LAN/WAN"): the settings of the central's
// network module in a fixed run of numbered frames. Each frame is one item,
// 0x0A 0x22 (frame number + 0x10), its fields joined by the separator 0x10.

#include "transfer/send/block_payload.h"

#include <QList>

inline constexpr int ReseauFrameCount = 18;

// How a field of the block goes out and comes back. The sub-fields of a
// frame are texts; the one-letter fields send their first character, the
// channel fields one letter per message channel.
enum class ReseauFieldRule {
    Text,
    Secret,     // a password or key: never named in a refusal
    Long,       // the central takes 32 characters, fewer than the column holds
    LongSecret, // the same for a key
    Flag,       // "O" or "N"
    Dhcp,       // fixed address, address by DHCP with a given DNS, all by DHCP: "N", "O", "D"
    WifiMode,   // point to point, WPA TKIP, WPA TKIP and AES, WPA AES/CCMP: "A", "I", "J", "K"
    TlsMode,    // XSIA-CID, the maker's digital protocol, FTP: "S", "D", "F"
    Channels,   // CANAL_IP.DBF: one letter "O"/"N" per message channel
};

struct ReseauField {
    const char *column;
    ReseauFieldRule rule;
};

// Where a frame's fields are kept: RESEAU.DBF's row, the row of IP
// destination 1 or 2 of DEST_IP.DBF; frame 16 holds a RESEAU.DBF field, then
// the channels of CANAL_IP.DBF.
struct ReseauRecord {
    const char *table;
    int row; // 0, or 1 for IP destination 2
    QList<ReseauField> fields;
};

// The layout of frame `frameNumber` (1 to ReseauFrameCount), the same for
// sending and reading.
const ReseauRecord &ReseauRecordLayout(int frameNumber);

// The message channels whose flags frame 16 carries.
inline constexpr int ReseauMessageChannels = 16;

// The rows the block reads, in table order.
struct NetworkTables {
    SiteRowReader reseau;                 // RESEAU.DBF, one row
    QList<SiteRowReader> ipDestinations;  // DEST_IP.DBF: the LAN/WAN destination, then the GPRS one
    QList<SiteRowReader> messageChannels; // CANAL_IP.DBF: the first sixteen are sent
};

// The payload of frame `frameNumber` (1 to ReseauFrameCount). Refused when a
// table lacks the rows the block sends, or a value cannot go as stored;
// a password or key is never named in a refusal.
QByteArray EncodeReseauFrame(const NetworkTables &tables, int frameNumber);
