/*
 * Checks the file handling behind site folders. It covers which eight-digit codes name a site and
 * how the next free code is found, how a folder is built from template folders, topped up and
 * deleted, and how a backup's table, memo and folder names are derived. It also covers how single
 * files are copied and how folder entries are moved. Before each test, init() rebuilds a temporary
 * root holding a modele folder with the three files in Names. Failures surface as a thrown
 * SiteFileError, which the tests expect with QVERIFY_THROWS_EXCEPTION.
 */
#include "site/site_files.h"
#include "support/file_faults.h"
#include "support/file_helpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace SiteFiles;

namespace {

// Template file names used throughout. They are kept in name order because several tests compare
// them with a directory listing, which QDir sorts by name by default.
const QStringList Names{QStringLiteral("A.DBF"), QStringLiteral("B.MDX"), QStringLiteral("C.TXT")};

} // namespace

class TestSiteFiles : public QObject {
    Q_OBJECT

private:
    // One temporary folder for the whole test object, removed with it; init() empties it before
    // each test.
    QTemporaryDir root;
    // The template folder modele inside root, rebuilt by init().
    QString from;

private slots:
    void init()
    {
        // QTest calls init() before each test function and data row. Wiping and recreating the
        // same root clears out whatever a previous test left, such as links, FIFOs or moved
        // folders.
        QVERIFY(root.isValid());
        QDir(root.path()).removeRecursively();
        QDir().mkpath(root.path());
        from = root.filePath(QStringLiteral("modele"));
        QDir().mkpath(from);
        for (const QString &name : Names)
            writeFile(QDir(from).filePath(name), "template " + name.toLatin1());
    }

    void siteCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        // Only exactly eight ASCII digits make a code: the letter, blank-padded, parent-folder and
        // Arabic-Indic rows also have eight characters, yet they fail.
        QTest::newRow("eight digits") << "00000042" << true;
        QTest::newRow("seven digits") << "0000042" << false;
        QTest::newRow("nine digits") << "000000042" << false;
        QTest::newRow("letter") << "0000004a" << false;
        QTest::newRow("blank padded") << " 0000042" << false;
        QTest::newRow("parent folder") << "../../.." << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("arabic-indic digits") << QStringLiteral("٠٠٠٠٠٠٤٢") << false;
    }
    void siteCodes()
    {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(isSiteCode(code), valid);
        // A valid code is appended to the base after one slash, while an invalid one makes
        // siteFolder throw instead of building a path.
        if (valid)
            QCOMPARE(siteFolder(QStringLiteral("/s"), code), QStringLiteral("/s/") + code);
        else
            QVERIFY_THROWS_EXCEPTION(SiteFileError, siteFolder(QStringLiteral("/s"), code));
    }

    void counterGivesNextFreeCode()
    {
        // Codes are zero-padded to eight digits; 100000000 needs nine and throws.
        QCOMPARE(formatSiteCode(42), QStringLiteral("00000042"));
        QVERIFY_THROWS_EXCEPTION(SiteFileError, formatSiteCode(100000000));
        const QStringList taken{QStringLiteral("00000042"), QStringLiteral("00000043")};
        // The search starts after the counter: from 41 it tries 42 and 43, both taken, and returns
        // 00000044; from 43 it starts at 44.
        QCOMPARE(nextFreeSiteCode(41, [&](const QString &c) { return taken.contains(c); }), QStringLiteral("00000044"));
        QCOMPARE(nextFreeSiteCode(43, [&](const QString &c) { return taken.contains(c); }), QStringLiteral("00000044"));
        // From 99999999 the next candidate would need nine digits, so the call throws even with
        // nothing taken.
        QVERIFY_THROWS_EXCEPTION(SiteFileError, nextFreeSiteCode(99999999, [](const QString &) { return false; }));
    }

    void newFolderIsPrivateAndComplete()
    {
        const QString folder = root.filePath(QStringLiteral("00000001"));
        createFolderFrom({from}, folder, Names);
        // The new folder is open to its owner only (0700), and each copied file gets 0600.
        QCOMPARE(modeOf(folder), 0700);
        for (const QString &name : Names) {
            const QString path = QDir(folder).filePath(name);
            QCOMPARE(readFile(path), "template " + name.toLatin1());
            QCOMPARE(modeOf(path), 0600);
        }
        // Only the files named in Names are created.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), Names.size());

        // Each file from the first folder that holds it.
        const QString backup = root.filePath(QStringLiteral("backup"));
        QDir().mkdir(backup);
        writeFile(QDir(backup).filePath(QStringLiteral("b.mdx")), "backup B");
        const QString other = root.filePath(QStringLiteral("00000002"));
        // The backup holds b.mdx in lower case and comes first in the list. B.MDX is therefore
        // taken from it, under the spelling in Names, while A.DBF, absent there, comes from the
        // template.
        createFolderFrom({backup, from}, other, Names);
        QCOMPARE(QDir(other).entryList(QDir::Files), Names);
        QCOMPARE(readFile(QDir(other).filePath(QStringLiteral("B.MDX"))), QByteArray("backup B"));
        QCOMPARE(readFile(QDir(other).filePath(QStringLiteral("A.DBF"))), QByteArray("template A.DBF"));
    }

    void newFolderNeverAdoptsOrLeavesHalf()
    {
        const QString folder = root.filePath(QStringLiteral("00000001"));
        QDir().mkdir(folder);
        writeFile(QDir(folder).filePath(QStringLiteral("A.DBF")), "mine");
        // Creating into a folder that already exists throws and leaves the file inside it as it
        // was.
        QVERIFY_THROWS_EXCEPTION(SiteFileError, createFolderFrom({from}, folder, Names));
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("A.DBF"))), QByteArray("mine"));

        const QString other = root.filePath(QStringLiteral("00000002"));
        // With C.TXT gone from the template, the call throws and must leave no 00000002 folder at
        // all.
        QFile::remove(QDir(from).filePath(QStringLiteral("C.TXT")));
        QVERIFY_THROWS_EXCEPTION(SiteFileError, createFolderFrom({from}, other, Names));
        QVERIFY(!QFileInfo::exists(other));
    }

    void copyMissingNeverOverwrites()
    {
        const QString folder = root.filePath(QStringLiteral("site"));
        QDir().mkdir(folder);
        writeFile(QDir(folder).filePath(QStringLiteral("a.dbf")), "own");
        // a.dbf already counts as A.DBF despite its case: it keeps its contents and no second
        // A.DBF appears, while the absent B.MDX and C.TXT are copied in.
        copyMissing(from, folder, Names);
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("a.dbf"))), QByteArray("own"));
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("A.DBF"))));
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("B.MDX"))), QByteArray("template B.MDX"));
        QFile::remove(QDir(folder).filePath(QStringLiteral("C.TXT")));
        QFile::remove(QDir(from).filePath(QStringLiteral("C.TXT")));
        // A name absent from both the folder and the template makes copyMissing throw.
        QVERIFY_THROWS_EXCEPTION(SiteFileError, copyMissing(from, folder, Names));
    }

    void deleteKeepsFolderWithForeignFile()
    {
        const QString folder = root.filePath(QStringLiteral("00000001"));
        createFolderFrom({from}, folder, Names);
        writeFile(QDir(folder).filePath(QStringLiteral("NOTES.TXT")), "keep");
        // Only the listed files are removed, and the folder stays while NOTES.TXT, which is not in
        // Names, is still there.
        deleteFolderFiles(folder, Names);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("NOTES.TXT")});
        QFile::remove(QDir(folder).filePath(QStringLiteral("NOTES.TXT")));
        // With no foreign file left, the second call also removes the folder.
        deleteFolderFiles(folder, Names);
        QVERIFY(!QFileInfo::exists(folder));
    }

    void backupNames_data()
    {
        // An empty memo marks a chosen path that backupPaths must refuse; otherwise memo and
        // folder are the expected derived paths, relative to the root.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("folder");
        QTest::newRow("default") << "save/Copie.dbf"
                                 << "save/Copie.dbt"
                                 << "save/Copie";
        // With nothing on disk under those names, X.DBF gives the memo X.dbt and the folder X.
        QTest::newRow("capitals") << "save/X.DBF"
                                  << "save/X.dbt"
                                  << "save/X";
        // Only the last suffix is replaced, so a.b.dbf gives a.b.dbt and the folder a.b.
        QTest::newRow("two dots") << "save/a.b.dbf"
                                  << "save/a.b.dbt"
                                  << "save/a.b";
        // The test body creates save/OLD.DBT and save/old beforehand, and they are used as found:
        // the memo keeps upper case and the folder lower case, whatever the table's spelling.
        QTest::newRow("written on FAT media") << "save/OLD.DBF"
                                              << "save/OLD.DBT"
                                              << "save/old";
        // Refused: a memo name in either case, a name without extension, sites.dbf, whose folder
        // would be the sites folder itself, and any table inside the sites folder or its template
        // folder, even when reached through "..".
        QTest::newRow("memo name") << "save/x.dbt"
                                   << ""
                                   << "";
        QTest::newRow("memo name in capitals") << "save/x.DBT"
                                               << ""
                                               << "";
        QTest::newRow("no extension") << "save/Copie"
                                      << ""
                                      << "";
        QTest::newRow("sites folder itself") << "sites.dbf"
                                             << ""
                                             << "";
        QTest::newRow("a site's folder") << "sites/00000001.dbf"
                                         << ""
                                         << "";
        QTest::newRow("template folder") << "sites/modele/x.dbf"
                                         << ""
                                         << "";
        QTest::newRow("through dot-dot") << "save/../sites/x.dbf"
                                         << ""
                                         << "";
    }
    void backupNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, memo);
        QFETCH(QString, folder);
        const QDir base(root.path());
        // The sites folder with its template, and save/old beside save/OLD.DBT, are made for every
        // row, so the FAT row finds them and the refused rows point into a real sites folder.
        base.mkpath(QStringLiteral("sites/modele"));
        base.mkpath(QStringLiteral("save/old"));
        writeFile(base.filePath(QStringLiteral("save/OLD.DBT")), "memo");
        const QString sites = base.filePath(QStringLiteral("sites"));
        if (memo.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(SiteFileError, backupPaths(base.filePath(chosen), sites));
            return;
        }
        const BackupPaths paths = backupPaths(base.filePath(chosen), sites);
        // The table path comes back exactly as chosen.
        QCOMPARE(paths.table, base.filePath(chosen));
        QCOMPARE(paths.memo, base.filePath(memo));
        QCOMPARE(paths.folder, base.filePath(folder));
    }

    // Only regular files are copied: a link is never followed, a FIFO or a
    // device never opened (a FIFO would hang the program, /dev/zero fill it).
    void copyTakesOnlyRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to a file") << "link";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("device") << "device";
    }
    void copyTakesOnlyRegularFiles()
    {
        QFETCH(QString, kind);
        const QString source = root.filePath(QStringLiteral("SOURCE.DBF"));
        const QString target = root.filePath(QStringLiteral("TARGET.DBF"));
        // The source becomes a link to a template file, a link to /dev/zero or a FIFO; in the
        // device case /dev/null is copied directly.
        if (kind == u"link")
            QVERIFY(QFile::link(QDir(from).filePath(QStringLiteral("A.DBF")), source));
        if (kind == u"zero")
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), source));
        if (kind == u"fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
        const QString copied = kind == u"device" ? QStringLiteral("/dev/null") : source;
        // copyFile, called with true, refuses each of these. It must leave neither the target nor
        // any hidden or system entry whose name starts with TARGET.DBF.
        QVERIFY_THROWS_EXCEPTION(SiteFileError, copyFile(copied, target, true));
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(QDir(root.path()).entryList({QStringLiteral("TARGET.DBF*")}, QDir::Files | QDir::Hidden | QDir::System),
                 QStringList());

        // A regular file is copied normally and gets mode 0600.
        copyFile(QDir(from).filePath(QStringLiteral("A.DBF")), target, true);
        QCOMPARE(readFile(target), QByteArray("template A.DBF"));
        QCOMPARE(modeOf(target), 0600);
    }

    // A backup's file is written in place: a link at its name is replaced,
    // never written through.
    void inPlaceCopyReplacesALink()
    {
        const QString outside = root.filePath(QStringLiteral("OUTSIDE.TXT"));
        writeFile(outside, "the installer's");
        const QString target = root.filePath(QStringLiteral("A.DBF"));
        QVERIFY(QFile::link(outside, target));
        // The target starts as a link to a file outside; afterwards it must be a regular 0600 file
        // with the template's contents, and the outside file must be unchanged.
        copyFileInPlace(QDir(from).filePath(QStringLiteral("A.DBF")), target);
        QVERIFY(!QFileInfo(target).isSymLink());
        QCOMPARE(readFile(target), QByteArray("template A.DBF"));
        QCOMPARE(modeOf(target), 0600);
        QCOMPARE(readFile(outside), QByteArray("the installer's"));
    }

    // A template file its reader may not open is told as such, with its
    // name, not taken for something other than a file.
    void unreadableFileIsToldSo()
    {
        const QString source = QDir(from).filePath(QStringLiteral("A.DBF"));
        const QString target = root.filePath(QStringLiteral("site/A.DBF"));
        QVERIFY(QDir().mkdir(root.filePath(QStringLiteral("site"))));
        // The source loses every permission, while each folder on its way is opened to everyone,
        // so that only the file itself is unreadable to a plain user.
        QVERIFY(QFile::setPermissions(source, {}));
        for (const QString &folder : {root.path(), from, root.filePath(QStringLiteral("site"))})
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
        // AsPlainUser runs the copy as a user without privileges, since a privileged user could
        // still read the file. An empty result means no such user was available, and the test is
        // skipped.
        const std::optional<QString> message = AsPlainUser([&] {
            try {
                copyFile(source, target, false);
            } catch (const SiteFileError &error) {
                // The caught message is returned, or "copied" if copyFile did not throw.
                return error.message();
            }
            return QStringLiteral("copied");
        });
        if (!message)
            QSKIP("no user without privileges here");
        // The message names the file, the cause in parentheses and the full source path.
        QCOMPARE(*message,
                 QStringLiteral("Lecture impossible : A.DBF (accès refusé) : %1 n'est pas copié.").arg(source));
        QVERIFY(!QFileInfo::exists(target));
    }

    // The entries of a folder moved into another stay inside it, whatever
    // their names: one starting with ':' is no path of Qt's resources. Into
    // a folder both have goes what the target's lacks; an entry the target
    // has, under its very name (another case is another name), stays.
    void movedEntriesStayInTheirFolder()
    {
        const QString source = root.filePath(QStringLiteral("site"));
        // Names starting with ':' are used at every level, both at the top of the source and
        // inside a subfolder that source and target both have.
        QVERIFY(QDir().mkpath(source + QStringLiteral("/:SOUS")));
        writeFile(source + QStringLiteral("/:RELEVE.DOC"), "notes");
        writeFile(source + QStringLiteral("/:SOUS/:PLAN.TXT"), "plan");
        writeFile(source + QStringLiteral("/:SOUS/Photo.jpg"), "the original");
        writeFile(source + QStringLiteral("/:SOUS/photo.JPG"), "its twin");
        const QString target = root.filePath(QStringLiteral("copy"));
        QVERIFY(QDir().mkpath(target + QStringLiteral("/:SOUS")));
        writeFile(target + QStringLiteral("/:SOUS/Photo.jpg"), "a copy");
        // The working directory is switched to the root during the move, so any entry resolved
        // against it would show in the root listing checked at the end. It is restored right after
        // the call.
        const QString current = QDir::currentPath();
        QVERIFY(QDir::setCurrent(root.path()));
        moveAbsentEntries(source, target);
        QDir::setCurrent(current);
        QCOMPARE(readFile(target + QStringLiteral("/:RELEVE.DOC")), QByteArray("notes"));
        QCOMPARE(readFile(target + QStringLiteral("/:SOUS/:PLAN.TXT")), QByteArray("plan"));
        // photo.JPG differs from the target's Photo.jpg only in case, so it counts as absent and
        // is moved, while the source's Photo.jpg stays where it was and the target keeps its own
        // copy.
        QCOMPARE(readFile(target + QStringLiteral("/:SOUS/photo.JPG")), QByteArray("its twin"));
        QCOMPARE(readFile(target + QStringLiteral("/:SOUS/Photo.jpg")), QByteArray("a copy"));
        QCOMPARE(readFile(source + QStringLiteral("/:SOUS/Photo.jpg")), QByteArray("the original"));
        // The root holds only the three folders: nothing appeared beside them, and the source
        // folder still exists.
        QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 (QStringList{"copy", "modele", "site"}));
    }

    void missingFilesAreFoundWithoutRegardToCase()
    {
        const QString backup = root.filePath(QStringLiteral("backup"));
        QDir().mkdir(backup);
        writeFile(QDir(backup).filePath(QStringLiteral("a.dbf")), "new A");
        writeFile(QDir(backup).filePath(QStringLiteral("B.MDX")), "new B");
        // a.dbf and B.MDX count as present whatever their case, and missing names are returned as
        // spelled in Names, as A.DBF shows below.
        QCOMPARE(missingFiles(backup, Names), QStringList{QStringLiteral("C.TXT")});
        writeFile(QDir(backup).filePath(QStringLiteral("C.TXT")), "new C");
        QCOMPARE(missingFiles(backup, Names), QStringList());
        QFile::remove(QDir(backup).filePath(QStringLiteral("a.dbf")));
        QCOMPARE(missingFiles(backup, Names), QStringList{QStringLiteral("A.DBF")});
    }
};

QTEST_GUILESS_MAIN(TestSiteFiles)
#include "test_site_files.moc"
