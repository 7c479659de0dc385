#pragma once

// Reading the access-control and video blocks back: badges ("Badges"),
// proximity readers ("Lecteur Prox.") and the video zones of the inputs
// ("Zones vidéo").

#include "transfer/read/read_block.h"

// The rows of BADG_20.DBF or BADG_100.DBF, by their number.
QList<ReadRequest> BadgeReadRequests(const ReadingSite &site, const ReadTables &tables);
// The rows of PROX.DBF, by the position of their name among the eight.
QList<ReadRequest> ProxReadRequests(const ReadingSite &site, const ReadTables &tables);
// The rows of ENTREE.DBF: the video zone of each input.
QList<ReadRequest> ZoneVideoReadRequests(const ReadingSite &site, const ReadTables &tables);
