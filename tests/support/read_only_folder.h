#pragma once

// Work run where a folder cannot be written: in a child process to which the
// folder is read only. Root, whom no mode stops, acts there as the user
// nobody, who is given the folder and its files (and a way to it).

#include "platform/dbase/user_error.h"
#include "support/crash_child.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// The message of the UserError that work throws in that child; empty when it
// throws none, "(child failed)" when the child could not run it.
inline QString FailureInReadOnlyFolder(const QString &folder, const std::function<void()> &work)
{
    const passwd *nobody = ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
    if (::geteuid() == 0 && !nobody)
        return QStringLiteral("(child failed)");
    if (nobody) {
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            ::chown(QFile::encodeName(QDir(folder).filePath(name)).constData(), nobody->pw_uid, nobody->pw_gid);
        ::chown(QFile::encodeName(folder).constData(), nobody->pw_uid, nobody->pw_gid);
        // The temporary folders on the way are private to root.
        for (QString up = QFileInfo(folder).absolutePath(); up != QDir::rootPath(); up = QFileInfo(up).absolutePath())
            QFile::setPermissions(up, QFile::permissions(up) | QFile::ExeOther);
    }
    ::chmod(QFile::encodeName(folder).constData(), 0500);

    int message[2];
    if (::pipe(message) != 0)
        return QStringLiteral("(child failed)");
    const ChildEnd end = runInChild([&] {
        ::close(message[0]);
        if (nobody && (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0))
            ::_exit(4);
        try {
            work();
        } catch (const UserError &error) {
            const QByteArray text = error.message().toUtf8();
            if (::write(message[1], text.constData(), size_t(text.size())) != text.size())
                ::_exit(5);
        }
    });
    ::close(message[1]);
    QByteArray told(4096, '\0');
    const ssize_t length = ::read(message[0], told.data(), size_t(told.size()));
    ::close(message[0]);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    if (end != ChildEnd::Finished)
        return QStringLiteral("(child failed)");
    told.truncate(qMax<ssize_t>(length, 0));
    return QString::fromUtf8(told);
}
