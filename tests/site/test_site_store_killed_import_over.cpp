#include "site_store_fixture.h"

class TestSiteStoreKilledImportOver : public QObject, private SiteStoreFixture {
    Q_OBJECT

private slots:
    void init() { resetRoot(); }

    void killedImportIsFinishedOrUndone_data()
    {
        QTest::addColumn<bool>("older"); // a backup lacking the later tables
        QTest::newRow("over the site") << false;
        QTest::newRow("older backup over the site") << true;
    }
    void killedImportIsFinishedOrUndone()
    {
        QFETCH(bool, older);
        checkImportKilledAtEachStep(true, older);
    }
};

QTEST_GUILESS_MAIN(TestSiteStoreKilledImportOver)
#include "test_site_store_killed_import_over.moc"
