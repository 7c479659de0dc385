#pragma once

// Faults of the file system that the tests bring about on purpose: a full
// disk, a file its reader may not open, a file of gigabytes. The first two
// run the work in a forked child (a mount namespace of its own, another user)
// and hand back what it told.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace filefaults {

// Exit statuses of the child besides 0.
constexpr int kNotHere = 1;   // the fault cannot be made on this machine
constexpr int kWorkThrew = 2; // told stays empty, which no test expects

inline bool writeWhole(const char *path, const QByteArray &bytes)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    if (fd >= 0)
        ::close(fd);
    return written;
}

// Runs work in a forked child once `prepare` has set the child up; gives
// what work told, or nothing when prepare could not.
inline std::optional<QString> toldByChild(const std::function<bool()> &prepare, const std::function<QString()> &work)
{
    int message[2];
    if (::pipe(message) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(message[0]);
        if (!prepare())
            ::_exit(kNotHere);
        QByteArray told;
        try {
            told = work().toUtf8();
        } catch (...) {
            ::_exit(kWorkThrew);
        }
        ::_exit(::write(message[1], told.constData(), size_t(told.size())) == told.size() ? 0 : kWorkThrew);
    }
    ::close(message[1]);
    QByteArray told;
    char chunk[4096];
    for (ssize_t length; (length = ::read(message[0], chunk, sizeof chunk)) > 0;)
        told.append(chunk, length);
    ::close(message[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNotHere)
        return std::nullopt;
    return QString::fromUtf8(told);
}

// Gives this process mounts of its own, as root or through a user namespace
// that maps its user to root.
inline bool privateMounts()
{
    if (::unshare(CLONE_NEWNS) != 0) {
        const QByteArray uid = QByteArray::number(::getuid());
        const QByteArray gid = QByteArray::number(::getgid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeWhole("/proc/self/setgroups", "deny") ||
            !writeWhole("/proc/self/uid_map", "0 " + uid + " 1") ||
            !writeWhole("/proc/self/gid_map", "0 " + gid + " 1"))
            return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

} // namespace filefaults

// Runs work in a child on `folder` made a file system of `bytes` (a tmpfs
// seen by that child alone); gives what work told (empty when it threw), or
// nothing when no such file system can be made here (the test skips).
inline std::optional<QString> InSmallFileSystem(const QString &folder, qint64 bytes,
                                                const std::function<QString()> &work)
{
    const auto mount = [&] {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        return filefaults::privateMounts() &&
               ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
    };
    return filefaults::toldByChild(mount, work);
}

// Runs work in a child as a user without privileges, for whom a file of mode
// 000 cannot be opened (root opens it); nothing when that user cannot be taken.
inline std::optional<QString> AsPlainUser(const std::function<QString()> &work)
{
    const auto dropRoot = [] {
        constexpr uid_t Nobody = 65534;
        return ::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setresgid(Nobody, Nobody, Nobody) == 0 &&
                                    ::setresuid(Nobody, Nobody, Nobody) == 0);
    };
    return filefaults::toldByChild(dropRoot, work);
}

// Makes path a file of `bytes` that holds no block (a sparse file costs no
// disk).
inline bool MakeSparseFile(const QString &path, qint64 bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const bool made = fd >= 0 && ::ftruncate(fd, bytes) == 0;
    if (fd >= 0)
        ::close(fd);
    return made;
}

// The most memory this process has held so far, in bytes.
inline qint64 PeakMemory()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

// The most memory that work made this process hold beyond what it held
// before, in bytes. The system's record of the peak is first brought down to
// the present where it allows it, so that a peak an earlier test reached
// hides nothing; where it does not, growth below that peak goes unseen.
inline qint64 PeakMemoryGrowth(const std::function<void()> &work)
{
    const auto statusBytes = [](const QByteArray &field) {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(field))
                return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
        return qint64(-1);
    };
    const bool peakReset = filefaults::writeWhole("/proc/self/clear_refs", "5");
    const qint64 before = statusBytes(peakReset ? "VmRSS:" : "VmHWM:");
    work();
    return statusBytes("VmHWM:") - before;
}
