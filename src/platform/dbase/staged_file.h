#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace dbase {

// The mark of every temporary name the program gives: the file's name, this
// mark, then a tag (six letters or digits for a staged file, "undo" for the
// copy a save keeps). An installer's own copies beside the site's files
// (HISTO.TXT.241215, DEST.DBF.backup) never carry it, so the clean-up that
// removes the program's leftovers leaves them alone.
inline constexpr QLatin1String TemporaryMark(".~varnelis-");

// A file written whole or not at all: its bytes go to a new file beside it,
// under its name followed by the temporary mark and six letters or digits,
// are synced to disk, and that file is then renamed over it. A link at the
// file's name is replaced, never written through, and the temporary file is always made
// anew, for its owner only. An existing file that may not be written (read
// only) is left alone. Failures are DbError "Écriture impossible : NAME
// (cause)", NAME the file's name or the one the user knows it by (a copy is
// named after its original), but a folder at the file's name is named
// itself; what was staged is removed unless committed.
class StagedFile {
public:
    explicit StagedFile(const QString &path, const QString &shownName = {});
    ~StagedFile();
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    QString path() const { return m_path; }
    // Makes the temporary file; write() makes it too.
    void open();
    bool isOpen() const { return m_fd >= 0; }
    void write(const QByteArray &bytes);
    // Syncs the bytes and renames them over the file.
    void commit();

private:
    QString m_path;
    QString m_shownName;
    QString m_temporary;
    int m_fd = -1;

    [[noreturn]] void fail(int error);
    void discard();
};

// Writes the whole file through a StagedFile.
void WriteFileWhole(const QString &path, const QByteArray &bytes, const QString &shownName = {});

// The path of the entry `name` of folder. QDir::filePath would take a name
// that starts with ':' for a path of Qt's resources, outside the folder.
QString PathInFolder(const QString &folder, const QString &name);

// Whether entry is a name a StagedFile gives while it writes fileName (the
// names compared without regard to case, as files are looked up).
bool IsStagingNameOf(const QString &entry, const QString &fileName);

// A file that comes from outside (a table, a journal, its copies, a log),
// opened for reading without waiting on a FIFO and checked for what it is:
// DbError FileMissing with missingMessage (its %1 the file's name) when it
// does not exist, and FileUnreadable with the cause when it cannot be opened
// or is no regular file (a FIFO or a device is never read, and with
// Links::Refused a link is not followed). Its size is known before a byte is
// read, so that a file longer than it should be is refused at once.
enum class Links { Followed, Refused };
class RegularFile {
public:
    RegularFile(const QString &path, const QString &missingMessage, Links links = Links::Followed);
    ~RegularFile();
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    QString path() const { return m_path; }
    // The size the file had when it was opened.
    qint64 size() const { return m_size; }
    // The next bytes, `length` at most, never past that size (a file that
    // grows meanwhile costs nothing more).
    QByteArray read(qint64 length);
    // The bytes not read yet.
    QByteArray readRest() { return read(m_size - m_position); }
    // The same, added at the end of bytes without a copy of their own.
    void appendRest(QByteArray &bytes);

private:
    // Reads `length` bytes at most into buffer; how many were read.
    qint64 readInto(char *buffer, qint64 length);

    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
    qint64 m_position = 0;
};

// The largest file of a site that the program reads or writes whole: a
// table, a memo file, the copy a save keeps. A site's largest tables hold a
// few hundred rows, some hundred kilobytes, and the sites folder's tables one
// row a site: no real site comes near it.
inline constexpr qint64 LargestSiteFile = 64 * 1024 * 1024;

// DbError Damaged "Lecture impossible : NAME (fichier trop grand pour un
// fichier de site)" when file is larger than LargestSiteFile: checked when it
// is opened, before a byte of it is read.
void RefuseHugeSiteFile(const RegularFile &file);

// Reads a RegularFile whole; DbError Damaged with tooLongMessage (its %1 the
// file's name) when it is longer than `largest`, before a byte is read.
QByteArray ReadRegularFile(const QString &path, const QString &missingMessage, Links links, qint64 largest,
                           const QString &tooLongMessage);

// The steps of every StagedFile, in their order, for the tests that stop the
// program between two of them or make one fail (an observer that throws).
enum class FileStep { Created, Written, Synced, Renamed };
using FileStepObserver = std::function<void(const QString &path, FileStep step)>;
void SetFileStepObserver(FileStepObserver observer); // empty: none

} // namespace dbase
