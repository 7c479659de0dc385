/*
 * Tests a site store that keeps each site as a folder of files under a sites folder, listed by a
 * row of SITE.DBF and numbered from the NB_SITE counter of INI.DBF. Before each slot, init wipes
 * the temporary root and writes a data root holding the template and no site. store() builds a new
 * SiteStore over m_sites on every call, so the tests check only what the store leaves on disk.
 * Helpers read and write tables through dbase::Table, snapshot folders byte for byte, and run a
 * save, export or import in a child that kills itself at a chosen step. After each kill, the tests
 * check that the start-up clean-up (finishInterruptedImports) or the site's opening
 * (finishInterruptedSaves) leaves every site wholly old or wholly new, and that refused backups
 * and codes change nothing.
 */
#include "platform/dbase/dberror.h"
#include "platform/dbase/staged_file.h"
#include "platform/dbase/table.h"
#include "site/site_store.h"
#include "site/table_catalogue.h"
#include "support/crash_child.h"
#include "support/file_helpers.h"
#include "tools/site_template.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <sys/stat.h>

using SiteFiles::SiteFileError;

namespace {

// Reads NB_SITE from the row INI.DBF stands on once opened. newSiteTakesCounterPlusOne shows the
// counter holds the last code given: 41 before a creation, 42 after it.
int siteCounter(const QString &sitesDir)
{
    dbase::Table ini;
    ini.setDatabaseName(sitesDir);
    ini.setTableName(QStringLiteral("INI.DBF"));
    ini.open();
    return ini.fieldByName(QStringLiteral("NB_SITE")).asInteger();
}

// Overwrites the counter in place so that the next code is known in advance: 41 here makes the
// next site 00000042. Lowering it simulates a reinstalled INI.DBF.
void setSiteCounter(const QString &sitesDir, int counter)
{
    dbase::Table ini;
    ini.setDatabaseName(sitesDir);
    ini.setTableName(QStringLiteral("INI.DBF"));
    ini.open();
    // The change is made between edit() and post(), as every write through dbase::Table in these
    // tests is; post() is what stores it.
    ini.edit();
    ini.fieldByName(QStringLiteral("NB_SITE")).setAsInteger(counter);
    ini.post();
}

// Column names in field order. Tests compare the count and the last names to see which columns an
// upgrade appended at the end.
QStringList columnsOf(const QString &folder, const QString &file)
{
    dbase::Table table;
    table.setDatabaseName(folder);
    table.setTableName(file);
    table.open();
    QStringList names;
    for (int i = 0; i < table.fieldCount(); ++i)
        names << table.field(i).name();
    return names;
}

// The values of one column, row by row.
QStringList columnValues(const QString &folder, const QString &file, const QString &column)
{
    dbase::Table table;
    table.setDatabaseName(folder);
    table.setTableName(file);
    table.open();
    QStringList values;
    // Walks the rows from first() until eof(), so a table without rows gives an empty list.
    for (table.first(); !table.eof(); table.next())
        values << table.fieldByName(column).asString();
    return values;
}

// A data root with the template and no site; returns its sites folder.
QString makeProgram(const QString &root)
{
    WriteFixtureDataRoot(root, {});
    // Every SiteStore of these tests is built over the folder returned here.
    return QDir(root).filePath(QStringLiteral("sites"));
}

// Writes the same value into one column of every row, posting each row in turn. It is used to give
// ZS a known value before an upgrade, and to make a site's clock table differ from the template's.
void setColumn(const QString &folder, const QString &file, const QString &column, const QString &value)
{
    dbase::Table table;
    table.setDatabaseName(folder);
    table.setTableName(file);
    table.open();
    for (table.first(); !table.eof(); table.next()) {
        table.edit();
        table.fieldByName(column).setAsString(value);
        table.post();
    }
}

// Every file under a folder, by its path inside it, with its bytes.
QMap<QString, QByteArray> treeBytes(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Hidden and System entries are listed too, so no leftover of any kind escapes the comparison.
    // Only files are listed, reached through subfolders and keyed by their path inside the folder,
    // such as Copie/ENTREE.DBF.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Relative keys let two trees in different places compare equal.
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

void copyTree(const QString &from, const QString &to)
{
    // The old tree goes first because cp -a into an existing folder would nest the copy inside it
    // instead of replacing it.
    QDir(to).removeRecursively();
    QProcess copy;
    // cp -a keeps modes and links, so a restored pristine tree matches the original for the kill
    // loops.
    copy.start(QStringLiteral("cp"), {QStringLiteral("-a"), from, to});
    // A failed copy records a failure of the running test; QVERIFY returns from this helper only.
    QVERIFY(copy.waitForFinished() && copy.exitCode() == 0);
}

// The message of whatever the work throws; empty when it throws nothing.
template <typename Work>
QString failureOf(Work work)
{
    // Only errors derived from std::exception are caught; anything else propagates to the test.
    try {
        work();
    } catch (const std::exception &error) {
        // The message is read as UTF-8 so that French accented text compares equal to the expected
        // QStringLiteral.
        return QString::fromUtf8(error.what());
    }
    return {};
}

// A save of PARAMETR.DBF and IMPRIME.DBF in the folder killed once the
// first is replaced: its journal and copies are left behind.
void killSaveOfTwoTables(const QString &folder)
{
    // The work runs in a child that kills itself when PARAMETR.DBF reaches TableCommitted, after
    // the first table is replaced and before the second. The folder is left with the save's
    // journal and the kept copy of IMPRIME.DBF, IMPRIME.DBF.~varnelis-undo, which other tests
    // remove or point at.
    const ChildEnd end = runInChild([&] {
        dbase::DbfFile::setSaveObserver([&](const QString &path, dbase::DbfFile::SaveStep step) {
            // The path is matched by its ending, so only the commit of PARAMETR.DBF triggers the
            // kill, not that of IMPRIME.DBF.
            if (path.endsWith(QStringLiteral("PARAMETR.DBF")) && step == dbase::DbfFile::SaveStep::TableCommitted)
                killSelf();
        });
        const QStringList names{QStringLiteral("PARAMETR.DBF"), QStringLiteral("IMPRIME.DBF")};
        // Both tables are loaded before any change, so that saveTogether receives the pair as one
        // save.
        QList<dbase::DbfFile> tables;
        for (const QString &name : names)
            tables << dbase::DbfFile::load(QDir(folder).filePath(name));
        QList<std::pair<dbase::DbfFile *, QString>> saved;
        for (int i = 0; i < tables.size(); ++i) {
            // Setting cell (0,0) of each table to "9" gives both tables a change to write.
            tables[i].setText(0, 0, QStringLiteral("9"));
            // The pointers are taken in a separate loop once every table is in the list, so no
            // later append can move an element they point at.
            saved.append({&tables[i], QDir(folder).filePath(names[i])});
        }
        dbase::DbfFile::saveTogether(saved);
    });
    // The save must really have been cut at that step; a save that finished, or failed before it,
    // fails the test here.
    QCOMPARE(end, ChildEnd::Killed);
}

// Whether anything, a link included, has this path.
bool entryExists(const QString &path)
{
    // lstat does not follow links, so a link counts as present even when its target is gone or is
    // a folder. QFileInfo::exists follows links and would miss a dangling one.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// The tables that backups of older releases lack.
const QStringList LaterSiteFiles{"GENER1.DBF",  "SARBONEL.DBF", "ADR_IP.DBF",  "RESEAU.DBF", "CANAL_IP.DBF",
                                 "DEST_IP.DBF", "AUTOMATE.DBF", "HORLOGE.DBF", "PROX.DBF",   "BADG_20.DBF",
                                 "BADG_20.MDX", "BADG_100.DBF", "BADG_100.MDX"};

// CRLF line ends and accented letters, so that every check of MEMO also shows that both survive
// the index, export and import.
const QString MultiLineMemo = QStringLiteral("Accès par la cour.\r\nClé chez le gardien.\r\nAlarme testée.");

} // namespace

// Each slot works on a fresh data root under m_root, created by init. The kill tests that run long
// are declared in the class and defined after it.
class TestSiteStore : public QObject {
    Q_OBJECT

private:
    // Its path is removed and rebuilt by init before every slot. The folder lives as long as the
    // test object.
    QTemporaryDir m_root;
    // The sites folder under m_root, reset by init for each slot.
    QString m_sites;

    // A new SiteStore over m_sites on every call; a test sees the effects of earlier calls only
    // through the files.
    SiteStore store() const { return SiteStore(m_sites); }

    // Starts from blankRecord, so every column of the index is present, then fills the name and
    // fixed values. Every site made this way carries MultiLineMemo.
    SiteRecord newSiteRecord(const QString &name) const
    {
        SiteRecord record = store().blankRecord();
        record.setValue(QStringLiteral("NOM"), name);
        record.setValue(QStringLiteral("REF_CENT"), QStringLiteral("7440"));
        record.setValue(QStringLiteral("VERSION"), QStringLiteral("206/xxx"));
        record.setValue(QStringLiteral("DATE"), QStringLiteral("14/12/2026"));
        record.setValue(QStringLiteral("MEMO"), MultiLineMemo);
        record.setValue(QStringLiteral("MOT_PASSE"), QStringLiteral("1234"));
        return record;
    }

    // A site exported ("new"), then changed ("old"); returns the backup.
    QString siteWithNewerBackup(const QString &code)
    {
        const QString folder = QDir(m_sites).filePath(code);
        // CEI.TXT is given a known text before the export and another one after it, so an import
        // shows which version of the file landed.
        writeFile(QDir(folder).filePath(QStringLiteral("CEI.TXT")), "version exportée");
        // The export writes Copie.dbf and, as exportThenImportIntoEmptyProgram checks, Copie.dbt
        // and a Copie folder beside it in cle.
        const QString backup = QDir(m_root.path()).filePath(QStringLiteral("cle/Copie.dbf"));
        QDir().mkpath(QFileInfo(backup).path());
        store().exportSite(code, backup);
        SiteRecord changed = store().siteRecord(code);
        changed.setValue(QStringLiteral("VILLE"), QStringLiteral("Ailleurs"));
        // VILLE set and MEMO emptied after the export. An imported row is then told by its empty
        // VILLE and restored memo, and the old row by "Ailleurs".
        changed.setValue(QStringLiteral("MEMO"), QString());
        store().updateSite(code, changed);
        writeFile(QDir(folder).filePath(QStringLiteral("CEI.TXT")), "changée depuis");
        return backup;
    }

    // The backup folder of an older release: without the later tables.
    void removeLaterTables(const QString &backupFolder)
    {
        // Each removal is verified, so the backup must have held every later table.
        for (const QString &name : LaterSiteFiles)
            QVERIFY(QFile::remove(QDir(backupFolder).filePath(name)));
    }

    // The files a site must hold once the backup folder is imported: the
    // backup's, else those of the site replaced (none for a new site), else
    // the template's.
    QMap<QString, QByteArray> importedFiles(const QString &backupFolder, const QMap<QString, QByteArray> &replaced)
    {
        // Starts from the template's site files only, then lays the replaced site's files over
        // them, then the backup's. QMap::insert of a map replaces equal keys, so the backup wins
        // over the site and the site over the template. For example, a backup lacking HORLOGE.DBF
        // imported over a site yields the site's HORLOGE.DBF, and imported as a new site it yields
        // the template's.
        QMap<QString, QByteArray> files = folderBytes(store().templateDir());
        // erase returns the next iterator, so the loop advances itself only when it keeps an
        // entry.
        for (auto it = files.begin(); it != files.end();) {
            if (SiteFileNames().contains(it.key()))
                ++it;
            else
                it = files.erase(it);
        }
        files.insert(replaced);
        files.insert(folderBytes(backupFolder));
        return files;
    }

    // The sites folder as a restart must leave it: no staged or replaced
    // folder, a folder for every row and a row for every folder, every table
    // of every site loading.
    void checkSitesFolderIsWhole()
    {
        QStringList folders;
        for (const QString &entry : QDir(m_sites).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            // A name ending in '~' is taken as a staged or replaced folder, and none may survive
            // the restart.
            QVERIFY2(!entry.endsWith(u'~'), qPrintable(entry));
            // Only names that are site codes are compared with the index; the template folder and
            // other entries are skipped.
            if (SiteFiles::isSiteCode(entry))
                folders << entry;
        }
        QStringList rows;
        for (const SiteListEntry &site : store().sites())
            rows << site.code;
        // entryList is sorted by name by default and codes are all digits, so sorting the index's
        // codes makes the two lists comparable.
        rows.sort();
        QCOMPARE(rows, folders);
        for (const QString &code : folders) {
            const QString folder = QDir(m_sites).filePath(code);
            // Each site folder must hold exactly 32 files at its top level.
            QCOMPARE(folderBytes(folder).size(), 32);
            // Loading every table makes a damaged or half-written table fail the test.
            for (const QString &name : QDir(folder).entryList({QStringLiteral("*.DBF")}, QDir::Files))
                dbase::DbfFile::load(QDir(folder).filePath(name));
        }
    }

private slots:
    void init()
    {
        // A temporary folder that could not be made fails every slot here.
        QVERIFY(m_root.isValid());
        // The whole root, temporary folder included, is removed so that nothing from an earlier
        // slot survives; makeProgram writes it again.
        QDir(m_root.path()).removeRecursively();
        m_sites = makeProgram(m_root.path());
    }

    void newSiteTakesCounterPlusOne()
    {
        // From 41, the code is the counter plus one written on eight digits, 00000042, and the
        // counter then holds 42.
        setSiteCounter(m_sites, 41);
        const QString code = store().createSite(newSiteRecord(QStringLiteral("Banque du port")));
        QCOMPARE(code, QStringLiteral("00000042"));
        QCOMPARE(siteCounter(m_sites), 42);

        const QString folder = QDir(m_sites).filePath(code);
        // The site folder must be private to its owner (0700), and each file 0600.
        QCOMPARE(modeOf(folder), 0700);
        const QMap<QString, QByteArray> files = folderBytes(folder);
        QCOMPARE(files.keys().size(), 32);
        // Each site file is a byte-for-byte copy of the template's.
        for (const QString &name : SiteFileNames()) {
            QCOMPARE(files.value(name), readFile(QDir(store().templateDir()).filePath(name)));
            QCOMPARE(modeOf(QDir(folder).filePath(name)), 0600);
        }
        const SiteRecord stored = store().siteRecord(code);
        QCOMPARE(stored.value(QStringLiteral("NOM")), QStringLiteral("Banque du port"));
        // The SITE column holds the code given, not a value from the record passed in.
        QCOMPARE(stored.value(QStringLiteral("SITE")), code);
        QCOMPARE(stored.value(QStringLiteral("MEMO")), MultiLineMemo);
        QCOMPARE(stored.value(QStringLiteral("DATE")), QStringLiteral("14/12/2026"));
    }

    // After a reinstalled INI.DBF the counter is behind: neither a code of
    // the index nor a folder of the sites folder is taken over.
    void newSiteSkipsCodesInUse()
    {
        setSiteCounter(m_sites, 41);
        QCOMPARE(store().createSite(newSiteRecord(QStringLiteral("A"))), QStringLiteral("00000042"));
        // Code 43 exists only as a folder with a foreign file, not in the index.
        QDir(m_sites).mkdir(QStringLiteral("00000043"));
        writeFile(QDir(m_sites).filePath(QStringLiteral("00000043/NOTES.TXT")), "not a site");
        // Back at 41, code 42 is in the index and 43 is on disk, so the store must skip both and
        // give 44.
        setSiteCounter(m_sites, 41);
        QCOMPARE(store().createSite(newSiteRecord(QStringLiteral("B"))), QStringLiteral("00000044"));
        // The skipped folder is left as it was.
        QCOMPARE(QDir(QDir(m_sites).filePath(QStringLiteral("00000043"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("NOTES.TXT")});
        // The counter follows the code actually given, 44, not 42.
        QCOMPARE(siteCounter(m_sites), 44);
    }

    // A site is registered only when its folder holds its files.
    void newSiteFailsWhole()
    {
        setSiteCounter(m_sites, 7);
        // A template without CEI.TXT makes the copy of the site files fail partway.
        QFile::remove(QDir(store().templateDir()).filePath(QStringLiteral("CEI.TXT")));
        QVERIFY_THROWS_EXCEPTION(SiteFileError, store().createSite(newSiteRecord(QStringLiteral("A"))));
        // After the failure, neither a folder for code 00000008 nor a counter change nor an index
        // row is left.
        QVERIFY(!QFileInfo::exists(QDir(m_sites).filePath(QStringLiteral("00000008"))));
        QCOMPARE(siteCounter(m_sites), 7);
        QVERIFY(store().sites().isEmpty());
    }

    void deletedCodeIsNeverGivenAgain()
    {
        // From 0, the first code is 00000001. Deleting it does not lower the counter, so the next
        // site gets 00000002.
        setSiteCounter(m_sites, 0);
        const QString first = store().createSite(newSiteRecord(QStringLiteral("A")));
        store().deleteSite(first);
        QVERIFY(!QFileInfo::exists(QDir(m_sites).filePath(first)));
        QVERIFY(store().sites().isEmpty());
        const QString second = store().createSite(newSiteRecord(QStringLiteral("B")));
        QCOMPARE(first, QStringLiteral("00000001"));
        QCOMPARE(second, QStringLiteral("00000002"));

        const QString folder = QDir(m_sites).filePath(second);
        // A file that the program does not make is left in the folder, which a deletion must keep,
        // along with the folder itself.
        writeFile(QDir(folder).filePath(QStringLiteral("RELEVE.DOC")), "the installer's notes");
        store().deleteSite(second);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("RELEVE.DOC")});
    }

    // A crash between two steps of a save or an import leaves files that
    // only the program makes: the next start removes them, and a deletion
    // does not leave the folder behind because of them.
    void leftoversOfACrashAreRemoved()
    {
        setSiteCounter(m_sites, 0);
        const QString code = store().createSite(newSiteRecord(QStringLiteral("A")));
        const QString folder = QDir(m_sites).filePath(code);
        const QMap<QString, QByteArray> whole = folderBytes(folder);
        // Leftovers with the mark and six characters, a kept copy, and PENDING.DBT without a mark;
        // the start-up must remove all four.
        const QStringList leftovers{QStringLiteral("PENDING.DBT"), QStringLiteral("ENTREE.DBT.~varnelis-a1B2c3"),
                                    QStringLiteral("DEST.DBF.~varnelis-Zx9Yq0"),
                                    QStringLiteral("GENER.DBF.~varnelis-undo")};
        for (const QString &name : leftovers)
            writeFile(QDir(folder).filePath(name), "left by a crash");
        // In the sites folder, the marked copy of SITE.DBF goes while the installer's
        // SITE.DBF.backup stays.
        writeFile(QDir(m_sites).filePath(QStringLiteral("SITE.DBF.~varnelis-k3J8w2")), "left by a crash");
        writeFile(QDir(m_sites).filePath(QStringLiteral("SITE.DBF.backup")), "the installer's copy");
        store().finishInterruptedImports();
        QCOMPARE(folderBytes(folder), whole);
        QVERIFY(!QFileInfo::exists(QDir(m_sites).filePath(QStringLiteral("SITE.DBF.~varnelis-k3J8w2"))));
        QVERIFY(QFileInfo::exists(QDir(m_sites).filePath(QStringLiteral("SITE.DBF.backup"))));

        // With only the program's leftovers beside the site files, the deletion removes the folder
        // itself.
        for (const QString &name : leftovers + QStringList{QStringLiteral("PENDING.DBF")})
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
        QTest::newRow("journal being written") << "SAUVEGARDE.JNL.~varnelis-Q2w3E4" << true;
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
        // The mark counts only after the name of a site file, so the same suffix on RELEVE.DOC is
        // kept.
        QTest::newRow("other file with the mark") << "RELEVE.DOC.~varnelis-a1B2c3" << false;
        // The mark needs six characters after it; five are not enough to make a name the
        // program's.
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
        // The same entry is checked against both clean-ups in turn: the start-up over all sites
        // and the opening of this one site.
        const std::pair<const char *, std::function<void()>> cleanUps[] = {
            {"start-up", [&] { store().finishInterruptedImports(); }},
            {"opening", [&] { store().finishInterruptedSaves(code); }},
        };
        for (const auto &[when, cleanUp] : cleanUps) {
            writeFile(QDir(folder).filePath(entry), "left behind");
            cleanUp();
            // The entry must be gone exactly when the row says so; the label names the clean-up
            // that disagreed.
            QVERIFY2(!QFileInfo::exists(QDir(folder).filePath(entry)) == removed, when);
            // Whatever stayed is removed so that the next clean-up starts from the same folder,
            // which must otherwise be untouched.
            QFile::remove(QDir(folder).filePath(entry));
            QCOMPARE(folderBytes(folder), whole);
        }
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
            // Each of the two sites gets its own cut-short save before anything is repaired.
            killSaveOfTwoTables(folder);
            QVERIFY(folderBytes(folder) != before.last());
        }
        const QString first = QDir(m_sites).filePath(codes[0]);
        // Without its kept copy, the first site's journal names a file that is gone, which makes
        // that site beyond repair.
        QVERIFY(QFile::remove(QDir(first).filePath(QStringLiteral("IMPRIME.DBF.~varnelis-undo"))));
        const QMap<QString, QByteArray> crashed = folderBytes(first);

        // The start-up reports the failure but keeps going: the message names the first site's
        // code and the missing copy.
        const QString failure = failureOf([&] { store().finishInterruptedImports(); });
        QVERIFY2(failure.contains(codes[0]) &&
                     failure.contains(QStringLiteral("Copie introuvable : IMPRIME.DBF.~varnelis-undo")),
                 qPrintable(failure));
        // The refused site is left exactly as the crash left it, while the second one is put back
        // to its state before the save.
        QCOMPARE(folderBytes(first), crashed);
        QCOMPARE(folderBytes(QDir(m_sites).filePath(codes[1])), before[1]);
        // Opening the refused site later still fails rather than working on the half-saved files.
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
        // The second site holds a real cut-short save for the start-up to put back.
        killSaveOfTwoTables(repaired);
        // A journal naming ../INI.DBF is placed both in the sites folder and in the first site,
        // and the start-up must refuse both.
        for (const QString &folder : {m_sites, refused})
            writeFile(QDir(folder).filePath(QStringLiteral("SAUVEGARDE.JNL")), "../INI.DBF\t-");

        // Both refusals come in one message, one line each, the site's first and then the sites
        // folder's. The counter started at 0, so the first site is 00000001.
        QCOMPARE(failureOf([&] { store().finishInterruptedImports(); }),
                 QStringLiteral("Le site 00000001 (dossier %1) n'a pas pu être remis dans son état d'avant une "
                                "sauvegarde interrompue : Journal de sauvegarde endommagé : SAUVEGARDE.JNL\n"
                                "Le dossier des sites %2 n'a pas pu être remis dans son état d'avant une "
                                "sauvegarde interrompue : Journal de sauvegarde endommagé : SAUVEGARDE.JNL")
                     .arg(refused, m_sites));
        // Neither refusal stops the other site from being put back.
        QCOMPARE(folderBytes(repaired), before);
    }

    void deletionRemovesTheSiteWhateverItsFolderHolds_data()
    {
        QTest::addColumn<QString>("planted");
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
        // Every row starts from a real cut-short save, so the folder holds a journal and copies.
        killSaveOfTwoTables(folder);
        const QString journal = QDir(folder).filePath(QStringLiteral("SAUVEGARDE.JNL"));
        if (planted == u"copy gone") {
            // Each temporary copy of IMPRIME.DBF is removed, leaving the journal naming a copy
            // that is gone.
            const QStringList copies = QDir(folder).entryList(QDir::Files).filter(QStringLiteral("IMPRIME.DBF"));
            for (const QString &copy : copies) {
                if (dbase::DbfFile::isTemporaryName(copy, {QStringLiteral("IMPRIME.DBF")}))
                    QVERIFY(QFile::remove(QDir(folder).filePath(copy)));
            }
        }
        if (planted == u"journal outside")
            writeFile(journal, "../../outside/INI.DBF\t-");
        // The other journal rows first remove the real journal, then put a FIFO or a link at its
        // name.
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
        // The real folder is moved into outside and a link is left at the site's name; target is
        // then where the files really are.
        if (planted == u"folder link") {
            target = QDir(outside).filePath(code);
            QVERIFY(QDir().rename(folder, target));
            QVERIFY(QFile::link(target, folder));
        }
        // Snapshots of the outside folder and of the real folder, to prove the deletion did not
        // reach through a link.
        const QMap<QString, QByteArray> outsideBefore = folderBytes(outside);
        const QMap<QString, QByteArray> targetBefore = folderBytes(target);
        // For the rows without a link, opening the site must first be refused, confirming that the
        // plant makes a save impossible to undo.
        if (!planted.endsWith(u"link"))
            QVERIFY(!failureOf([&] { store().finishInterruptedSaves(code); }).isEmpty());

        store().deleteSite(code);
        // entryExists does not follow links, so even a link left at the folder's name fails here.
        QVERIFY(!entryExists(folder));
        QCOMPARE(store().sites().size(), 1);
        QCOMPARE(folderBytes(outside), outsideBefore);
        if (target != folder)
            QCOMPARE(folderBytes(target), targetBefore);
        // After the deletion, a start-up has nothing left to report about the deleted site.
        QCOMPARE(failureOf([&] { store().finishInterruptedImports(); }), QString());
        // The other site keeps all its files.
        QCOMPARE(folderBytes(QDir(m_sites).filePath(kept)).size(), 32);
    }

    void deleteRefusesWhatIsNoSiteCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("empty") << "";
        QTest::newRow("parent") << "..";
        // The template folder's name, which a deletion must not reach.
        QTest::newRow("template") << "modele";
        // Seven digits, one short of a code.
        QTest::newRow("short") << "0000001";
    }
    void deleteRefusesWhatIsNoSiteCode()
    {
        QFETCH(QString, code);
        const QString site = store().createSite(newSiteRecord(QStringLiteral("A")));
        const QMap<QString, QByteArray> templateBefore = folderBytes(store().templateDir());
        // Each refusal must leave the template, the existing site and the index exactly as they
        // were.
        QVERIFY_THROWS_EXCEPTION(SiteFileError, store().deleteSite(code));
        QCOMPARE(folderBytes(store().templateDir()), templateBefore);
        QCOMPARE(folderBytes(QDir(m_sites).filePath(site)).size(), 32);
        QCOMPARE(store().sites().size(), 1);
    }

    void siteIndexGainsGsm()
    {
        SiteFixture first;
        first.name = QStringLiteral("Ancien");
        SiteFixture second;
        second.code = QStringLiteral("00000002");
        second.name = QStringLiteral("Vieux");
        // The index is written without GSM, 67 columns, for two sites.
        WriteSiteIndex(m_sites, {first, second}, TableLayout{.siteIndexWithGsm = false});
        QCOMPARE(columnsOf(m_sites, QStringLiteral("SITE.DBF")).size(), 67);
        // The upgrade appends GSM as the last column, with "N" in every row.
        store().upgradeSiteIndex();
        const QStringList columns = columnsOf(m_sites, QStringLiteral("SITE.DBF"));
        QCOMPARE(columns.size(), 68);
        QCOMPARE(columns.last(), QStringLiteral("GSM"));
        QCOMPARE(columnValues(m_sites, QStringLiteral("SITE.DBF"), QStringLiteral("GSM")),
                 (QStringList{QStringLiteral("N"), QStringLiteral("N")}));
        const QByteArray upgraded = readFile(QDir(m_sites).filePath(QStringLiteral("SITE.DBF")));
        // A second upgrade finds GSM and leaves the file byte for byte the same.
        store().upgradeSiteIndex();
        QCOMPARE(readFile(QDir(m_sites).filePath(QStringLiteral("SITE.DBF"))), upgraded);
    }

    void inputsGainZsAndZv_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("zs");
        QTest::addColumn<int>("rewrites"); // a column added, then its 128 rows filled in one rewrite
        // With 18 columns, both ZS and ZV are added and filled, four commits; with 19, only ZV is,
        // two commits.
        QTest::newRow("oldest") << 18 << "0" << 4;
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
        // ZS is set to 7 so the upgrade must keep the existing values rather than refill them.
        if (columns == 19)
            setColumn(folder, QStringLiteral("ENTREE.DBF"), QStringLiteral("ZS"), QStringLiteral("7"));
        int inputRewrites = 0;
        // Counts only commits of ENTREE.DBF, the rewrites that reach the disk.
        dbase::DbfFile::setSaveObserver([&](const QString &path, dbase::DbfFile::SaveStep step) {
            inputRewrites +=
                path.endsWith(QStringLiteral("ENTREE.DBF")) && step == dbase::DbfFile::SaveStep::TableCommitted;
        });
        store().upgradeSiteFolder(code);
        // The observer is cleared before inputRewrites goes out of scope, so later saves do not
        // call a lambda holding a dangling reference.
        dbase::DbfFile::setSaveObserver({});
        QCOMPARE(inputRewrites, rewrites);
        const QStringList names = columnsOf(folder, QStringLiteral("ENTREE.DBF"));
        QCOMPARE(names.size(), 20);
        // ZS and ZV end at positions 18 and 19, in that order.
        QCOMPARE(names.mid(18), (QStringList{QStringLiteral("ZS"), QStringLiteral("ZV")}));
        const QStringList zsValues = columnValues(folder, QStringLiteral("ENTREE.DBF"), QStringLiteral("ZS"));
        // Every one of the 128 rows has the expected ZS, and ZV is "0" throughout.
        QCOMPARE(zsValues.size(), 128);
        QCOMPARE(QSet<QString>(zsValues.begin(), zsValues.end()), QSet<QString>{zs});
        const QStringList zvValues = columnValues(folder, QStringLiteral("ENTREE.DBF"), QStringLiteral("ZV"));
        QCOMPARE(QSet<QString>(zvValues.begin(), zvValues.end()), QSet<QString>{QStringLiteral("0")});
        // The rewritten table keeps mode 0600.
        QCOMPARE(modeOf(QDir(folder).filePath(QStringLiteral("ENTREE.DBF"))), 0600);

        // A second upgrade changes no file of the folder.
        const QMap<QString, QByteArray> upgraded = folderBytes(folder);
        store().upgradeSiteFolder(code);
        QCOMPARE(folderBytes(folder), upgraded);
    }

    void centralEventsGainLaterRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("added");
        // 13 rows gain rows 14 to 17 and 16 rows gain 17, while 14 and 17 rows gain nothing.
        QTest::newRow("13 rows") << 13 << QStringList{"14", "15", "16", "17"};
        QTest::newRow("16 rows") << 16 << QStringList{"17"};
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
        // The added numbers must follow the existing rows, in order.
        QCOMPARE(nums.size(), rows + added.size());
        QCOMPARE(nums.mid(rows), added);
        // For 13 rows, the four added rows also have fixed descriptions, protocols, NON in every
        // COD_D column and empty COD_F columns.
        if (rows == 13) {
            QCOMPARE(columnValues(folder, QStringLiteral("COD_CENT.DBF"), QStringLiteral("DESCRIPTIF")).mid(13),
                     (QStringList{"DEF. RES. GSM", "TEST T.C. GSM", "DEF. RES. RTC", "DEF. RES. LAN"}));
            QCOMPARE(columnValues(folder, QStringLiteral("COD_CENT.DBF"), QStringLiteral("PROT")).mid(13),
                     (QStringList{"DIGIT 204", "DIGIT 204", "DIGIT 204", "DIGIT 206"}));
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
        const QByteArray upgraded = readFile(QDir(folder).filePath(QStringLiteral("COD_CENT.DBF")));
        // A second upgrade leaves COD_CENT.DBF byte for byte the same.
        store().upgradeSiteFolder(code);
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("COD_CENT.DBF"))), upgraded);
    }

    // Tables of later releases come from the template; a table the site has
    // is never overwritten.
    void missingTablesComeFromTemplate()
    {
        const QString code = store().createSite(newSiteRecord(QStringLiteral("A")));
        const QString folder = QDir(m_sites).filePath(code);
        for (const QString &name : LaterSiteFiles)
            QFile::remove(QDir(folder).filePath(name));
        // GENER1.DBF is rewritten with the site's own bytes to show that the upgrade keeps a table
        // it finds.
        writeFile(QDir(folder).filePath(QStringLiteral("GENER1.DBF")), "the site's own");
        store().upgradeSiteFolder(code);
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("GENER1.DBF"))), QByteArray("the site's own"));
        // mid(1) skips GENER1.DBF; every other later table comes from the template, with mode
        // 0600.
        for (const QString &name : LaterSiteFiles.mid(1)) {
            QCOMPARE(readFile(QDir(folder).filePath(name)), readFile(QDir(store().templateDir()).filePath(name)));
            QCOMPARE(modeOf(QDir(folder).filePath(name)), 0600);
        }

        // A table the template lacks is a failure, reported.
        QFile::remove(QDir(folder).filePath(QStringLiteral("HORLOGE.DBF")));
        // Removed from both the site and the template, HORLOGE.DBF cannot be supplied, so the
        // upgrade throws.
        QFile::remove(QDir(store().templateDir()).filePath(QStringLiteral("HORLOGE.DBF")));
        QVERIFY_THROWS_EXCEPTION(SiteFileError, store().upgradeSiteFolder(code));
    }

    // Export, then import into a program that has never seen the site.
    void exportThenImportIntoEmptyProgram()
    {
        const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
        const QString folder = QDir(m_sites).filePath(code);
        // HISTO.TXT is given content, so the backup copies a site file that differs from the
        // template.
        writeFile(QDir(folder).filePath(QStringLiteral("HISTO.TXT")), "12/12 MES secteur 1\r\n");
        const QString backup = QDir(m_root.path()).filePath(QStringLiteral("cle/Copie.dbf"));
        QDir().mkpath(QFileInfo(backup).path());
        store().exportSite(code, backup);
        QVERIFY(QFileInfo::exists(QDir(m_root.path()).filePath(QStringLiteral("cle/Copie.dbt"))));
        // The backup's folder matches the site folder file for file.
        QCOMPARE(folderBytes(QDir(m_root.path()).filePath(QStringLiteral("cle/Copie"))), folderBytes(folder));

        // dbfread, an independent reader, sees the row and its memo.
        QProcess reader;
        // python3 with dbfread reads the first row of the backup as cp1252 and prints NOM and MEMO
        // joined by '|', in UTF-8.
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys, dbfread; r = next(iter(dbfread.DBF(sys.argv[1], encoding='cp1252')));"
                                     "sys.stdout.buffer.write((r['NOM'] + '|' + r['MEMO']).encode('utf-8'))"),
                      backup});
        // Waits up to 60 seconds for the reader.
        QVERIFY(reader.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()), QStringLiteral("Mairie|") + MultiLineMemo);

        QTemporaryDir otherRoot;
        // A second program in its own root, which has never seen the site.
        const SiteStore other(makeProgram(otherRoot.path()));
        // From 9, the imported site is given 00000010.
        setSiteCounter(other.sitesDir(), 9);
        const SiteRecord backupRow = SiteStore(other).readBackup(backup);
        // The backup's name is found in no site of the other program, so the import goes in as a
        // new site.
        QVERIFY(!SiteStore(other).findSiteByName(backupRow.value(QStringLiteral("NOM"))));
        const QString imported = SiteStore(other).importAsNewSite(backup);
        QCOMPARE(imported, QStringLiteral("00000010"));
        QCOMPARE(folderBytes(QDir(other.sitesDir()).filePath(imported)), folderBytes(folder));

        // The expected row is the source's row with only SITE changed to the new code, and every
        // column is compared.
        SiteRecord expected = store().siteRecord(code);
        expected.setValue(QStringLiteral("SITE"), imported);
        const SiteRecord got = other.siteRecord(imported);
        for (const QString &column : expected.columns())
            QCOMPARE(got.value(column), expected.value(column));
    }

    void importOverSameNameKeepsCode()
    {
        const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
        const QString folder = QDir(m_sites).filePath(code);
        const QString backup = QDir(m_root.path()).filePath(QStringLiteral("Copie.dbf"));
        writeFile(QDir(folder).filePath(QStringLiteral("CEI.TXT")), "version exportée");
        store().exportSite(code, backup);

        SiteRecord changed = store().siteRecord(code);
        changed.setValue(QStringLiteral("VILLE"), QStringLiteral("Ailleurs"));
        changed.setValue(QStringLiteral("MEMO"), QString());
        store().updateSite(code, changed);
        writeFile(QDir(folder).filePath(QStringLiteral("CEI.TXT")), "changée depuis");
        // A second site that the import must not touch.
        const QString other = store().createSite(newSiteRecord(QStringLiteral("Autre")));
        // What else the site folder holds stays, a folder of the installer's too.
        writeFile(QDir(folder).filePath(QStringLiteral("NOTES.TXT")), "notes");
        // An installer's nested folder, which the import must keep with its file.
        QDir(folder).mkpath(QStringLiteral("plans/anciens"));
        writeFile(QDir(folder).filePath(QStringLiteral("plans/anciens/rdc.txt")), "plan");

        QCOMPARE(store().findSiteByName(QStringLiteral("Mairie")), std::optional<QString>(code));
        // The backup's row and files replace the site's under the same code.
        store().importOverSite(backup, code);
        QCOMPARE(store().sites().size(), 2);
        const SiteRecord row = store().siteRecord(code);
        QCOMPARE(row.value(QStringLiteral("SITE")), code);
        // VILLE is empty again and MEMO is back, as they were at the export.
        QCOMPARE(row.value(QStringLiteral("VILLE")), QString());
        QCOMPARE(row.value(QStringLiteral("MEMO")), MultiLineMemo);
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("CEI.TXT"))), QByteArray("version exportée"));
        QCOMPARE(store().siteRecord(other).value(QStringLiteral("NOM")), QStringLiteral("Autre"));
        // 33 counts the 32 site files and NOTES.TXT; the nested plan is checked on its own.
        QCOMPARE(folderBytes(folder).size(), 33);
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("NOTES.TXT"))), QByteArray("notes"));
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("plans/anciens/rdc.txt"))), QByteArray("plan"));
        // The installer's nested folder ends the import with mode 0700.
        QCOMPARE(modeOf(QDir(folder).filePath(QStringLiteral("plans/anciens"))), 0700);
    }

    // An incomplete backup is refused before anything changes: a replace
    // never leaves a mix of old and new tables.
    void incompleteBackupChangesNothing_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::newRow("memo") << "Copie.dbt";
        QTest::newRow("folder") << "Copie";
        QTest::newRow("table") << "Copie.dbf";
        // An empty name stands for a backup with no site row: its table and memo are replaced by
        // the template's EXPORT files.
        QTest::newRow("site row") << "";
    }
    void incompleteBackupChangesNothing()
    {
        QFETCH(QString, removed);
        const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
        const QString backup = QDir(m_root.path()).filePath(QStringLiteral("Copie.dbf"));
        store().exportSite(code, backup);
        const QString path = QDir(m_root.path()).filePath(removed);
        if (removed.isEmpty()) {
            // The backup table as the template has it: every column, no row.
            for (const QString &suffix : {QStringLiteral("dbf"), QStringLiteral("dbt")}) {
                const QString file = QDir(m_root.path()).filePath(QStringLiteral("Copie.") + suffix);
                writeFile(file,
                          readFile(QDir(store().templateDir()).filePath(QStringLiteral("EXPORT.") + suffix.toUpper())));
            }
        } else {
            // The Copie folder is removed whole; the table or the memo is removed as a file.
            QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
        }

        // Snapshots of the site and of the sites folder, to prove that the refusal changes
        // nothing.
        const QMap<QString, QByteArray> siteBefore = folderBytes(QDir(m_sites).filePath(code));
        const QMap<QString, QByteArray> indexBefore = folderBytes(m_sites);
        try {
            store().importOverSite(backup, code);
            QFAIL("an incomplete backup was taken");
        } catch (const SiteFileError &error) {
            // The message must be exactly this text.
            QCOMPARE(error.message(), QStringLiteral("Fichiers de sauvegarde incomplets."));
        }
        // Importing as a new site is refused as well.
        QVERIFY_THROWS_EXCEPTION(SiteFileError, store().importAsNewSite(backup));
        QCOMPARE(folderBytes(QDir(m_sites).filePath(code)), siteBefore);
        QCOMPARE(folderBytes(m_sites), indexBefore);
    }

    // A backup of an older release lacks the later tables: it is taken, and
    // what it lacks comes from the site being replaced, else the template.
    void olderBackupIsToppedUp_data()
    {
        QTest::addColumn<bool>("over");
        QTest::newRow("over the site") << true;
        QTest::newRow("as a new site") << false;
    }
    void olderBackupIsToppedUp()
    {
        QFETCH(bool, over);
        const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
        const QString backup = siteWithNewerBackup(code);
        const QString backupFolder = QDir(m_root.path()).filePath(QStringLiteral("cle/Copie"));
        removeLaterTables(backupFolder);
        const QString siteFolder = QDir(m_sites).filePath(code);
        const QString clock = QStringLiteral("HORLOGE.DBF");
        // The first column of HORLOGE.DBF is set to "1" in the site, so the result shows which
        // source the clock table came from.
        setColumn(siteFolder, clock, columnsOf(siteFolder, clock).first(), QStringLiteral("1"));
        // The site's own clock table is not the template's: the two are told apart.
        QVERIFY(readFile(QDir(siteFolder).filePath(clock)) != readFile(QDir(store().templateDir()).filePath(clock)));
        // Imported over the site, the missing tables come from the site; as a new site, from the
        // template.
        const QMap<QString, QByteArray> expected =
            importedFiles(backupFolder, over ? folderBytes(siteFolder) : QMap<QString, QByteArray>());
        // Either way the site holds 32 files.
        QCOMPARE(expected.size(), 32);

        // As a new site the import runs here and gives the new code; over the site it runs below,
        // under the same code.
        const QString target = over ? code : store().importAsNewSite(backup);
        if (over)
            store().importOverSite(backup, code);
        QCOMPARE(folderBytes(QDir(m_sites).filePath(target)), expected);
        QCOMPARE(store().siteRecord(target).value(QStringLiteral("MEMO")), MultiLineMemo);
        // One site after an import over it, two after an import as a new site.
        QCOMPARE(store().sites().size(), over ? 1 : 2);
    }

    // These slots are defined after the class.
    void killedExportLeavesAWholeBackupOrAnIncompleteOne();
    void killedImportIsFinishedOrUndone_data();
    void killedImportIsFinishedOrUndone();
    void hostileBackupChangesNothing_data();
    void hostileBackupChangesNothing();
    void importOverUnknownCodeChangesNothing();

    void backupNeverTargetsSitesFolder()
    {
        const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
        const QString other = store().createSite(newSiteRecord(QStringLiteral("Autre")));
        const QMap<QString, QByteArray> otherBefore = folderBytes(QDir(m_sites).filePath(other));
        // A backup path inside the sites folder is refused, so the export cannot write over
        // another site.
        QVERIFY_THROWS_EXCEPTION(SiteFileError, store().exportSite(code, QDir(m_sites).filePath(other + ".dbf")));
        // A path ending in .dbt is refused too, and no such file is made.
        QVERIFY_THROWS_EXCEPTION(SiteFileError, store().exportSite(code, QDir(m_root.path()).filePath("x.dbt")));
        QCOMPARE(folderBytes(QDir(m_sites).filePath(other)), otherBefore);
        QVERIFY(!QFileInfo::exists(QDir(m_root.path()).filePath("x.dbt")));
    }
};

// An export over an older backup killed at each of its steps (every file
// made, written, synced, renamed or removed): the backup is the old one or
// the new one whole, or one the import refuses as incomplete, and nothing
// else of the program's is left beside it.
void TestSiteStore::killedExportLeavesAWholeBackupOrAnIncompleteOne()
{
    const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
    const QString backup = siteWithNewerBackup(code);
    const QString destination = QFileInfo(backup).path();
    // An installer's file inside the old backup's folder, which every outcome must keep.
    writeFile(QDir(destination).filePath(QStringLiteral("Copie/NOTES.TXT")), "the installer's");
    const QMap<QString, QByteArray> oldBackup = treeBytes(destination);
    const QString pristine = QDir(m_root.path()).filePath(QStringLiteral("pristine"));
    // A copy of the old backup, restored before each run.
    copyTree(destination, pristine);
    // A normal export gives the new backup against which every killed run is compared.
    store().exportSite(code, backup);
    const QMap<QString, QByteArray> newBackup = treeBytes(destination);
    QVERIFY(newBackup != oldBackup);
    // The new backup has the same files as the old one with different bytes.
    QCOMPARE(newBackup.keys(), oldBackup.keys());
    // What the export makes apart from the backup goes into a folder of the test.
    const QString scratch = QDir(m_root.path()).filePath(QStringLiteral("scratch"));
    QVERIFY(QDir().mkpath(scratch));

    int killedAt = 0;
    int incomplete = 0;
    // killedAt is the step at which the child dies; each pass restores the old backup and raises
    // it by one until an export finishes.
    for (;; ++killedAt) {
        copyTree(pristine, destination);
        const ChildEnd end = runInChild([&] {
            // TMPDIR points at the scratch folder, so temporary files of the export land outside
            // the destination.
            qputenv("TMPDIR", QFile::encodeName(scratch));
            int steps = 0;
            // A single step count is shared by all three observers: with killedAt 0 the first step
            // reported by any of them kills the child.
            const auto step = [&] {
                if (steps++ == killedAt)
                    killSelf();
            };
            dbase::DbfFile::setSaveObserver([&](const QString &, dbase::DbfFile::SaveStep) { step(); });
            dbase::SetFileStepObserver([&](const QString &, dbase::FileStep) { step(); });
            SiteFiles::setStepObserver([&](const QString &) { step(); });
            store().exportSite(code, backup);
        });
        // The child must either be killed or finish; an export that failed on its own fails the
        // test.
        QVERIFY(end != ChildEnd::Failed);
        const QString where = QStringLiteral("killed at step %1").arg(killedAt);
        const QMap<QString, QByteArray> left = treeBytes(destination);
        // No name is left that the old backup lacked.
        QVERIFY2(QSet<QString>(left.keyBegin(), left.keyEnd()).subtract({oldBackup.keyBegin(), oldBackup.keyEnd()})
                     .isEmpty(),
                 qPrintable(where + u' ' + left.keys().join(u' ')));
        // A state that is neither the old nor the new backup must be refused by readBackup as
        // incomplete.
        if (left != oldBackup && left != newBackup) {
            QCOMPARE(failureOf([&] { store().readBackup(backup); }), QStringLiteral("Fichiers de sauvegarde incomplets."));
            ++incomplete;
        }
        // A finished child means killedAt went past the last step; the backup must then be the new
        // one, and the loop ends.
        if (end == ChildEnd::Finished) {
            QVERIFY2(left == newBackup, qPrintable(where));
            break;
        }
    }
    // There must be more than 32 kill points, and more than 32 of them must leave an incomplete
    // backup.
    QVERIFY2(killedAt > 32 && incomplete > 32, qPrintable(QStringLiteral("%1, %2").arg(killedAt).arg(incomplete)));
    qInfo("%d kill points, %d of them leaving an incomplete backup", killedAt, incomplete);
}

void TestSiteStore::killedImportIsFinishedOrUndone_data()
{
    QTest::addColumn<bool>("over");
    QTest::addColumn<bool>("older"); // a backup lacking the later tables
    QTest::newRow("over the site") << true << false;
    QTest::newRow("as a new site") << false << false;
    QTest::newRow("older backup over the site") << true << true;
    QTest::newRow("older backup as a new site") << false << true;
}

// The import killed at each of its steps (every file copied, every rename
// and removal, every table written), then the program started again: the
// site is wholly old or wholly new, row and files alike.
void TestSiteStore::killedImportIsFinishedOrUndone()
{
    QFETCH(bool, over);
    QFETCH(bool, older);
    // From 4, the site gets 00000005 and an import as a new site gets 00000006.
    setSiteCounter(m_sites, 4);
    const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
    const QString backup = siteWithNewerBackup(code);
    const QString backupFolder = QDir(m_root.path()).filePath(QStringLiteral("cle/Copie"));
    if (older)
        removeLaterTables(backupFolder);
    const QMap<QString, QByteArray> oldFiles = folderBytes(QDir(m_sites).filePath(code));
    const QMap<QString, QByteArray> newFiles =
        importedFiles(backupFolder, over ? oldFiles : QMap<QString, QByteArray>());
    const QString pristine = QDir(m_root.path()).filePath(QStringLiteral("pristine"));
    // A pristine copy of the whole sites folder, restored before each run.
    copyTree(m_sites, pristine);

    int killedAt = 0;
    for (;; ++killedAt) {
        copyTree(pristine, m_sites);
        const ChildEnd end = runInChild([&] {
            int steps = 0;
            const auto step = [&] {
                if (steps++ == killedAt)
                    killSelf();
            };
            // Save steps and site-file steps are counted together; the first is step 0.
            dbase::DbfFile::setSaveObserver([&](const QString &, dbase::DbfFile::SaveStep) { step(); });
            SiteFiles::setStepObserver([&](const QString &) { step(); });
            if (over)
                store().importOverSite(backup, code);
            else
                store().importAsNewSite(backup);
        });
        QVERIFY(end != ChildEnd::Failed);
        // The start-up runs after every kill, as a restarted program would, before anything is
        // checked.
        store().finishInterruptedImports();
        checkSitesFolderIsWhole();

        const QString where = QStringLiteral("killed at step %1").arg(killedAt);
        const QString target = over ? code : QStringLiteral("00000006");
        // The import counts as done when the target folder exists and its VILLE is empty, as in
        // the backup, unlike "Ailleurs" in the changed site.
        const bool imported = QFileInfo::exists(QDir(m_sites).filePath(target)) &&
                              store().siteRecord(target).value(QStringLiteral("VILLE")).isEmpty();
        if (imported) {
            // A done import must match the expected files exactly, and its memo must be back.
            QVERIFY2(folderBytes(QDir(m_sites).filePath(target)) == newFiles, qPrintable(where));
            QCOMPARE(store().siteRecord(target).value(QStringLiteral("MEMO")), MultiLineMemo);
        }
        if (over && !imported) {
            // An import over the site that was not done must leave the old files and the old row.
            QVERIFY2(folderBytes(QDir(m_sites).filePath(code)) == oldFiles, qPrintable(where));
            QCOMPARE(store().siteRecord(code).value(QStringLiteral("VILLE")), QStringLiteral("Ailleurs"));
        }
        if (!over) {
            // As a new site, the counter moves to 6 only together with the new row; otherwise it
            // stays at 5 with one site.
            QCOMPARE(store().sites().size(), imported ? 2 : 1);
            QCOMPARE(siteCounter(m_sites), imported ? 6 : 5);
        }
        // Once the child finishes, the import must be seen as done, and the loop ends.
        if (end == ChildEnd::Finished) {
            QVERIFY(imported);
            break;
        }
    }
    // More than 32 kill points must have been tried.
    QVERIFY2(killedAt > 32, qPrintable(QString::number(killedAt)));
}

void TestSiteStore::hostileBackupChangesNothing_data()
{
    QTest::addColumn<QString>("hostile");
    QTest::addColumn<QString>("told"); // part of the message the installer reads
    QTest::newRow("table is a link") << "link:Copie.dbf"
                                     << "n'est pas un fichier ordinaire";
    QTest::newRow("memo is a link") << "link:Copie.dbt"
                                    << "n'est pas un fichier ordinaire";
    QTest::newRow("folder is a link") << "link:Copie"
                                      << "n'est pas un dossier ordinaire";
    QTest::newRow("site file is a link") << "link:Copie/CEI.TXT"
                                         << "n'est pas un fichier ordinaire";
    // The table's name is replaced by a link to /dev/zero, a device that never ends.
    QTest::newRow("site table is /dev/zero") << "zero:Copie/ENTREE.DBF"
                                             << "n'est pas un fichier ordinaire";
    QTest::newRow("site table is a FIFO") << "fifo:Copie/ENTREE.DBF"
                                          << "n'est pas un fichier ordinaire";
    QTest::newRow("site table is damaged") << "cut:Copie/ENTREE.DBF"
                                           << "ENTREE.DBF";
    // The memo grows by LargestBackupRow zero bytes.
    QTest::newRow("row table too large") << "grow:Copie.dbt"
                                         << "trop grande";
}

// Hostile backups are refused before anything changes, whatever the way of
// importing: nothing of them reaches the sites folder, nothing outside the
// backup is read, and the message says why.
void TestSiteStore::hostileBackupChangesNothing()
{
    QFETCH(QString, hostile);
    QFETCH(QString, told);
    setSiteCounter(m_sites, 4);
    const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
    const QString backup = siteWithNewerBackup(code);
    // A file outside the backup that no import may read or change.
    const QString outside = QDir(m_root.path()).filePath(QStringLiteral("secret.txt"));
    writeFile(outside, "outside secret");

    // "link:Copie/CEI.TXT" gives the kind "link" and the path cle/Copie/CEI.TXT.
    const QString kind = hostile.section(u':', 0, 0);
    const QString target = QDir(QFileInfo(backup).path()).filePath(hostile.section(u':', 1));
    // The original bytes are kept for the cut and grow rows.
    const QByteArray bytes = readFile(target);
    // A folder cannot be replaced by a link to a file, so it is moved aside and linked instead.
    if (kind == u"link" && QFileInfo(target).isDir()) {
        // The backup's folder moved elsewhere, a link left in its place.
        QVERIFY(QFile::rename(target, target + QStringLiteral("-elsewhere")));
        QVERIFY(QFile::link(target + QStringLiteral("-elsewhere"), target));
    } else if (kind == u"link") {
        QVERIFY(QFile::remove(target));
        QVERIFY(QFile::link(outside, target));
    }
    if (kind == u"zero" || kind == u"fifo")
        QVERIFY(QFile::remove(target));
    if (kind == u"zero")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), target));
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    // The table is cut to its first 100 bytes.
    if (kind == u"cut")
        writeFile(target, bytes.left(100));
    if (kind == u"grow")
        writeFile(target, bytes + QByteArray(SiteStore::LargestBackupRow, '\0'));

    // The sites folder and counter as they stand before both attempts.
    const QMap<QString, QByteArray> before = treeBytes(m_sites);
    const int counter = siteCounter(m_sites);
    // Both ways of importing must refuse, each leaving the sites folder and counter untouched.
    for (const bool over : {true, false}) {
        const QString message = failureOf([&] {
            if (over)
                store().importOverSite(backup, code);
            else
                store().importAsNewSite(backup);
        });
        // The message must say why; the failing message is printed.
        QVERIFY2(message.contains(told), qPrintable(message));
        QCOMPARE(treeBytes(m_sites), before);
        QCOMPARE(siteCounter(m_sites), counter);
    }
    // The outside file keeps its bytes after both attempts.
    QCOMPARE(readFile(outside), QByteArray("outside secret"));
}

void TestSiteStore::importOverUnknownCodeChangesNothing()
{
    const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
    const QString backup = siteWithNewerBackup(code);
    const QMap<QString, QByteArray> before = treeBytes(m_sites);
    // An import over code 00000099, which the index lacks, must fail.
    QVERIFY(!failureOf([&] { store().importOverSite(backup, QStringLiteral("00000099")); }).isEmpty());
    QCOMPARE(treeBytes(m_sites), before);
    // No folder for the unknown code is made, and the sites folder is unchanged.
    QVERIFY(!QFileInfo::exists(QDir(m_sites).filePath(QStringLiteral("00000099"))));
}

// The test runs without a GUI application; the included moc file holds the code for the Q_OBJECT
// class defined in this file.
QTEST_GUILESS_MAIN(TestSiteStore)
#include "test_site_store.moc"
