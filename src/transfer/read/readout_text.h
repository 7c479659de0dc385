#pragma once

// The content of a read-out's log file: plain text in Windows-1252, one log
// line a line, each ended by CR LF; or, as older installations saved it,
// rich text (RTF), read as the text it shows. No file is touched here.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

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
