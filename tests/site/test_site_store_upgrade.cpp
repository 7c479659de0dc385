/*
 * Checks that the site store brings older tables up to the present layout: SITE.DBF gains a
 * trailing GSM column, a site's ENTREE.DBF gains ZS and ZV, COD_CENT.DBF gains the rows it lacks,
 * and tables added later are copied from the template. Each test writes an older layout through
 * the fixture, runs the store's upgrade and checks the result. The first three tests then run the
 * upgrade a second time and expect the same bytes, so those upgrades must leave an already current
 * table untouched.
 */
#include "site_store_fixture.h"

// Sites and site indexes of older releases brought up to the present tables.

class TestSiteStoreUpgrade : public QObject, private SiteStoreFixture {
    Q_OBJECT

private slots:
    // Qt Test calls init before every test function, so resetRoot runs ahead of each case and each
    // data row.
    void init() { resetRoot(); }

    void siteIndexGainsGsm()
    {
        SiteFixture first;
        first.name = QStringLiteral("Ancien");
        SiteFixture second;
        second.code = QStringLiteral("00000002");
        second.name = QStringLiteral("Vieux");
        // The second site is given its own code. Both are written in the index layout without GSM.
        WriteSiteIndex(m_sites, {first, second}, TableLayout{.siteIndexWithGsm = false});
        // 67 columns before the upgrade against 68 after, and GSM is the last one, so the older
        // layout differs only by that trailing column.
        QCOMPARE(columnsOf(m_sites, QStringLiteral("SITE.DBF")).size(), 67);
        store().upgradeSiteIndex();
        const QStringList columns = columnsOf(m_sites, QStringLiteral("SITE.DBF"));
        QCOMPARE(columns.size(), 68);
        QCOMPARE(columns.last(), QStringLiteral("GSM"));
        // Rows that existed before the upgrade get N in the new column, one value per site.
        QCOMPARE(columnValues(m_sites, QStringLiteral("SITE.DBF"), QStringLiteral("GSM")),
                 (QStringList{QStringLiteral("N"), QStringLiteral("N")}));
        // Bytes after the first upgrade. A second run must leave the file identical, so an index
        // that already has GSM is not rewritten or extended again.
        const QByteArray upgraded = readFile(QDir(m_sites).filePath(QStringLiteral("SITE.DBF")));
        store().upgradeSiteIndex();
        QCOMPARE(readFile(QDir(m_sites).filePath(QStringLiteral("SITE.DBF"))), upgraded);
    }

    void inputsGainZsAndZv_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("zs");
        QTest::addColumn<int>("rewrites"); // a column added, then its 128 rows filled in one rewrite
        // Worked count for the oldest layout: both ZS and ZV are missing, and each costs two
        // rewrites, so 2 × 2 = 4. The 19-column layout lacks only ZV, so it needs 2.
        QTest::newRow("oldest") << 18 << "0" << 4;
        // This layout already holds ZS, and it is set to 7 below. The expected 7 shows that the
        // upgrade keeps existing ZS values and does not reset them to 0.
        QTest::newRow("with ZS") << 19 << "7" << 2;
    }
    void inputsGainZsAndZv()
    {
        QFETCH(int, columns);
        QFETCH(QString, zs);
        QFETCH(int, rewrites);
        const QString code = store().createSite(newSiteRecord(QStringLiteral("A")));
        const QString folder = QDir(m_sites).filePath(code);
        WriteCatalogueTable(
            TableInLayout(*FindCatalogueTable(QStringLiteral("ENTREE.DBF")), TableLayout{.entreeColumns = columns}),
            folder);
        // Only the 19-column layout has a ZS column to fill before the upgrade.
        if (columns == 19)
            setColumn(folder, QStringLiteral("ENTREE.DBF"), QStringLiteral("ZS"), QStringLiteral("7"));
        int inputRewrites = 0;
        // Counts only commits of ENTREE.DBF. The comparison's bool adds 0 or 1 for each save step
        // reported.
        dbase::DbfFile::setSaveObserver([&](const QString &path, dbase::DbfFile::SaveStep step) {
            inputRewrites +=
                path.endsWith(QStringLiteral("ENTREE.DBF")) && step == dbase::DbfFile::SaveStep::TableCommitted;
        });
        store().upgradeSiteFolder(code);
        // Removed right after the upgrade. The lambda holds a reference to the local counter,
        // which would dangle once this function returns.
        dbase::DbfFile::setSaveObserver({});
        QCOMPARE(inputRewrites, rewrites);
        const QStringList names = columnsOf(folder, QStringLiteral("ENTREE.DBF"));
        QCOMPARE(names.size(), 20);
        QCOMPARE(names.mid(18), (QStringList{QStringLiteral("ZS"), QStringLiteral("ZV")}));
        const QStringList zsValues = columnValues(folder, QStringLiteral("ENTREE.DBF"), QStringLiteral("ZS"));
        QCOMPARE(zsValues.size(), 128);
        // Every one of the 128 rows holds the same ZS: 0 where the column was added, 7 where it
        // was kept.
        QCOMPARE(QSet<QString>(zsValues.begin(), zsValues.end()), QSet<QString>{zs});
        const QStringList zvValues = columnValues(folder, QStringLiteral("ENTREE.DBF"), QStringLiteral("ZV"));
        QCOMPARE(QSet<QString>(zvValues.begin(), zvValues.end()), QSet<QString>{QStringLiteral("0")});
        // The rewritten file stays owner read/write only.
        QCOMPARE(modeOf(QDir(folder).filePath(QStringLiteral("ENTREE.DBF"))), 0600);

        // A snapshot of the whole folder, so the second run must change no file in the site, not
        // only ENTREE.DBF.
        const QMap<QString, QByteArray> upgraded = folderBytes(folder);
        store().upgradeSiteFolder(code);
        QCOMPARE(folderBytes(folder), upgraded);
    }

    void centralEventsGainLaterRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("added");
        // A 13-row table gets rows 14 to 17 appended, and a 16-row table gets only 17.
        QTest::newRow("13 rows") << 13 << QStringList{"14", "15", "16", "17"};
        QTest::newRow("16 rows") << 16 << QStringList{"17"};
        // A 14-row table is left as it is, like a current 17-row one. Rows are expected to be
        // added only in the 13- and 16-row cases.
        QTest::newRow("14 rows") << 14 << QStringList{};
        QTest::newRow("17 rows") << 17 << QStringList{};
    }
    void centralEventsGainLaterRows()
    {
        QFETCH(int, rows);
        QFETCH(QStringList, added);
        const QString code = store().createSite(newSiteRecord(QStringLiteral("A")));
        const QString folder = QDir(m_sites).filePath(code);
        WriteCatalogueTable(
            TableInLayout(*FindCatalogueTable(QStringLiteral("COD_CENT.DBF")), TableLayout{.codCentRows = rows}),
            folder);
        store().upgradeSiteFolder(code);

        const QStringList nums = columnValues(folder, QStringLiteral("COD_CENT.DBF"), QStringLiteral("NUM"));
        // For example, 13 existing rows plus 4 added gives 17, and the NUM values after the first
        // 13 are exactly the added list.
        QCOMPARE(nums.size(), rows + added.size());
        QCOMPARE(nums.mid(rows), added);
        // Only the 13-row case receives all four later rows, so their full content is checked
        // there.
        if (rows == 13) {
            QCOMPARE(columnValues(folder, QStringLiteral("COD_CENT.DBF"), QStringLiteral("DESCRIPTIF")).mid(13),
                     (QStringList{"DEF. RES. GSM", "TEST T.C. GSM", "DEF. RES. RTC", "DEF. RES. LAN"}));
            QCOMPARE(columnValues(folder, QStringLiteral("COD_CENT.DBF"), QStringLiteral("PROT")).mid(13),
                     (QStringList{"DIGIT 204", "DIGIT 204", "DIGIT 204", "DIGIT 206"}));
            // Each appended row has NON in COD_D1 to COD_D4 and empty COD_F1 to COD_F4.
            for (int destination = 1; destination <= 4; ++destination) {
                QCOMPARE(
                    columnValues(folder, QStringLiteral("COD_CENT.DBF"), QStringLiteral("COD_D%1").arg(destination))
                        .mid(13),
                    QStringList(4, QStringLiteral("NON")));
                QCOMPARE(
                    columnValues(folder, QStringLiteral("COD_CENT.DBF"), QStringLiteral("COD_F%1").arg(destination))
                        .mid(13),
                    QStringList(4, QString()));
            }
        }
        // A second upgrade must leave COD_CENT.DBF unchanged, so rows are never appended twice.
        const QByteArray upgraded = readFile(QDir(folder).filePath(QStringLiteral("COD_CENT.DBF")));
        store().upgradeSiteFolder(code);
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("COD_CENT.DBF"))), upgraded);
    }

    // Tables of later releases come from the template; a table the site has
    // is never overwritten.
    void missingTablesComeFromTemplate()
    {
        const QString code = store().createSite(newSiteRecord(QStringLiteral("A")));
        const QString folder = QDir(m_sites).filePath(code);
        // Every later table is deleted, so each one has to be supplied again by the upgrade.
        for (const QString &name : LaterSiteFiles)
            QFile::remove(QDir(folder).filePath(name));
        // Put back with content that no template file holds. The check loop below starts after the
        // first LaterSiteFiles entry, which is the file kept here.
        writeFile(QDir(folder).filePath(QStringLiteral("GENER1.DBF")), "the site's own");
        store().upgradeSiteFolder(code);
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("GENER1.DBF"))), QByteArray("the site's own"));
        for (const QString &name : LaterSiteFiles.mid(1)) {
            // Each other removed table comes back as a byte copy of the template's file, with
            // owner-only mode.
            QCOMPARE(readFile(QDir(folder).filePath(name)), readFile(QDir(store().templateDir()).filePath(name)));
            QCOMPARE(modeOf(QDir(folder).filePath(name)), 0600);
        }

        // A table the template lacks is a failure, reported.
        QFile::remove(QDir(folder).filePath(QStringLiteral("HORLOGE.DBF")));
        // With the table gone from both the site and the template, the upgrade has no source to
        // copy from and must throw SiteFileError.
        QFile::remove(QDir(store().templateDir()).filePath(QStringLiteral("HORLOGE.DBF")));
        QVERIFY_THROWS_EXCEPTION(SiteFileError, store().upgradeSiteFolder(code));
    }
};

QTEST_GUILESS_MAIN(TestSiteStoreUpgrade)
#include "test_site_store_upgrade.moc"
