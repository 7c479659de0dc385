#include "transfer/read/readout_file.h"

#include "platform/dbase/dberror.h"
#include "platform/dbase/staged_file.h"
#include "site/site_files.h"
#include "transfer/read/readout_text.h"

#include <QDir>

QString ReadoutFilePath(const QString &siteDir, const QString &fileName)
{
    const QString found = SiteFiles::findNoCase(siteDir, fileName);
    return QDir(siteDir).filePath(found.isEmpty() ? fileName : found);
}

// A log is a file the program wrote itself: a link at its name (it could
// lead out of the site folder) is not followed.
QStringList LoadReadoutLog(const QString &path)
{
    try {
        return ReadoutLogLines(dbase::ReadRegularFile(
            path, QStringLiteral("Lecture impossible : %1 (fichier introuvable)"), dbase::Links::Refused));
    } catch (const dbase::DbError &error) {
        throw ReadoutFileError(error.message());
    }
}

void SaveReadoutLog(const QString &path, const QStringList &lines)
{
    try {
        dbase::WriteFileWhole(path, ReadoutLogBytes(lines));
    } catch (const dbase::DbError &error) {
        throw ReadoutFileError(error.message());
    }
}
