#include "save_journal.h"

#include "dberror.h"
#include "dbffile.h"
#include "file_failure.h"
#include "staged_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace dbase {

namespace {

QString fileLabel(const QString &path)
{
    return QFileInfo(path).fileName();
}

// The journal of a save of several tables: one line a file, its name in the
// folder, a tab, and either "-" when the file did not exist before the save,
// or the name of the copy of its former bytes, a tab and the copy's size.
// Its name, as every name the program gives its own files, carries the mark:
// a file of any other name is the installer's (an older release's
// SAUVEGARDE.JNL included, which nothing of the program's names).
const QString JournalName = QString(QStringLiteral("SAUVEGARDE")) + TemporaryMark + QStringLiteral("journal");
const QString UndoSuffix = QString(TemporaryMark) + QStringLiteral("undo");
const QString AbsentFile = QStringLiteral("-");
// Bytes of a name the journal may give: a file name of at most 255 bytes,
// less the suffixes of a copy and of a staged file (32 bytes).
constexpr qsizetype kLongestJournalName = 200;
// A journal names each file of one save once, on a line of at most two names
// and a size (421 bytes): this is over two thousand files, more than any
// folder of tables holds.
constexpr qint64 kLargestJournal = 1024 * 1024;

bool entryExists(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// A folder itself, not a link to one.
bool isFolder(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Removes the entry itself, a link included (never what it points at).
void removeFile(const QString &path)
{
    if (entryExists(path) && ::unlink(QFile::encodeName(path).constData()) != 0)
        throw DbError(DbError::Kind::FileUnreadable,
                      QStringLiteral("Suppression impossible : %1").arg(fileLabel(path)));
}

// Whether the file holds bytes (a regular file, not a link), or is absent
// when bytes is empty.
bool holds(const QString &path, const std::optional<QByteArray> &bytes)
{
    if (!bytes)
        return !entryExists(path);
    try {
        RegularFile file(path, QStringLiteral("%1"), Links::Refused);
        return file.size() == bytes->size() && file.readRest() == *bytes;
    } catch (const DbError &) {
        return false;
    }
}

// One line of the journal: the file, the bytes to put back (none when the
// file is to be removed) and the name of the copy that held them.
struct JournalEntry {
    QString file;
    std::optional<QByteArray> bytes;
    QString copy;
};

// A plain name of a folder's entry, short enough to take the suffixes of a
// staged file.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." &&
           std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c == u'/' || c < u' '; }) &&
           QFile::encodeName(name).size() <= kLongestJournalName;
}

// Reads the journal and every copy it names before anything is changed: a
// line outside the folder, a copy missing, of another size, or no regular
// file refuses the journal whole.
QList<JournalEntry> readJournal(const QDir &folder, const QString &journalPath)
{
    // No folder either: a journal's files are files.
    const auto inFolder = [&](const QString &name) {
        return isPlainName(name) && !isFolder(PathInFolder(folder.path(), name));
    };
    const auto isSize = [](const QString &text) {
        return !text.isEmpty() && text.size() <= 18 && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
                   return c >= u'0' && c <= u'9';
               });
    };
    const auto damagedJournal = [&] {
        return DbError(DbError::Kind::Damaged,
                       QStringLiteral("Journal de sauvegarde endommagé : %1").arg(fileLabel(journalPath)));
    };
    const QByteArray journal = ReadRegularFile(journalPath, QStringLiteral("Journal introuvable : %1"), Links::Refused,
                                               kLargestJournal, QStringLiteral("Journal de sauvegarde endommagé : %1"));
    QList<JournalEntry> entries;
    for (const QString &line : QString::fromUtf8(journal).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u'\t');
        if (parts.size() < 2 || !inFolder(parts[0]))
            throw damagedJournal();
        if (parts.size() == 2 && parts[1] == AbsentFile) {
            entries.append({PathInFolder(folder.path(), parts[0]), std::nullopt, {}});
            continue;
        }
        if (parts.size() != 3 || !inFolder(parts[1]) || !isSize(parts[2]))
            throw damagedJournal();
        const qint64 size = parts[2].toLongLong();
        const QString copy = PathInFolder(folder.path(), parts[1]);
        RegularFile file(copy, QStringLiteral("Copie introuvable : %1"), Links::Refused);
        if (file.size() != size)
            throw DbError(DbError::Kind::Damaged, QStringLiteral("Copie incomplète : %1").arg(fileLabel(copy)));
        RefuseHugeSiteFile(file);
        entries.append({PathInFolder(folder.path(), parts[0]), file.readRest(), parts[1]});
    }
    return entries;
}

// Whether the file has no name but this one (a regular file, not a link).
bool hasOneName(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
}

// The copy of a file that a journal names: a second name of the file itself
// while the file has no other (every change of the program renames a new
// file over it, never writes into it) and the file system allows it, else
// its bytes written anew. A name the installer gave the file may be written
// into: the copy never shares its bytes.
void keepCopy(const QString &file, const QByteArray &bytes, const QString &shownName)
{
    const QString copy = file + UndoSuffix;
    if (!hasOneName(file) || ::link(QFile::encodeName(file).constData(), QFile::encodeName(copy).constData()) != 0)
        WriteFileWhole(copy, bytes, shownName);
}

void reachStep(const QString &path, DbfFile::SaveStep step)
{
    DbfFile::reachSaveStep(path, step);
}

} // namespace

bool SaveJournal::isTemporaryName(const QString &entry, const QStringList &fileNames)
{
    const auto isOf = [&](const QString &name) {
        const QString undo = name + UndoSuffix;
        return IsStagingNameOf(entry, name) || entry.compare(undo, Qt::CaseInsensitive) == 0 ||
               IsStagingNameOf(entry, undo);
    };
    return IsStagingNameOf(entry, JournalName) || std::any_of(fileNames.cbegin(), fileNames.cend(), isOf);
}

SaveJournal::SaveJournal(const QString &folder, QList<FileBefore> before, bool journaled)
    : m_journalPath(PathInFolder(folder, JournalName))
    , m_before(std::move(before))
    , m_journaled(journaled)
{
    if (!m_journaled)
        return;
    QStringList written;
    try {
        QStringList journal;
        for (const auto &[file, bytes] : std::as_const(m_before)) {
            const QString name = QFileInfo(file).fileName();
            if (bytes) {
                keepCopy(file, *bytes, name);
                written.prepend(file + UndoSuffix);
                reachStep(file, DbfFile::SaveStep::UndoKept);
                journal << QStringLiteral("%1\t%2\t%3").arg(name, name + UndoSuffix).arg(bytes->size());
            } else {
                journal << name + u'\t' + AbsentFile;
            }
        }
        // A failure names the journal's file, the one being written.
        WriteFileWhole(m_journalPath, journal.join(u'\n').toUtf8());
        written.prepend(m_journalPath);
        reachStep(m_journalPath, DbfFile::SaveStep::JournalWritten);
    } catch (const DbError &) {
        // The journal first: what stays when a removal fails is left
        // whole for the next start.
        try {
            for (const QString &file : std::as_const(written))
                removeFile(file);
        } catch (const DbError &) {
        }
        throw;
    }
}

void SaveJournal::commit() const
{
    if (!m_journaled)
        return;
    // Without its journal the change is done (or undone); the copies go after it.
    removeFile(m_journalPath);
    reachStep(m_journalPath, DbfFile::SaveStep::JournalRemoved);
    for (const auto &[file, bytes] : m_before) {
        if (bytes) {
            removeFile(file + UndoSuffix);
            reachStep(file, DbfFile::SaveStep::UndoRemoved);
        }
    }
}

QStringList SaveJournal::undo() const
{
    // One the change could not write (read only) is as it was and needs
    // nothing.
    QStringList unrestored;
    for (const auto &[path, bytes] : m_before) {
        if (holds(path, bytes))
            continue;
        try {
            if (bytes)
                WriteFileWhole(path, *bytes);
            else
                removeFile(path);
        } catch (const DbError &) {
            unrestored << fileLabel(path);
        }
    }
    if (unrestored.isEmpty()) {
        try {
            commit();
        } catch (const DbError &) {
            // Left for the next start, which finds every file as it was.
        }
    }
    return unrestored;
}

SaveJournal::NotUndone SaveJournal::notUndone(DbError::Kind kind, const QString &message,
                                              const QStringList &unrestored)
{
    return NotUndone(kind, QStringLiteral("%1 ; fichiers non remis dans leur état précédent : %2")
                             .arg(message, unrestored.join(QStringLiteral(", "))));
}

void SaveJournal::replaceTogether(const QList<std::pair<QString, QString>> &targetsAndReadyFiles,
                                  const std::function<void()> &beforeCommit)
{
    if (targetsAndReadyFiles.isEmpty())
        return;
    const QString firstTarget = targetsAndReadyFiles.first().first;
    QList<FileBefore> before;
    for (const auto &[target, ready] : targetsAndReadyFiles) {
        std::optional<QByteArray> bytes;
        if (entryExists(target))
            bytes = ReadRegularFile(target, QStringLiteral("Fichier introuvable : %1"), Links::Refused,
                                    LargestSiteFile, QStringLiteral("Lecture impossible : %1 (fichier trop grand pour "
                                                                    "un fichier de site)"));
        before.append({target, bytes});
    }
    const SaveJournal journal(QFileInfo(firstTarget).path(), before, true);

    try {
        for (const auto &[target, ready] : targetsAndReadyFiles) {
            if (std::rename(QFile::encodeName(ready).constData(), QFile::encodeName(target).constData()) != 0) {
                const int error = errno;
                throw DbError(DbError::Kind::FileUnreadable, QStringLiteral("Écriture impossible : %1 (%2)")
                                                                 .arg(fileLabel(target), FileFailure(target, error, true)));
            }
            reachStep(target, DbfFile::SaveStep::FileReplaced);
        }
        if (beforeCommit)
            beforeCommit();
    } catch (const UserError &error) {
        const QStringList unrestored = journal.undo();
        if (unrestored.isEmpty())
            throw;
        const auto *dbError = dynamic_cast<const DbError *>(&error);
        throw notUndone(dbError ? dbError->kind() : DbError::Kind::FileUnreadable, error.message(), unrestored);
    }
    journal.commit();
}

void SaveJournal::finishInterrupted(const QString &folderPath, const QStringList &fileNames)
{
    const QDir folder(folderPath);
    const QString journalPath = PathInFolder(folderPath, JournalName);
    // A folder at the journal's name is no save of the program's: it writes
    // its journal as a file, and cannot while a folder is there.
    if (entryExists(journalPath) && !isFolder(journalPath)) {
        // The copies are written before the journal, which is renamed into
        // place whole before any table changes, and removed after it.
        const QList<JournalEntry> entries = readJournal(folder, journalPath);
        for (const JournalEntry &entry : entries) {
            if (holds(entry.file, entry.bytes))
                continue;
            if (entry.bytes)
                WriteFileWhole(entry.file, *entry.bytes);
            else
                removeFile(entry.file);
        }
        removeFile(journalPath);
        // The copies the journal named for their files, by the names the
        // program gives them, are its own, unless a line put one back.
        const auto isFileOfJournal = [&](const QString &name) {
            return std::any_of(entries.cbegin(), entries.cend(),
                               [&](const JournalEntry &entry) { return fileLabel(entry.file) == name; });
        };
        for (const JournalEntry &entry : entries) {
            if (!entry.copy.isEmpty() && entry.copy == fileLabel(entry.file) + UndoSuffix &&
                !isFileOfJournal(entry.copy))
                removeFile(PathInFolder(folderPath, entry.copy));
        }
    }
    removeTemporaryFiles(folderPath, fileNames);
}

void SaveJournal::discardInterrupted(const QString &folderPath, const QStringList &fileNames)
{
    // The journal first: copies left by a removal that fails are then mere
    // leftovers to the next start, not a save to undo. A journal that cannot
    // go (a folder at its name) keeps no leftover.
    try {
        removeFile(PathInFolder(folderPath, JournalName));
    } catch (const DbError &) {
    }
    try {
        removeTemporaryFiles(folderPath, fileNames);
    } catch (const DbError &) {
    }
}

void SaveJournal::recordRemoval(const QString &recordPath, const QStringList &names)
{
    QStringList record;
    for (const QString &name : names)
        record << name + u'\t' + AbsentFile;
    WriteFileWhole(recordPath, record.join(u'\n').toUtf8());
    reachStep(recordPath, DbfFile::SaveStep::JournalWritten);
}

std::optional<QStringList> SaveJournal::recordedRemoval(const QString &recordPath)
{
    if (!entryExists(recordPath))
        return std::nullopt;
    const QString damaged = QStringLiteral("Journal de suppression endommagé : %1");
    const QByteArray record =
        ReadRegularFile(recordPath, QStringLiteral("Journal introuvable : %1"), Links::Refused, kLargestJournal, damaged);
    QStringList names;
    for (const QString &line : QString::fromUtf8(record).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u'\t');
        if (parts.size() != 2 || parts[1] != AbsentFile || !isPlainName(parts[0]))
            throw DbError(DbError::Kind::Damaged, damaged.arg(fileLabel(recordPath)));
        names << parts[0];
    }
    return names;
}

void SaveJournal::removeTemporaryFiles(const QString &folderPath, const QStringList &fileNames)
{
    // The tables found in the folder are written there too.
    QStringList written = fileNames;
    const QStringList names = QDir(folderPath).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (name.endsWith(QStringLiteral(".DBF"), Qt::CaseInsensitive))
            written << name << name.chopped(1) + (name.back().isLower() ? u't' : u'T');
    }
    // Each one that can go goes; the first failure is told once all are tried.
    std::optional<DbError> failure;
    for (const QString &name : names) {
        try {
            if (isTemporaryName(name, written))
                removeFile(PathInFolder(folderPath, name));
        } catch (const DbError &error) {
            if (!failure)
                failure = error;
        }
    }
    if (failure)
        throw *failure;
}

} // namespace dbase
