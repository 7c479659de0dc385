/*
 * Turns a failed read or write into a short French cause for the user. Both FileFailure overloads
 * first ask VisibleCause what the file system shows at the path, and only when it finds nothing
 * fall back on the error kind: the QFileDevice error, or an errno through ErrorCause. The same
 * visible situation therefore gives the same message whichever error code came with it.
 */
#include "file_failure.h"

#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <optional>

namespace dbase {

namespace {

// The plain causes, told from the file system.
std::optional<QString> VisibleCause(const QString &path, bool writing)
{
    const QFileInfo info(path);
    // A folder standing where the file should be is told for reads and writes alike.
    if (info.isDir())
        return QStringLiteral("un dossier porte ce nom");
    if (writing) {
        // A missing folder is checked first: without it the file cannot exist and the folder reads
        // as not writable, which would give a misleading cause.
        const QFileInfo folder(info.absolutePath());
        if (!folder.isDir())
            return QStringLiteral("dossier introuvable");
        // Only an existing file can be read-only; a new file needs just a writable folder, checked
        // next.
        if (info.exists() && !info.isWritable())
            return QStringLiteral("fichier en lecture seule");
        if (!folder.isWritable())
            return QStringLiteral("dossier protégé en écriture");
    }
    return std::nullopt;
}

QString DiskError(bool writing)
{
    return writing ? QStringLiteral("erreur d'écriture sur le disque") : QStringLiteral("erreur de lecture sur le disque");
}

} // namespace

// The rest from the kind of failure.
QString FileFailure(const QFileDevice &file, bool writing)
{
    if (const auto cause = VisibleCause(file.fileName(), writing))
        return *cause;
    // A full disk is ResourceError, an open failure counts as refused access, and every other kind
    // becomes the generic disk error for the direction.
    switch (file.error()) {
    case QFileDevice::ResourceError:
        return QStringLiteral("disque plein");
    case QFileDevice::PermissionsError:
    case QFileDevice::OpenError:
        return QStringLiteral("accès refusé");
    default:
        return DiskError(writing);
    }
}

QString FileFailure(const QString &path, int error, bool writing)
{
    if (const auto cause = VisibleCause(path, writing))
        return *cause;
    return ErrorCause(error, writing);
}

QString ErrorCause(int error, bool writing)
{
    switch (error) {
    case ENOSPC:
    // An exceeded quota is shown to the user as a full disk.
    case EDQUOT:
        return QStringLiteral("disque plein");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("accès refusé");
    case ENOENT:
        return QStringLiteral("fichier introuvable");
    case EXDEV:
        // A rename cannot move a file from one file system to another.
        return QStringLiteral("le dossier est sur un autre système de fichiers");
    default:
        return DiskError(writing);
    }
}

} // namespace dbase
