#pragma once

// The text files a read-out keeps in the site folder (HISTO.TXT, CEI.TXT):
// plain text in Windows-1252 like the site's tables, one log line a line,
// each ended by CR LF. Older installations saved them as rich text (RTF);
// such a file is read as the text it shows (readout_text.h).

#include "platform/dbase/user_error.h"

#include <QString>
#include <QStringList>

// A log file that cannot be read or written; the text says why, in French.
class ReadoutFileError : public UserError {
public:
    using UserError::UserError;
};

// The site folder's file of that name, found whatever the case of its name;
// the catalogued name when the folder has none yet.
QString ReadoutFilePath(const QString &siteDir, const QString &fileName);

// The lines of a log file. ReadoutFileError when it is missing, unreadable
// or no regular file (a link, a FIFO or a device is never read).
QStringList LoadReadoutLog(const QString &path);
// Writes the lines over the file through a dbase::StagedFile, so a failed
// write leaves the old file whole, and a link or a FIFO at its name is
// replaced, never written through. A character the code page lacks is
// written as '?'. ReadoutFileError when the file cannot be written.
void SaveReadoutLog(const QString &path, const QStringList &lines);
