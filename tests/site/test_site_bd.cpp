/*
 * Exercises the TSite_Bd data module against a data root generated from the site template. It
 * covers the module's 29 datasets and their lookup by name, and opens each dataset on the folder
 * and table or statement a caller would give it. It also checks the selection lists read from the
 * open site's row and the guard on the site-row statement. initTestCase writes one fully equipped
 * site and points the AppDir, SiteCode, SiteDir and ModelCode globals at it. Each test runs inside
 * a freshly emplaced ProgramGlobalsGuard, and cleanup closes every dataset before dropping the
 * guard, so a dataset a test leaves open does not carry into the next.
 */
#include "platform/dbase/dberror.h"
#include "site/site_bd.h"
#include "site/site_state.h"
#include "site/table_catalogue.h"
#include "support/program_globals.h"
#include "tools/site_template.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

QStringList fieldNames(dbase::Dataset &dataset)
{
    QStringList names;
    for (int i = 0; i < dataset.fieldCount(); ++i)
        names << dataset.field(i).name();
    return names;
}

// A site with every address fitted: each selection keeps every row.
SiteFixture fullyEquippedSite()
{
    SiteFixture site;
    // Uses eight digits, the form SiteRowSelection accepts.
    site.code = QStringLiteral("00000004");
    site.refCent = QStringLiteral("7441");
    site.version = QStringLiteral("307/xxx");
    // Addresses 00 to 15 get a module and an eight-relay card, and 00 to 07 a keypad and a reader.
    for (int n = 0; n <= 15; ++n) {
        const QString address = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        site.values[QStringLiteral("ES_ADR") + address] = QStringLiteral("O");
        site.values[QStringLiteral("RL_ADR") + address] = QStringLiteral("8");
        if (n <= 7) {
            site.values[QStringLiteral("CL_ADR") + address] = QStringLiteral("O");
            site.values[QStringLiteral("LP_ADR") + address] = QStringLiteral("O");
        }
    }
    return site;
}

} // namespace

class TestSiteBd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void module();
    void datasetsOpenOnAGeneratedSite_data();
    void datasetsOpenOnAGeneratedSite();
    void selectionOfTheOpenSite();
    void siteRowStatement();

private:
    QTemporaryDir m_root;
    TSite_Bd m_module;
    std::optional<ProgramGlobalsGuard> m_globals;
};

void TestSiteBd::initTestCase()
{
    QVERIFY(m_root.isValid());
    // Writes one site only; selectionOfTheOpenSite builds its own root holding two sites.
    WriteFixtureDataRoot(m_root.path(), {fullyEquippedSite()});
    AppDir = m_root.path() + '/';
    SiteCode = QStringLiteral("00000004");
    SiteDir = SiteFolder(SiteCode);
    // Model code 6 is one of the codes that take the 100-row code and badge files in the selection
    // tests.
    ModelCode = 6;
}

void TestSiteBd::init()
{
    // Emplaced per test and reset in cleanup, so its lifetime covers exactly one test function,
    // including the global changes selectionOfTheOpenSite makes.
    m_globals.emplace();
}

void TestSiteBd::cleanup()
{
    // Closing every dataset, not only the one a test opened, also covers Table_sortie, which
    // selectionOfTheOpenSite leaves open.
    for (dbase::Dataset *dataset : m_module.datasets())
        dataset->close();
    m_globals.reset();
}

void TestSiteBd::module()
{
    const QList<dbase::Dataset *> datasets = m_module.datasets();
    // Checks the module's own list before anything is opened: every dataset is inactive, every
    // name is unique, and each name resolves back to the same object.
    QCOMPARE(datasets.size(), 29);
    QSet<QString> names;
    for (dbase::Dataset *dataset : datasets) {
        QVERIFY(!dataset->isActive());
        names.insert(dataset->objectName());
        QCOMPARE(m_module.dataset(dataset->objectName()), dataset);
    }
    QCOMPARE(names.size(), 29);
    // An unknown name gives a null pointer rather than an exception.
    QCOMPARE(m_module.dataset(QStringLiteral("Table_nope")), nullptr);
    // Table_Modif_Site is constrained and Query_site is not, though the rows below open both with
    // the same SITE statement.
    QVERIFY(m_module.Table_Modif_Site.isConstrained());
    QVERIFY(!m_module.Query_site.isConstrained());
}

void TestSiteBd::datasetsOpenOnAGeneratedSite_data()
{
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("folder");     // "sites", "modele" or "site"
    QTest::addColumn<QString>("tableOrSql"); // a file name for tables (empty: as set), a statement for queries
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<QString>("catalogueFile"); // whose fields the dataset exposes; empty: checked apart
    QTest::addColumn<int>("rows");

    // This statement names the code that fullyEquippedSite writes, and it keeps exactly one row of
    // SITE.DBF.
    const QString site = QStringLiteral("SELECT * FROM SITE.DBF WHERE SITE =\"00000004\"");
    QTest::newRow("Table_Modif_Site") << "Table_Modif_Site"
                                      << "sites" << site << 68 << "SITE.DBF" << 1;
    // Query_site exposes 57 fields rather than SITE.DBF's 68, so its names are checked against
    // SiteQueryFields instead of a catalogue.
    QTest::newRow("Query_site") << "Query_site"
                                << "sites" << site << 57 << "" << 1;
    QTest::newRow("Table_New_Site") << "Table_New_Site"
                                    << "sites"
                                    << "" << 68 << "SITE.DBF" << 1;
    // Opened on the template folder, where EXPORT.DBF has SITE.DBF's field layout but holds no
    // rows.
    QTest::newRow("Table_Export_Site") << "Table_Export_Site"
                                       << "modele"
                                       << "EXPORT.DBF" << 68 << "SITE.DBF" << 0;
    QTest::newRow("Table_ini") << "Table_ini"
                               << "sites"
                               << "" << 5 << "INI.DBF" << 1;
    // The counts come to eight input rows per module: 24 for modules 0, 1 and 15 here, and 16 for
    // modules 0 and 1 in selectionOfTheOpenSite.
    QTest::newRow("Table_entree") << "Table_entree"
                                  << "site"
                                  << "SELECT * FROM ENTREE.DBF WHERE MOD IN (0,1,15)" << 19 << "ENTREE.DBF" << 24;
    QTest::newRow("Table_CodEnt") << "Table_CodEnt"
                                  << "site"
                                  << "SELECT * FROM COD_ENT.DBF WHERE MOD IN (0)" << 18 << "COD_ENT.DBF" << 8;
    QTest::newRow("Table_sortie") << "Table_sortie"
                                  << "site"
                                  << "SELECT * FROM SORTIE.DBF WHERE MOD IN (100,101,201)" << 21 << "SORTIE.DBF" << 14;
    // The same dataset is opened once on each file size, 20 and 100 rows, with the file name set
    // on the table.
    QTest::newRow("Table_code 20") << "Table_code"
                                   << "site"
                                   << "CODE_20.DBF" << 6 << "CODE_20.DBF" << 20;
    QTest::newRow("Table_code 100") << "Table_code"
                                    << "site"
                                    << "CODE_100.DBF" << 6 << "CODE_100.DBF" << 100;
    QTest::newRow("Table_badge 20") << "Table_badge"
                                    << "site"
                                    << "BADG_20.DBF" << 5 << "BADG_20.DBF" << 20;
    QTest::newRow("Table_badge 100") << "Table_badge"
                                     << "site"
                                     << "BADG_100.DBF" << 5 << "BADG_100.DBF" << 100;
    QTest::newRow("Table_famille") << "Table_famille"
                                   << "site"
                                   << "SELECT * FROM FAMILLE.DBF WHERE TYPE = 0" << 74 << "FAMILLE.DBF" << 5;
    QTest::newRow("Table_mesauto") << "Table_mesauto"
                                   << "site"
                                   << "SELECT * FROM MESAUTO.DBF" << 65 << "MESAUTO.DBF" << 8;
    QTest::newRow("Table_secteur") << "Table_secteur"
                                   << "site"
                                   << "SELECT * FROM SECTEUR.DBF WHERE TYPE = 0" << 13 << "SECTEUR.DBF" << 4;
    QTest::newRow("Table_clavier") << "Table_clavier"
                                   << "site"
                                   << "SELECT * FROM CLAVIER.DBF WHERE CLAV IN (0,2)" << 12 << "CLAVIER.DBF" << 2;
    QTest::newRow("Table_prox") << "Table_prox"
                                << "site"
                                << "SELECT * FROM PROX.DBF WHERE LECT IN (7)" << 21 << "PROX.DBF" << 1;
    QTest::newRow("Table_CodCent") << "Table_CodCent"
                                   << "site"
                                   << "SELECT * FROM COD_CENT.DBF WHERE PROT IN (\"PHONIQUE\", \"DIGITAL\")" << 19
                                   << "COD_CENT.DBF" << 11;
    // These tables keep the name the module gives them and open from the site folder. Each entry
    // pairs a dataset with the file whose catalogue fields it exposes, its field count and the
    // template's row count.
    const struct {
        const char *dataset, *file;
        int fields, rows;
    } tables[] = {
        {"Table_parametre", "PARAMETR.DBF", 2, 1}, {"Table_Dest", "DEST.DBF", 10, 4},
        {"Table_Gener", "GENER.DBF", 36, 1},       {"Table_Gener1", "GENER1.DBF", 2, 1},
        {"Table_imprime", "IMPRIME.DBF", 4, 1},    {"Table_belcrone", "BELCRONE.DBF", 14, 1},
        {"Table_sarbonel", "SARBONEL.DBF", 12, 1}, {"Table_reseau", "RESEAU.DBF", 33, 1},
        {"Table_dest_ip", "DEST_IP.DBF", 10, 2},   {"Table_canal_ip", "CANAL_IP.DBF", 4, 16},
        {"Table_adr_ip", "ADR_IP.DBF", 18, 1},     {"Table_automate", "AUTOMATE.DBF", 8, 32},
        {"Table_horloge", "HORLOGE.DBF", 62, 2},
    };
    for (const auto &t : tables)
        QTest::newRow(t.dataset) << t.dataset << "site"
                                 << "" << t.fields << t.file << t.rows;
}

void TestSiteBd::datasetsOpenOnAGeneratedSite()
{
    QFETCH(QString, dataset);
    QFETCH(QString, folder);
    QFETCH(QString, tableOrSql);
    QFETCH(int, fieldCount);
    QFETCH(QString, catalogueFile);
    QFETCH(int, rows);

    dbase::Dataset *d = m_module.dataset(dataset);
    QVERIFY(d);
    if (folder == QLatin1String("sites"))
        d->setDatabaseName(SitesFolder());
    else if (folder == QLatin1String("modele"))
        d->setDatabaseName(TemplateFolder());
    else
        d->setDatabaseName(SiteDir);
    // Queries take the statement. A table changes its file only when the row gives one, and
    // otherwise keeps the module's table name.
    if (auto *query = qobject_cast<dbase::Query *>(d))
        query->setSql(tableOrSql);
    else if (!tableOrSql.isEmpty())
        qobject_cast<dbase::Table *>(d)->setTableName(tableOrSql);

    d->open();
    QCOMPARE(d->fieldCount(), fieldCount);
    QCOMPARE(d->recordCount(), rows);
    const QStringList names = fieldNames(*d);
    // An empty catalogue file marks Query_site, whose fields are checked against SiteQueryFields.
    if (!catalogueFile.isEmpty())
        QCOMPARE(names, FindCatalogueTable(catalogueFile)->fieldNames());
    else
        QCOMPARE(names, SiteQueryFields());
    // The hidden selector columns have no field.
    for (const char *hidden : {"MOD", "CLAV"})
        QVERIFY(!d->findField(QLatin1String(hidden)));
    // Table_prox is the one dataset allowed a TYPE field.
    if (dataset != QLatin1String("Table_prox"))
        QVERIFY(!d->findField(QStringLiteral("TYPE")));
    // findField answers a missing name with null, while fieldByName throws a DbError.
    QVERIFY_THROWS_EXCEPTION(dbase::DbError, d->fieldByName(QStringLiteral("NO_SUCH")));
    d->close();
}

void TestSiteBd::selectionOfTheOpenSite()
{
    // A 7420 with module 01 (eight relays) and keypad 0; another site with
    // modules stays apart.
    QTemporaryDir root;
    // The fully equipped site shares the root, so the reading must pick the open site's own row
    // among several.
    SiteFixture other = fullyEquippedSite();
    SiteFixture site;
    site.code = QStringLiteral("00000009");
    site.refCent = QStringLiteral("7420");
    site.values = {{"ES_ADR01", "O"}, {"RL_ADR01", "8"}, {"CL_ADR00", "O"}};
    WriteFixtureDataRoot(root.path(), {other, site});
    AppDir = root.path() + '/';
    SiteCode = site.code;
    SiteDir = SiteFolder(SiteCode);

    // Builds the lists from the row of SiteCode and must leave the query it used closed again.
    const SelectionLists lists = ReadOpenSiteSelection(m_module);
    QVERIFY(!m_module.Query_site.isActive());
    // Module 0 is always listed and module 01 is added; the outputs are 100, plus 101 and 201 for
    // its eight relays; keypad 0 only; no reader.
    QCOMPARE(lists.inputModules, QStringLiteral("(0,1)"));
    QCOMPARE(lists.outputBlocks, QStringLiteral("(100,101,201)"));
    QCOMPARE(lists.keypads, QStringLiteral("(0)"));
    QVERIFY(IsEmptyInList(lists.readers));

    // Each query is opened on the site folder with the statement built from the lists. Model code
    // 2 is the code of the 7420 row in modelChoices, giving 4 sector rows and 5 family rows.
    struct {
        dbase::Query &query;
        QString sql;
        int rows;
    } selections[] = {
        {m_module.Table_entree, EntreeSelection(lists.inputModules), 16},
        {m_module.Table_CodEnt, CodEntSelection(lists.inputModules), 16},
        {m_module.Table_sortie, SortieSelection(lists.outputBlocks), 14},
        {m_module.Table_clavier, ClavierSelection(lists.keypads), 1},
        {m_module.Table_secteur, SecteurSelection(2), 4},
        {m_module.Table_famille, FamilleSelection(2), 5},
    };
    // Each query is closed after counting, so only Table_sortie, reopened below, stays open into
    // cleanup.
    for (auto &s : selections) {
        s.query.setDatabaseName(SiteDir);
        s.query.setSql(s.sql);
        s.query.open();
        QCOMPARE(s.query.recordCount(), s.rows);
        s.query.close();
    }
    m_module.Table_sortie.setDatabaseName(SiteDir);
    m_module.Table_sortie.setSql(SortieSelection(lists.outputBlocks));
    m_module.Table_sortie.open();
    // The open query can be moved to its last row and read there: of the 14 selected rows, the
    // last has SORT "018".
    m_module.Table_sortie.last();
    QCOMPARE(m_module.Table_sortie.fieldByName(QStringLiteral("SORT")).asString(), QStringLiteral("018"));
}

void TestSiteBd::siteRowStatement()
{
    // The code is quoted inside the statement, with no space after the equals sign.
    QCOMPARE(SiteRowSelection(QStringLiteral("00000042")),
             QStringLiteral("SELECT * FROM SITE.DBF WHERE SITE =\"00000042\""));
    // These are rejected: an empty code, seven characters, a code followed by a quote and more
    // text, and a letter in place of a digit. Each throws std::invalid_argument.
    for (const QString &bad :
         {QString(), QStringLiteral("0000004"), QStringLiteral("00000042\" OR \"1"), QStringLiteral("0000004a")})
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SiteRowSelection(bad));
}

QTEST_GUILESS_MAIN(TestSiteBd)
#include "test_site_bd.moc"
