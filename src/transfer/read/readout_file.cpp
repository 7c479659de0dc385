#include "transfer/read/readout_file.h"

#include "platform/dbase/file_failure.h"
#include "site/site_files.h"
#include "transfer/read/readout_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString ReadoutFilePath(const QString &siteDir, const QString &fileName)
{
    const QString found = SiteFiles::findNoCase(siteDir, fileName);
    return QDir(siteDir).filePath(found.isEmpty() ? fileName : found);
}

QStringList LoadReadoutLog(const QString &path)
{
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    if (!file.exists())
        throw ReadoutFileError(QStringLiteral("Lecture impossible : %1 (fichier introuvable)").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        throw ReadoutFileError(
            QStringLiteral("Lecture impossible : %1 (%2)").arg(name, dbase::FileFailure(file, false)));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ReadoutFileError(
            QStringLiteral("Lecture impossible : %1 (%2)").arg(name, dbase::FileFailure(file, false)));
    return ReadoutLogLines(bytes);
}

void SaveReadoutLog(const QString &path, const QStringList &lines)
{
    const QByteArray bytes = ReadoutLogBytes(lines);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ReadoutFileError(QStringLiteral("Écriture impossible : %1 (%2)")
                                   .arg(QFileInfo(path).fileName(), dbase::FileFailure(file, true)));
}
