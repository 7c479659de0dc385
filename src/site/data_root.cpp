#include "site/data_root.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString sitesName = QStringLiteral("sites");

// Copies the tree under `source` into the new folder `target`. Folders are
// private to the user and files readable and writable by the user only: the
// tables hold site passwords and pass phrases.
bool copyTree(const QString &source, const QString &target)
{
    if (!QDir().mkpath(target))
        return false;
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDirIterator it(source, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString destination = QDir(target).filePath(entry.fileName());
        if (entry.isDir()) {
            if (!copyTree(entry.filePath(), destination))
                return false;
        } else {
            if (!QFile::copy(entry.filePath(), destination))
                return false;
            if (!QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner))
                return false;
        }
    }
    return true;
}

QString withTrailingSlash(const QString &folder)
{
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    return clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');
}

} // namespace

QString InstalledTemplateFolder(const QString &executableFolder)
{
    return QDir::cleanPath(QDir(executableFolder).filePath(QStringLiteral(VARNELIS_TEMPLATE_FROM_BIN)));
}

QString ResolveDataRoot(const QString &executableFolder, const QString &userDataFolder,
                        const QString &installedTemplate)
{
    if (QFileInfo(QDir(executableFolder).filePath(sitesName)).isDir())
        return withTrailingSlash(executableFolder);

    const QDir userRoot(userDataFolder);
    const QString sites = userRoot.filePath(sitesName);
    if (QFileInfo(sites).isDir())
        return withTrailingSlash(userDataFolder);

    if (!QFileInfo(installedTemplate).isDir())
        throw DataRootError(QStringLiteral("Le modèle des sites installé est introuvable : %1").arg(installedTemplate));
    // Copy beside the final name and rename, so that an interrupted first
    // start never leaves a half-filled "sites".
    const QString partial = userRoot.filePath(QStringLiteral("sites.partial"));
    QDir(partial).removeRecursively();
    if (!copyTree(installedTemplate, partial) || !QDir().rename(partial, sites)) {
        QDir(partial).removeRecursively();
        throw DataRootError(QStringLiteral("Impossible de copier le modèle des sites dans %1.").arg(userDataFolder));
    }
    return withTrailingSlash(userDataFolder);
}

QString ProgramDataRoot()
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    return ResolveDataRoot(executableFolder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                           InstalledTemplateFolder(executableFolder));
}

InstanceLock::InstanceLock(int descriptor)
    : m_descriptor(descriptor)
{
}

InstanceLock::~InstanceLock()
{
    ::close(m_descriptor);
}

// The lock is the system's lock on the open file, not the file's presence:
// nothing is left to judge stale after a crash, and the file need not reach
// the disk before the program goes on. It is never removed, since removing
// it would let a later instance lock a new file while another still holds
// the old one.
std::unique_ptr<InstanceLock> TakeInstanceLock(const QString &dataRoot)
{
    const QByteArray path = QFile::encodeName(QDir(dataRoot).filePath(QStringLiteral("parametrage.lock")));
    const int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
            if (::ftruncate(descriptor, 0) == 0 &&
                ::write(descriptor, holder.constData(), holder.size()) == holder.size())
                return std::make_unique<InstanceLock>(descriptor);
        } else if (errno == EWOULDBLOCK) {
            ::close(descriptor);
            return nullptr;
        }
        ::close(descriptor);
    }
    throw DataRootError(QStringLiteral("Le programme ne peut pas démarrer : le dossier des données %1 "
                                       "est introuvable ou n'est pas accessible en écriture.")
                            .arg(QDir::toNativeSeparators(dataRoot)));
}
