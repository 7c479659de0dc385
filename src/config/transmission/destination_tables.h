#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The two commands that act on a whole destination of the transmitter at
// once, over the site's tables without widgets. Each changes DEST.DBF,
// COD_CENT.DBF and COD_ENT.DBF together: on every row, or, when a table
// cannot be read or written, on none (the error is thrown then, and the
// tables are as they were). They cover every row of COD_ENT.DBF, also the
// inputs of modules not present, so that a module added later carries no
// codes of another protocol.

using DestinationSettings = QHash<QString, QString>; // DEST.DBF column → value

// What a factory reset writes into the destination's DEST.DBF row: the
// greeting "Par défaut" for a voice destination (else no client code),
// every acknowledgement, no end of event and no listening-in.
DestinationSettings FactoryDestinationSettings(const QString &protocol);

// The DEST.DBF columns a copy carries to the other destination.
QStringList CopiedDestinationColumns();

// Writes the factory settings into the row of `destination` (1 to 4) and
// makes every event not reported to it.
void ResetDestinationTables(const QString &siteDir, int destination, const DestinationSettings &settings);

// Writes the source destination's settings (read from the form, unsaved
// changes included) into the target's row, and copies the source's four
// code cells to the target's in every row.
void CopyDestinationTables(const QString &siteDir, int source, int target, const DestinationSettings &settings);
