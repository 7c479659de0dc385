/*
 * Runs the fixture's check of an import killed at each of its steps, for a backup taken in as a
 * new site, with a whole backup and with an older one lacking the later tables.
 */
#include "site_store_fixture.h"

class TestSiteStoreKilledImportAsNew : public QObject, private SiteStoreFixture {
    Q_OBJECT

private slots:
    void init() { resetRoot(); }

    void killedImportIsFinishedOrUndone_data()
    {
        QTest::addColumn<bool>("older"); // a backup lacking the later tables
        QTest::newRow("as a new site") << false;
        QTest::newRow("older backup as a new site") << true;
    }
    void killedImportIsFinishedOrUndone()
    {
        QFETCH(bool, older);
        // The first argument is false here, where the import-over test passes true.
        checkImportKilledAtEachStep(false, older);
    }
};

QTEST_GUILESS_MAIN(TestSiteStoreKilledImportAsNew)
#include "test_site_store_killed_import_as_new.moc"
