#include "transfer/read/readout_file.h"

#include "platform/dbase/dberror.h"
#include "platform/dbase/staged_file.h"
#include "site/site_files.h"
#include "transfer/read/readout_text.h"

#include <QDir>

namespace {

// A log holds one read-out: lines of at most 79 characters, some thousands of
// them (the gauge counts 500), a few bytes a character in an older
// installation's rich text. A larger file is no log.
constexpr qint64 LargestLog = 16 * 1024 * 1024;

} // namespace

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
            path, QStringLiteral("Lecture impossible : %1 (fichier introuvable)"), dbase::Links::Refused, LargestLog,
            QStringLiteral("Lecture impossible : %1 (fichier trop grand pour un relevé)")));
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
