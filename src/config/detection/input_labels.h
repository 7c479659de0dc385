#pragma once

#include <QString>

namespace dbase {
class Dataset;
}

// The sector-and-function label of an input, which COD_ENT.DBF keeps in its
// FONCTION column for the transmitter: "S", the main sector, then the
// input's function without its two-digit number ("S2 IMMEDIATE"), at most
// 16 characters.
QString SectorFunctionLabel(const QString &mainSector, const QString &function);

// Writes the label of every input of `inputs` (ENTREE.DBF) into the row of
// `codes` (COD_ENT.DBF) with the same ENT; both are open. Rows are matched
// by their key, never by position, so a table whose rows differ in order or
// number never gets another input's label; a row whose label is already
// right is not rewritten. The cursor of `inputs` does not move.
void WriteInputLabels(dbase::Dataset &inputs, dbase::Dataset &codes);
