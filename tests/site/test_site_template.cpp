/*
 * Checks the site template that WriteSiteTemplate writes, and the fixture data roots built on it,
 * by reading the written DBF files back with an external Python dbfread script. readWithDbfread
 * runs that script once over a list of paths and returns one JSON object keyed by path, each entry
 * holding "fields" and "records". compareWithCatalogue then matches an entry against its
 * CatalogueTable, using asRead to turn catalogue values into the form dbfread reports. Further
 * tests cover the template's file set, keeping or replacing an index already in use, owner-only
 * access to the index files, fixture sites, and the older table layouts.
 */
#include "platform/dbase/table.h"
#include "site/table_catalogue.h"
#include "support/build_trees.h"
#include "support/run_days.h"
#include "tools/site_template.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The tables as an independent reader (python3-dbfread) sees them, keyed by path.
QJsonObject readWithDbfread(const QStringList &paths)
{
    // The script is found under SourceTree, and the table paths follow it as arguments.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{SourceTree() + "/tests/site/dbf_dump.py"} + paths);
    // Waits up to 120 seconds. On a timeout or a non-zero exit, the script's stderr is logged and
    // an empty object is returned, which the callers' size and value checks then fail on.
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        qWarning().noquote() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// The value that dbfread gives for a catalogue value.
QJsonValue asRead(const CatalogueColumn &column, const QVariant &value)
{
    // Numeric values become JSON integers and dates become ISO strings (20240229 gives
    // 2024-02-29). Null numbers and invalid dates become JSON null. Character and memo values fall
    // through to their string form.
    switch (column.type) {
    case ColumnType::Numeric:
        return value.isNull() ? QJsonValue() : QJsonValue(value.toInt());
    case ColumnType::Date:
        return value.toDate().isValid() ? QJsonValue(value.toDate().toString(Qt::ISODate)) : QJsonValue();
    case ColumnType::Character:
    case ColumnType::Memo:
        break;
    }
    return value.toString();
}

// Compares what dbfread read of a table with the catalogue: columns in
// order with their types and widths, the row count and every value.
void compareWithCatalogue(const QJsonObject &read, const CatalogueTable &table)
{
    // Each field is an array of name, type letter, width and decimals, in that order.
    const QJsonArray fields = read.value(QStringLiteral("fields")).toArray();
    QCOMPARE(fields.size(), table.columns.size());
    for (int i = 0; i < fields.size(); ++i) {
        const QJsonArray field = fields[i].toArray();
        const CatalogueColumn &column = table.columns[i];
        QCOMPARE(field[0].toString(), column.name);
        // The type letter is compared with the ColumnType value cast to char, so each enumerator
        // must equal the letter that dbfread reports.
        QCOMPARE(field[1].toString(), QString(QChar(char(column.type))));
        // Widths are left out for memo and date columns. Decimals are compared for every column.
        if (column.type != ColumnType::Memo && column.type != ColumnType::Date)
            QCOMPARE(field[2].toInt(), column.width);
        QCOMPARE(field[3].toInt(), column.decimals);
    }
    // Row count first, then every cell. A failing cell names the file, its 1-based row and the
    // column.
    const QJsonArray records = read.value(QStringLiteral("records")).toArray();
    QCOMPARE(records.size(), table.rows().size());
    for (int row = 0; row < records.size(); ++row) {
        const QJsonObject record = records[row].toObject();
        for (int i = 0; i < table.columns.size(); ++i) {
            const CatalogueColumn &column = table.columns[i];
            QVERIFY2(record.value(column.name) == asRead(column, table.rows()[row][i]),
                     qPrintable(QStringLiteral("%1 row %2 %3").arg(table.fileName).arg(row + 1).arg(column.name)));
        }
    }
}

// Only plain files, sorted by name, so subfolders such as modele are not listed and the result can
// be compared with sorted lists.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestSiteTemplate : public QObject {
    Q_OBJECT

private slots:
    void independentReaderSeesTheCatalogue_data();
    void independentReaderSeesTheCatalogue();
    void templateFileSet();
    void keepingTheIndexOfABuildTreeInUse();
    void buildTreeIndexIsOwnerOnly();
    void fixtureSites();
    void olderLayouts_data();
    void olderLayouts();
};

void TestSiteTemplate::independentReaderSeesTheCatalogue_data()
{
    // An empty folder means "write a fresh template into scratch space". The other two rows read
    // folders that the build already produced.
    QTest::addColumn<QString>("sitesFolder");
    QTest::newRow("written here") << QString();
    const QString build = BuildTree();
    QTest::newRow("build tree") << build + "/sites";
    QTest::newRow("template to install") << build + "/site-template/sites";
}

void TestSiteTemplate::independentReaderSeesTheCatalogue()
{
    QFETCH(QString, sitesFolder);
    // Declared outside the branch so the written files live until the comparison ends.
    QTemporaryDir scratch;
    if (sitesFolder.isEmpty()) {
        sitesFolder = scratch.filePath(QStringLiteral("sites"));
        WriteSiteTemplate(sitesFolder);
    }
    const QDir sites(sitesFolder);
    const QDir modele(sites.filePath(QStringLiteral("modele")));

    // EXPORT.DBF is compared against BackupTable in every row of the data.
    QList<std::pair<QString, const CatalogueTable *>> tables{
        {modele.filePath(QStringLiteral("EXPORT.DBF")), &BackupTable()}};
    if (QTest::currentDataTag() != QLatin1String("build tree")) {
        // The build tree's own index and settings may hold a user's sites.
        tables << std::pair{sites.filePath(QStringLiteral("SITE.DBF")), &SiteIndexTable()}
               << std::pair{sites.filePath(QStringLiteral("INI.DBF")), &SettingsTable()};
    }
    // Every site table is read from the template's modele folder.
    for (const CatalogueTable &t : SiteTables())
        tables << std::pair{modele.filePath(t.fileName), &t};
    QStringList paths;
    for (const auto &[path, table] : tables)
        paths << path;

    const QJsonObject read = readWithDbfread(paths);
    // One entry per path, so a missing file or a failed script run shows up as a size mismatch
    // before any table is compared.
    QCOMPARE(read.size(), tables.size());
    for (const auto &[path, table] : tables) {
        compareWithCatalogue(read.value(path).toObject(), *table);
        // A QCOMPARE failing inside compareWithCatalogue returns only from that helper, so the
        // failure is checked here to stop after the first table that does not match.
        if (QTest::currentTestFailed())
            return;
    }
}

void TestSiteTemplate::templateFileSet()
{
    QTemporaryDir root;
    const QString sites = root.filePath(QStringLiteral("sites"));
    WriteSiteTemplate(sites);
    // The sites folder holds just the index, its memo file and the settings table.
    QCOMPARE(filesIn(sites), (QStringList{"INI.DBF", "SITE.DBF", "SITE.DBT"}));

    const QString modele = QDir(sites).filePath(QStringLiteral("modele"));
    // modele holds every site file plus EXPORT.DBF and its memo. The list is sorted to match the
    // name order that filesIn returns.
    QStringList expected = SiteFileNames();
    expected << "EXPORT.DBF"
             << "EXPORT.DBT";
    expected.sort();
    QCOMPARE(filesIn(modele), expected);
    for (const QString &text : SiteTextFiles())
        QCOMPARE(QFileInfo(QDir(modele).filePath(text)).size(), 0);
    // Each production index file must be exactly 2048 bytes, start with byte 2, and hold its
    // table's base name from offset 4, padded with NULs to 16 bytes. For a table X.DBF, those
    // bytes read X.
    for (const ProductionIndex &index : ProductionIndexes()) {
        QFile mdx(QDir(modele).filePath(index.fileName));
        QVERIFY(mdx.open(QIODevice::ReadOnly));
        const QByteArray header = mdx.readAll();
        QCOMPARE(header.size(), 2048);
        QCOMPARE(header.at(0), char(2));
        QCOMPARE(header.mid(4, 16).replace('\0', ""), QFileInfo(index.tableFileName).completeBaseName().toLatin1());
    }
}

// Starts from a data root with one site and deletes one template table.
void TestSiteTemplate::keepingTheIndexOfABuildTreeInUse()
{
    QTemporaryDir root;
    WriteFixtureDataRoot(root.path(), {SiteFixture{}});
    const QString sites = QDir(root.path()).filePath(QStringLiteral("sites"));
    const QString modele = QDir(sites).filePath(QStringLiteral("modele"));
    QVERIFY(QFile::remove(QDir(modele).filePath(QStringLiteral("ENTREE.DBF"))));

    // Keep writes the deleted template table again but leaves the existing SITE.DBF and INI.DBF
    // alone, so the one site row and NB_SITE 1 survive.
    WriteSiteTemplate(sites, ExistingIndex::Keep);
    QVERIFY(QFile::exists(QDir(modele).filePath(QStringLiteral("ENTREE.DBF"))));
    const QString sitePath = QDir(sites).filePath(QStringLiteral("SITE.DBF"));
    const QString iniPath = QDir(sites).filePath(QStringLiteral("INI.DBF"));
    QJsonObject read = readWithDbfread({sitePath, iniPath});
    QCOMPARE(read[sitePath][QStringLiteral("records")].toArray().size(), 1);
    QCOMPARE(read[iniPath][QStringLiteral("records")][0][QStringLiteral("NB_SITE")].toInt(), 1);

    // Replace rewrites the index empty, and NB_SITE goes back to 0.
    WriteSiteTemplate(sites, ExistingIndex::Replace);
    read = readWithDbfread({sitePath, iniPath});
    QCOMPARE(read[sitePath][QStringLiteral("records")].toArray().size(), 0);
    QCOMPARE(read[iniPath][QStringLiteral("records")][0][QStringLiteral("NB_SITE")].toInt(), 0);
}

void TestSiteTemplate::buildTreeIndexIsOwnerOnly()
{
    // SITE.DBF holds every site password.
    const QFile::Permissions othersAccess = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    const QDir sites(BuildTree() + QStringLiteral("/sites"));
    // Checked on the build tree's sites folder as it stands.
    for (const QString name : {"SITE.DBF", "SITE.DBT", "INI.DBF"})
        QCOMPARE(QFile::permissions(sites.filePath(name)) & othersAccess, QFile::Permissions());

    // A post rewrites the file and keeps it private.
    QTemporaryDir root;
    WriteFixtureDataRoot(root.path(), {});
    const QString folder = QDir(root.path()).filePath(QStringLiteral("sites"));
    const QString ini = QDir(folder).filePath(QStringLiteral("INI.DBF"));
    // The file is made owner-only first. After post, the group and other bits must still be clear,
    // so rewriting the table does not widen access.
    QVERIFY(QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner));
    // Opening, editing NB_SITE and posting makes the table layer write INI.DBF again.
    dbase::Table table;
    table.setDatabaseName(folder);
    table.setTableName(QStringLiteral("INI.DBF"));
    table.open();
    table.edit();
    table.fieldByName(QStringLiteral("NB_SITE")).setAsInteger(7);
    table.post();
    table.close();
    QCOMPARE(QFile::permissions(ini) & othersAccess, QFile::Permissions());
}

void TestSiteTemplate::fixtureSites()
{
    QTemporaryDir root;
    SiteFixture large;
    // The code 00000007 is higher than the small site's code. NB_SITE reads 7 below, matching this
    // code rather than the count of two sites.
    large.code = QStringLiteral("00000007");
    large.name = QStringLiteral("Entrepôt Nord");
    large.refCent = QStringLiteral("7441");
    large.version = QStringLiteral("307/xxx");
    // Per-column values override the fixture defaults. MEMO spans two lines joined by CRLF, and
    // DATE is given as yyyyMMdd.
    large.values = {{"ES_ADR05", "O"},
                    {"RL_ADR05", "8"},
                    {"CL_ADR07", "O"},
                    {"GSM", "O"},
                    {"MEMO", "Accès par la cour.\r\nClé chez le gardien."},
                    {"DATE", "20240229"}};
    SiteFixture small;
    small.code = QStringLiteral("00000003");
    small.refCent = QStringLiteral("7420");
    const RunDays days;
    WriteFixtureDataRoot(root.path(), {small, large});

    const QDir sites(QDir(root.path()).filePath(QStringLiteral("sites")));
    // Each site folder holds 32 files, while EXPORT.DBF stays only in the template.
    for (const QString &code : {small.code, large.code})
        QCOMPARE(filesIn(sites.filePath(code)).size(), 32);
    QVERIFY(!QFile::exists(sites.filePath(large.code + "/EXPORT.DBF")));

    const QString sitePath = sites.filePath(QStringLiteral("SITE.DBF"));
    const QString iniPath = sites.filePath(QStringLiteral("INI.DBF"));
    const QJsonObject read = readWithDbfread({sitePath, iniPath});
    QCOMPARE(read[iniPath][QStringLiteral("records")][0][QStringLiteral("NB_SITE")].toInt(), 7);
    // Rows come back in the order the fixtures were passed in, small first.
    const QJsonArray rows = read[sitePath][QStringLiteral("records")].toArray();
    QCOMPARE(rows.size(), 2);
    const QJsonObject first = rows[0].toObject();
    QCOMPARE(first[QStringLiteral("SITE")].toString(), small.code);
    QCOMPARE(first[QStringLiteral("REF_CENT")].toString(), QStringLiteral("7420"));
    // Columns the small site does not set keep fixture defaults, for example ES_ADR05 N and
    // RL_ADR05 4, which the large site overrides with O and 8.
    QCOMPARE(first[QStringLiteral("NFA2P")].toString(), QStringLiteral("O"));
    QCOMPARE(first[QStringLiteral("CODE_DIST")].toString(), QStringLiteral("352617"));
    QCOMPARE(first[QStringLiteral("ES_ADR00")].toString(), QStringLiteral("O"));
    QCOMPARE(first[QStringLiteral("ES_ADR05")].toString(), QStringLiteral("N"));
    QCOMPARE(first[QStringLiteral("RL_ADR05")].toString(), QStringLiteral("4"));
    QCOMPARE(first[QStringLiteral("GSM")].toString(), QStringLiteral("N"));
    const QString savedDay = first[QStringLiteral("DATE")].toString();
    // The small site sets no DATE, so its saved day comes from when the fixture was written.
    // RunDays checks it in yyyy-MM-dd form.
    QCOMPARE(savedDay, days.expected(savedDay, u"yyyy-MM-dd"));
    const QJsonObject second = rows[1].toObject();
    QCOMPARE(second[QStringLiteral("NOM")].toString(), large.name);
    QCOMPARE(second[QStringLiteral("VERSION")].toString(), QStringLiteral("307/xxx"));
    QCOMPARE(second[QStringLiteral("ES_ADR05")].toString(), QStringLiteral("O"));
    QCOMPARE(second[QStringLiteral("RL_ADR05")].toString(), QStringLiteral("8"));
    QCOMPARE(second[QStringLiteral("CL_ADR07")].toString(), QStringLiteral("O"));
    QCOMPARE(second[QStringLiteral("GSM")].toString(), QStringLiteral("O"));
    QCOMPARE(second[QStringLiteral("MEMO")].toString(), large.values.value("MEMO"));
    // The DATE given as 20240229 is read back in ISO form.
    QCOMPARE(second[QStringLiteral("DATE")].toString(), QStringLiteral("2024-02-29"));

    SiteFixture wrong;
    wrong.values = {{"ES_ADR16", "O"}};
    // ES_ADR16 is not a value SiteRow accepts, so building the row throws std::invalid_argument.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SiteRow(wrong));
}

void TestSiteTemplate::olderLayouts_data()
{
    QTest::addColumn<bool>("withGsm");
    QTest::addColumn<int>("entreeColumns");
    QTest::addColumn<int>("codCentRows");
    QTest::addColumn<QStringList>("lastEntreeColumns");

    // Each row gives whether SITE.DBF has GSM, the ENTREE.DBF column count, the COD_CENT.DBF row
    // count, and the names of ENTREE's last two columns.
    QTest::newRow("current") << true << 20 << 17 << QStringList{"ZS", "ZV"};
    QTest::newRow("without ZV, 16 events") << true << 19 << 16 << QStringList{"MOD", "ZS"};
    // The oldest layout has no GSM, 18 ENTREE columns ending in S8 and MOD, and 13 COD_CENT rows.
    QTest::newRow("oldest") << false << 18 << 13 << QStringList{"S8", "MOD"};
}

void TestSiteTemplate::olderLayouts()
{
    QFETCH(bool, withGsm);
    QFETCH(int, entreeColumns);
    QFETCH(int, codCentRows);
    QFETCH(QStringList, lastEntreeColumns);

    QTemporaryDir root;
    // Positional initialisation, so the values follow TableLayout's member order.
    const TableLayout layout{withGsm, entreeColumns, codCentRows};
    WriteFixtureDataRoot(root.path(), {SiteFixture{}}, layout);

    const QDir sites(QDir(root.path()).filePath(QStringLiteral("sites")));
    const QString sitePath = sites.filePath(QStringLiteral("SITE.DBF"));
    const QString entreePath = sites.filePath(QStringLiteral("00000001/ENTREE.DBF"));
    const QString codCentPath = sites.filePath(QStringLiteral("00000001/COD_CENT.DBF"));
    const QString templateEntree = sites.filePath(QStringLiteral("modele/ENTREE.DBF"));
    const QJsonObject read = readWithDbfread({sitePath, entreePath, codCentPath, templateEntree});

    const QJsonArray siteFields = read[sitePath][QStringLiteral("fields")].toArray();
    QCOMPARE(siteFields.size(), withGsm ? 68 : 67);
    // Without GSM, SITE is the last column of SITE.DBF.
    QCOMPARE(siteFields.last()[0].toString(), withGsm ? QStringLiteral("GSM") : QStringLiteral("SITE"));
    QCOMPARE(read[sitePath][QStringLiteral("records")].toArray().size(), 1);

    const QJsonArray entreeFields = read[entreePath][QStringLiteral("fields")].toArray();
    QCOMPARE(entreeFields.size(), entreeColumns);
    // The last two ENTREE column names show which of ZS and ZV the layout has.
    QCOMPARE(
        (QStringList{entreeFields[entreeColumns - 2][0].toString(), entreeFields[entreeColumns - 1][0].toString()}),
        lastEntreeColumns);
    QCOMPARE(read[entreePath][QStringLiteral("records")].toArray().size(), 128);

    const QJsonArray events = read[codCentPath][QStringLiteral("records")].toArray();
    QCOMPARE(events.size(), codCentRows);
    // The last NUM is the row count zero-padded to two digits, so 13 rows end in 13 and 17 rows
    // end in 17.
    QCOMPARE(events.last()[QStringLiteral("NUM")].toString(),
             QStringLiteral("%1").arg(codCentRows, 2, 10, QLatin1Char('0')));

    // The template itself is always current.
    QCOMPARE(read[templateEntree][QStringLiteral("fields")].toArray().size(), 20);
}

QTEST_GUILESS_MAIN(TestSiteTemplate)
#include "test_site_template.moc"
