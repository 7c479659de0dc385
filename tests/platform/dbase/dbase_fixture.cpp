/*
 * Helpers for the dBASE tests. They read and write raw files, build sample tables through DbfFile,
 * and write a notes table with its memo file by hand at a chosen block size. They also find memo
 * bytes that no record's memo covers. writeNotesTable and strayMemoByte work as a pair: a test
 * writes a table, changes it, then asks which memo bytes were left behind.
 */
#include "dbase_fixture.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <tuple>

using dbase::DbfFile;
using dbase::FieldDef;

namespace dbasetest {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A file that cannot be opened is skipped without any report.
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The six fields cover character, numeric with and without decimals, date, logical and memo.
QList<FieldDef> sampleFields()
{
    return {FieldDef::character(QStringLiteral("NOM"), 11),  FieldDef::numeric(QStringLiteral("NB"), 5),
            FieldDef::numeric(QStringLiteral("PRIX"), 8, 2), FieldDef::date(QStringLiteral("JOUR")),
            FieldDef::logical(QStringLiteral("OK")),         FieldDef::memo(QStringLiteral("NOTE"))};
}

QList<QStringList> sampleRows()
{
    // Three rows: accented text with a multi-line memo, negative numbers with a blank date and
    // memo, and a row left wholly blank.
    return {
        {QStringLiteral("Indifférent"), QStringLiteral("42"), QStringLiteral("3.50"), QStringLiteral("20240229"),
         QStringLiteral("T"), QStringLiteral("Première ligne\r\nDeuxième ligne : « € »\r\n\r\nFin")},
        {QStringLiteral("Arrêt"), QStringLiteral("-7"), QStringLiteral("-0.25"), QString(), QStringLiteral("F"),
         QString()},
        {QString(), QString(), QString(), QString(), QString(), QString()},
    };
}

static QString writeTable(const QString &folder, const QString &fileName, const QList<FieldDef> &fields,
                          const QList<QStringList> &rows)
{
    DbfFile table(fields);
    // Each row starts as a blank record and is filled field by field. Values are matched to fields
    // by their position.
    for (const QStringList &values : rows) {
        const int row = table.appendRecord(table.blankRecord());
        for (int f = 0; f < values.size(); ++f)
            table.setText(row, f, values[f]);
    }
    const QString path = QDir(folder).filePath(fileName);
    table.save(path);
    return path;
}

QString writeSampleTable(const QString &folder, const QString &fileName)
{
    return writeTable(folder, fileName, sampleFields(), sampleRows());
}

QString writeInputsTable(const QString &folder, const QString &fileName)
{
    const QList<FieldDef> fields = {
        FieldDef::character(QStringLiteral("ENT"), 3), FieldDef::character(QStringLiteral("FONCTION"), 16),
        FieldDef::numeric(QStringLiteral("MOD"), 2), FieldDef::numeric(QStringLiteral("TYPE"), 1)};
    QList<QStringList> rows;
    // One row per module 0 to 3. For example, module 2 gives ENT "021" and TYPE "1", while modules
    // 0 and 1 get TYPE "0".
    for (int module = 0; module < 4; ++module) {
        rows.append({QStringLiteral("0") + QString::number(module) + QStringLiteral("1"),
                     QStringLiteral("01 IMMEDIATE"), QString::number(module),
                     module < 2 ? QStringLiteral("0") : QStringLiteral("1")});
    }
    return writeTable(folder, fileName, fields, rows);
}

QString memoText(int row, const QString &prefix)
{
    // For example, row 0 with prefix "Note" gives "Note 1".
    return QStringLiteral("%1 %2").arg(prefix).arg(row + 1);
}

QString writeNotesTable(const QString &folder, MemoLayout layout, int rows, int dbase4BlockSize)
{
    const QString path = QDir(folder).filePath(QStringLiteral("NOTES.DBF"));
    const QList<FieldDef> fields{FieldDef::character(QStringLiteral("NUM"), 3), FieldDef::memo(QStringLiteral("NOTE"))};
    if (layout == MemoLayout::Dbase3) {
        DbfFile file(fields);
        for (int row = 0; row < rows; ++row) {
            const int added = file.appendRecord(file.blankRecord());
            file.setText(added, 0, QString::number(row + 1));
            file.setText(added, 1, memoText(row));
        }
        file.save(path);
        return path;
    }

    // One deletion-flag byte plus the NUM width of 3 and the NOTE width of 10.
    constexpr int recordLength = 1 + 3 + 10;
    // The 32-byte header, two 32-byte field descriptors, and the one-byte terminator written after
    // them.
    constexpr int headerLength = 32 + 32 * 2 + 1;
    QByteArray memo(512, '\0');
    // The 512-byte memo header is rounded up to whole blocks. With 1024-byte blocks it grows to
    // 1024, and with 64-byte blocks it stays 512.
    memo.resize((memo.size() + dbase4BlockSize - 1) / dbase4BlockSize * dbase4BlockSize, '\0');
    QByteArray table(32, '\0');
    table[0] = char(0x8B);
    // Little-endian record count at offset 4, header length at 8, and record length at 10.
    qToLittleEndian<quint32>(quint32(rows), table.data() + 4);
    qToLittleEndian<quint16>(quint16(headerLength), table.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), table.data() + 10);
    // Each descriptor holds the name at 0, the type letter at 11 and the width at 16.
    for (const auto &[name, type, width] : {std::tuple{"NUM", 'C', 3}, std::tuple{"NOTE", 'M', 10}}) {
        QByteArray descriptor(32, '\0');
        descriptor.replace(0, int(qstrlen(name)), name);
        descriptor[11] = type;
        descriptor[16] = char(width);
        table += descriptor;
    }
    table += '\r';
    for (int row = 0; row < rows; ++row) {
        const QByteArray text = memoText(row).toLatin1();
        QByteArray entry("\xff\xff\x08\x00", 4);
        entry += QByteArray(4, '\0');
        // The stored length counts the eight prefix bytes. The text "X 1" gives 11.
        qToLittleEndian<quint32>(quint32(8 + text.size()), entry.data() + 4);
        entry += text + '\x1f';
        // The block number is taken before the entry is appended, so it is the block where the
        // entry begins. Padding then moves the next entry to a block boundary.
        const qsizetype block = memo.size() / dbase4BlockSize;
        memo += entry;
        memo.resize((memo.size() + dbase4BlockSize - 1) / dbase4BlockSize * dbase4BlockSize, '\0');
        // A space marks the record as live. Then comes NUM, padded on the right to 3, and the
        // block number, padded on the left to 10.
        table +=
            ' ' + QByteArray::number(row + 1).leftJustified(3, ' ') + QByteArray::number(block).rightJustified(10, ' ');
    }
    table += '\x1a';
    // The next free block and the block size are written last, so they match the memo's final
    // size.
    qToLittleEndian<quint32>(quint32(memo.size() / dbase4BlockSize), memo.data());
    qToLittleEndian<quint16>(quint16(dbase4BlockSize), memo.data() + 20);
    writeBytes(path, table);
    writeBytes(QDir(folder).filePath(QStringLiteral("NOTES.DBT")), memo);
    return path;
}

// Marks the 4-byte next-free-block field and each record's memo span as named. It returns the
// first unnamed, non-zero byte that differs from memoBefore, or lies past its end, and an empty
// string when there is none.
QString strayMemoByte(const QString &tablePath, const QByteArray &memoBefore)
{
    constexpr qsizetype blockSize = 512;
    const DbfFile table = DbfFile::load(tablePath);
    const QByteArray memo = readBytes(DbfFile::memoPathFor(tablePath));
    QList<bool> named(memo.size(), false);
    std::fill(named.begin(), named.begin() + qMin<qsizetype>(4, memo.size()), true); // the next free block
    // Starts at 1 to skip the deletion flag, and moves on by every field's width so memo fields
    // are found at their offsets.
    int offset = 1;
    for (const FieldDef &field : table.fields()) {
        for (int row = 0; field.type == dbase::FieldType::Memo && row < table.recordCount(); ++row) {
            bool number = false;
            const qsizetype start = table.record(row).raw.mid(offset, field.width).trimmed().toLongLong(&number) * blockSize;
            // Blank or zero block numbers have no memo, because block 0 is the header.
            if (!number || start <= 0)
                continue;
            qsizetype end = memo.indexOf('\x1a', start);
            // A span runs through the first 0x1A after its start, plus a second 0x1A if one
            // follows at once. A memo whose text ends in 1A 1A at bytes 520 and 521 covers bytes
            // up to 521. With no 0x1A, the span runs to the end of the file.
            end = end < 0 ? memo.size() : end + 1;
            if (end < memo.size() && memo[end] == '\x1a')
                ++end;
            for (qsizetype at = start; at < end; ++at)
                named[at] = true;
        }
        offset += field.width;
    }
    for (qsizetype at = 0; at < memo.size(); ++at) {
        if (!named[at] && memo[at] != '\0' && (at >= memoBefore.size() || memo[at] != memoBefore[at]))
            return QStringLiteral("byte 0x%1 at %2 (block %3)")
                .arg(quint8(memo[at]), 2, 16, QChar(u'0'))
                .arg(at)
                .arg(at / blockSize);
    }
    return {};
}

} // namespace dbasetest
