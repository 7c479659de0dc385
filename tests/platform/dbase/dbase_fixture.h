#pragma once

#include "platform/dbase/dbffile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace dbasetest {

QByteArray readBytes(const QString &path);
void writeBytes(const QString &path, const QByteArray &bytes);

// Columns of every type: NOM C 11, NB N 5, PRIX N 8.2, JOUR D, OK L, NOTE M.
QList<dbase::FieldDef> sampleFields();
// Three rows in stored text, one per row, in the column order above: full
// width accented text and a memo of several lines, negative numbers and an
// empty memo, and a row of blanks.
QList<QStringList> sampleRows();
// Writes the sample table (and its memo file) with our own file layer;
// returns its path.
QString writeSampleTable(const QString &folder, const QString &fileName = QStringLiteral("SAMPLE.DBF"));

// A table shaped like the inputs table: ENT C 3, FONCTION C 16, MOD N 2,
// TYPE N 1, one row per module 0 to 3 with keys "001", "011", "021", "031"
// and TYPE 0 on the first two.
QString writeInputsTable(const QString &folder, const QString &fileName = QStringLiteral("ENTREE.DBF"));

// A table of `rows` rows, NUM C 3 ("1", "2", ...) and NOTE M whose text
// names its row ("note 1", ...; memoText), in the dBase III layout that we
// write, or in the dBase IV layout laid out byte by byte (version 0x8B, memo
// blocks of `dbase4BlockSize` bytes with their marker and length).
enum class MemoLayout { Dbase3, Dbase4 };
QString writeNotesTable(const QString &folder, MemoLayout layout, int rows, int dbase4BlockSize = 512);
QString memoText(int row, const QString &prefix = QStringLiteral("note"));

// The first byte of a dBase III table's memo file that is neither its header,
// nor a text that a row's memo cell names (up to its end mark and a second
// one behind it), nor zero, nor the byte `memoBefore` held there: what it
// holds and where. Empty when there is none.
QString strayMemoByte(const QString &tablePath, const QByteArray &memoBefore);

} // namespace dbasetest
