#pragma once

// Reading the transmitter block ("Transmetteur") back: the general settings
// (GENER.DBF, GENER1.DBF), the four call destinations (DEST.DBF), the codes
// of the central's events (COD_CENT.DBF) and of each input (COD_ENT.DBF).
// One request per destination, per destination's event codes and per group
// of eight inputs; each reply must answer the destination or module asked,
// and its codes are written into the rows of the keys the request named.
//
// Tables: "GENER.DBF", "GENER1.DBF", "DEST.DBF", "COD_CENT.DBF" (every row)
// and "COD_ENT.DBF" (the inputs of the present modules, eight per module).

#include "transfer/read/read_block.h"

QList<ReadRequest> TransmetteurReadRequests(const ReadingSite &site, const ReadTables &tables);
