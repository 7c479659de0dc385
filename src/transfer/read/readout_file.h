#pragma once

// The text files a read-out keeps in the site folder (HISTO.TXT, CEI.TXT):
// plain text in Windows-1252 like the site's tables, one log line a line,
// each ended by CR LF. Older installations saved them as rich text (RTF);
// such a file is read as the text it shows.

#include "platform/dbase/user_error.h"

#include <QByteArray>
#include <QByteArrayView>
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

// The lines of a log file. ReadoutFileError when it is missing or unreadable.
QStringList LoadReadoutLog(const QString &path);
// Writes the lines over the file through a temporary file, so a failed
// write leaves the old file whole. A character the code page lacks is
// written as '?'. ReadoutFileError when the file cannot be written.
void SaveReadoutLog(const QString &path, const QStringList &lines);

// The bytes of a log file as lines: rich text as its text, anything else as
// Windows-1252 text with CR LF, LF or CR line ends.
QStringList ReadoutLogLines(QByteArrayView bytes);
// The lines as the file holds them.
QByteArray ReadoutLogBytes(const QStringList &lines);

// The text a rich-text document shows: paragraphs and line breaks as LF,
// tabs kept, the font and colour tables, pictures and other hidden groups
// left out, escaped characters decoded (\'hh from Windows-1252, \uN).
QString RichTextPlainText(QByteArrayView rtf);
bool IsRichText(QByteArrayView bytes);
