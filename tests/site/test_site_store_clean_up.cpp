#include "site_store_fixture.h"

#include <functional>

// What a kill leaves behind, cleaned up or put back at the start and at a site's opening.

class TestSiteStoreCleanUp : public QObject, private SiteStoreFixture {
    Q_OBJECT

private slots:
    void init() { resetRoot(); }

    // A crash between two steps of a save or an import leaves files that
    // only the program makes: the next start removes them, and a deletion
    // does not leave the folder behind because of them.
    void leftoversOfACrashAreRemoved()
    {
        setSiteCounter(m_sites, 0);
        const QString code = store().createSite(newSiteRecord(QStringLiteral("A")));
        const QString folder = QDir(m_sites).filePath(code);
        const QMap<QString, QByteArray> whole = folderBytes(folder);
        const QStringList leftovers{QStringLiteral("PENDING.~varnelis-row.DBT"), QStringLiteral("ENTREE.DBT.~varnelis-a1B2c3"),
                                    QStringLiteral("DEST.DBF.~varnelis-Zx9Yq0"),
                                    QStringLiteral("GENER.DBF.~varnelis-undo")};
        for (const QString &name : leftovers)
            writeFile(QDir(folder).filePath(name), "left by a crash");
        writeFile(QDir(m_sites).filePath(QStringLiteral("SITE.DBF.~varnelis-k3J8w2")), "left by a crash");
        writeFile(QDir(m_sites).filePath(QStringLiteral("SITE.DBF.backup")), "the installer's copy");
        store().finishInterruptedImports();
        QCOMPARE(folderBytes(folder), whole);
        QVERIFY(!QFileInfo::exists(QDir(m_sites).filePath(QStringLiteral("SITE.DBF.~varnelis-k3J8w2"))));
        QVERIFY(QFileInfo::exists(QDir(m_sites).filePath(QStringLiteral("SITE.DBF.backup"))));

        for (const QString &name : leftovers + QStringList{QStringLiteral("PENDING.~varnelis-row.DBF")})
            writeFile(QDir(folder).filePath(name), "left by a crash");
        store().deleteSite(code);
        QVERIFY(!QFileInfo::exists(folder));
    }

    void cleanUpRemovesOnlyTheProgramsTemporaryNames_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("removed");
        QTest::newRow("table being written") << "ENTREE.DBF.~varnelis-a1B2c3" << true;
        QTest::newRow("memo being written") << "ENTREE.DBT.~varnelis-Zx9Yq0" << true;
        QTest::newRow("journal being written") << "SAUVEGARDE.~varnelis-journal.~varnelis-Q2w3E4" << true;
        QTest::newRow("copy kept by a save") << "GENER.DBF.~varnelis-undo" << true;
        QTest::newRow("copy being written") << "GENER.DBF.~varnelis-undo.~varnelis-x9Y8z7" << true;
        QTest::newRow("history log being written") << "HISTO.TXT.~varnelis-k3J8w2" << true;
        QTest::newRow("recorder log being written") << "CEI.TXT.~varnelis-p0O9i8" << true;
        QTest::newRow("index being copied") << "CODE_20.MDX.~varnelis-a1b2c3" << true;
        QTest::newRow("installer's file") << "RELEVE.DOC" << false;
        QTest::newRow("log copied under its date") << "HISTO.TXT.241215" << false;
        QTest::newRow("recorder log copied under its date") << "CEI.TXT.150125" << false;
        QTest::newRow("table kept aside") << "DEST.DBF.backup" << false;
        QTest::newRow("table's first copy") << "ENTREE.DBF.copie1" << false;
        QTest::newRow("installer's copy of a log") << "HISTO.TXT.bak" << false;
        QTest::newRow("other file with the mark") << "RELEVE.DOC.~varnelis-a1B2c3" << false;
        QTest::newRow("five letters") << "ENTREE.DBF.~varnelis-a1B2c" << false;
        // An older release staged without the mark: such a name cannot be
        // told from an installer's, so it stays.
        QTest::newRow("older release's staging") << "ENTREE.DBF.a1B2c3" << false;
        QTest::newRow("older release's copy") << "GENER.DBF.undo~" << false;
    }
    // What a kill leaves of the program's writes carries a mark of its own:
    // the start-up and the site's opening remove those names, and nothing else.
    void cleanUpRemovesOnlyTheProgramsTemporaryNames()
    {
        QFETCH(QString, entry);
        QFETCH(bool, removed);
        const QString code = store().createSite(newSiteRecord(QStringLiteral("A")));
        const QString folder = QDir(m_sites).filePath(code);
        const QMap<QString, QByteArray> whole = folderBytes(folder);
        const std::pair<const char *, std::function<void()>> cleanUps[] = {
            {"start-up", [&] { store().finishInterruptedImports(); }},
            {"opening", [&] { store().finishInterruptedSaves(code); }},
        };
        for (const auto &[when, cleanUp] : cleanUps) {
            writeFile(QDir(folder).filePath(entry), "left behind");
            cleanUp();
            QVERIFY2(!QFileInfo::exists(QDir(folder).filePath(entry)) == removed, when);
            QFile::remove(QDir(folder).filePath(entry));
            QCOMPARE(folderBytes(folder), whole);
        }
    }

    // A new site killed before its row was stored, while the sites folder
    // holds a save of the site index cut short: the start-up puts the index
    // back as it was before that save, then stores the new site's row.
    void startUpUndoesTheSitesFolderSaveBeforeStoringPendingRows()
    {
        setSiteCounter(m_sites, 0);
        const QString first = store().createSite(newSiteRecord(QStringLiteral("A")));
        const QString index = QDir(m_sites).filePath(QStringLiteral("SITE.DBF"));
        const QByteArray indexBefore = readFile(index);
        writeFile(index + ".~varnelis-undo", indexBefore);
        writeFile(QDir(m_sites).filePath(QStringLiteral("SAUVEGARDE.~varnelis-journal")),
                  "SITE.DBF\tSITE.DBF.~varnelis-undo\t" + QByteArray::number(indexBefore.size()));
        const ChildEnd end = runInChild([&] {
            dbase::DbfFile::setSaveObserver([&](const QString &path, dbase::DbfFile::SaveStep) {
                if (path.endsWith(QStringLiteral("/SITE.DBF")))
                    killSelf();
            });
            store().createSite(newSiteRecord(QStringLiteral("B")));
        });
        QCOMPARE(end, ChildEnd::Killed);
        const QString second = SiteFiles::formatSiteCode(2);
        QVERIFY(QFileInfo::exists(QDir(QDir(m_sites).filePath(second)).filePath(QStringLiteral("PENDING.~varnelis-row.DBF"))));

        store().finishInterruptedImports();
        QStringList listed;
        for (const SiteListEntry &site : store().sites())
            listed << site.code + u' ' + site.name;
        QCOMPARE(listed, (QStringList{first + " A", second + " B"}));
        QVERIFY(!QFileInfo::exists(QDir(m_sites).filePath(QStringLiteral("SAUVEGARDE.~varnelis-journal"))));
        checkSitesFolderIsWhole();
    }

    // Two sites with a save of two tables cut short; the first one's journal
    // names a copy that is gone. The start-up refuses that site, naming it,
    // and still puts the second one back.
    void startUpRepairsEverySiteItCan()
    {
        setSiteCounter(m_sites, 0);
        const QStringList codes{store().createSite(newSiteRecord(QStringLiteral("A"))),
                                store().createSite(newSiteRecord(QStringLiteral("B")))};
        QList<QMap<QString, QByteArray>> before;
        for (const QString &code : codes) {
            const QString folder = QDir(m_sites).filePath(code);
            before << folderBytes(folder);
            killSaveOfTwoTables(folder);
            QVERIFY(folderBytes(folder) != before.last());
        }
        const QString first = QDir(m_sites).filePath(codes[0]);
        QVERIFY(QFile::remove(QDir(first).filePath(QStringLiteral("IMPRIME.DBF.~varnelis-undo"))));
        const QMap<QString, QByteArray> crashed = folderBytes(first);

        const QString failure = failureOf([&] { store().finishInterruptedImports(); });
        QVERIFY2(failure.contains(codes[0]) &&
                     failure.contains(QStringLiteral("Copie introuvable : IMPRIME.DBF.~varnelis-undo")),
                 qPrintable(failure));
        QCOMPARE(folderBytes(first), crashed);
        QCOMPARE(folderBytes(QDir(m_sites).filePath(codes[1])), before[1]);
        QVERIFY_THROWS_EXCEPTION(SiteFileError, store().finishInterruptedSaves(codes[0]));
    }

    // A journal refused in the sites folder and one in a site: each is
    // reported with its folder, and neither keeps the other site repaired.
    void startUpReportsEveryRefusedJournalWithItsFolder()
    {
        setSiteCounter(m_sites, 0);
        const QStringList codes{store().createSite(newSiteRecord(QStringLiteral("A"))),
                                store().createSite(newSiteRecord(QStringLiteral("B")))};
        const QString refused = QDir(m_sites).filePath(codes[0]);
        const QString repaired = QDir(m_sites).filePath(codes[1]);
        const QMap<QString, QByteArray> before = folderBytes(repaired);
        killSaveOfTwoTables(repaired);
        for (const QString &folder : {m_sites, refused})
            writeFile(QDir(folder).filePath(QStringLiteral("SAUVEGARDE.~varnelis-journal")), "../INI.DBF\t-");

        QCOMPARE(failureOf([&] { store().finishInterruptedImports(); }),
                 QStringLiteral("Le dossier des sites %2 n'a pas pu être remis dans son état d'avant une "
                                "sauvegarde interrompue : Journal de sauvegarde endommagé : SAUVEGARDE.~varnelis-journal\n"
                                "Le site 00000001 (dossier %1) n'a pas pu être remis dans son état d'avant une "
                                "sauvegarde interrompue : Journal de sauvegarde endommagé : SAUVEGARDE.~varnelis-journal")
                     .arg(refused, m_sites));
        QCOMPARE(folderBytes(repaired), before);
    }
};

QTEST_GUILESS_MAIN(TestSiteStoreCleanUp)
#include "test_site_store_clean_up.moc"
