#include "file_failure.h"

#include <QFileDevice>
#include <QFileInfo>

namespace dbase {

// The plain causes are told from the file system; the rest from the kind of
// failure.
QString FileFailure(const QFileDevice &file, bool writing)
{
    const QFileInfo info(file.fileName());
    if (info.isDir())
        return QStringLiteral("un dossier porte ce nom");
    if (writing) {
        const QFileInfo folder(info.absolutePath());
        if (!folder.isDir())
            return QStringLiteral("dossier introuvable");
        if (info.exists() && !info.isWritable())
            return QStringLiteral("fichier en lecture seule");
        if (!folder.isWritable())
            return QStringLiteral("dossier protégé en écriture");
    }
    switch (file.error()) {
    case QFileDevice::ResourceError:
        return QStringLiteral("disque plein");
    case QFileDevice::PermissionsError:
    case QFileDevice::OpenError:
        return QStringLiteral("accès refusé");
    default:
        return writing ? QStringLiteral("erreur d'écriture sur le disque")
                       : QStringLiteral("erreur de lecture sur le disque");
    }
}

} // namespace dbase
