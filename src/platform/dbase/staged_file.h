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
// named after its original); what was staged is removed unless committed.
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

// Reads a file whole; DbError FileMissing with missingMessage (its %1 the
// file's name) when it does not exist, and FileUnreadable when it is no
// regular file (a FIFO or a device is never read, and with Links::Refused a
// link is not followed).
enum class Links { Followed, Refused };
QByteArray ReadRegularFile(const QString &path, const QString &missingMessage, Links links = Links::Followed);

// The steps of every StagedFile, in their order, for the tests that stop the
// program between two of them or make one fail (an observer that throws).
enum class FileStep { Created, Written, Synced, Renamed };
using FileStepObserver = std::function<void(const QString &path, FileStep step)>;
void SetFileStepObserver(FileStepObserver observer); // empty: none

} // namespace dbase
