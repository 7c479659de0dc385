#pragma once

#include "dberror.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace dbase {

// A change of several files of one folder that a crash leaves all old or all
// new: a save of several tables (DbfFile::saveTogether), or files put in
// place together (replaceTogether). Before the first file changes, a copy of
// each one that exists and a journal naming them all are written beside
// them; the journal goes once every file has changed, then the copies. A
// crash between the two is undone by finishInterrupted, which puts back each
// file the journal names from its copy.
class SaveJournal {
public:
    // A file of the change as it was before it: its bytes, or none when it
    // did not exist.
    using FileBefore = std::pair<QString, std::optional<QByteArray>>;

    // Begins the change of the files `before`: with `journaled`, their copies
    // and the journal are written in `folder`, which holds them all; without
    // (files of several folders), they are put back only while the program
    // runs. A failure (a full disk, a folder that cannot be written) names
    // the file being written (a copy by its file's name), and what was
    // written for the change goes at once: no file has changed yet.
    SaveJournal(const QString &folder, QList<FileBefore> before, bool journaled);

    // Every file has changed: the journal goes, then the copies.
    void commit() const;
    // After a failure, the files that changed get their bytes back, and the
    // journal goes once they all have. Gives the names of the files not put
    // back (the journal then stays, for the next start).
    QStringList undo() const;
    // The error of a change that could not be undone whole: the failure's
    // message, and the files not put back.
    class NotUndone : public DbError {
    public:
        using DbError::DbError;
    };
    static NotUndone notUndone(DbError::Kind kind, const QString &message, const QStringList &unrestored);

    // Puts files of one folder in place together under the same journal:
    // each pair is a target of the folder and a ready file of the program's
    // on the same file system, renamed over it. A copy of every target that
    // exists (each must be a regular file) and the journal are written
    // first; `beforeCommit`, a change elsewhere that goes with the files,
    // runs once they are all in place, and the journal goes last. Until
    // then a crash is undone by finishInterrupted, and a failure puts
    // every target back before it is thrown. Nothing else of the folder is
    // read or changed.
    static void replaceTogether(const QList<std::pair<QString, QString>> &targetsAndReadyFiles,
                                const std::function<void()> &beforeCommit = {});

    // What a crash left in a folder of tables: a journaled change is undone
    // (each file as it was before; a journal that names a copy missing,
    // incomplete or not a regular file is refused whole, before anything
    // changes), and the temporary files of the program's writes are
    // removed. fileNames are the files written in the folder besides its
    // tables. Run when the program starts and when it opens a site.
    static void finishInterrupted(const QString &folder, const QStringList &fileNames = {});
    // What changes left in a folder whose files are being deleted: the
    // journal, unread (nothing needs putting back), and the temporary files
    // of the program's writes, fileNames as above. What cannot be removed
    // stays, as the folder's other files do.
    static void discardInterrupted(const QString &folder, const QStringList &fileNames = {});

    // A removal of files of a folder that a crash may cut short (a site's
    // deletion) records the exact names it is to remove before the first
    // goes, and is finished by those names alone, never by a lookup that
    // could take an installer's file of a like name for the program's. The
    // record, at a marked name the caller chooses, holds a journal's lines
    // of files absent after it, written whole and synced.
    static void recordRemoval(const QString &recordPath, const QStringList &names);
    // The names a removal's record holds; nullopt when there is none.
    // DbError when it does not hold together (a line that is no removal, a
    // name of another folder): it is then refused whole.
    static std::optional<QStringList> recordedRemoval(const QString &recordPath);

    // Whether entry is a name that only a write in progress gives a file of
    // fileNames, or of the journal: the temporary file of a StagedFile, the
    // copy a change keeps, and that copy's temporary file, each with the
    // temporary mark (staged_file.h) after the file's name.
    static bool isTemporaryName(const QString &entry, const QStringList &fileNames);

private:
    QString m_journalPath;
    QList<FileBefore> m_before;
    bool m_journaled = false;

    static void removeTemporaryFiles(const QString &folder, const QStringList &fileNames);
};

} // namespace dbase
