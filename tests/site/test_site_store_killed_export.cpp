#include "site_store_fixture.h"

class TestSiteStoreKilledExport : public QObject, private SiteStoreFixture {
    Q_OBJECT

private slots:
    void init() { resetRoot(); }

    void killedExportLeavesAWholeBackupOrAnIncompleteOne();
};

// An export over an older backup killed at each of its steps (every file
// made, written, synced, renamed or removed): the backup is the old one or
// the new one whole, or one the import refuses as incomplete, and nothing
// else of the program's is left beside it.
void TestSiteStoreKilledExport::killedExportLeavesAWholeBackupOrAnIncompleteOne()
{
    const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
    const QString backup = siteWithNewerBackup(code);
    const QString destination = QFileInfo(backup).path();
    writeFile(QDir(destination).filePath(QStringLiteral("Copie/NOTES.TXT")), "the installer's");
    const QMap<QString, QByteArray> oldBackup = treeBytes(destination);
    const QString pristine = QDir(m_root.path()).filePath(QStringLiteral("pristine"));
    copyTree(destination, pristine);
    store().exportSite(code, backup);
    const QMap<QString, QByteArray> newBackup = treeBytes(destination);
    QVERIFY(newBackup != oldBackup);
    QCOMPARE(newBackup.keys(), oldBackup.keys());
    // What the export makes apart from the backup goes into a folder of the test.
    const QString scratch = QDir(m_root.path()).filePath(QStringLiteral("scratch"));
    QVERIFY(QDir().mkpath(scratch));

    int killedAt = 0;
    int incomplete = 0;
    for (;; ++killedAt) {
        copyTree(pristine, destination);
        const ChildEnd end = runInChild([&] {
            qputenv("TMPDIR", QFile::encodeName(scratch));
            const auto step = killAtStep(killedAt);
            dbase::SetFileStepObserver([step](const QString &, dbase::FileStep) { step(); });
            SiteFiles::setStepObserver([step](const QString &) { step(); });
            store().exportSite(code, backup);
        });
        QVERIFY(end != ChildEnd::Failed);
        const QString where = QStringLiteral("killed at step %1").arg(killedAt);
        const QMap<QString, QByteArray> left = treeBytes(destination);
        QVERIFY2(QSet<QString>(left.keyBegin(), left.keyEnd())
                     .subtract({oldBackup.keyBegin(), oldBackup.keyEnd()})
                     .isEmpty(),
                 qPrintable(where + u' ' + left.keys().join(u' ')));
        if (left != oldBackup && left != newBackup) {
            QCOMPARE(failureOf([&] { store().readBackup(backup); }),
                     QStringLiteral("Fichiers de sauvegarde incomplets."));
            ++incomplete;
        }
        if (end == ChildEnd::Finished) {
            QVERIFY2(left == newBackup, qPrintable(where));
            break;
        }
    }
    QVERIFY2(killedAt > 32 && incomplete > 32, qPrintable(QStringLiteral("%1, %2").arg(killedAt).arg(incomplete)));
    qInfo("%d kill points, %d of them leaving an incomplete backup", killedAt, incomplete);
}

QTEST_GUILESS_MAIN(TestSiteStoreKilledExport)
#include "test_site_store_killed_export.moc"
