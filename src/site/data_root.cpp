#include "site/data_root.h"

#include "platform/dbase/file_failure.h"
#include "platform/dbase/staged_file.h"
#include "site/site_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString sitesName = QStringLiteral("sites");

// Whether anything, a link included, has this path.
bool entryExists(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Why a folder could not be read, in the user's words.
QString folderFailure(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("accès refusé");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("dossier introuvable");
    default:
        return QStringLiteral("erreur de lecture sur le disque");
    }
}

// The names of a folder's entries, hidden ones too, sorted. A folder that
// cannot be listed or gone through is refused, naming it and the cause:
// read as empty, it would make an empty copy that no later start mends.
QStringList folderEntries(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    const auto unreadable = [&](int error) {
        return SiteFiles::SiteFileError(
            QStringLiteral("le dossier %1 ne peut pas être lu (%2).").arg(folder, folderFailure(error)));
    };
    if (::access(path.constData(), R_OK | X_OK) != 0)
        throw unreadable(errno);
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        throw unreadable(errno);
    QStringList names;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry)
            break;
        const QString name = QFile::decodeName(entry->d_name);
        if (name != u"." && name != u"..")
            names << name;
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0)
        throw unreadable(error);
    names.sort();
    return names;
}

// Copies the template folder `source` into the new folder `target`, every
// entry by its path (hidden ones too; a name may start with ':', which QDir
// would take for a path of Qt's resources). Folders are private to the user
// and files readable and writable by the user only: the tables hold site
// passwords and pass phrases. A link is never followed (one to a parent
// folder would copy the tree into itself) and, like anything else that is
// neither a file nor a folder, refused by its name.
void copyTree(const QString &source, const QString &target)
{
    const QStringList names = folderEntries(source);
    SiteFiles::makePrivateFolder(target);
    for (const QString &name : names) {
        const QString from = dbase::PathInFolder(source, name);
        const QString to = dbase::PathInFolder(target, name);
        struct stat entry {};
        if (::lstat(QFile::encodeName(from).constData(), &entry) != 0)
            throw SiteFiles::SiteFileError(QStringLiteral("%1 est introuvable.").arg(from));
        if (S_ISLNK(entry.st_mode))
            throw SiteFiles::SiteFileError(QStringLiteral("%1 est un lien : il n'est pas suivi.").arg(from));
        if (S_ISDIR(entry.st_mode))
            copyTree(from, to);
        else if (S_ISREG(entry.st_mode))
            SiteFiles::copyFile(from, to, true);
        else
            throw SiteFiles::SiteFileError(QStringLiteral("%1 n'est ni un fichier ni un dossier.").arg(from));
    }
}

// The folders on the way to `folder` that do not exist yet, itself first.
QStringList missingFolders(const QString &folder)
{
    QStringList missing;
    for (QString path = QDir::cleanPath(QDir(folder).absolutePath()); !entryExists(path);
         path = QFileInfo(path).path())
        missing << path;
    return missing;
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

    // A template that cannot be reached for want of rights is told as such by the copy.
    struct stat templateInfo {};
    const int found = ::stat(QFile::encodeName(installedTemplate).constData(), &templateInfo);
    if ((found != 0 && (errno == ENOENT || errno == ENOTDIR)) || (found == 0 && !S_ISDIR(templateInfo.st_mode)))
        throw DataRootError(QStringLiteral("Le modèle des sites installé est introuvable : %1").arg(installedTemplate));
    // Copy beside the final name, under the program's mark, and rename, so
    // that an interrupted first start never leaves a half-filled "sites".
    // A copy that fails leaves nothing, not even the folders made for it:
    // the next start copies again.
    const QString partial = userRoot.filePath(sitesName + dbase::TemporaryMark + QStringLiteral("partial"));
    const QStringList made = missingFolders(userDataFolder);
    const auto failed = [&](const QString &cause) {
        QDir(partial).removeRecursively();
        for (const QString &folder : made)
            QDir().rmdir(folder);
        return DataRootError(QStringLiteral("Impossible de copier le modèle des sites dans %1 : %2")
                                 .arg(QDir::toNativeSeparators(userDataFolder), cause));
    };
    QDir(partial).removeRecursively();
    if (!QDir().mkpath(userDataFolder))
        throw failed(QStringLiteral("le dossier ne peut pas être créé."));
    try {
        copyTree(installedTemplate, partial);
    } catch (const SiteFiles::SiteFileError &error) {
        throw failed(error.message());
    }
    if (!QDir().rename(partial, sites))
        throw failed(QStringLiteral("%1 ne peut pas être renommé en %2.").arg(partial, sites));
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
// the old one. Anything but a regular file at its name (a link, a FIFO, a
// folder) is neither followed nor waited on, and is told for what it is.
std::unique_ptr<InstanceLock> TakeInstanceLock(const QString &dataRoot)
{
    const QString path = dbase::PathInFolder(dataRoot, QStringLiteral("parametrage.lock"));
    const auto refused = [&](const QString &cause) {
        return DataRootError(QStringLiteral("Le programme ne peut pas démarrer : le fichier de verrou %1 ne peut pas "
                                            "être ouvert (%2).")
                                 .arg(QDir::toNativeSeparators(path), cause));
    };
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        const int error = errno;
        throw refused(error == ELOOP ? QStringLiteral("un lien porte ce nom") : dbase::FileFailure(path, error, true));
    }
    auto lock = std::make_unique<InstanceLock>(descriptor);
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
        throw refused(QStringLiteral("ce n'est pas un fichier ordinaire"));
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return nullptr;
        throw refused(dbase::FileFailure(path, errno, true));
    }
    const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    if (::ftruncate(descriptor, 0) != 0 || ::write(descriptor, holder.constData(), holder.size()) != holder.size())
        throw refused(dbase::FileFailure(path, errno, true));
    return lock;
}
