/*
 * Rewrites a destination's settings in DEST.DBF and its columns in the two code tables
 * COD_CENT.DBF and COD_ENT.DBF. DestinationTables loads the three files together from the site
 * folder and saves them together once every change is made. ResetDestinationTables writes the
 * settings and clears the destination's code columns; CopyDestinationTables writes them and copies
 * another destination's code columns into the target. A missing column or destination row throws
 * UserError before anything is saved.
 */
#include "config/transmission/destination_tables.h"

#include "config/transmission/reporting_codes.h"
#include "platform/dbase/dbffile.h"
#include "platform/dbase/user_error.h"

#include <functional>

namespace {

int FieldOf(const dbase::DbfFile &file, const QString &column)
{
    const int field = file.fieldIndex(column);
    // A negative index means the column is absent; the throw stops the whole change before save is
    // reached.
    if (field < 0)
        throw UserError(QStringLiteral("Colonne %1 introuvable.").arg(column));
    return field;
}

// The three tables of a destination command, loaded from the site folder.
struct DestinationTables {
    explicit DestinationTables(const QString &siteDir)
    {
        dest = dbase::DbfFile::loadFromFolder(siteDir, QStringLiteral("DEST.DBF"), destPath);
        codCent = dbase::DbfFile::loadFromFolder(siteDir, QStringLiteral("COD_CENT.DBF"), codCentPath);
        codEnt = dbase::DbfFile::loadFromFolder(siteDir, QStringLiteral("COD_ENT.DBF"), codEntPath);
    }

    void writeDestination(int destination, const DestinationSettings &settings)
    {
        // Destination n is the n-th row in use, as the form counts them.
        int row = -1;
        // Deleted rows are not counted: with row 1 deleted, destination 2 is row 2. A destination
        // of 0 or below never matches.
        for (int r = 0, found = 0; r < dest.recordCount() && row < 0; ++r) {
            if (!dest.record(r).isDeleted() && ++found == destination)
                row = r;
        }
        if (row < 0)
            throw UserError(QStringLiteral("DEST.DBF n'a pas de ligne pour le destinataire %1.").arg(destination));
        // Each setting goes to the column named by its key; an unknown key throws through FieldOf.
        for (auto it = settings.begin(); it != settings.end(); ++it)
            dest.setText(row, FieldOf(dest, it.key()), it.value());
    }

    // Runs `change` on every row of both code tables, given the row's file
    // and number.
    void forEachCodeRow(const std::function<void(dbase::DbfFile &, int)> &change)
    {
        // Both code tables receive the same change, and deleted rows are skipped.
        for (dbase::DbfFile *codes : {&codCent, &codEnt}) {
            for (int row = 0; row < codes->recordCount(); ++row) {
                if (!codes->record(row).isDeleted())
                    change(*codes, row);
            }
        }
    }

    // The three files are written in one call, after every row has been changed.
    void save() { dbase::DbfFile::saveTogether({{&dest, destPath}, {&codCent, codCentPath}, {&codEnt, codEntPath}}); }

    dbase::DbfFile dest;
    dbase::DbfFile codCent;
    dbase::DbfFile codEnt;
    QString destPath;
    QString codCentPath;
    QString codEntPath;
};

} // namespace

DestinationSettings FactoryDestinationSettings(const QString &protocol)
{
    // Only a voice protocol gets a default client number; any other protocol gets an empty one.
    return {{QStringLiteral("NU_CLIENT"),
             ProtocolKindOf(protocol) == ProtocolKind::Voice ? QStringLiteral("Par défaut") : QString()},
            {QStringLiteral("ACQ_TEL1"), QStringLiteral("O")},
            {QStringLiteral("ACQ_TEL2"), QStringLiteral("O")},
            {QStringLiteral("ACQ_TEL3"), QStringLiteral("O")},
            {QStringLiteral("FIN_EV"), QStringLiteral("N")},
            {QStringLiteral("ECOUTE"), QStringLiteral("N")}};
}

QStringList CopiedDestinationColumns()
{
    return {QStringLiteral("PROTOCOLE"), QStringLiteral("NU_CLIENT"), QStringLiteral("FIN_EV"),
            QStringLiteral("ECOUTE")};
}

void ResetDestinationTables(const QString &siteDir, int destination, const DestinationSettings &settings)
{
    DestinationTables tables(siteDir);
    tables.writeDestination(destination, settings);
    const QStringList columns = CodeColumns(destination);
    tables.forEachCodeRow([&](dbase::DbfFile &codes, int row) {
        // The destination's first code column gets "NON" and every other one is emptied, on each
        // row in use.
        codes.setText(row, FieldOf(codes, columns.first()), QStringLiteral("NON"));
        for (const QString &column : columns.mid(1))
            codes.setText(row, FieldOf(codes, column), QString());
    });
    tables.save();
}

void CopyDestinationTables(const QString &siteDir, int source, int target, const DestinationSettings &settings)
{
    DestinationTables tables(siteDir);
    tables.writeDestination(target, settings);
    const QStringList from = CodeColumns(source);
    const QStringList to = CodeColumns(target);
    tables.forEachCodeRow([&](dbase::DbfFile &codes, int row) {
        // Columns pair by position, so the i-th source column goes to the i-th target column; `to`
        // needs at least as many columns as `from`.
        for (int i = 0; i < from.size(); ++i)
            codes.setText(row, FieldOf(codes, to.at(i)), codes.text(row, FieldOf(codes, from.at(i))));
    });
    tables.save();
}
