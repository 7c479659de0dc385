#pragma once

// Writes the program's tables from the catalogue: the site template that the
// build installs, and fixture data roots for the tests (sites of any model
// and equipment, in the current layout or in the older ones that opening a
// site brings up to date).

#include "site/table_catalogue.h"

#include <QHash>
#include <QList>
#include <QString>

// One site of a fixture: its row of SITE.DBF and its folder.
struct SiteFixture {
    QString code = QStringLiteral("00000001");
    QString name = QStringLiteral("Site d'essai");
    QString refCent = QStringLiteral("7440");
    QString version = QStringLiteral("206/xxx");
    // Further SITE.DBF columns as stored text (flags "O"/"N", "DATE" as
    // YYYYMMDD, "MEMO" as its text); they override the new-site defaults.
    QHash<QString, QString> values;
};

// Table layouts of older releases. The defaults are the current layout.
struct TableLayout {
    bool siteIndexWithGsm = true; // false: SITE.DBF without its last column GSM (67 columns)
    int entreeColumns = 20;       // 19: ENTREE.DBF without ZV; 18: without ZS and ZV
    int codCentRows = 17;         // 13 or 16: COD_CENT.DBF before the last events were added
};

// A catalogue table as an older release wrote it.
CatalogueTable TableInLayout(const CatalogueTable &table, const TableLayout &layout);

// Writes a table (and its memo file when it has a memo column) into a folder
// under its catalogue file name, replacing a file of that name.
void WriteCatalogueTable(const CatalogueTable &table, const QString &folder);

// The values of a site's SITE.DBF row: the defaults of a new site (equipment
// flags "N" but module 00, four relays per module, the delivered remote-access
// code), the fixture's identity, model and version, then its own values.
CatalogueRow SiteRow(const SiteFixture &site, const TableLayout &layout = {});

// The 32 files of a site, written into `folder` (created when missing).
void WriteSiteFiles(const QString &folder, const TableLayout &layout = {});

// SITE.DBF with its memo file, holding one row per site.
void WriteSiteIndex(const QString &sitesFolder, const QList<SiteFixture> &sites, const TableLayout &layout = {});

// INI.DBF with its one row; `siteCounter` is NB_SITE.
void WriteSettings(const QString &sitesFolder, int siteCounter = 0);

// What to do with an existing index of sites and settings table.
enum class ExistingIndex { Replace, Keep };

// The template as the program needs it under its data root: SITE.DBF and
// SITE.DBT without rows, INI.DBF, and "modele" with the 32 site files and
// the backup table EXPORT.DBF with EXPORT.DBT. With ExistingIndex::Keep an
// existing SITE.DBF, SITE.DBT and INI.DBF are left as they are (a build tree
// in use holds the user's sites), while "modele" is always rewritten.
void WriteSiteTemplate(const QString &sitesFolder, ExistingIndex existing = ExistingIndex::Replace);

// A whole data root as the program finds it once the given sites were
// created: the template, SITE.DBF with their rows, INI.DBF counting the
// highest code, and one folder of 32 files per site.
void WriteFixtureDataRoot(const QString &dataRoot, const QList<SiteFixture> &sites = {SiteFixture{}},
                          const TableLayout &layout = {});
