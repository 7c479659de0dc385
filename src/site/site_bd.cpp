/*
 * Registers every dataset of a site under an object name and a persistent field list, and gives
 * each table its file. The field lists come from the table catalogue, or are built for the site
 * query. The free functions open the current site's row, selected by SiteCode in SitesFolder(),
 * through Query_site. They wrap a dataset in readers, either live on its cursor or copied row by
 * row, and turn the open row into selection lists, closing the query afterwards.
 */
#include "site/site_bd.h"

#include "site/site_state.h"
#include "site/table_catalogue.h"

#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <stdexcept>

TSite_Bd *Site_Bd = nullptr;

namespace {

// Field names come from the catalogue entry of the file.
QStringList fieldsOf(const QString &fileName)
{
    return FindCatalogueTable(fileName)->fieldNames();
}

// The last address is included: ("CL_ADR", 7) gives the eight names CL_ADR00 to CL_ADR07.
QStringList addressSeries(const QString &prefix, int last)
{
    QStringList names;
    for (int n = 0; n <= last; ++n)
        names << prefix + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    return names;
}

} // namespace

TSite_Bd::TSite_Bd(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("Site_Bd"));

    add(Table_Modif_Site, "Table_Modif_Site", SiteIndexTable().fieldNames());
    Table_Modif_Site.setConstrained(true);
    add(Query_site, "Query_site", SiteQueryFields());
    addTable(Table_New_Site, "Table_New_Site", SiteIndexTable().fileName, {});
    add(Table_Export_Site, "Table_Export_Site", {});
    addTable(Table_ini, "Table_ini", SettingsTable().fileName, SettingsTable().fieldNames());

    // These datasets get fields but no file name here. The code and badge lists are taken from the
    // 100-slot files.
    add(Table_entree, "Table_entree", fieldsOf(QStringLiteral("ENTREE.DBF")));
    add(Table_CodEnt, "Table_CodEnt", fieldsOf(QStringLiteral("COD_ENT.DBF")));
    add(Table_sortie, "Table_sortie", fieldsOf(QStringLiteral("SORTIE.DBF")));
    add(Table_code, "Table_code", fieldsOf(QStringLiteral("CODE_100.DBF")));
    add(Table_badge, "Table_badge", fieldsOf(QStringLiteral("BADG_100.DBF")));
    add(Table_famille, "Table_famille", fieldsOf(QStringLiteral("FAMILLE.DBF")));
    add(Table_mesauto, "Table_mesauto", fieldsOf(QStringLiteral("MESAUTO.DBF")));
    add(Table_secteur, "Table_secteur", fieldsOf(QStringLiteral("SECTEUR.DBF")));
    add(Table_clavier, "Table_clavier", fieldsOf(QStringLiteral("CLAVIER.DBF")));
    add(Table_prox, "Table_prox", fieldsOf(QStringLiteral("PROX.DBF")));
    add(Table_CodCent, "Table_CodCent", fieldsOf(QStringLiteral("COD_CENT.DBF")));

    // Each table bound to one fixed file. The loop gives each its file and that file's catalogue
    // fields.
    const struct {
        dbase::Table &table;
        const char *name;
        const char *fileName;
    } tables[] = {
        {Table_parametre, "Table_parametre", "PARAMETR.DBF"},
        {Table_Dest, "Table_Dest", "DEST.DBF"},
        {Table_Gener, "Table_Gener", "GENER.DBF"},
        {Table_Gener1, "Table_Gener1", "GENER1.DBF"},
        {Table_imprime, "Table_imprime", "IMPRIME.DBF"},
        {Table_belcrone, "Table_belcrone", "BELCRONE.DBF"},
        {Table_sarbonel, "Table_sarbonel", "SARBONEL.DBF"},
        {Table_reseau, "Table_reseau", "RESEAU.DBF"},
        {Table_dest_ip, "Table_dest_ip", "DEST_IP.DBF"},
        {Table_canal_ip, "Table_canal_ip", "CANAL_IP.DBF"},
        {Table_adr_ip, "Table_adr_ip", "ADR_IP.DBF"},
        {Table_automate, "Table_automate", "AUTOMATE.DBF"},
        {Table_horloge, "Table_horloge", "HORLOGE.DBF"},
    };
    for (const auto &t : tables) {
        const QString fileName = QLatin1String(t.fileName);
        addTable(t.table, t.name, fileName, fieldsOf(fileName));
    }
}

// Returns the datasets in the order they were registered.
QList<dbase::Dataset *> TSite_Bd::datasets()
{
    return m_datasets;
}

// Linear search by object name that returns the first match, or null when no dataset has that
// name.
dbase::Dataset *TSite_Bd::dataset(const QString &name)
{
    const auto it = std::find_if(m_datasets.cbegin(), m_datasets.cend(),
                                 [&](const dbase::Dataset *d) { return d->objectName() == name; });
    return it == m_datasets.cend() ? nullptr : *it;
}

// Every dataset passes through here, which is what lets datasets() and dataset() find it.
void TSite_Bd::add(dbase::Dataset &dataset, const char *name, const QStringList &fields)
{
    dataset.setObjectName(QLatin1String(name));
    dataset.setPersistentFields(fields);
    m_datasets << &dataset;
}

void TSite_Bd::addTable(dbase::Table &table, const char *name, const QString &fileName, const QStringList &fields)
{
    table.setTableName(fileName);
    add(table, name, fields);
}

// In order: RL_ADR00–15, ES_ADR00–15, SITE, CL_ADR00–07, eight named columns, then LP_ADR00–07,
// for 57 names in all.
QStringList SiteQueryFields()
{
    return addressSeries(QStringLiteral("RL_ADR"), 15) + addressSeries(QStringLiteral("ES_ADR"), 15) +
           QStringList{QStringLiteral("SITE")} + addressSeries(QStringLiteral("CL_ADR"), 7) +
           QStringList{QStringLiteral("CODE_DIST"), QStringLiteral("MOT_PASSE"), QStringLiteral("VERSION"),
                       QStringLiteral("REF_CENT"),  QStringLiteral("IMP"),       QStringLiteral("COM"),
                       QStringLiteral("TELE_SITE"), QStringLiteral("GSM")} +
           addressSeries(QStringLiteral("LP_ADR"), 7);
}

// Only a code of exactly eight ASCII digits reaches the quoted literal. "0012345" throws
// std::invalid_argument, while "00123456" gives …WHERE SITE ="00123456".
QString SiteRowSelection(const QString &siteCode)
{
    const bool eightDigits = siteCode.size() == 8 && std::all_of(siteCode.cbegin(), siteCode.cend(), [](QChar c) {
                                 return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                             });
    if (!eightDigits)
        throw std::invalid_argument("a site code is eight digits: " + siteCode.toStdString());
    return QStringLiteral("SELECT * FROM SITE.DBF WHERE SITE =\"%1\"").arg(siteCode);
}

// Closed first so that the folder and statement can be replaced. A malformed SiteCode throws
// before open and leaves the query closed.
void OpenSiteRow(dbase::Query &query)
{
    query.close();
    query.setDatabaseName(SitesFolder());
    query.setSql(SiteRowSelection(SiteCode));
    query.open();
}

// Holds the dataset by reference and reads the current row at each call, so it follows the cursor.
// The dataset must outlive the reader.
SiteRowReader RowReader(dbase::Dataset &dataset)
{
    return [&dataset](const QString &column) { return dataset.fieldByName(column).asString(); };
}

// Copies each row's values into its own hash, so the readers stay usable after the cursor moves
// on. A column that is not in the row reads as an empty string. The dataset is left at its end.
QList<SiteRowReader> SnapshotRows(dbase::Dataset &dataset)
{
    QList<SiteRowReader> rows;
    for (dataset.first(); !dataset.eof(); dataset.next()) {
        QHash<QString, QString> values;
        const SiteRowReader current = RowReader(dataset);
        for (int i = 0; i < dataset.fieldCount(); ++i) {
            const QString name = dataset.field(i).name();
            values.insert(name, current(name));
        }
        rows << [values](const QString &column) { return values.value(column); };
    }
    return rows;
}

// The guard closes Query_site after BuildSelectionLists has read every flag, and also when
// anything throws.
SelectionLists ReadOpenSiteSelection(TSite_Bd &module)
{
    OpenSiteRow(module.Query_site);
    const auto closeRow = qScopeGuard([&] { module.Query_site.close(); });
    return BuildSelectionLists(RowReader(module.Query_site));
}
