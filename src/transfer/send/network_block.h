#pragma once

// The network block ("Réseaux LAN/WAN"): the settings of the central's
// network module in a fixed run of numbered frames. Each frame is one item,
// 0x0A 0x22 (frame number + 0x10), its fields joined by the separator 0x10.

#include "transfer/send/block_payload.h"

#include <QList>

inline constexpr int ReseauFrameCount = 18;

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
