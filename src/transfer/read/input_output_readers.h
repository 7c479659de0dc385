#pragma once

// Reading the inputs ("Entrées") and outputs ("Sorties") back: one request
// per input or output of the modules fitted, its reply written into the row.

#include "transfer/read/read_block.h"

// The rows of ENTREE.DBF, each asked by the position of its ENT among the
// input codes (128, one past them, for a code that is none).
QList<ReadRequest> EntreeReadRequests(const ReadingSite &site, const ReadTables &tables);
// The rows of SORTIE.DBF, by the position of SORT among the output codes.
QList<ReadRequest> SortieReadRequests(const ReadingSite &site, const ReadTables &tables);
