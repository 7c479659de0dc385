/*
 * Tests how sites are created and deleted through the fixture's store. New sites take codes from a
 * counter kept in the sites folder, skip codes already in use, and get files copied from the
 * template with owner-only modes. Deletion removes only the program's files, SITE.DBT grows by a
 * set amount on each save of the site list's row, and row saves are killed at each step. Each kill
 * test runs the store in a child process that an observer kills at a given step, then checks the
 * files on disk from the parent.
 */
#include "site_store_fixture.h"

#include "platform/dbase/save_journal.h"

#include <QtEndian>

// Sites created and deleted: the codes they take, the files they hold.

class TestSiteStoreSites : public QObject, private SiteStoreFixture {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and each data row, so no site, counter or
    // template change carries over from one case to the next.
    void init() { resetRoot(); }

    void newSiteTakesCounterPlusOne()
    {
        // The counter holds the last code given out. Set to 41, the next site takes 42, written as
        // eight digits (00000042), and the counter is stored back as 42.
        setSiteCounter(m_sites, 41);
        const QString code = store().createSite(newSiteRecord(QStringLiteral("Banque du port")));
        QCOMPARE(code, QStringLiteral("00000042"));
        QCOMPARE(siteCounter(m_sites), 42);

        const QString folder = QDir(m_sites).filePath(code);
        // The site folder is open to its owner only, and each file copied into it gets 0600.
        QCOMPARE(modeOf(folder), 0700);
        const QMap<QString, QByteArray> files = folderBytes(folder);
        // The folder holds exactly 32 entries, and each name from SiteFileNames has the template's
        // bytes.
        QCOMPARE(files.keys().size(), 32);
        for (const QString &name : SiteFileNames()) {
            QCOMPARE(files.value(name), readFile(QDir(store().templateDir()).filePath(name)));
            QCOMPARE(modeOf(QDir(folder).filePath(name)), 0600);
        }
        // The stored row takes the record's own values, with SITE set to the new code.
        const SiteRecord stored = store().siteRecord(code);
        QCOMPARE(stored.value(QStringLiteral("NOM")), QStringLiteral("Banque du port"));
        QCOMPARE(stored.value(QStringLiteral("SITE")), code);
        QCOMPARE(stored.value(QStringLiteral("MEMO")), MultiLineMemo);
        QCOMPARE(stored.value(QStringLiteral("DATE")), QStringLiteral("14/12/2026"));
    }

    // After a reinstalled INI.DBF the counter is behind: neither a code of
    // the index nor a folder of the sites folder is taken over.
    void newSiteSkipsCodesInUse()
    {
        setSiteCounter(m_sites, 41);
        // Site A takes 42. A foreign folder named 00000043 is then planted, and the counter is set
        // back to 41, as a reinstalled INI.DBF would leave it.
        QCOMPARE(store().createSite(newSiteRecord(QStringLiteral("A"))), QStringLiteral("00000042"));
        QDir(m_sites).mkdir(QStringLiteral("00000043"));
        writeFile(QDir(m_sites).filePath(QStringLiteral("00000043/NOTES.TXT")), "not a site");
        setSiteCounter(m_sites, 41);
        // The next site skips 42, which the index holds, and 43, a folder on disk, so it takes 44.
        // The counter follows to 44.
        QCOMPARE(store().createSite(newSiteRecord(QStringLiteral("B"))), QStringLiteral("00000044"));
        // The planted folder still holds only its own file, so creation never writes into a folder
        // it did not make.
        QCOMPARE(QDir(QDir(m_sites).filePath(QStringLiteral("00000043"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("NOTES.TXT")});
        QCOMPARE(siteCounter(m_sites), 44);
    }

    // A site is registered only when its folder holds its files.
    void newSiteFailsWhole()
    {
        setSiteCounter(m_sites, 7);
        // With CEI.TXT gone from the template, copying the site's files fails partway through.
        QFile::remove(QDir(store().templateDir()).filePath(QStringLiteral("CEI.TXT")));
        QVERIFY_THROWS_EXCEPTION(SiteFileError, store().createSite(newSiteRecord(QStringLiteral("A"))));
        // The failed creation leaves no folder 00000008, no row in the list, and the counter still
        // at 7.
        QVERIFY(!QFileInfo::exists(QDir(m_sites).filePath(QStringLiteral("00000008"))));
        QCOMPARE(siteCounter(m_sites), 7);
        QVERIFY(store().sites().isEmpty());
    }

    void deletedCodeIsNeverGivenAgain()
    {
        setSiteCounter(m_sites, 0);
        const QString first = store().createSite(newSiteRecord(QStringLiteral("A")));
        // Deletion removes the folder and the row but does not lower the counter, so the next site
        // gets 00000002 and never the deleted 00000001 again.
        store().deleteSite(first);
        QVERIFY(!QFileInfo::exists(QDir(m_sites).filePath(first)));
        QVERIFY(store().sites().isEmpty());
        const QString second = store().createSite(newSiteRecord(QStringLiteral("B")));
        QCOMPARE(first, QStringLiteral("00000001"));
        QCOMPARE(second, QStringLiteral("00000002"));

        const QString folder = QDir(m_sites).filePath(second);
        // A file that is not the program's survives deletion, so the folder stays behind holding
        // only that file.
        writeFile(QDir(folder).filePath(QStringLiteral("RELEVE.DOC")), "the installer's notes");
        store().deleteSite(second);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("RELEVE.DOC")});
    }

    void deletionRemovesTheSiteWhateverItsFolderHolds_data()
    {
        QTest::addColumn<QString>("planted");
        // Each row plants something different in the site's folder after a save cut short.
        QTest::newRow("journal naming a copy that is gone") << "copy gone";
        QTest::newRow("journal naming a file outside") << "journal outside";
        QTest::newRow("journal a FIFO") << "journal fifo";
        QTest::newRow("journal a link to a file outside") << "journal link";
        QTest::newRow("site file a link to a file outside") << "file link";
        QTest::newRow("site folder a link to a folder outside") << "folder link";
    }
    // A cut-short save needs no undoing when its site goes: whatever its
    // journal holds, the site's files and the program's leftovers are
    // removed with the folder, each entry itself (a link, never what it
    // points at), and no later start names the deleted site.
    void deletionRemovesTheSiteWhateverItsFolderHolds()
    {
        QFETCH(QString, planted);
        setSiteCounter(m_sites, 0);
        const QString code = store().createSite(newSiteRecord(QStringLiteral("A")));
        const QString kept = store().createSite(newSiteRecord(QStringLiteral("B")));
        const QString folder = QDir(m_sites).filePath(code);
        const QString outside = QDir(m_root.path()).filePath(QStringLiteral("outside"));
        QVERIFY(QDir().mkpath(outside));
        const QString outsideFile = QDir(outside).filePath(QStringLiteral("INI.DBF"));
        writeFile(outsideFile, "the installer's");
        // The folder is left as after a save of two tables that was killed, with its journal
        // SAUVEGARDE.~varnelis-journal in place.
        killSaveOfTwoTables(folder);
        const QString journal = QDir(folder).filePath(QStringLiteral("SAUVEGARDE.~varnelis-journal"));
        if (planted == u"copy gone") {
            // Only the copies that isTemporaryName marks as the program's for IMPRIME.DBF are
            // removed, so the journal names a copy that no longer exists.
            const QStringList copies = QDir(folder).entryList(QDir::Files).filter(QStringLiteral("IMPRIME.DBF"));
            for (const QString &copy : copies) {
                if (dbase::SaveJournal::isTemporaryName(copy, {QStringLiteral("IMPRIME.DBF")}))
                    QVERIFY(QFile::remove(QDir(folder).filePath(copy)));
            }
        }
        if (planted == u"journal outside")
            writeFile(journal, "../../outside/INI.DBF\t-");
        // The journal file is removed first so that mkfifo or the link can take its name. Both
        // would fail on an existing path.
        if (planted.startsWith(u"journal ") && planted != u"journal outside")
            QVERIFY(QFile::remove(journal));
        if (planted == u"journal fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
        if (planted == u"journal link")
            QVERIFY(QFile::link(outsideFile, journal));
        if (planted == u"file link") {
            QVERIFY(QFile::remove(QDir(folder).filePath(QStringLiteral("CEI.TXT"))));
            QVERIFY(QFile::link(outsideFile, QDir(folder).filePath(QStringLiteral("CEI.TXT"))));
        }
        QString target = folder;
        if (planted == u"folder link") {
            target = QDir(outside).filePath(code);
            // The site's folder is moved outside and a symlink takes its place, so deletion must
            // remove the link and leave the target's files alone.
            QVERIFY(QDir().rename(folder, target));
            QVERIFY(QFile::link(target, folder));
        }
        // Byte snapshots of the outside folder and of the link's target prove that deletion
        // changed nothing through a link.
        const QMap<QString, QByteArray> outsideBefore = folderBytes(outside);
        const QMap<QString, QByteArray> targetBefore = folderBytes(target);
        // For the cases without links, opening the site must be refused, since the journal cannot
        // be undone, yet the deletion below still has to go through.
        if (!planted.endsWith(u"link"))
            QVERIFY(!failureOf([&] { store().finishInterruptedSaves(code); }).isEmpty());

        store().deleteSite(code);
        // The folder's entry is gone, whether it was a real folder or a link.
        QVERIFY(!entryExists(folder));
        QCOMPARE(store().sites().size(), 1);
        QCOMPARE(folderBytes(outside), outsideBefore);
        if (target != folder)
            QCOMPARE(folderBytes(target), targetBefore);
        // A later start-up reports nothing, so nothing of the deleted site is left for it to
        // refuse.
        QCOMPARE(failureOf([&] { store().finishInterruptedImports(); }), QString());
        // The other site keeps all 32 of its files.
        QCOMPARE(folderBytes(QDir(m_sites).filePath(kept)).size(), 32);
    }

    void siteListMemoGrowsOnlyByTheTextASaveMustKeep_data()
    {
        QTest::addColumn<int>("memoBefore"); // characters of the site's memo
        QTest::addColumn<QString>("save");
        QTest::addColumn<qint64>("growth"); // of SITE.DBT, in bytes
        // An emptied memo takes no block, so SITE.DBT does not grow.
        QTest::newRow("memo emptied") << 1000 << "0" << qint64(0);
        QTest::newRow("memo unchanged") << 1000 << "same" << qint64(0);
        // With 512-byte blocks, 500 characters fit one block (512 bytes) and 4000 take eight
        // (4096). The 1000 characters of the first text take two blocks.
        QTest::newRow("changed shorter") << 1000 << "500" << qint64(512);
        QTest::newRow("changed longer") << 1000 << "4000" << qint64(4096);
        // The 400-character text goes into the blocks of the 1000-character text, which the row
        // stopped reading after the 500-character save, so the file does not grow.
        QTest::newRow("changed after a change") << 1000 << "500 400" << qint64(0);
        // 100000 characters fill 196 blocks, which with one header block make 100864 bytes. The
        // file, written anew, keeps only the header and the new text's two blocks (1536 bytes), so
        // it shrinks by 99328.
        QTest::newRow("changed much shorter") << 100000 << "1000" << qint64(1536 - 100864);
        // The backup was exported from this same site, so importing it over the site leaves the
        // memo unchanged. As a new site, it adds a row with two blocks of text.
        QTest::newRow("imported over the site") << 1000 << "import over" << qint64(0);
        QTest::newRow("imported as a new site") << 1000 << "import new" << qint64(1024);
    }

    // Each save of the site list's row, and how SITE.DBT grows by it: a memo
    // unchanged keeps its blocks; a changed one takes blocks that neither
    // the row on disk nor the new one reads, the old text's once the row no
    // longer reads it; a file mostly of dead blocks is written anew.
    void siteListMemoGrowsOnlyByTheTextASaveMustKeep()
    {
        QFETCH(int, memoBefore);
        QFETCH(QString, save);
        QFETCH(qint64, growth);
        const QString memoPath = QDir(m_sites).filePath(QStringLiteral("SITE.DBT"));
        // Builds a text of exactly the given length by repeating a line numbered by the running
        // length. It puts a letter in place of é so that texts of the same length differ from save
        // to save.
        const auto note = [](int characters, QChar letter) {
            QString text;
            while (text.size() < characters)
                text += QStringLiteral("Visite : %1 détecteurs testés.\r\n").arg(text.size()).replace(u'é', letter);
            return text.left(characters);
        };
        SiteRecord record = newSiteRecord(QStringLiteral("Mairie"));
        record.setValue(QStringLiteral("MEMO"), note(memoBefore, u'é'));
        const QString code = store().createSite(record);
        // The site is exported once, before any step, so both import cases read a backup that
        // holds the first memo.
        const QString backup = QDir(m_root.path()).filePath(QStringLiteral("cle/Copie.dbf"));
        QDir().mkpath(QFileInfo(backup).path());
        store().exportSite(code, backup);

        // Every step but the last sets the stage.
        const QStringList steps = save.split(u' ');
        QString expected = record.value(QStringLiteral("MEMO"));
        qint64 before = 0;
        for (int step = 0; step < steps.size(); ++step) {
            // The size is taken anew at each step, so grown measures only the last step.
            before = QFileInfo(memoPath).size();
            if (steps[step] == u"import") {
                if (steps.value(step + 1) == u"over")
                    store().importOverSite(backup, code);
                else
                    QCOMPARE(store().importAsNewSite(backup), QStringLiteral("00000002"));
                // An import is always the last step measured, and over reads the word that follows
                // it.
                break;
            }
            if (steps[step] != u"same")
                expected = note(steps[step].toInt(), QChar(u'a' + step));
            record.setValue(QStringLiteral("MEMO"), expected);
            store().updateSite(code, record);
        }
        const qint64 grown = QFileInfo(memoPath).size() - before;
        qInfo("%s: SITE.DBT %lld -> %lld bytes (%+lld)", QTest::currentDataTag(), before, before + grown, grown);
        QCOMPARE(grown, growth);
        QCOMPARE(store().siteRecord(code).value(QStringLiteral("MEMO")), expected);
        // For import new, both the site and the new one hold the same text, and every listed row
        // must read it.
        for (const SiteListEntry &site : store().sites())
            QCOMPARE(store().siteRecord(site.code).value(QStringLiteral("MEMO")), expected);
    }

    void killedMemoSaveLeavesTheOldTextOrTheNew_data()
    {
        QTest::addColumn<int>("memoBefore");
        QTest::addColumn<int>("memoAfter");
        QTest::addColumn<int>("steps"); // of the save (files and tables), as test_dbffile counts them
        // The step counts come from the data: 12 when the text goes into free blocks, 22 when the
        // memo file is written anew.
        QTest::newRow("text into free blocks") << 1000 << 4000 << 12;
        QTest::newRow("memo file written anew") << 100000 << 1000 << 22;
    }

    // The site's row saved with a changed memo, killed at each step; the
    // start-up then finds the site's memo old or new, and its list whole.
    void killedMemoSaveLeavesTheOldTextOrTheNew()
    {
        QFETCH(int, memoBefore);
        QFETCH(int, memoAfter);
        QFETCH(int, steps);
        SiteRecord record = newSiteRecord(QStringLiteral("Mairie"));
        // Each memo is made of a single letter, so a mix of the old and new texts would match
        // neither.
        const QString oldMemo = QString(memoBefore, u'o');
        const QString newMemo = QString(memoAfter, u'n');
        record.setValue(QStringLiteral("MEMO"), oldMemo);
        const QString code = store().createSite(record);
        record.setValue(QStringLiteral("MEMO"), newMemo);
        const QString pristine = QDir(m_root.path()).filePath(QStringLiteral("pristine"));
        // The pristine copy is put back before each run, so every kill starts from the same sites
        // folder.
        copyTree(m_sites, pristine);

        QStringList left;
        for (int killedAt = 0;; ++killedAt) {
            copyTree(pristine, m_sites);
            const ChildEnd end = runInChild([&] {
                // Both observers share one counter, and the child kills itself when the count,
                // starting at 0, reaches killedAt. Run k therefore dies at the save's k-th step.
                int reached = 0;
                const auto step = [&] {
                    if (reached++ == killedAt)
                        killSelf();
                };
                dbase::DbfFile::setSaveObserver([&](const QString &, dbase::DbfFile::SaveStep) { step(); });
                dbase::SetFileStepObserver([&](const QString &, dbase::FileStep) { step(); });
                store().updateSite(code, record);
            });
            QVERIFY(end != ChildEnd::Failed);
            // After each kill, the start-up must repair the sites folder without reporting
            // anything.
            QCOMPARE(failureOf([&] { store().finishInterruptedImports(); }), QString());
            checkSitesFolderIsWhole();
            const QString memo = store().siteRecord(code).value(QStringLiteral("MEMO"));
            QVERIFY2(memo == oldMemo || memo == newMemo, qPrintable(QStringLiteral("killed at step %1").arg(killedAt)));
            left << (memo == oldMemo ? QStringLiteral("old") : QStringLiteral("new"));
            // The loop stops at the first run that finishes without reaching its kill point.
            if (end == ChildEnd::Finished)
                break;
        }
        // There is one run killed at each step plus the run that finishes, so runs number steps +
        // 1.
        QCOMPARE(left.size(), steps + 1);
        QCOMPARE(left.first(), QStringLiteral("old"));
        QCOMPARE(left.last(), QStringLiteral("new"));
        // The outcomes switch from old to new exactly once, with no old after the first new.
        QCOMPARE(left.indexOf(QStringLiteral("new")), left.lastIndexOf(QStringLiteral("old")) + 1);
    }

    // SITE.DBT that another program left with one row's memo past the file,
    // or with its header naming no block: the sites are all listed, the
    // damaged memo reads as empty and is named once, by its site, and every
    // other site opens and saves with its memo; the damaged row stays as it
    // was until its own row is saved with a text.
    void siteListWithABadMemoOpens_data()
    {
        // True writes the block number 999 into the second row's memo cell, a block past the end
        // of the file. False zeroes the first four bytes of SITE.DBT, the header's next free
        // block.
        QTest::addColumn<bool>("pointer"); // the second site's memo past the file, else the header's next free block 0
        QTest::newRow("memo past the end") << true;
        QTest::newRow("next free block 0") << false;
    }
    void siteListWithABadMemoOpens()
    {
        QFETCH(bool, pointer);
        setSiteCounter(m_sites, 0);
        for (const QString &name : {QStringLiteral("Mairie"), QStringLiteral("Gare"), QStringLiteral("Poste")})
            store().createSite(newSiteRecord(name));
        const QString indexPath = QDir(m_sites).filePath(QStringLiteral("SITE.DBF"));
        const QString memoPath = QDir(m_sites).filePath(QStringLiteral("SITE.DBT"));
        const dbase::DbfFile written = dbase::DbfFile::load(indexPath);
        const int memoColumn = written.fieldIndex(QStringLiteral("MEMO"));
        // Adding the widths of the fields before MEMO gives the cell's offset within a row.
        qsizetype cellAt = 0; // the second row's memo cell in the file
        for (int field = 0; field < memoColumn; ++field)
            cellAt += written.fields().at(field).width;
        QByteArray index = readFile(indexPath);
        // The dBase header gives its own length at bytes 8–9 and the row length at bytes 10–11,
        // little-endian. Header + one row + one deletion-flag byte reaches the start of the second
        // row's fields.
        cellAt +=
            qFromLittleEndian<quint16>(index.constData() + 8) + qFromLittleEndian<quint16>(index.constData() + 10) + 1;
        if (pointer) {
            writeFile(indexPath, index.replace(cellAt, 10, QByteArray("       999")));
        } else {
            QByteArray memo = readFile(memoPath);
            qToLittleEndian<quint32>(0, memo.data());
            writeFile(memoPath, memo);
        }
        // The damaged cell is kept so the test can show that later saves of other columns never
        // rewrite it.
        const QByteArray secondCell = readFile(indexPath).mid(cellAt, 10);

        const QList<SiteListEntry> sites = store().sites();
        QCOMPARE(sites.size(), 3);
        // Only the memo that points past the file is reported, once, by its site's name and code.
        QCOMPARE(store().unreadableMemos(),
                 pointer ? QStringLiteral("Le mémo de ces sites ne peut pas être lu dans SITE.DBT : il est affiché "
                                          "vide, et n'est remplacé que par un texte saisi.\n« Gare » (00000002)")
                         : QString());
        // With the header's next free block at 0, the second site's memo still reads whole.
        QCOMPARE(store().siteRecord(QStringLiteral("00000002")).value(QStringLiteral("MEMO")),
                 pointer ? QString() : MultiLineMemo);
        // Even with the damaged file, the other two sites save a longer memo and read it back.
        for (const QString &code : {QStringLiteral("00000001"), QStringLiteral("00000003")}) {
            SiteRecord record = store().siteRecord(code);
            QCOMPARE(record.value(QStringLiteral("MEMO")), MultiLineMemo);
            record.setValue(QStringLiteral("MEMO"), MultiLineMemo + QStringLiteral("\r\nVu le ") + code);
            store().updateSite(code, record);
            QCOMPARE(store().siteRecord(code).value(QStringLiteral("MEMO")),
                     MultiLineMemo + QStringLiteral("\r\nVu le ") + code);
        }
        // Saving the damaged site's other columns keeps its memo cell.
        SiteRecord damaged = store().siteRecord(QStringLiteral("00000002"));
        damaged.setValue(QStringLiteral("VILLE"), QStringLiteral("Lyon"));
        store().updateSite(QStringLiteral("00000002"), damaged);
        // Saving only VILLE leaves the damaged cell's 10 bytes as they were.
        QCOMPARE(readFile(indexPath).mid(cellAt, 10), secondCell);
        QCOMPARE(store().siteRecord(QStringLiteral("00000002")).value(QStringLiteral("MEMO")),
                 pointer ? QString() : MultiLineMemo);
        // A text typed into the damaged row replaces the cell, after which no memo is reported.
        damaged.setValue(QStringLiteral("MEMO"), QStringLiteral("Nouveau mémo"));
        store().updateSite(QStringLiteral("00000002"), damaged);
        QCOMPARE(store().siteRecord(QStringLiteral("00000002")).value(QStringLiteral("MEMO")),
                 QStringLiteral("Nouveau mémo"));
        QCOMPARE(store().unreadableMemos(), QString());
        // The first site's saved memo survives the later saves into the same SITE.DBT.
        QCOMPARE(store().siteRecord(QStringLiteral("00000001")).value(QStringLiteral("MEMO")),
                 MultiLineMemo + QStringLiteral("\r\nVu le 00000001"));
    }

    void deleteRefusesWhatIsNoSiteCode_data()
    {
        QTest::addColumn<QString>("code");
        // None of these is an eight-digit code: the empty string, the parent folder, the
        // template's folder name, and seven digits.
        QTest::newRow("empty") << "";
        QTest::newRow("parent") << "..";
        QTest::newRow("template") << "modele";
        QTest::newRow("short") << "0000001";
    }
    void deleteRefusesWhatIsNoSiteCode()
    {
        QFETCH(QString, code);
        const QString site = store().createSite(newSiteRecord(QStringLiteral("A")));
        const QMap<QString, QByteArray> templateBefore = folderBytes(store().templateDir());
        // Deletion throws before touching anything, so the template, the real site and the list
        // all stay whole.
        QVERIFY_THROWS_EXCEPTION(SiteFileError, store().deleteSite(code));
        QCOMPARE(folderBytes(store().templateDir()), templateBefore);
        QCOMPARE(folderBytes(QDir(m_sites).filePath(site)).size(), 32);
        QCOMPARE(store().sites().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSiteStoreSites)
#include "test_site_store_sites.moc"
