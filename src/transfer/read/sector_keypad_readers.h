#pragma once

// Reading the sectors ("Secteurs"), keypads ("Claviers") and system
// parameters ("Paramétres") back.

#include "transfer/read/read_block.h"

// The rows of SECTEUR.DBF, by the position of their name among the eight.
QList<ReadRequest> SecteurReadRequests(const ReadingSite &site, const ReadTables &tables);
// The rows of CLAVIER.DBF, by the position of their name among all eight
// keypads, whatever the model.
QList<ReadRequest> ClavierReadRequests(const ReadingSite &site, const ReadTables &tables);
// The one row of PARAMETR.DBF; its items carry no record index.
QList<ReadRequest> ParametreReadRequests(const ReadingSite &site, const ReadTables &tables);
