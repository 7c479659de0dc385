#pragma once

#include "site/site_files.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace dbase {
class Dataset;
}

// One row of the site index held apart from its table: the column names in
// file order and each column's stored text (a date as dd/MM/yyyy, a memo as
// its whole text).
class SiteRecord {
public:
    static SiteRecord read(dbase::Dataset &dataset); // the current row
    // Writes every column of the record into the dataset's row being edited;
    // DbError when the dataset lacks one of them.
    void writeTo(dbase::Dataset &dataset) const;

    const QStringList &columns() const { return m_columns; }
    bool has(const QString &column) const { return m_values.contains(column); }
    QString value(const QString &column) const { return m_values.value(column); }
    void setValue(const QString &column, const QString &text);

private:
    QStringList m_columns;
    QHash<QString, QString> m_values;
};

// A site as the open-site dialog lists it.
struct SiteListEntry {
    QString code;
    QString name;
    QString reference;
    QString version;
};

// The operations on the site store under one sites folder (AppDir + "sites"):
// creating, upgrading, changing, deleting, exporting and importing sites.
// Every failure is thrown (SiteFiles::SiteFileError or dbase::DbError) after
// what it could not finish has been undone where the store allows it.
class SiteStore {
public:
    explicit SiteStore(const QString &sitesDir);

    QString sitesDir() const { return m_sitesDir; }
    QString templateDir() const;
    // The folder of a site; refuses a code that is not eight digits.
    QString siteFolder(const QString &code) const;

    // A blank row with the columns of SITE.DBF.
    SiteRecord blankRecord() const;
    QList<SiteListEntry> sites() const; // in the file's row order
    SiteRecord siteRecord(const QString &code) const;
    std::optional<QString> findSiteByName(const QString &name) const; // first row of that name

    // Gives the site the next code that neither the site index nor the sites
    // folder uses, makes its folder from the template and only then advances
    // the counter and stores the row. Returns the code.
    QString createSite(const SiteRecord &record);
    // Stores every column of the record into the site's row; the code stays.
    void updateSite(const QString &code, const SiteRecord &record);
    // Deletes the site's row, then its 32 files and what a save or an import
    // staged in its folder (whatever a save's journal holds), and the folder
    // when nothing else is left in it. Entries are removed themselves, links
    // included, never what they point at. The folder is set aside first, and
    // the exact names of the site's files are recorded beside it before the
    // first goes: a deletion cut short is finished at the next start-up by
    // those names alone. SiteFileError naming the site and that nothing was
    // changed when the row cannot go; naming the files that could not be
    // removed, once the others are.
    void deleteSite(const QString &code);

    // SITE.DBF of 67 columns gains GSM, "N" on every row.
    void upgradeSiteIndex();
    // Brings an older site folder to the present layout: missing tables from
    // the template, ZS and ZV in ENTREE.DBF, the later rows of COD_CENT.DBF.
    void upgradeSiteFolder(const QString &code);

    // Writes the backup named after tableFile: the table and memo holding the
    // site's row, and the folder with its 32 files.
    void exportSite(const QString &code, const QString &tableFile);

    // The row of a backup after checking that it has its table, memo and
    // folder; "Fichiers de sauvegarde incomplets." else, or when the table
    // holds no row. Only regular files are read, and the row's table at most
    // LargestBackupRow bytes.
    static constexpr qint64 LargestBackupRow = 1024 * 1024;
    SiteRecord readBackup(const QString &tableFile) const;
    // Adds the backup as a new site; returns its code. Site files the backup
    // lacks (one of an older release) come from the template.
    QString importAsNewSite(const QString &tableFile);
    // Replaces the site's row (its code kept) and its 32 files by the backup,
    // in the site's folder (made anew when the site has none): the site
    // keeps its own copy of a file the backup lacks, and every other entry
    // of its folder is left as it is, never read. The files brought are
    // written beside the site first (every table loaded), then renamed over
    // the site's under the journal of a save of several tables, which puts
    // the files and the row back when a crash cuts the import short.
    void importOverSite(const QString &tableFile, const QString &code);

    // A new site, or an imported one that had no folder, is made whole
    // beside the sites (every table loaded, the row it is to get stored in
    // it) before it takes its place by renames, and its row is stored last.
    // After a crash, this finishes what took its place and removes what did
    // not, undoes an import over a site cut short, and finishes the
    // deletions cut short; run at start-up. A site
    // that cannot be repaired does not stop the others, nor the sites
    // folder's own tables: the failures are thrown together, each naming its
    // folder, once every folder has been seen.
    void finishInterruptedImports();
    // A save of several tables of the site that a crash cut short is undone,
    // and the temporary files of the program's writes are removed; run when
    // the site is opened (the start-up runs it for every site through
    // finishInterruptedImports). SiteFileError naming the site and its
    // folder when its journal is refused, and then nothing has changed.
    void finishInterruptedSaves(const QString &code);

    // The sites whose memo cannot be read in SITE.DBT (each named once by its
    // name and code), as a warning for the installer; empty when there is
    // none. Such a memo reads as empty; the other sites are unaffected.
    QString unreadableMemos() const;

private:
    QString m_sitesDir;

    qint64 siteCounter() const;
    void storeSiteCounter(const QString &code);
    bool codeTaken(const QString &code) const;
    QString nextFreeCode() const;
    // The next free code, its folder filled from fromDir, and only then the
    // row and the counter.
    QString registerNewSite(const QString &fromDir, const SiteRecord &record);
    SiteFiles::BackupPaths backupPaths(const QString &tableFile) const;
    // A one-row table with the columns of SITE.DBF holding record.
    void writeRecordTable(const QString &tableFile, const QString &memoFile, const SiteRecord &record) const;
    // A one-row table holding the site's row of the site index as stored,
    // in that table's layout: its memo keeps every byte, 0x1A included.
    void writeFormerRow(const QString &tableFile, const QString &code) const;
    // Makes the folder `code` + the staging mark beside the sites, holding
    // names, each copied from the first of fromDirs that has it, and the row
    // the site is to get; returns it. A table that does not load is refused.
    QString stageFiles(const QString &code, const QStringList &fromDirs, const QStringList &names,
                       const SiteRecord &record) const;
    // The site's folder made whole from fromDir, then the template, beside
    // the sites, put in place, and then its row stored.
    void placeNewFolder(const QString &code, const QString &fromDir, const SiteRecord &record);
    void deleteSiteRow(const QString &code);
    // The import over a site, its backup read.
    void replaceSite(const QString &code, const QString &tableFile, const SiteRecord &record);
    // A site folder an older release's import set aside, once the site
    // folder is in place: the site's former files go, the installer's
    // entries whose names the site lacks go back into it by renames, and the
    // folder goes when nothing else is left. SiteFileError naming what stays.
    void settleReplacedFolder(const QString &code);
    // Removes what the program made in the folder set aside by a deletion;
    // the installer's own files are put back under the site's folder name.
    void removeDeletedFolder(const QString &code);
    // Stores the row waiting in the site's folder, then forgets it.
    void storePendingRow(const QString &code);
    void forgetPendingRow(const QString &code);
};
