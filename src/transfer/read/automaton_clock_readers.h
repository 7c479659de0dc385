#pragma once

// Reading the automaton ("Automate") and clocks ("Horloges") back. Their
// items carry no letter: the values follow the record index, which is the
// row's position in its table.

#include "transfer/read/read_block.h"

// Every row of AUTOMATE.DBF.
QList<ReadRequest> AutomateReadRequests(const ReadingSite &site, const ReadTables &tables);
// Every row of HORLOGE.DBF.
QList<ReadRequest> HorlogeReadRequests(const ReadingSite &site, const ReadTables &tables);
