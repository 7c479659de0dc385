// The table layer on the size of the largest site table: 128 rows of 20
// columns, as the inputs editor opens, reads, changes and posts it; and on
// a table as large as a site file may be.
#include "platform/dbase/dbffile.h"
#include "platform/dbase/staged_file.h"
#include "platform/dbase/table.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>

namespace {

// Row count of the inputs table; the edit benchmarks move to kRows / 2 = 64.
constexpr int kRows = 128;

// ENT, FONCTION, DESCRIPTIF, eight flags, ETAT, RET, S1 to S5, MOD, ZS: 20 columns.
QString writeInputsTable(const QString &folder)
{
    QList<dbase::FieldDef> fields = {dbase::FieldDef::character(QStringLiteral("ENT"), 3),
                                     dbase::FieldDef::character(QStringLiteral("FONCTION"), 16),
                                     dbase::FieldDef::character(QStringLiteral("DESCRIPTIF"), 16)};
    // Twelve one-character flags take columns 3 to 14, so ETAT lands at 15 and the last column,
    // ZV, at 19; the setText indexes below depend on this order.
    for (const char *flag : {"CARIL", "EXCL", "PART", "SP", "S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8"})
        fields.append(dbase::FieldDef::character(QString::fromLatin1(flag), 1));
    fields.append(dbase::FieldDef::character(QStringLiteral("ETAT"), 2));
    fields.append(dbase::FieldDef::character(QStringLiteral("RET"), 4));
    fields.append(dbase::FieldDef::numeric(QStringLiteral("MOD"), 2));
    fields.append(dbase::FieldDef::character(QStringLiteral("ZS"), 2));
    fields.append(dbase::FieldDef::character(QStringLiteral("ZV"), 2));

    // appendRecord returns the new row's index, and setText addresses a cell by that index and by
    // the column's place in fields.
    dbase::DbfFile file(fields);
    for (int row = 0; row < kRows; ++row) {
        const int r = file.appendRecord(file.blankRecord());
        // ENT is the two-digit group row / 8 followed by the place 1 to 8 within the group: row 13
        // gives 01 and 6, so 016, and row 127 gives 158, always three characters for the width of
        // 3.
        file.setText(r, 0, QStringLiteral("%1%2").arg(row / 8, 2, 10, QChar(u'0')).arg(row % 8 + 1));
        file.setText(r, 1, QStringLiteral("01 IMMEDIATE"));
        // The longest label, Entrée 128, has 10 characters, within DESCRIPTIF's 16.
        file.setText(r, 2, QStringLiteral("Entrée %1").arg(row + 1));
        for (int f = 3; f < 15; ++f)
            file.setText(r, f, QStringLiteral("N"));
        file.setText(r, 15, QStringLiteral("EF"));
        file.setText(r, 16, QStringLiteral("30"));
        // MOD holds the group number 0 to 15, which fits its numeric width of 2.
        file.setText(r, 17, QString::number(row / 8));
        file.setText(r, 18, QStringLiteral("0"));
        file.setText(r, 19, QStringLiteral("0"));
    }
    // The file name must match the one openTable asks for.
    const QString path = folder + QStringLiteral("/ENTREE.DBF");
    file.save(path);
    return path;
}

// Walks the cursor from the first row to eof and sums the lengths of every field's text; the total
// is handed to DoNotOptimize so the reads are kept.
qint64 readEveryField(dbase::Table &table)
{
    qint64 characters = 0;
    for (table.first(); !table.eof(); table.next()) {
        for (int f = 0; f < table.fieldCount(); ++f)
            characters += table.field(f).asString().size();
    }
    return characters;
}

// The folder is the database name and the file is the table name; both are set before open().
void openTable(dbase::Table &table, const QTemporaryDir &dir)
{
    table.setDatabaseName(dir.path());
    table.setTableName(QStringLiteral("ENTREE.DBF"));
    table.open();
}

// The table file is written once, before timing; each round builds a new Table, so every round
// pays for the open as well as the reads.
void BM_OpenAndReadEveryField(benchmark::State &state)
{
    QTemporaryDir dir;
    writeInputsTable(dir.path());
    for (auto _ : state) {
        dbase::Table table;
        openTable(table, dir);
        benchmark::DoNotOptimize(readEveryField(table));
        table.close();
    }
}
BENCHMARK(BM_OpenAndReadEveryField)->Unit(benchmark::kMicrosecond);

void BM_OpenReadChangeOneRowAndPost(benchmark::State &state)
{
    QTemporaryDir dir;
    writeInputsTable(dir.path());
    // Counts the rounds so that each post writes a new text (Porte 1, Porte 2, ...) and the row
    // changes every time.
    int round = 0;
    for (auto _ : state) {
        dbase::Table table;
        openTable(table, dir);
        benchmark::DoNotOptimize(readEveryField(table));
        // Edits the middle row, kRows / 2 = 64, after the full read has left the cursor at eof.
        table.moveTo(kRows / 2);
        // edit(), the field's setter and post() run in that order within each round, and close()
        // ends the round with the change posted.
        table.edit();
        table.fieldByName(QStringLiteral("DESCRIPTIF")).setAsString(QStringLiteral("Porte %1").arg(++round));
        table.post();
        table.close();
    }
}
BENCHMARK(BM_OpenReadChangeOneRowAndPost)->Unit(benchmark::kMicrosecond);

// The table is opened and placed once, outside the loop, so only the edit, set and post of one row
// are timed.
void BM_PostOneRow(benchmark::State &state)
{
    QTemporaryDir dir;
    writeInputsTable(dir.path());
    dbase::Table table;
    openTable(table, dir);
    table.moveTo(kRows / 2);
    int round = 0;
    for (auto _ : state) {
        table.edit();
        table.fieldByName(QStringLiteral("DESCRIPTIF")).setAsString(QStringLiteral("Porte %1").arg(++round));
        table.post();
    }
}
BENCHMARK(BM_PostOneRow)->Unit(benchmark::kMicrosecond);

// The inputs table grown to just under the bound of every site file, its
// header counting every row: the largest table the program opens. Opened,
// and its last row read.
void BM_OpenTableAtTheBound(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = writeInputsTable(dir.path());
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        qFatal("cannot grow the inputs table");
    QByteArray table = file.readAll();
    // Bytes 4, 8 and 10 of a dBase header hold, little-endian, the row count (32 bits), the header
    // length and the record length (16 bits each).
    const int headerLength = qFromLittleEndian<quint16>(table.constData() + 8);
    const int recordLength = qFromLittleEndian<quint16>(table.constData() + 10);
    // One byte is kept for the end-of-file mark added below, so the header, the rows and the mark
    // together stay within LargestSiteFile.
    const int rows = int((dbase::LargestSiteFile - headerLength - 1) / recordLength);
    // The first row, copied whole and repeated for every row of the grown table.
    const QByteArray row = table.mid(headerLength, recordLength);
    // Drops the 128 rows and the old end mark and keeps the header, whose row count is then
    // rewritten to match the grown table.
    table.truncate(headerLength);
    qToLittleEndian<quint32>(quint32(rows), table.data() + 4);
    table += row.repeated(rows) + char(0x1A);
    file.seek(0);
    file.write(table);
    file.close();
    // Frees the grown table's bytes before timing begins.
    table.clear();
    for (auto _ : state) {
        dbase::Table inputs;
        openTable(inputs, dir);
        // The row read is the last one, at the far end of the grown file.
        inputs.last();
        benchmark::DoNotOptimize(inputs.field(0).asString());
        inputs.close();
    }
    // Reports how many rows the bound allowed.
    state.counters["rows"] = rows;
}
BENCHMARK(BM_OpenTableAtTheBound)->Unit(benchmark::kMillisecond);

// A table whose rows all point at one memo block of 1 MiB, written byte by
// byte in the dBase III+ layout (the table layer itself would give every row
// a block of its own): reading every value must not decode the block again
// for each row.
constexpr int kSharedMemoRows = 20000;
constexpr int kSharedMemoSize = 1024 * 1024;

void writeSharedMemoTable(const QString &folder)
{
    // 97 bytes: the 32-byte file header, one 32-byte descriptor for each of the 2 fields, and the
    // 0x0D end mark added below.
    constexpr int headerLength = 32 + 2 * 32 + 1;
    // 16 bytes: the deletion flag, NUM's 5 characters and TEXTE's 10-character block number.
    constexpr int recordLength = 1 + 5 + 10;
    QByteArray table(32, '\0');
    // 0x83 marks a dBase III+ table that has a memo file.
    table[0] = char(0x83);
    qToLittleEndian<quint32>(kSharedMemoRows, table.data() + 4);
    qToLittleEndian<quint16>(headerLength, table.data() + 8);
    qToLittleEndian<quint16>(recordLength, table.data() + 10);
    // Builds a field descriptor: the name from byte 0, the type at byte 11, the width at byte 16,
    // and zeros elsewhere.
    const auto descriptor = [](const char *name, char type, int width) {
        QByteArray d(32, '\0');
        d.replace(0, int(qstrlen(name)), name);
        d[11] = type;
        d[16] = char(width);
        return d;
    };
    table += descriptor("NUM", 'C', 5) + descriptor("TEXTE", 'M', 10) + char(0x0D);
    for (int row = 0; row < kSharedMemoRows; ++row)
        table += ' ' + QByteArray::number(row).rightJustified(5, '0') + QByteArray("         1");
    table += char(0x1A);

    // Block 0 is the memo header; its first four bytes get the next free block below.
    QByteArray memo(512, '\0');
    QByteArray text(kSharedMemoSize, 'e');
    text += QByteArray(2, char(0x1A));
    // The 1 MiB of text and its two 0x1A end marks, 1048578 bytes, are padded to whole 512-byte
    // blocks: 2049 blocks, or 1049088 bytes.
    text.resize((text.size() + 511) / 512 * 512, '\0');
    memo += text;
    // 512 + 1049088 = 1049600 bytes, so the next free block written is 2050.
    qToLittleEndian<quint32>(quint32(memo.size() / 512), memo.data());

    QFile tableFile(folder + QStringLiteral("/NOTES.DBF"));
    QFile memoFile(folder + QStringLiteral("/NOTES.DBT"));
    // Both files are closed and flushed by the QFile destructors when this function returns,
    // before the benchmark opens them.
    if (!tableFile.open(QIODevice::WriteOnly) || !memoFile.open(QIODevice::WriteOnly))
        qFatal("cannot write the shared-memo table");
    tableFile.write(table);
    memoFile.write(memo);
}

// Each round opens NOTES.DBF afresh and reads all 20000 rows, and every TEXTE value comes from
// block 1.
void BM_ReadEveryValueOfRowsSharingOneMemoBlock(benchmark::State &state)
{
    QTemporaryDir dir;
    writeSharedMemoTable(dir.path());
    for (auto _ : state) {
        dbase::Table table;
        table.setDatabaseName(dir.path());
        table.setTableName(QStringLiteral("NOTES.DBF"));
        table.open();
        benchmark::DoNotOptimize(readEveryField(table));
        table.close();
    }
}
BENCHMARK(BM_ReadEveryValueOfRowsSharingOneMemoBlock)->Unit(benchmark::kMillisecond);

} // namespace

// BENCHMARK_MAIN supplies main; no Qt application object is made for these benchmarks.
BENCHMARK_MAIN();
