#include "site/data_root.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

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

std::unique_ptr<QLockFile> TakeInstanceLock(const QString &dataRoot)
{
    auto lock = std::make_unique<QLockFile>(QDir(dataRoot).filePath(QStringLiteral("parametrage.lock")));
    if (lock->tryLock(0))
        return lock;
    if (lock->error() == QLockFile::LockFailedError)
        return nullptr;
    throw DataRootError(QStringLiteral("Le programme ne peut pas démarrer : le dossier des données %1 "
                                       "est introuvable ou n'est pas accessible en écriture.")
                            .arg(QDir::toNativeSeparators(dataRoot)));
}
