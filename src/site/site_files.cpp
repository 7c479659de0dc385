/*
 * Carries out the site store's file work with POSIX calls and Qt: checking site codes, finding
 * names without regard to case, making owner-only folders, and copying, renaming, moving and
 * deleting entries. Copies open their source as a regular file and check its size before anything
 * is done at the target, then either stage and rename (copyFile) or remove and recreate under the
 * target's own name (copyFileInPlace). Each finished copy, rename or removal calls reachStep,
 * which hands the path to the process-wide observer when one is set. Failures become
 * SiteFileError, with errno saved right after the failing call.
 */
#include "site/site_files.h"

#include "platform/dbase/dberror.h"
#include "platform/dbase/file_failure.h"
#include "platform/dbase/staged_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SiteFiles {

namespace {

// The largest value that still fits in eight decimal digits.
constexpr qint64 LargestSiteCounter = 99999999;

// The path an entry of dir named name has or would have: an existing entry
// keeps its own spelling, a new one gets the catalogued name.
QString targetPath(const QString &dir, const QString &name)
{
    // When dir holds "SITE1.DBT" and name is "site1.dbt", that existing path is returned; with no
    // match, dir joined with name.
    const QString existing = findNoCase(dir, name);
    return existing.isEmpty() ? QDir(dir).filePath(name) : existing;
}

// The entry named name of the first of dirs that holds one.
QString sourcePath(const QStringList &dirs, const QString &name)
{
    for (const QString &dir : dirs) {
        const QString path = findNoCase(dir, name);
        if (!path.isEmpty())
            return path;
    }
    // A name found in no folder is reported under the last folder tried.
    throw SiteFileError(QStringLiteral("Fichier introuvable : %1").arg(QDir(dirs.last()).filePath(name)));
}

bool isInside(const QString &path, const QString &folder)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    // A folder that does not exist has an empty canonical path, and nothing is then inside it.
    if (canonicalFolder.isEmpty())
        return false;
    // The path may not exist yet: resolve its nearest existing ancestor.
    QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    QString rest;
    // Peels missing components into rest until an existing ancestor is found: for /a/sites/x/new
    // with only /a/sites existing, rest becomes "x/new". Reaching the root with nothing existing
    // gives false.
    while (!info.exists()) {
        rest = QDir(info.fileName()).filePath(rest);
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            return false;
        info = QFileInfo(parent);
    }
    const QString resolved = QDir::cleanPath(QDir(info.canonicalFilePath()).filePath(rest));
    // The existing part is canonicalised, so a path reached through a link into the sites folder
    // counts as inside; the added '/' keeps "/a/sites2" from matching "/a/sites".
    return resolved == canonicalFolder || resolved.startsWith(canonicalFolder + QLatin1Char('/'));
}

} // namespace

bool isSiteCode(const QString &code)
{
    if (code.size() != 8)
        return false;
    for (const QChar c : code) {
        // Only ASCII 0 to 9 pass, so digits of other scripts are refused.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString formatSiteCode(qint64 counter)
{
    if (counter < 0 || counter > LargestSiteCounter)
        throw SiteFileError(
            QStringLiteral("Le compteur de sites (%1) ne donne pas de code à huit chiffres.").arg(counter));
    // Zero-padded to eight digits: 42 gives "00000042".
    return QStringLiteral("%1").arg(counter, 8, 10, QLatin1Char('0'));
}

QString siteFolder(const QString &sitesDir, const QString &code)
{
    if (!isSiteCode(code))
        throw SiteFileError(QStringLiteral("Code de site invalide : \"%1\".").arg(code));
    return QDir(sitesDir).filePath(code);
}

QString findNoCase(const QString &dir, const QString &name)
{
    const QDir folder(dir);
    // An exact match is taken first, without listing the folder.
    if (folder.exists(name))
        return folder.filePath(name);
    // In the order the tables are looked up in, so that of names differing
    // only by case, the program's file is always the same one.
    const QStringList entries =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    }
    return {};
}

void restrictToOwner(const QString &path)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    // Folders get 0700 so the owner can still enter them, files 0600; when stat fails, info stays
    // zeroed and 0600 is used.
    const mode_t mode = ::stat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode) ? 0700 : 0600;
    if (::chmod(name.constData(), mode) == 0)
        return;
    // errno is saved before any further call can change it.
    const int error = errno;
    // The owner may change the mode of their file: a refusal then comes from
    // a file system that keeps no modes (FAT).
    const QString cause = error == EPERM && info.st_uid == ::geteuid()
                              ? QStringLiteral("le système de fichiers n'accepte pas de droits d'accès")
                              : dbase::FileFailure(path, error, true);
    throw SiteFileError(
        QStringLiteral("Impossible de protéger %1 : %2.").arg(QDir::toNativeSeparators(path), cause));
}

void makePrivateFolder(const QString &folder)
{
    // An existing folder is refused, so the folder made and later protected is always one this
    // call created.
    if (QFileInfo::exists(folder))
        throw SiteFileError(QStringLiteral("Le dossier %1 existe déjà.").arg(folder));
    if (!QDir().mkdir(folder)) {
        const int error = errno;
        throw SiteFileError(
            QStringLiteral("Impossible de créer le dossier %1 : %2.").arg(folder, dbase::FileFailure(folder, error, true)));
    }
    try {
        restrictToOwner(folder);
    } catch (const SiteFileError &) {
        // A folder that cannot be restricted is removed again before the error goes on.
        QDir().rmdir(folder);
        throw;
    }
}

StepObserver &stepObserver()
{
    // Created on first use and shared by the whole process.
    static StepObserver observer;
    return observer;
}

void setStepObserver(StepObserver observer)
{
    stepObserver() = std::move(observer);
}

void reachStep(const QString &path)
{
    if (stepObserver())
        stepObserver()(path);
}

namespace {

SiteFileError copyFailure(const QString &from, const QString &to)
{
    return SiteFileError(QStringLiteral("Impossible de copier %1 vers %2.").arg(from, to));
}

SiteFileError copyFailure(const QString &from, const QString &to, const dbase::DbError &error)
{
    return SiteFileError(QStringLiteral("Impossible de copier %1 vers %2 : %3").arg(from, to, error.message()));
}

// The source of a copy: neither a link followed nor a FIFO waited on, and
// refused by its size before a byte is read; the error says why.
void openCopySource(std::optional<dbase::RegularFile> &input, const QString &from)
{
    try {
        // Built in the caller's optional so the open file lives there; a DbError from opening is
        // rethrown naming the file left uncopied.
        input.emplace(from, QStringLiteral("Fichier introuvable : %1"), dbase::Links::Refused);
    } catch (const dbase::DbError &error) {
        throw SiteFileError(QStringLiteral("%1 : %2 n'est pas copié.").arg(error.message(), from));
    }
    // The size is checked once the file is open and before any byte is read.
    if (input->size() > LargestCopiedFile)
        throw SiteFileError(
            QStringLiteral("%1 est trop grand pour un fichier de site : il n'est pas copié.").arg(from));
}

// Hands the source's bytes to write, a piece at a time; the source gives no
// more than the size it had when opened.
void copyBytes(dbase::RegularFile &input, const std::function<void(const QByteArray &)> &write)
{
    // Reads 64 KiB at a time until a read returns nothing.
    for (QByteArray chunk; !(chunk = input.read(64 * 1024)).isEmpty();)
        write(chunk);
}

} // namespace

void copyFile(const QString &from, const QString &to, bool replace)
{
    // Without replace, an existing target is left as it is and no step is reported.
    if (QFileInfo::exists(to) && !replace)
        return;
    std::optional<dbase::RegularFile> input;
    // The source is opened and checked before the staged file exists, so a refused source leaves
    // the target untouched.
    openCopySource(input, from);
    // Staged whole, then renamed over the target, so the target is never half written.
    try {
        dbase::StagedFile output(to);
        copyBytes(*input, [&](const QByteArray &chunk) { output.write(chunk); });
        output.commit();
    } catch (const dbase::DbError &error) {
        throw copyFailure(from, to, error);
    }
    reachStep(to);
}

void copyFileInPlace(const QString &from, const QString &to)
{
    std::optional<dbase::RegularFile> input;
    openCopySource(input, from);
    // The source is checked before the target is removed, so a refused source leaves the target in
    // place.
    removeEntry(to);
    const QByteArray target = QFile::encodeName(to);
    // O_EXCL fails if anything reappeared at the name and O_NOFOLLOW refuses a link, so the new
    // file is never reached through another entry.
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw copyFailure(from, to);
    // One step is reported once the empty file exists and another once its bytes are synced.
    reachStep(to);
    QFile output;
    // The QFile closes fd when destroyed, including when a write throws.
    output.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    try {
        copyBytes(*input, [&](const QByteArray &chunk) {
            // A short write becomes a SiteFileError, which the DbError handler below lets through.
            if (output.write(chunk) != chunk.size())
                throw copyFailure(from, to);
        });
    } catch (const dbase::DbError &error) {
        throw copyFailure(from, to, error);
    }
    // Flushing Qt's buffer first makes fsync cover every byte written.
    if (!output.flush() || ::fsync(fd) != 0)
        throw copyFailure(from, to);
    reachStep(to);
}

void removeEntry(const QString &path)
{
    // A missing entry is no error and still reports its step; unlink also fails on a folder, which
    // is then reported.
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
        const int error = errno;
        throw SiteFileError(
            QStringLiteral("Impossible de supprimer %1 : %2.").arg(path, dbase::FileFailure(path, error, true)));
    }
    reachStep(path);
}

void checkReplaceable(const QString &path)
{
    const QFileInfo entry(path);
    int error = 0;
    // A real folder at the name cannot be replaced by a file; a link to one can, since only the
    // link goes.
    if (entry.isDir() && !entry.isSymLink())
        error = EISDIR;
    else if (::access(QFile::encodeName(entry.absolutePath()).constData(), W_OK | X_OK) != 0)
        error = errno;
    if (error != 0)
        throw SiteFileError(
            QStringLiteral("Impossible d'écrire %1 : %2.").arg(path, dbase::FileFailure(path, error, true)));
}

void renameEntry(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        const int error = errno;
        throw SiteFileError(QStringLiteral("Impossible de renommer %1 en %2 : %3.")
                                .arg(from, to, dbase::FileFailure(to, error, true)));
    }
    reachStep(to);
}

void copyMissing(const QString &fromDir, const QString &toDir, const QStringList &names)
{
    for (const QString &name : names) {
        // A file of any case in toDir counts as present; the source is looked up without regard to
        // case too, and its absence throws.
        if (findNoCase(toDir, name).isEmpty())
            copyFile(sourcePath({fromDir}, name), QDir(toDir).filePath(name), false);
    }
}

namespace {

// A folder itself, not a link to one.
bool isFolder(const QString &path)
{
    struct stat info {};
    // lstat keeps a link to a folder from counting as one, and makes a dangling link count as an
    // existing entry.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool entryExists(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

void moveAbsentEntries(const QString &fromDir, const QString &toDir)
{
    // A folder that cannot be listed lists nothing: it stays, all it holds with it.
    const QStringList names =
        QDir(fromDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        const QString from = dbase::PathInFolder(fromDir, name);
        const QString to = dbase::PathInFolder(toDir, name);
        if (!entryExists(to)) {
            // A rename that fails leaves the entry in fromDir without any error.
            if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
                reachStep(to);
        } else if (isFolder(from) && isFolder(to)) {
            moveAbsentEntries(from, to);
            if (QDir().rmdir(from))
                reachStep(from);
        }
    }
}

QString nextFreeSiteCode(qint64 counter, const std::function<bool(const QString &)> &taken)
{
    QString code;
    do {
        // The counter is incremented before use, so counter itself is never returned: 41 tries
        // "00000042" first. Past 99999999 formatSiteCode throws, which ends the search when every
        // code is taken.
        code = formatSiteCode(++counter);
    } while (taken(code));
    return code;
}

void createFolderFrom(const QStringList &fromDirs, const QString &folder, const QStringList &names)
{
    // Because makePrivateFolder refuses an existing folder, the folder removed on failure is
    // always one this call created.
    makePrivateFolder(folder);
    try {
        for (const QString &name : names)
            copyFile(sourcePath(fromDirs, name), QDir(folder).filePath(name), false);
    } catch (...) {
        // Any exception, not only SiteFileError, removes the folder with the files copied so far.
        QDir(folder).removeRecursively();
        throw;
    }
}

bool deleteFolderFiles(const QString &folder, const QStringList &names)
{
    QStringList failures;
    for (const QString &name : names) {
        const QString path = dbase::PathInFolder(folder, name);
        // A folder at a file's name is not one the program made.
        if (!entryExists(path) || isFolder(path))
            continue;
        try {
            removeEntry(path);
        } catch (const SiteFileError &error) {
            // Failures are gathered so every other file is still tried before the error is thrown.
            failures << error.message();
        }
    }
    // The folder is left in place when any file failed.
    if (!failures.isEmpty())
        throw SiteFileError(failures.join(u'\n'));
    if (!QDir().rmdir(folder)) // only succeeds when no other file is left
        return false;
    reachStep(folder);
    return true;
}

BackupPaths backupPaths(const QString &tableFile, const QString &sitesDir)
{
    // Made absolute first: "/b/site1.dbf" gives memo "/b/site1.dbt" (or an existing "SITE1.DBT")
    // and folder "/b/site1"; a relative name resolves against the current folder.
    const QFileInfo table(QFileInfo(tableFile).absoluteFilePath());
    const QString suffix = table.suffix();
    const QString base = table.completeBaseName();
    // completeBaseName stops at the last dot, so ".dbf" has an empty base and is refused, while
    // "a.b.dbf" keeps "a.b".
    if (suffix.isEmpty() || base.isEmpty())
        throw SiteFileError(QStringLiteral("Le nom de sauvegarde %1 doit avoir une extension.").arg(tableFile));
    if (suffix.compare(QStringLiteral("dbt"), Qt::CaseInsensitive) == 0)
        throw SiteFileError(QStringLiteral("Le nom de sauvegarde %1 est celui d'un fichier mémo.").arg(tableFile));

    BackupPaths paths;
    paths.table = table.filePath();
    // A backup written on FAT media may spell its memo and folder in capitals.
    paths.memo = targetPath(table.absolutePath(), base + QStringLiteral(".dbt"));
    paths.folder = targetPath(table.absolutePath(), base);
    // Both the folder and the table are checked, each resolved through its nearest existing
    // ancestor.
    if (isInside(paths.folder, sitesDir) || isInside(paths.table, sitesDir))
        throw SiteFileError(QStringLiteral("Une sauvegarde ne peut pas être placée dans le dossier des sites."));
    return paths;
}

QStringList missingFiles(const QString &dir, const QStringList &names)
{
    QStringList missing;
    for (const QString &name : names) {
        // The names keep their given order in the result.
        if (findNoCase(dir, name).isEmpty())
            missing << name;
    }
    return missing;
}

} // namespace SiteFiles
