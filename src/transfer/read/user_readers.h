#pragma once

// Reading the user blocks back: codes ("Codes"), families ("Familles") and
// the automatic arming of the sectors ("M.E.S automatique"). A family and an
// automatic arming each take two requests: their settings, then their
// weekly schedule.

#include "transfer/read/read_block.h"

// The rows of CODE_20.DBF or CODE_100.DBF, by their number.
QList<ReadRequest> CodeReadRequests(const ReadingSite &site, const ReadTables &tables);
// The rows of FAMILLE.DBF, two requests each.
QList<ReadRequest> FamilleReadRequests(const ReadingSite &site, const ReadTables &tables);
// The rows of MESAUTO.DBF, two requests each.
QList<ReadRequest> MesAutoReadRequests(const ReadingSite &site, const ReadTables &tables);
