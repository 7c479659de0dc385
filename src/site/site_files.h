#pragma once

#include "platform/dbase/staged_file.h"
#include "platform/dbase/user_error.h"

#include <QString>
#include <QStringList>

#include <functional>

// File-level work on the site store: site folders, the template folder and
// backups. Nothing here touches a table's content; every failure is thrown as
// a SiteFileError whose text is shown to the user as it is.
namespace SiteFiles {

class SiteFileError : public UserError {
public:
    using UserError::UserError;
};

// A site code is eight decimal digits, nothing else: it names a folder of the
// sites folder, so any other text is refused before a path is built from it.
bool isSiteCode(const QString &code);
QString formatSiteCode(qint64 counter); // "%.8d"; throws above 99999999

// sitesDir + "/" + code, or SiteFileError when code is not a site code.
QString siteFolder(const QString &sitesDir, const QString &code);

// The entry of dir whose name equals name without regard to case (sites and
// backups may come from FAT media), or an empty text when there is none.
QString findNoCase(const QString &dir, const QString &name);

// Site files hold passwords and pass phrases: owner read/write only.
void restrictToOwner(const QString &path);

// Creates the folder (not its parents) for the owner only; SiteFileError
// when it exists already or cannot be made.
void makePrivateFolder(const QString &folder);

// Copies from into to (to readable by its owner only). With replace false an
// existing file is left alone; with replace true it is replaced through a
// temporary file and a rename. Only a regular file of at most
// LargestCopiedFile bytes (the bound of every site file) is copied: a link is
// never followed, a device or a FIFO never opened. SiteFileError when the
// copy fails or is refused.
constexpr qint64 LargestCopiedFile = dbase::LargestSiteFile;
void copyFile(const QString &from, const QString &to, bool replace);

// The same copy, always replacing, written under the target's own name:
// what is there (a link included) is removed, never written through, and the
// file made anew for its owner only and synced. A kill leaves the target
// missing or short, but no other name: for a backup, whose table is written
// last, outside the program's folders.
void copyFileInPlace(const QString &from, const QString &to);

// Removes the entry itself, a link included; a missing one is no failure.
void removeEntry(const QString &path);

// SiteFileError naming path and the cause when no file can be written
// under that name: a folder has it, or its own folder is protected.
void checkReplaceable(const QString &path);

// Renames a file or folder; SiteFileError when it fails.
void renameEntry(const QString &from, const QString &to);

// The steps of the store's file work that a crash may fall between: each
// copied file and each rename or removal. Tests stop the program at one of
// them; an empty observer removes it.
using StepObserver = std::function<void(const QString &path)>;
void setStepObserver(StepObserver observer);
void reachStep(const QString &path);

// Copies each of names that toDir lacks from fromDir; existing files are never
// overwritten. SiteFileError on the first copy that fails.
void copyMissing(const QString &fromDir, const QString &toDir, const QStringList &names);

// Moves by renames every entry of fromDir whose name toDir lacks (names
// compared as they are), at any depth: into a folder both have, what
// toDir's lacks, and the folder of fromDir goes once it is left empty. An
// entry keeps its bytes, mode, owner and date; one that cannot be moved or
// listed stays where it is.
void moveAbsentEntries(const QString &fromDir, const QString &toDir);

// The first counter value above counter whose code is not taken, as a code.
QString nextFreeSiteCode(qint64 counter, const std::function<bool(const QString &)> &taken);

// Fills a new folder with names, each copied from the first of fromDirs that
// holds it, all or nothing: when one fails or none holds it, the folder is
// removed and SiteFileError thrown.
void createFolderFrom(const QStringList &fromDirs, const QString &folder, const QStringList &names);

// Deletes the entries of exactly these names from folder (missing ones and
// folders skipped) and then the folder when it is left empty; false when
// other entries keep it. SiteFileError naming every
// file that could not be deleted, once the others are.
bool deleteFolderFiles(const QString &folder, const QStringList &names);

// The three items of a site backup named after the chosen table file.
struct BackupPaths {
    QString table;  // the chosen file
    QString memo;   // the table's name with its extension replaced by ".dbt"
    QString folder; // the table's file name without extension, beside it
};

// SiteFileError when the chosen name cannot make a backup: no extension or
// ".dbt" (the memo would be the table), or a folder in the sites folder.
BackupPaths backupPaths(const QString &tableFile, const QString &sitesDir);

// Names of names that dir lacks (looked up without regard to case).
QStringList missingFiles(const QString &dir, const QStringList &names);

} // namespace SiteFiles
