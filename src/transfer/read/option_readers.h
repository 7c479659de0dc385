#pragma once

// Reading the one-row option blocks back: the printer ("Imprimante",
// IMPRIME.DBF), the Belcastrone remote-monitoring service ("Belcastrone",
// BELCRONE.DBF) and the GSM interface ("Interface GSM", SARBONEL.DBF). Each
// is one request of every item and one reply; the items carry no record
// index.

#include "transfer/read/read_block.h"

QList<ReadRequest> ImprimanteReadRequests(const ReadingSite &site, const ReadTables &tables);
QList<ReadRequest> BelcastroneReadRequests(const ReadingSite &site, const ReadTables &tables);
QList<ReadRequest> GsmReadRequests(const ReadingSite &site, const ReadTables &tables);
