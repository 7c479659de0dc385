#include "site_store_fixture.h"

// An import over a site cut short while the installer keeps a name of their
// own for a site table, which they write into before the next start.
class TestSiteStoreKilledImportLinked : public QObject, private SiteStoreFixture {
    Q_OBJECT

private slots:
    void init() { resetRoot(); }

    void killedImportNeverTakesTheInstallersBytes() { checkImportKilledAtEachStep(true, false, false, true); }
};

QTEST_GUILESS_MAIN(TestSiteStoreKilledImportLinked)
#include "test_site_store_killed_import_linked.moc"
