#pragma once

#include "platform/dbase/dbffile.h"
#include "platform/dbase/table.h"
#include "site/central_models.h"
#include "site/site_bd.h"
#include "site/site_state.h"
#include "support/fixture_data_root.h"
#include "support/form_driver.h"
#include "support/program_globals.h"

#include <QFile>
#include <QTemporaryDir>

// An open site of the given model, version and equipment in a data root of
// its own, with the data module the forms reach through Site_Bd; the
// program's globals are as they were once it goes.
class DetectionSite {
public:
    explicit DetectionSite(const QString &refCent = QStringLiteral("7440"),
                           const QString &version = QStringLiteral("206/xxx"),
                           const QHash<QString, QString> &values = {})
    {
        SiteFixture site;
        site.refCent = refCent;
        site.version = version;
        site.values = values;
        CopyFixtureDataRoot(m_root.path(), {site});
        AppDir = m_root.path() + '/';
        SiteCode = site.code;
        SiteDir = SiteFolder(SiteCode);
        ModelCode = ModelCodeFromRefCent(refCent);
        Site_Bd = &m_module;
    }

    ~DetectionSite()
    {
        for (dbase::Dataset *dataset : m_module.datasets())
            dataset->close();
    }

    QByteArray bytes(const QString &file) const
    {
        QFile table(dbase::DbfFile::findFile(SiteDir, file));
        table.open(QIODevice::ReadOnly);
        return table.readAll();
    }

    // A column's text as stored on disk at a row of a table of the site,
    // rows numbered from 1 as the program and StoreRow number them.
    QString stored(const QString &file, int row, const QString &column) const
    {
        const dbase::DbfFile table = dbase::DbfFile::load(dbase::DbfFile::findFile(SiteDir, file));
        return table.text(row - 1, table.fieldIndex(column));
    }

    // The SITE.DBF values of a site with every extension module (01 to 15).
    static QHash<QString, QString> AllModules()
    {
        QHash<QString, QString> values;
        for (int n = 1; n <= 15; ++n)
            values.insert(QStringLiteral("ES_ADR%1").arg(n, 2, 10, QLatin1Char('0')), QStringLiteral("O"));
        return values;
    }

private:
    ProgramGlobalsGuard m_globals;
    QTemporaryDir m_root;
    TSite_Bd m_module;
};

// Writes columns of one row of a table of the open site through the table
// layer, as the program writes them: rows numbered from 1, dates given as
// the program shows them ("31/12/2025").
inline void StoreRow(const QString &file, int row, const QHash<QString, QString> &values)
{
    dbase::Table table;
    table.setDatabaseName(SiteDir);
    table.setTableName(file);
    table.open();
    table.moveTo(row);
    table.edit();
    for (auto it = values.begin(); it != values.end(); ++it)
        table.fieldByName(it.key()).setAsString(it.value());
    table.post();
    table.close();
}

// Writes columns of the first row of a table of the sites folder: the
// program settings, or the row of the data root's one site.
inline void StoreSitesRow(const QString &file, const QHash<QString, QString> &values)
{
    dbase::Table table;
    table.setDatabaseName(SitesFolder());
    table.setTableName(file);
    table.open();
    table.edit();
    for (auto it = values.begin(); it != values.end(); ++it)
        table.fieldByName(it.key()).setAsString(it.value());
    table.post();
    table.close();
}
