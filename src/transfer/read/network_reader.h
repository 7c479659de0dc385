#pragma once

// Reading the network block ("Réseaux LAN/WAN") back: 18 numbered records,
// each one item of texts separated by 0x10, into RESEAU.DBF's row, the two
// rows of DEST_IP.DBF and the message channels of CANAL_IP.DBF (keyed by
// NUM "01" to "16"). A reply must carry the record asked for, no more texts
// than the record has fields, each within its column; passwords and keys
// are written to their columns and never named with their value.
//
// Tables: "RESEAU.DBF", "DEST_IP.DBF", "CANAL_IP.DBF". The PC's own link
// settings (ADR_IP.DBF) are no part of the block.

#include "transfer/read/read_block.h"

QList<ReadRequest> ReseauReadRequests(const ReadingSite &site, const ReadTables &tables);
