/*
 * Checks that a site deletion killed at any point is either undone or completed by the next
 * start-up. It also checks that a set-aside folder still holding the installer's files is reported
 * at each start until they are moved, and that start-up only removes or renames folders carrying
 * the program's temporary mark. Each deletion runs in a child process through runInChild, with
 * step observers that kill it at a chosen point. The parent then calls finishInterruptedImports as
 * a start-up would, and compares folder contents byte for byte with snapshots taken beforehand.
 * Every test starts from a fresh data root with no sites.
 */
#include "platform/dbase/dbffile.h"
#include "platform/dbase/staged_file.h"
#include "site/site_store.h"
#include "site/table_catalogue.h"
#include "support/file_helpers.h"
#include "support/killed_at_step.h"
#include "tools/site_template.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// A site's deletion cut short, and what the start-up does with the folders
// beside the sites.
class TestSiteDeletion : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_sites;

    // Builds the store afresh at each call from the sites folder path alone.
    SiteStore store() const { return SiteStore(m_sites); }

    // Sets only the name, the model reference and the version; the store assigns and returns the
    // code.
    QString createSite(const QString &name) const
    {
        SiteRecord record = store().blankRecord();
        record.setValue(QStringLiteral("NOM"), name);
        record.setValue(QStringLiteral("REF_CENT"), QStringLiteral("7440"));
        record.setValue(QStringLiteral("VERSION"), QStringLiteral("206/xxx"));
        return store().createSite(record);
    }

    QString folderOf(const QString &code) const { return QDir(m_sites).filePath(code); }

    // Reports whether the store's list of sites, read at each call, includes the code.
    bool listed(const QString &code) const
    {
        for (const SiteListEntry &site : store().sites()) {
            if (site.code == code)
                return true;
        }
        return false;
    }

    // The entries of the sites folder that carry the program's mark.
    QStringList markedEntries() const
    {
        // QStringList::filter keeps the names that contain the mark anywhere, matching
        // case-sensitively.
        return QDir(m_sites)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
            .filter(QString(dbase::TemporaryMark));
    }

    static void copyTree(const QString &from, const QString &to)
    {
        // The destination is removed first because cp -a onto an existing folder would copy the
        // source inside it instead of replacing it. The -a flag also keeps modes and times.
        QDir(to).removeRecursively();
        QProcess copy;
        copy.start(QStringLiteral("cp"), {QStringLiteral("-a"), from, to});
        QVERIFY(copy.waitForFinished() && copy.exitCode() == 0);
    }

    // A save of two tables of the folder killed halfway: its journal and
    // copies are left in the folder.
    static void leaveSaveCutShort(const QString &folder)
    {
        // The child is killed when PARAMETR.DBF reports TableCommitted, during the joint save of
        // both tables, so that save's journal and copies stay in the folder.
        const ChildEnd end = runInChild([&] {
            dbase::DbfFile::setSaveObserver([](const QString &path, dbase::DbfFile::SaveStep step) {
                if (path.endsWith(QStringLiteral("PARAMETR.DBF")) && step == dbase::DbfFile::SaveStep::TableCommitted)
                    killSelf();
            });
            dbase::DbfFile first = dbase::DbfFile::load(QDir(folder).filePath(QStringLiteral("PARAMETR.DBF")));
            dbase::DbfFile second = dbase::DbfFile::load(QDir(folder).filePath(QStringLiteral("IMPRIME.DBF")));
            first.setText(0, 0, QStringLiteral("9"));
            second.setText(0, 0, QStringLiteral("9"));
            dbase::DbfFile::saveTogether({{&first, QDir(folder).filePath(QStringLiteral("PARAMETR.DBF"))},
                                          {&second, QDir(folder).filePath(QStringLiteral("IMPRIME.DBF"))}});
        });
        // Killed proves the observer fired; a Finished child would mean no cut-short save was left
        // behind.
        QCOMPARE(end, ChildEnd::Killed);
    }

private slots:
    void init()
    {
        QVERIFY(m_root.isValid());
        // Each test starts from an emptied root holding a fixture data root and no sites.
        QDir(m_root.path()).removeRecursively();
        WriteFixtureDataRoot(m_root.path(), {});
        m_sites = QDir(m_root.path()).filePath(QStringLiteral("sites"));
    }

    void killedDeletionIsFinishedAtStartUp_data()
    {
        QTest::addColumn<QString>("site");
        QTest::newRow("site of the template's files") << "plain";
        QTest::newRow("site holding a file of the installer's") << "installer's file";
        QTest::newRow("site with a save cut short") << "save cut short";
        QTest::newRow("site beside the installer's files of like names") << "case twins";
    }

    // The deletion killed at each of its steps (the row's table written,
    // each file removed, each rename), then the program started again: the
    // site is still whole and listed, or gone whole, its row and its files,
    // and only the installer's own files are left, in the site's folder,
    // those whose names differ from a site file's only by case included
    // (never taken for the site's once its own is gone). The other site is
    // untouched.
    void killedDeletionIsFinishedAtStartUp()
    {
        QFETCH(QString, site);
        const QString code = createSite(QStringLiteral("Mairie"));
        const QString other = createSite(QStringLiteral("Banque"));
        if (site == u"installer's file")
            writeFile(QDir(folderOf(code)).filePath(QStringLiteral("RELEVE.DOC")), "the installer's notes");
        if (site == u"save cut short")
            leaveSaveCutShort(folderOf(code));
        // Each of these names differs only by case from a site file name.
        const QMap<QString, QByteArray> twins{{QStringLiteral("entree.dbf"), "the installer's inputs"},
                                              {QStringLiteral("Cei.Txt"), "the installer's notes"}};
        if (site == u"case twins") {
            for (auto twin = twins.cbegin(); twin != twins.cend(); ++twin)
                writeFile(QDir(folderOf(code)).filePath(twin.key()), twin.value());
        }
        const QString pristine = QDir(m_root.path()).filePath(QStringLiteral("pristine"));
        // The pristine copy is restored before each kill point, so every run deletes from the same
        // starting state.
        copyTree(m_sites, pristine);
        // A site left whole is the site as the start-up repairs it.
        store().finishInterruptedImports();
        // Snapshots taken after that repair are what a site left whole must match byte for byte.
        const QMap<QString, QByteArray> whole = folderBytes(folderOf(code));
        const QMap<QString, QByteArray> otherWhole = folderBytes(folderOf(other));
        // These are the files that must remain in the site's folder once the site is gone: the
        // notes, the case twins, or none.
        const QMap<QString, QByteArray> installersOwn =
            site == u"installer's file"
                ? QMap<QString, QByteArray>{{QStringLiteral("RELEVE.DOC"), "the installer's notes"}}
                : site == u"case twins" ? twins : QMap<QString, QByteArray>();

        int killedAt = 0;
        int gone = 0;
        // killedAt counts up from 0 until a run finishes without being killed, so every step the
        // deletion reports is tried as a kill point.
        for (;; ++killedAt) {
            copyTree(pristine, m_sites);
            const ChildEnd end = runInChild([&] {
                // Both the file-step and the site-file-step observers call this callable.
                const auto step = killAtStep(killedAt);
                dbase::SetFileStepObserver([step](const QString &, dbase::FileStep) { step(); });
                SiteFiles::setStepObserver([step](const QString &) { step(); });
                store().deleteSite(code);
            });
            // Any end but Failed is accepted here; Killed and Finished are told apart below.
            QVERIFY(end != ChildEnd::Failed);
            const QString where = QStringLiteral("killed at step %1").arg(killedAt);
            // The parent plays the next start-up before checking anything.
            store().finishInterruptedImports();

            // No marked entry may outlive the start-up, whatever the kill point.
            QVERIFY2(markedEntries().isEmpty(), qPrintable(where + u' ' + markedEntries().join(u' ')));
            QVERIFY2(listed(other) && folderBytes(folderOf(other)) == otherWhole, qPrintable(where));
            // A site still listed is accepted only after a kill, and only with its folder
            // byte-identical to the repaired snapshot.
            if (listed(code)) {
                QVERIFY2(end == ChildEnd::Killed && folderBytes(folderOf(code)) == whole, qPrintable(where));
            } else {
                ++gone;
                // A site that is gone leaves a folder holding just the installer's files, and the
                // folder exists only when there are some.
                QVERIFY2(folderBytes(folderOf(code)) == installersOwn, qPrintable(where));
                QCOMPARE(QFileInfo::exists(folderOf(code)), !installersOwn.isEmpty());
            }
            if (end == ChildEnd::Finished)
                break;
        }
        // Both counts must pass 32, so the observers fired at many steps and many kill points left
        // the site deleted.
        QVERIFY2(killedAt > 32 && gone > 32, qPrintable(QStringLiteral("%1, %2").arg(killedAt).arg(gone)));
        qInfo("%d kill points, %d of them leaving the site deleted", killedAt, gone);
    }

    // A deletion cut short once the folder was set aside, the site's folder
    // then copied back by hand: the site stays listed, and the installer's
    // file left in the set-aside folder is told with where it lies, at every
    // start until it is moved.
    void folderCopiedBackAfterACutDeletionTellsWhereTheInstallersFileIs()
    {
        const QString code = createSite(QStringLiteral("Mairie"));
        const QString folder = folderOf(code);
        writeFile(QDir(folder).filePath(QStringLiteral("RELEVE.DOC")), "the installer's notes");
        const QString copy = QDir(m_root.path()).filePath(QStringLiteral("copie"));
        copyTree(folder, copy);
        const ChildEnd end = runInChild([&] {
            // The child is killed at the first save step the deletion reports, by which point the
            // folder has been set aside, as checked next.
            dbase::DbfFile::setSaveObserver([](const QString &, dbase::DbfFile::SaveStep) { killSelf(); });
            store().deleteSite(code);
        });
        QCOMPARE(end, ChildEnd::Killed);
        // The set-aside folder lies beside the site's folder, under the site's folder name plus a
        // marked suffix.
        const QString setAside = folder + ".~varnelis-deleted";
        QVERIFY(QFileInfo(setAside).isDir());
        copyTree(copy, folder);
        const QMap<QString, QByteArray> whole = folderBytes(folder);

        const QString told = QStringLiteral("La suppression du site %1 n'a pas pu être achevée : le dossier du site a "
                                            "été remis en place, et des fichiers qui ne sont pas ceux du site restent "
                                            "dans le dossier %2 : RELEVE.DOC.")
                                 .arg(code, setAside);
        // Runs twice because the report must come from each start, while the file stays in place.
        for (int start = 1; start <= 2; ++start) {
            try {
                store().finishInterruptedImports();
                QFAIL("nothing told");
            } catch (const SiteFiles::SiteFileError &error) {
                QCOMPARE(error.message(), told);
            }
        }
        QVERIFY(listed(code));
        QCOMPARE(folderBytes(folder), whole);
        // The set-aside folder keeps only the installer's file.
        QCOMPARE(folderBytes(setAside), (QMap<QString, QByteArray>{{"RELEVE.DOC", "the installer's notes"}}));

        // Moving the file out of the set-aside folder lets the next start-up finish without a
        // report and clear every marked entry.
        QVERIFY(QFile::rename(QDir(setAside).filePath(QStringLiteral("RELEVE.DOC")),
                              QDir(m_root.path()).filePath(QStringLiteral("RELEVE.DOC"))));
        store().finishInterruptedImports();
        QVERIFY(markedEntries().isEmpty());
        QVERIFY(listed(code));
    }

    void startUpLeavesTheInstallersFoldersAlone_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("removed");
        // Unmarked names shaped like staging, staged and replaced folders, for this site and for
        // another, must survive; marked names must go.
        QTest::newRow("installer's folder named as a staging one") << "00000001.staging~" << false;
        QTest::newRow("installer's folder named as a staged one") << "00000001.new~" << false;
        QTest::newRow("installer's folder named as a replaced one") << "00000001.old~" << false;
        QTest::newRow("installer's staged name of another site") << "00000002.new~" << false;
        QTest::newRow("installer's replaced name of another site") << "00000002.old~" << false;
        QTest::newRow("import being staged") << "00000001.~varnelis-staging" << true;
        QTest::newRow("staged import, the swap not begun") << "00000001.~varnelis-new" << true;
        QTest::newRow("replaced site, the new one in place") << "00000001.~varnelis-old" << true;
    }

    // Only the folders the program set aside are removed or renamed at
    // start-up; the installer's own folders of like names are not touched.
    void startUpLeavesTheInstallersFoldersAlone()
    {
        QFETCH(QString, entry);
        QFETCH(bool, removed);
        const QString code = createSite(QStringLiteral("Mairie"));
        // The first site of an empty root gets 00000001, the code the entries are named after.
        QCOMPARE(code, QStringLiteral("00000001"));
        const QMap<QString, QByteArray> whole = folderBytes(folderOf(code));
        const QString folder = QDir(m_sites).filePath(entry);
        QVERIFY(QDir().mkdir(folder));
        // Every site file name is written, so an unmarked folder looks like a complete site
        // folder; the check below expects all 32 entries to remain.
        for (const QString &name : SiteFileNames())
            writeFile(QDir(folder).filePath(name), "the installer's copy");

        store().finishInterruptedImports();
        QCOMPARE(QFileInfo::exists(folder), !removed);
        if (!removed)
            QCOMPARE(folderBytes(folder).size(), 32);
        // The real site is unchanged, and no entry was renamed into place as site 00000002.
        QCOMPARE(folderBytes(folderOf(code)), whole);
        QCOMPARE(store().sites().size(), 1);
        QVERIFY(!QFileInfo::exists(folderOf(QStringLiteral("00000002"))));
    }
};

QTEST_GUILESS_MAIN(TestSiteDeletion)
#include "test_site_deletion.moc"
