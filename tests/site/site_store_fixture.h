#pragma once

// What the site store's tests share: a data root of the template's in a
// folder of the test's own, a site row to create, backups, and the checks of
// what a kill or an import leaves.

#include "platform/dbase/dberror.h"
#include "platform/dbase/staged_file.h"
#include "platform/dbase/table.h"
#include "site/site_store.h"
#include "site/table_catalogue.h"
#include "support/dbase4_memo.h"
#include "support/file_helpers.h"
#include "support/killed_at_step.h"
#include "tools/site_template.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using SiteFiles::SiteFileError;

inline int siteCounter(const QString &sitesDir)
{
    dbase::Table ini;
    ini.setDatabaseName(sitesDir);
    ini.setTableName(QStringLiteral("INI.DBF"));
    ini.open();
    return ini.fieldByName(QStringLiteral("NB_SITE")).asInteger();
}

inline void setSiteCounter(const QString &sitesDir, int counter)
{
    dbase::Table ini;
    ini.setDatabaseName(sitesDir);
    ini.setTableName(QStringLiteral("INI.DBF"));
    ini.open();
    ini.edit();
    ini.fieldByName(QStringLiteral("NB_SITE")).setAsInteger(counter);
    ini.post();
}

inline QStringList columnsOf(const QString &folder, const QString &file)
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
inline QStringList columnValues(const QString &folder, const QString &file, const QString &column)
{
    dbase::Table table;
    table.setDatabaseName(folder);
    table.setTableName(file);
    table.open();
    QStringList values;
    for (table.first(); !table.eof(); table.next())
        values << table.fieldByName(column).asString();
    return values;
}

// A data root with the template and no site; returns its sites folder.
inline QString makeProgram(const QString &root)
{
    WriteFixtureDataRoot(root, {});
    return QDir(root).filePath(QStringLiteral("sites"));
}

inline void setColumn(const QString &folder, const QString &file, const QString &column, const QString &value)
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
inline QMap<QString, QByteArray> treeBytes(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

inline void copyTree(const QString &from, const QString &to)
{
    QDir(to).removeRecursively();
    QProcess copy;
    copy.start(QStringLiteral("cp"), {QStringLiteral("-a"), from, to});
    QVERIFY(copy.waitForFinished() && copy.exitCode() == 0);
}

// The message of whatever the work throws; empty when it throws nothing.
template <typename Work>
inline QString failureOf(Work work)
{
    try {
        work();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// A save of PARAMETR.DBF and IMPRIME.DBF in the folder killed once the
// first is replaced: its journal and copies are left behind.
inline void killSaveOfTwoTables(const QString &folder)
{
    const ChildEnd end = runInChild([&] {
        dbase::DbfFile::setSaveObserver([&](const QString &path, dbase::DbfFile::SaveStep step) {
            if (path.endsWith(QStringLiteral("PARAMETR.DBF")) && step == dbase::DbfFile::SaveStep::TableCommitted)
                killSelf();
        });
        const QStringList names{QStringLiteral("PARAMETR.DBF"), QStringLiteral("IMPRIME.DBF")};
        QList<dbase::DbfFile> tables;
        for (const QString &name : names)
            tables << dbase::DbfFile::load(QDir(folder).filePath(name));
        QList<std::pair<dbase::DbfFile *, QString>> saved;
        for (int i = 0; i < tables.size(); ++i) {
            tables[i].setText(0, 0, QStringLiteral("9"));
            saved.append({&tables[i], QDir(folder).filePath(names[i])});
        }
        dbase::DbfFile::saveTogether(saved);
    });
    QCOMPARE(end, ChildEnd::Killed);
}

// Whether anything, a link included, has this path.
inline bool entryExists(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// The entry's kind, mode, owner, date of change and bytes (a link's
// target), as lstat gives them, without following a link or opening a FIFO.
inline QString entryState(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    QString content;
    if (S_ISLNK(info.st_mode))
        content = QFile::symLinkTarget(path);
    else if (S_ISREG(info.st_mode))
        content = QString::fromLatin1(readFile(path).toHex());
    return QStringLiteral("%1 %2 %3:%4 %5.%6 %7")
        .arg(info.st_mode & S_IFMT, 0, 8)
        .arg(info.st_mode & 07777, 0, 8)
        .arg(info.st_uid)
        .arg(info.st_gid)
        .arg(info.st_mtim.tv_sec)
        .arg(info.st_mtim.tv_nsec)
        .arg(content);
}

// Every entry under a site folder but the program's files at its top (the
// catalogued names as they are spelled), by its path inside the folder,
// with its state: what the installer keeps there.
inline QMap<QString, QString> installersEntries(const QString &folder, const QString &inside = {})
{
    QMap<QString, QString> entries;
    const QDir dir(QDir(folder).filePath(inside));
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QString path = inside.isEmpty() ? name : inside + u'/' + name;
        if (inside.isEmpty() && SiteFileNames().contains(name))
            continue;
        const QString full = dir.filePath(name);
        entries.insert(path, entryState(full));
        if (QFileInfo(full).isDir() && !QFileInfo(full).isSymLink())
            entries.insert(installersEntries(folder, path));
    }
    return entries;
}

// A date an installer's entry may have had for years.
inline const QDateTime LongAgo(QDate(2001, 5, 4), QTime(10, 30), Qt::UTC);

inline void setDate(const QString &path, const QDateTime &date)
{
    const timespec when{date.toSecsSinceEpoch(), 0};
    const timespec times[2]{when, when};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// The user, other than the program's, who owns a folder of the site.
constexpr uid_t OtherUser = 1234;

// Beside its 32 files, what an installer may keep in a site folder: names
// differing only by case from each other (files and folders) and from site
// files, a file of mode 644 in a folder of 755 dated long ago, another
// user's readable folder, a folder of mode 000 at depth 2, a FIFO, a link
// and a dangling one.
inline void addInstallersEntries(const QString &folder)
{
    const QDir site(folder);
    const auto file = [&](const QString &path, const QByteArray &bytes) {
        writeFile(site.filePath(path), bytes);
        QCOMPARE(::chmod(QFile::encodeName(site.filePath(path)).constData(), 0644), 0);
    };
    for (const QString &path : QStringList{"photos", "Docs", "docs", "plans", "autre", "archives/fermee"}) {
        QVERIFY(site.mkpath(path));
        QCOMPARE(::chmod(QFile::encodeName(site.filePath(path)).constData(), 0755), 0);
    }
    file(QStringLiteral("photos/Photo.jpg"), "grande photo");
    file(QStringLiteral("photos/photo.JPG"), "petite photo");
    file(QStringLiteral("Docs/a.txt"), "Docs");
    file(QStringLiteral("docs/a.txt"), "docs");
    file(QStringLiteral("entree.dbf"), "the installer's copy of the inputs");
    file(QStringLiteral("Cei.txt"), "notes on the recorder");
    file(QStringLiteral("plans/rdc.txt"), "plan du rez-de-chaussée");
    file(QStringLiteral("autre/releve.txt"), "relevé d'un autre");
    file(QStringLiteral("archives/fermee/2019.txt"), "archives");
    QCOMPARE(::mkfifo(QFile::encodeName(site.filePath(QStringLiteral("tube"))).constData(), 0644), 0);
    QVERIFY(QFile::link(QStringLiteral("plans/rdc.txt"), site.filePath(QStringLiteral("lien"))));
    QVERIFY(QFile::link(QStringLiteral("nulle/part"), site.filePath(QStringLiteral("perdu"))));
    for (const QString &path : QStringList{"plans/rdc.txt", "plans", "photos/Photo.jpg", "archives/fermee"})
        setDate(site.filePath(path), LongAgo);
    const QString other = site.filePath(QStringLiteral("autre"));
    for (const QString &path : {other, QDir(other).filePath(QStringLiteral("releve.txt"))})
        QCOMPARE(::lchown(QFile::encodeName(path).constData(), OtherUser, OtherUser), 0);
    QCOMPARE(::chmod(QFile::encodeName(site.filePath(QStringLiteral("archives/fermee"))).constData(), 0), 0);
}

// The tables that backups of older releases lack.
inline const QStringList LaterSiteFiles{"GENER1.DBF",  "SARBONEL.DBF", "ADR_IP.DBF",  "RESEAU.DBF", "CANAL_IP.DBF",
                                        "DEST_IP.DBF", "AUTOMATE.DBF", "HORLOGE.DBF", "PROX.DBF",   "BADG_20.DBF",
                                        "BADG_20.MDX", "BADG_100.DBF", "BADG_100.MDX"};

inline const QString MultiLineMemo = QStringLiteral("Accès par la cour.\r\nClé chez le gardien.\r\nAlarme testée.");

// The base of the site store's test classes, whose init() calls resetRoot().
class SiteStoreFixture {
protected:
    QTemporaryDir m_root;
    QString m_sites;

    SiteStore store() const { return SiteStore(m_sites); }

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
        writeFile(QDir(folder).filePath(QStringLiteral("CEI.TXT")), "version exportée");
        const QString backup = QDir(m_root.path()).filePath(QStringLiteral("cle/Copie.dbf"));
        QDir().mkpath(QFileInfo(backup).path());
        store().exportSite(code, backup);
        SiteRecord changed = store().siteRecord(code);
        changed.setValue(QStringLiteral("VILLE"), QStringLiteral("Ailleurs"));
        changed.setValue(QStringLiteral("MEMO"), QString());
        store().updateSite(code, changed);
        writeFile(QDir(folder).filePath(QStringLiteral("CEI.TXT")), "changée depuis");
        return backup;
    }

    // The backup folder of an older release: without the later tables.
    void removeLaterTables(const QString &backupFolder)
    {
        for (const QString &name : LaterSiteFiles)
            QVERIFY(QFile::remove(QDir(backupFolder).filePath(name)));
    }

    // The files a site must hold once the backup folder is imported: the
    // backup's, else those of the site replaced (none for a new site), else
    // the template's.
    QMap<QString, QByteArray> importedFiles(const QString &backupFolder, const QMap<QString, QByteArray> &replaced)
    {
        QMap<QString, QByteArray> files = folderBytes(store().templateDir());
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
    // of every site loading, and no file of the program's beside the site's.
    void checkSitesFolderIsWhole()
    {
        QStringList folders;
        for (const QString &entry : QDir(m_sites).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            QVERIFY2(!entry.contains(QStringLiteral(".~varnelis-")), qPrintable(entry));
            if (SiteFiles::isSiteCode(entry))
                folders << entry;
        }
        QStringList rows;
        for (const SiteListEntry &site : store().sites())
            rows << site.code;
        rows.sort();
        QCOMPARE(rows, folders);
        for (const QString &code : folders) {
            const QDir folder(QDir(m_sites).filePath(code));
            for (const QString &name : SiteFileNames()) {
                QVERIFY2(QFileInfo(folder.filePath(name)).isFile(), qPrintable(name));
                if (name.endsWith(QStringLiteral(".DBF")))
                    dbase::DbfFile::load(folder.filePath(name));
            }
            for (const QString &entry : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                                         QDir::System)) {
                QVERIFY2(!entry.contains(QStringLiteral(".~varnelis-")), qPrintable(entry));
            }
        }
    }

    // The import (over the site, else as a new site) killed at each of its
    // steps (every file copied, every rename and removal, every table
    // written), then the program started again: the site is wholly old or
    // wholly new, row and files alike, and every entry of the installer's
    // in the site folder is as it was. `older`: a backup lacking the later
    // tables; `memoWith0x1A`: the site's memo, in a dBase IV SITE.DBT, holds
    // a 0x1A, which a site put back keeps; `linkedTable`: the installer has
    // a name of their own for SECTEUR.DBF (a hard link, SECTEUR.BAK), and
    // writes into it before the start once the import has put a new
    // SECTEUR.DBF in place: their bytes never reach the site, nor stop it.
    void checkImportKilledAtEachStep(bool over, bool older, bool memoWith0x1A = false, bool linkedTable = false)
    {
        setSiteCounter(m_sites, 4);
        const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
        const QString backup = siteWithNewerBackup(code);
        const QByteArray oldMemo = memoWith0x1A ? QByteArray("ligne 1\x1aligne 2") : QByteArray();
        if (memoWith0x1A)
            giveDbase4Memo(m_sites, code, oldMemo);
        const QString backupFolder = QDir(m_root.path()).filePath(QStringLiteral("cle/Copie"));
        if (older)
            removeLaterTables(backupFolder);
        addInstallersEntries(QDir(m_sites).filePath(code));
        const QString table = QDir(m_sites).filePath(code + QStringLiteral("/SECTEUR.DBF"));
        const QString theirs = QDir(m_sites).filePath(code + QStringLiteral("/SECTEUR.BAK"));
        if (linkedTable)
            QCOMPARE(::link(QFile::encodeName(table).constData(), QFile::encodeName(theirs).constData()), 0);
        const QMap<QString, QString> installers = installersEntries(QDir(m_sites).filePath(code));
        const QMap<QString, QByteArray> oldFiles = folderBytes(QDir(m_sites).filePath(code));
        const QMap<QString, QByteArray> newFiles =
            importedFiles(backupFolder, over ? oldFiles : QMap<QString, QByteArray>());
        const QString pristine = QDir(m_root.path()).filePath(QStringLiteral("pristine"));
        copyTree(m_sites, pristine);

        int killedAt = 0;
        for (;; ++killedAt) {
            copyTree(pristine, m_sites);
            const ChildEnd end = runInChild([&] {
                const auto step = killAtStep(killedAt);
                SiteFiles::setStepObserver([step](const QString &) { step(); });
                if (over)
                    store().importOverSite(backup, code);
                else
                    store().importAsNewSite(backup);
            });
            QVERIFY(end != ChildEnd::Failed);
            const QString where = QStringLiteral("killed at step %1").arg(killedAt);
            QMap<QString, QString> installersNow = installers;
            QMap<QString, QByteArray> oldFilesNow = oldFiles;
            QMap<QString, QByteArray> newFilesNow = newFiles;
            const auto inode = [](const QString &path) {
                struct stat info {};
                return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t(0);
            };
            if (linkedTable && over && inode(table) != inode(theirs)) {
                QFile file(theirs);
                QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Append));
                QVERIFY(file.write("changed by the installer") > 0);
                file.close();
                installersNow.insert(QStringLiteral("SECTEUR.BAK"), entryState(theirs));
                oldFilesNow.insert(QStringLiteral("SECTEUR.BAK"), readFile(theirs));
                newFilesNow.insert(QStringLiteral("SECTEUR.BAK"), readFile(theirs));
            }
            QVERIFY2(failureOf([&] { store().finishInterruptedImports(); }).isEmpty(), qPrintable(where));
            checkSitesFolderIsWhole();

            const QString target = over ? code : QStringLiteral("00000006");
            const bool imported = QFileInfo::exists(QDir(m_sites).filePath(target)) &&
                                  store().siteRecord(target).value(QStringLiteral("VILLE")).isEmpty();
            if (imported) {
                QVERIFY2(folderBytes(QDir(m_sites).filePath(target)) == (over ? newFilesNow : newFiles),
                         qPrintable(where));
                QCOMPARE(store().siteRecord(target).value(QStringLiteral("MEMO")), MultiLineMemo);
            }
            if (over && !imported) {
                QVERIFY2(folderBytes(QDir(m_sites).filePath(code)) == oldFilesNow, qPrintable(where));
                QCOMPARE(store().siteRecord(code).value(QStringLiteral("VILLE")), QStringLiteral("Ailleurs"));
                QCOMPARE(store().siteRecord(code).value(QStringLiteral("MEMO")), QString::fromLatin1(oldMemo));
            }
            if (memoWith0x1A)
                QCOMPARE(readFile(QDir(m_sites).filePath(QStringLiteral("SITE.DBF"))).at(0), char(0x8B));
            QVERIFY2(installersEntries(QDir(m_sites).filePath(code)) == installersNow, qPrintable(where));
            if (!over) {
                QCOMPARE(store().sites().size(), imported ? 2 : 1);
                QCOMPARE(siteCounter(m_sites), imported ? 6 : 5);
            }
            if (end == ChildEnd::Finished) {
                QVERIFY(imported);
                break;
            }
        }
        QVERIFY2(killedAt > 32, qPrintable(QString::number(killedAt)));
    }

    // A data root of its own for each case.
    void resetRoot()
    {
        QVERIFY(m_root.isValid());
        QDir(m_root.path()).removeRecursively();
        m_sites = makeProgram(m_root.path());
    }
};
