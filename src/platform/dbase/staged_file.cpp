/*
 * Writes a file by staging it. StagedFile opens a new file beside the target, named after the
 * target with the temporary mark and six random letters, writes the bytes into it, syncs it and
 * renames it over the target, so the target holds either its old bytes or all of the new ones. A
 * failure closes and unlinks the staging file before throwing DbError, and the destructor does the
 * same for a file never committed. RegularFile opens an existing file, checks that it is a regular
 * file and reads at most the size it had when opened. A settable observer is told of each step
 * reached.
 */
#include "staged_file.h"

#include "dberror.h"
#include "file_failure.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dbase {

namespace {

constexpr int kStagingLetters = 6;
constexpr int kStagingAttempts = 100;

FileStepObserver &stepObserver()
{
    // This stays empty until SetFileStepObserver sets it, and reachStep does nothing while it is
    // empty.
    static FileStepObserver observer;
    return observer;
}

void reachStep(const QString &path, FileStep step)
{
    if (stepObserver())
        stepObserver()(path, step);
}

QString stagingName(const QString &path)
{
    // sizeof counts the terminating zero, hence the minus one below, which leaves 62 characters to
    // choose from.
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = path + TemporaryMark;
    for (int i = 0; i < kStagingLetters; ++i)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return name;
}

QString fileLabel(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

StagedFile::StagedFile(const QString &path, const QString &shownName)
    : m_path(path)
    , m_shownName(shownName.isEmpty() ? fileLabel(path) : shownName)
{
}

StagedFile::~StagedFile()
{
    discard();
}

void StagedFile::fail(int error)
{
    discard();
    // A folder at the name is the user's to move: it is told by its own name.
    const QString name = QFileInfo(m_path).isDir() ? fileLabel(m_path) : m_shownName;
    throw DbError(DbError::Kind::FileUnreadable,
                  QStringLiteral("Écriture impossible : %1 (%2)").arg(name, FileFailure(m_path, error, true)));
}

void StagedFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // The unlink happens only while a descriptor is open; after commit m_fd is -1, so the
        // renamed file is never removed.
        m_fd = -1;
        ::unlink(QFile::encodeName(m_temporary).constData());
    }
}

void StagedFile::open()
{
    if (isOpen())
        return;
    // A file its owner has made read-only stays as it is, although the
    // rename could replace it.
    struct stat target {};
    const QByteArray path = QFile::encodeName(m_path);
    // Only an existing regular file that cannot be written is refused; a missing target is created
    // by the rename.
    if (::lstat(path.constData(), &target) == 0 && S_ISREG(target.st_mode) && ::access(path.constData(), W_OK) != 0)
        fail(errno);
    // O_EXCL refuses a name that already exists, so a clash draws new letters; attempts run from 0
    // to kStagingAttempts, 101 in all, before EEXIST is thrown.
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_temporary = stagingName(m_path);
        m_fd = ::open(QFile::encodeName(m_temporary).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (m_fd < 0 && (errno != EEXIST || attempt == kStagingAttempts))
            fail(errno);
    }
    reachStep(m_path, FileStep::Created);
}

void StagedFile::write(const QByteArray &bytes)
{
    open();
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        // A write that stores zero bytes while data is left is told as a full disk.
        if (written <= 0)
            fail(written < 0 ? errno : ENOSPC);
        done += written;
    }
    reachStep(m_path, FileStep::Written);
}

void StagedFile::commit()
{
    open();
    // The bytes reach the disk before the rename makes them the file's.
    if (::fsync(m_fd) != 0)
        fail(errno);
    reachStep(m_path, FileStep::Synced);
    // rename() replaces the file, or a link in its place, in one step.
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_path).constData()) != 0)
        fail(errno);
    ::close(m_fd);
    // The descriptor is cleared so that discard, run by the destructor, neither closes it again
    // nor unlinks the staging name.
    m_fd = -1;
    reachStep(m_path, FileStep::Renamed);
}

void WriteFileWhole(const QString &path, const QByteArray &bytes, const QString &shownName)
{
    StagedFile file(path, shownName);
    file.write(bytes);
    file.commit();
}

QString PathInFolder(const QString &folder, const QString &name)
{
    // Only one slash goes between the folder and the name, so "/data/" and "/data" both give
    // "/data/A.DBF" for "A.DBF".
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

bool IsStagingNameOf(const QString &entry, const QString &fileName)
{
    // The length must match exactly: a 5-character name takes 5 characters, the mark and 6 more.
    // The prefix is compared without case, and the tail must be letters or digits.
    if (entry.size() != fileName.size() + TemporaryMark.size() + kStagingLetters ||
        !entry.startsWith(fileName + TemporaryMark, Qt::CaseInsensitive))
        return false;
    for (const QChar c : entry.last(kStagingLetters)) {
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

RegularFile::RegularFile(const QString &path, const QString &missingMessage, Links links)
    : m_path(path)
{
    // Opened without waiting on a FIFO, then checked for what it is.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::Refused ? O_NOFOLLOW : 0);
    m_fd = ::open(QFile::encodeName(path).constData(), flags);
    const int error = m_fd < 0 ? errno : 0;
    // ENOENT gives FileMissing with the caller's message, whose %1 is filled with the file name.
    if (m_fd < 0 && error == ENOENT)
        throw DbError(DbError::Kind::FileMissing, missingMessage.arg(fileLabel(path)));
    // A link refused is told as what it is, not as a failure to open.
    if (m_fd < 0 && error != ELOOP)
        throw DbError(DbError::Kind::FileUnreadable, QStringLiteral("Lecture impossible : %1 (%2)")
                                                         .arg(fileLabel(path), FileFailure(path, error, false)));
    struct stat info {};
    // When m_fd is still below zero here, the error was ELOOP and is told as not a regular file; a
    // directory is given its own reason.
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const QString why = m_fd >= 0 && S_ISDIR(info.st_mode) ? QStringLiteral("un dossier porte ce nom")
                                                               : QStringLiteral("ce n'est pas un fichier ordinaire");
        if (m_fd >= 0)
            ::close(m_fd);
        throw DbError(DbError::Kind::FileUnreadable, QStringLiteral("Lecture impossible : %1 (%2)").arg(fileLabel(path), why));
    }
    // The size is fixed at open, so reads never go past it even if the file grows.
    m_size = info.st_size;
}

RegularFile::~RegularFile()
{
    ::close(m_fd);
}

QByteArray RegularFile::read(qint64 length)
{
    // The read is bounded by what is left of the opened size: a length of 100 with 40 bytes left
    // reads 40, and a negative length reads none.
    QByteArray bytes(qBound<qint64>(0, length, m_size - m_position), Qt::Uninitialized);
    bytes.truncate(readInto(bytes.data(), bytes.size()));
    return bytes;
}

void RegularFile::appendRest(QByteArray &bytes)
{
    const qsizetype start = bytes.size();
    bytes.resize(start + (m_size - m_position));
    bytes.truncate(start + readInto(bytes.data() + start, bytes.size() - start));
}

qint64 RegularFile::readInto(char *buffer, qint64 length)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::read(m_fd, buffer + done, size_t(length - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw DbError(DbError::Kind::FileUnreadable,
                          QStringLiteral("Lecture impossible : %1 (%2)")
                              .arg(fileLabel(m_path), FileFailure(m_path, errno, false)));
        if (got == 0) // shortened meanwhile
            break;
        done += got;
    }
    m_position += done;
    return done;
}

void RefuseHugeSiteFile(const RegularFile &file)
{
    if (file.size() > LargestSiteFile)
        throw DbError(DbError::Kind::Damaged, QStringLiteral("Lecture impossible : %1 (fichier trop grand pour un "
                                                             "fichier de site)")
                                                  .arg(fileLabel(file.path())));
}

QByteArray ReadRegularFile(const QString &path, const QString &missingMessage, Links links, qint64 largest,
                           const QString &tooLongMessage)
{
    RegularFile file(path, missingMessage, links);
    // This is checked against the size at open, before any byte is read.
    if (file.size() > largest)
        throw DbError(DbError::Kind::Damaged, tooLongMessage.arg(fileLabel(path)));
    return file.readRest();
}

void SetFileStepObserver(FileStepObserver observer)
{
    stepObserver() = std::move(observer);
}

} // namespace dbase
