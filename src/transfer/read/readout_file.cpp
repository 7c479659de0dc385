#include "transfer/read/readout_file.h"

#include "platform/dbase/file_failure.h"
#include "site/site_files.h"
#include "transfer/read/readout_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void readFailed(const QString &path, const QString &why)
{
    throw ReadoutFileError(QStringLiteral("Lecture impossible : %1 (%2)").arg(QFileInfo(path).fileName(), why));
}

} // namespace

QString ReadoutFilePath(const QString &siteDir, const QString &fileName)
{
    const QString found = SiteFiles::findNoCase(siteDir, fileName);
    return QDir(siteDir).filePath(found.isEmpty() ? fileName : found);
}

// A log is a file the program wrote itself: opened without following a link
// (it could lead out of the site folder) and without waiting on a FIFO, then
// checked for what it is.
QStringList LoadReadoutLog(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        readFailed(path, QStringLiteral("fichier introuvable"));
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool folder = fd >= 0 && S_ISDIR(info.st_mode);
        if (fd >= 0)
            ::close(fd);
        readFailed(path, folder ? QStringLiteral("un dossier porte ce nom")
                                : QStringLiteral("ce n'est pas un fichier ordinaire"));
    }
    QFile file(path);
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        readFailed(path, dbase::FileFailure(file, false));
    return ReadoutLogLines(bytes);
}

// The bytes go to a new file beside the log, named after it with a dot and
// six letters or digits (a name the site clean-up knows), and that file is
// renamed over the log: the rename replaces a link at its name rather than
// writing through it.
void SaveReadoutLog(const QString &path, const QStringList &lines)
{
    const QByteArray bytes = ReadoutLogBytes(lines);
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    QFile file(path);
    bool written = fd >= 0 && file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) &&
                   file.write(bytes) == bytes.size() && file.flush() && ::fsync(fd) == 0;
    const QString why = written ? QString() : dbase::FileFailure(file, true);
    file.close();
    written = written && std::rename(temporary.constData(), QFile::encodeName(path).constData()) == 0;
    if (!written) {
        if (fd >= 0)
            ::unlink(temporary.constData());
        throw ReadoutFileError(QStringLiteral("Écriture impossible : %1 (%2)")
                                   .arg(QFileInfo(path).fileName(), why.isEmpty() ? dbase::FileFailure(file, true) : why));
    }
}
