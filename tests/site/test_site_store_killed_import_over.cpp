/*
 * Runs the fixture's check of an import killed at each of its steps, for a backup imported over
 * the existing site: with a whole backup, with an older one lacking the later tables, and over a
 * site whose memo holds the byte 0x1A.
 */
#include "site_store_fixture.h"

class TestSiteStoreKilledImportOver : public QObject, private SiteStoreFixture {
    Q_OBJECT

private slots:
    void init() { resetRoot(); }

    void killedImportIsFinishedOrUndone_data()
    {
        QTest::addColumn<bool>("older"); // a backup lacking the later tables
        QTest::addColumn<bool>("memoWith0x1A");
        QTest::newRow("over the site") << false << false;
        QTest::newRow("older backup over the site") << true << false;
        QTest::newRow("over a site whose memo holds 0x1A") << false << true;
    }
    void killedImportIsFinishedOrUndone()
    {
        QFETCH(bool, older);
        QFETCH(bool, memoWith0x1A);
        checkImportKilledAtEachStep(true, older, memoWith0x1A);
    }
};

QTEST_GUILESS_MAIN(TestSiteStoreKilledImportOver)
#include "test_site_store_killed_import_over.moc"
