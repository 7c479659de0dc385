#pragma once

#include "platform/dbase/dbffile.h"
#include "platform/dbase/table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// A small table of three rows on disk, opened through a table dataset.
struct FixtureTable {
    QTemporaryDir folder;
    dbase::Table table;

    FixtureTable()
    {
        using dbase::FieldDef;
        dbase::DbfFile file({FieldDef::character("NOM", 16), FieldDef::character("FLAG", 1),
                             FieldDef::character("CHOIX", 11), FieldDef::character("CODE", 3),
                             FieldDef::numeric("TEMPO", 3), FieldDef::memo("NOTE")});
        const QStringList rows[3] = {
            {"Entrée", "O", "Marche", "OUI", "10", "ligne 1\nligne 2"},
            {"Garage", "N", "Indiferent", "NON", "240", ""},
            {"Bureau", "X", "Arrêt", "?", "", ""},
        };
        for (const QStringList &values : rows) {
            const int row = file.appendRecord(file.blankRecord());
            for (int column = 0; column < values.size(); ++column)
                file.setText(row, column, values.at(column));
        }
        file.save(path());
        table.setDatabaseName(folder.path());
        table.setTableName(QStringLiteral("FIXTURE.DBF"));
    }

    QString path() const { return QDir(folder.path()).filePath(QStringLiteral("FIXTURE.DBF")); }

    QByteArray bytes() const
    {
        QFile file(path());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // The stored text of a column at a row, read back from the file; rows
    // numbered from 1 as the table numbers them.
    QString stored(int row, const QString &column) const
    {
        const dbase::DbfFile file = dbase::DbfFile::load(path());
        return file.text(row - 1, file.fieldIndex(column));
    }
};
