#include "dbase_fixture.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/dbffile.h"
#include "platform/dbase/save_journal.h"
#include "platform/dbase/staged_file.h"
#include "platform/dbase/table.h"
#include "platform/dbase/windows1252.h"
#include "support/crash_child.h"
#include "support/file_faults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <malloc.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dbase;
using namespace dbasetest;

Q_DECLARE_METATYPE(DbError::Kind)
Q_DECLARE_METATYPE(DbfFile::SaveStep)
Q_DECLARE_METATYPE(MemoLayout)

namespace {

// "old" or "new" when every row holds its number and its own old or new
// memo; anything else names what is wrong.
QString notesState(const QString &path, int rows)
{
    try {
        const DbfFile file = DbfFile::load(path);
        if (file.recordCount() != rows)
            return QStringLiteral("%1 rows").arg(file.recordCount());
        int oldRows = 0;
        int newRows = 0;
        for (int row = 0; row < rows; ++row) {
            if (file.text(row, 0) != QString::number(row + 1))
                return QStringLiteral("row %1 moved").arg(row + 1);
            oldRows += file.text(row, 1) == memoText(row);
            newRows += file.text(row, 1) == memoText(row, QStringLiteral("new"));
        }
        if (oldRows == rows)
            return QStringLiteral("old");
        if (newRows == rows)
            return QStringLiteral("new");
        return QStringLiteral("%1 old and %2 new memos of %3").arg(oldRows).arg(newRows).arg(rows);
    } catch (const DbError &error) {
        return error.message();
    }
}

// Two tables of notes in one folder, A.DBF and B.DBF with their memo files,
// that saveBothNotes changes together (every memo "new ..."); returns their paths.
QStringList writeTwoNotesTables(const QString &folder)
{
    const QString notes = writeNotesTable(folder, MemoLayout::Dbase3, 3);
    QStringList paths;
    for (const QString &name : {QStringLiteral("A"), QStringLiteral("B")}) {
        const QString path = QDir(folder).filePath(name + QStringLiteral(".DBF"));
        writeBytes(path, readBytes(notes));
        writeBytes(DbfFile::memoPathFor(path), readBytes(DbfFile::memoPathFor(notes)));
        paths << path;
    }
    QFile::remove(DbfFile::memoPathFor(notes));
    QFile::remove(notes);
    return paths;
}

void saveBothNotes(const QStringList &paths)
{
    DbfFile tables[2] = {DbfFile::load(paths[0]), DbfFile::load(paths[1])};
    for (DbfFile &table : tables) {
        for (int row = 0; row < table.recordCount(); ++row)
            table.setText(row, 1, memoText(row, QStringLiteral("new")));
    }
    DbfFile::saveTogether({{&tables[0], paths[0]}, {&tables[1], paths[1]}});
}

// The bytes of every file of the folder, links and FIFOs named by what they are.
QMap<QString, QByteArray> folderState(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (entry.isSymLink())
            files.insert(entry.fileName(), "link to " + QFile::encodeName(entry.symLinkTarget()));
        else if (!entry.isFile())
            files.insert(entry.fileName(), "special");
        else
            files.insert(entry.fileName(), readBytes(entry.filePath()));
    }
    return files;
}

// A save of A and B killed once A is replaced: the journal and its copies
// are left for the repair.
void killJointSaveAfterFirstTable(const QStringList &paths)
{
    const ChildEnd end = runInChild([&] {
        DbfFile::setSaveObserver([&](const QString &path, DbfFile::SaveStep step) {
            if (path == paths[0] && step == DbfFile::SaveStep::TableCommitted)
                killSelf();
        });
        saveBothNotes(paths);
    });
    QCOMPARE(end, ChildEnd::Killed);
}

// The notes table (writeNotesTable, dBase III) with `deadBlocks` blocks that
// no row points at before its rows' texts, as saves of longer texts leave a
// memo file: the texts move behind them.
void putDeadBlocksFirst(const QString &path, qint64 deadBlocks)
{
    constexpr int headerLength = 32 + 32 * 2 + 1;
    constexpr int recordLength = 1 + 3 + 10;
    const QString memoPath = DbfFile::memoPathFor(path);
    const QByteArray memo = readBytes(memoPath);
    QByteArray moved = memo.left(512) + QByteArray(deadBlocks * 512 - 2, 'x') + "\x1a\x1a" + memo.mid(512);
    qToLittleEndian<quint32>(quint32(moved.size() / 512), moved.data());
    writeBytes(memoPath, moved);
    QByteArray table = readBytes(path);
    const int rows = qFromLittleEndian<quint32>(table.constData() + 4);
    for (int row = 0; row < rows; ++row) {
        const qsizetype at = headerLength + row * recordLength + 4;
        const qint64 block = table.mid(at, 10).trimmed().toLongLong() + deadBlocks;
        table.replace(at, 10, QByteArray::number(block).rightJustified(10, ' '));
    }
    writeBytes(path, table);
}

// Every row of the notes table given its "new" text and saved.
void rewriteNotes(const QString &path)
{
    DbfFile file = DbfFile::load(path);
    for (int row = 0; row < file.recordCount(); ++row)
        file.setText(row, 1, memoText(row, QStringLiteral("new")));
    file.save(path);
}

constexpr qint64 FewGigabytes = 3LL << 30;

// A table of one column NOM C 100 whose header counts rows up to at least
// `bytes` and is as long as it says, the rows sparse (no block on disk).
bool writeHugeTable(const QString &path, qint64 bytes)
{
    constexpr int headerLength = 32 + 32 + 1;
    constexpr int recordLength = 1 + 100;
    const qint64 rows = (bytes - headerLength - 1 + recordLength - 1) / recordLength;
    QByteArray header(headerLength, '\0');
    header[0] = 0x03;
    qToLittleEndian<quint32>(quint32(rows), header.data() + 4);
    qToLittleEndian<quint16>(quint16(headerLength), header.data() + 8);
    qToLittleEndian<quint16>(quint16(recordLength), header.data() + 10);
    header.replace(32, 3, "NOM");
    header[32 + 11] = 'C';
    header[32 + 16] = char(100);
    header[headerLength - 1] = 0x0D;
    writeBytes(path, header);
    return MakeSparseFile(path, headerLength + rows * recordLength + 1);
}

// The names of the folder's entries, files and folders alike.
QStringList entryNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// How other writers leave the notes table of three rows (writeNotesTable,
// blocks 1 to 3 of a memo file of 4).
enum class MemoDamage {
    NextFreePastTheEnd,       // the header names block 20 as the next free one
    BadBlockPastTheEnd,       // the second row names block 6, where added texts come
    BadBlockInsideAnOpenText, // the first row's 1,300 bytes run from block 2 to the
                              // file's end without an end mark, the second row names
                              // block 3 inside them, the third row's text is in block 1
};

void setMemoCell(const QString &path, int row, int block)
{
    constexpr int headerLength = 32 + 32 * 2 + 1;
    constexpr int recordLength = 1 + 3 + 10;
    QByteArray table = readBytes(path);
    table.replace(headerLength + row * recordLength + 4, 10, QByteArray::number(block).rightJustified(10, ' '));
    writeBytes(path, table);
}

void damageNotes(const QString &path, MemoDamage damage)
{
    const QString memoPath = DbfFile::memoPathFor(path);
    QByteArray memo = readBytes(memoPath);
    switch (damage) {
    case MemoDamage::NextFreePastTheEnd:
        qToLittleEndian<quint32>(20, memo.data());
        break;
    case MemoDamage::BadBlockPastTheEnd:
        setMemoCell(path, 1, 6);
        break;
    case MemoDamage::BadBlockInsideAnOpenText:
        memo = memo.left(512) + memo.mid(3 * 512, 512) + QByteArray(1300, 'a');
        qToLittleEndian<quint32>(5, memo.data());
        setMemoCell(path, 0, 2);
        setMemoCell(path, 1, 3);
        setMemoCell(path, 2, 1);
        break;
    }
    writeBytes(memoPath, memo);
}

} // namespace

Q_DECLARE_METATYPE(MemoDamage)

class TestDbfFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windows1252RoundTripsEveryByte();
    void roundTripsEveryType();
    void storesValuesAsDbaseDoes_data();
    void storesValuesAsDbaseDoes();
    void refusesValuesThatDoNotFit_data();
    void refusesValuesThatDoNotFit();
    void memoTakesWhatItsLayoutStores_data();
    void memoTakesWhatItsLayoutStores();
    void keepsDeletedRows();
    void memoFileOnlyGrowsByChangedMemos();
    void memoSetToItsOwnTextKeepsItsBlock();
    void changedMemoTakesBlocksTheTableOnDiskDoesNotRead();
    void textThatTheFilesEndEndsKeepsItsBytes();
    void memoFileOfMostlyDeadBlocksIsWrittenAnew_data();
    void memoFileOfMostlyDeadBlocksIsWrittenAnew();
    void killAtEveryStepOfAMemoSaveLeavesOldOrNew_data();
    void killAtEveryStepOfAMemoSaveLeavesOldOrNew();
    void findsFilesWithoutRegardToCase();
    void fileFailuresAreToldInFrench_data();
    void fileFailuresAreToldInFrench();
    void damagedFilesRaiseTheirErrorAndStayUnchanged_data();
    void damagedFilesRaiseTheirErrorAndStayUnchanged();
    void anyDamagedByteLoadsOrFailsCleanly();
    void killDuringSaveLeavesRowsWithTheirOwnMemos_data();
    void killDuringSaveLeavesRowsWithTheirOwnMemos();
    void dbase4MemoHoldingAnEndMarkKeepsItsBlock_data();
    void dbase4MemoHoldingAnEndMarkKeepsItsBlock();
    void dbase4LengthPastTheEndCostsNoGrowth_data();
    void dbase4LengthPastTheEndCostsNoGrowth();
    void tablesSavedTogetherChangeAllOrNone();
    void journalReachesOnlyItsOwnFolder_data();
    void journalReachesOnlyItsOwnFolder();
    void jointSaveThatCannotWriteATablePutsBackOnlyWhatItReplaced_data();
    void jointSaveThatCannotWriteATablePutsBackOnlyWhatItReplaced();
    void readOnlyTableOfAnotherUserFailsTheJointSaveCleanly();
    void jointSaveThatFailsBeforeATableChangesLeavesNoCopy_data();
    void jointSaveThatFailsBeforeATableChangesLeavesNoCopy();
    void journalWithABadCopyIsRefusedBeforeAnythingChanges_data();
    void journalWithABadCopyIsRefusedBeforeAnythingChanges();
    void repairReplacesALinkAtATableName_data();
    void repairReplacesALinkAtATableName();
    void sizesReadFromFilesAreBoundedByTheirLength();
    void oversizedFilesAreRefusedAtOnce_data();
    void oversizedFilesAreRefusedAtOnce();
    void hugeFilesAreRefusedByTheirSizeAlone_data();
    void hugeFilesAreRefusedByTheirSizeAlone();
    void memoAtTheBoundLoadsButGrowsNoFurther();
    void unreadableMemoCostsOnlyItsRow_data();
    void unreadableMemoCostsOnlyItsRow();
    void replayedJournalRemovesTheCopiesItNamedForTheirFiles_data();
    void replayedJournalRemovesTheCopiesItNamedForTheirFiles();
    void copyNeverSharesItsBytesWithAnInstallersName_data();
    void copyNeverSharesItsBytesWithAnInstallersName();
    void fullDiskWhileTheJournalIsWrittenNamesTheJournal();
    void folderAtTheJournalsNameIsNoSave_data();
    void folderAtTheJournalsNameIsNoSave();
    void jointSaveNamesTheFolderThatStandsInItsWay_data();
    void jointSaveNamesTheFolderThatStandsInItsWay();
    void whatLoadsIsSavedAndReadBackTheSame();
    void memoFileHoldsNoStrayBytes_data();
    void memoFileHoldsNoStrayBytes();
};

void TestDbfFile::initTestCase()
{
    // Memory the program takes holds 0x5A rather than whatever was there, so
    // that a byte written without being set shows.
    mallopt(M_PERTURB, 0xA5);
}

void TestDbfFile::windows1252RoundTripsEveryByte()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = fromWindows1252(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(toWindows1252(text).value(), all);
    QCOMPARE(fromWindows1252("\x80\xe9\x9c"), QStringLiteral("€éœ"));
    QVERIFY(!toWindows1252(QStringLiteral("Ā")).has_value());
}

void TestDbfFile::roundTripsEveryType()
{
    QTemporaryDir dir;
    const QString path = writeSampleTable(dir.path());
    const DbfFile table = DbfFile::load(path);
    QCOMPARE(table.fields(), sampleFields());
    const QList<QStringList> rows = sampleRows();
    QCOMPARE(table.recordCount(), rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        for (int f = 0; f < rows[row].size(); ++f)
            QCOMPARE(table.text(row, f), rows[row][f]);
    }

    // The bytes as dBase III+ lays them out.
    const QByteArray bytes = readBytes(path);
    QCOMPARE(quint8(bytes[0]), quint8(0x83));
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 4), 3u);
    const int headerLength = 32 + 32 * 6 + 1;
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 8), headerLength);
    QCOMPARE(bytes.at(headerLength - 1), '\x0d');
    const QByteArray first = bytes.mid(headerLength, 1 + 11 + 5 + 8 + 8 + 1 + 10);
    QCOMPARE(first.left(1 + 11 + 5 + 8 + 8 + 1), QByteArray(" Indiff\xe9rent   42    3.5020240229T"));
    QCOMPARE(bytes.back(), '\x1a');
}

void TestDbfFile::storesValuesAsDbaseDoes_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("text padded") << 0 << "ab" << QByteArray("ab         ") << "ab";
    QTest::newRow("trailing blanks dropped") << 0 << "ab   " << QByteArray("ab         ") << "ab";
    QTest::newRow("leading blanks kept") << 0 << "  ab" << QByteArray("  ab       ") << "  ab";
    QTest::newRow("integer right-aligned") << 1 << "7" << QByteArray("    7") << "7";
    QTest::newRow("leading zeros dropped") << 1 << " 007 " << QByteArray("    7") << "7";
    QTest::newRow("integer at full width") << 1 << "-9999" << QByteArray("-9999") << "-9999";
    QTest::newRow("blank number") << 1 << "" << QByteArray("     ") << "";
    QTest::newRow("decimals filled") << 2 << "3.5" << QByteArray("    3.50") << "3.50";
    QTest::newRow("decimals rounded") << 2 << "2.346" << QByteArray("    2.35") << "2.35";
    QTest::newRow("date") << 3 << "19991231" << QByteArray("19991231") << "19991231";
    QTest::newRow("blank date") << 3 << "" << QByteArray("        ") << "";
    QTest::newRow("logical yes") << 4 << "y" << QByteArray("T") << "T";
    QTest::newRow("logical no") << 4 << "N" << QByteArray("F") << "F";
}

void TestDbfFile::storesValuesAsDbaseDoes()
{
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(QByteArray, stored);
    QFETCH(QString, readBack);

    const DbfFile table(sampleFields());
    DbfRecord record = table.blankRecord();
    table.setText(record, field, value);
    QCOMPARE(table.text(record, field), readBack);
    QVERIFY2(record.raw.contains(stored), record.raw.constData());
}

void TestDbfFile::refusesValuesThatDoNotFit_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<DbError::Kind>("kind");

    QTest::newRow("text one too wide") << 0 << "Indifférent!" << DbError::Kind::ValueTooWide;
    QTest::newRow("character outside the code page") << 0 << "Ā" << DbError::Kind::BadCharacter;
    QTest::newRow("integer too wide") << 1 << "123456" << DbError::Kind::ValueTooWide;
    QTest::newRow("letters in a number") << 1 << "12a" << DbError::Kind::NotANumber;
    QTest::newRow("exponent") << 1 << "1e3" << DbError::Kind::NotANumber;
    QTest::newRow("two signs") << 1 << "--1" << DbError::Kind::NotANumber;
    QTest::newRow("decimals push past width") << 2 << "123456.5" << DbError::Kind::ValueTooWide;
    QTest::newRow("no such day") << 3 << "20230229" << DbError::Kind::BadDate;
    QTest::newRow("date with slashes") << 3 << "29/02/2024" << DbError::Kind::BadDate;
    QTest::newRow("logical") << 4 << "X" << DbError::Kind::BadLogical;
    QTest::newRow("memo end mark") << 5
                                   << "a\x1a"
                                      "b"
                                   << DbError::Kind::BadCharacter;
}

void TestDbfFile::refusesValuesThatDoNotFit()
{
    QFETCH(int, field);
    QFETCH(QString, value);
    QFETCH(DbError::Kind, kind);

    QTemporaryDir dir;
    DbfFile table = DbfFile::load(writeSampleTable(dir.path()));
    const DbfRecord before = table.record(0);
    DbfRecord record = before;
    try {
        table.setText(record, field, value);
        QFAIL("value accepted");
    } catch (const DbError &error) {
        QCOMPARE(error.kind(), kind);
    }
    QCOMPARE(record.raw, before.raw);
    QCOMPARE(record.memos, before.memos);
}

// A memo takes every byte its layout stores, 0x1A included in a dBase IV
// block, and keeps it through a save; a character the layout cannot store
// is refused naming the column and that character, the row unchanged.
void TestDbfFile::memoTakesWhatItsLayoutStores_data()
{
    QTest::addColumn<MemoLayout>("layout");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refusal"); // empty: stored
    const QString endMark = QStringLiteral("ligne 1\x1aligne 2");
    QTest::newRow("dBase IV, 0x1A") << MemoLayout::Dbase4 << endMark << QString();
    QTest::newRow("dBase IV, 0x1A last but one") << MemoLayout::Dbase4 << QStringLiteral("fin\x1a.") << QString();
    QTest::newRow("dBase III, 0x1A")
        << MemoLayout::Dbase3 << endMark << QStringLiteral("Caractère non permis dans le champ NOTE : « <0x1A> »");
    QTest::newRow("dBase IV, outside the code page")
        << MemoLayout::Dbase4 << QStringLiteral("Clé Ő") << QStringLiteral("Caractère non permis dans le champ NOTE : « Ő »");
    QTest::newRow("dBase III, past U+FFFF, after 0x1A")
        << MemoLayout::Dbase3 << QStringLiteral("a\x1a\U0001F600b")
        << QStringLiteral("Caractère non permis dans le champ NOTE : « \U0001F600 »");
}

void TestDbfFile::memoTakesWhatItsLayoutStores()
{
    QFETCH(MemoLayout, layout);
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    const QString path = writeNotesTable(dir.path(), layout, 2);
    DbfFile file = DbfFile::load(path);
    try {
        file.setText(1, 1, value);
        QVERIFY2(refusal.isEmpty(), "value accepted");
    } catch (const BadCharacterError &error) {
        QCOMPARE(error.message(), refusal);
        QCOMPARE(error.field(), QStringLiteral("NOTE"));
        QCOMPARE(file.text(1, 1), memoText(1));
        return;
    }
    file.save(path);
    const DbfFile reread = DbfFile::load(path);
    QCOMPARE(reread.text(1, 1), value);
    QCOMPARE(reread.text(0, 1), memoText(0));
}

void TestDbfFile::keepsDeletedRows()
{
    QTemporaryDir dir;
    const QString path = writeSampleTable(dir.path());
    DbfFile table = DbfFile::load(path);
    table.setDeleted(1, true);
    table.save(path);

    const DbfFile reread = DbfFile::load(path);
    QCOMPARE(reread.recordCount(), 3);
    QVERIFY(!reread.record(0).isDeleted());
    QVERIFY(reread.record(1).isDeleted());
    QCOMPARE(reread.text(1, 0), QStringLiteral("Arrêt"));
    QCOMPARE(reread.text(0, 5), sampleRows()[0][5]);
}

void TestDbfFile::memoFileOnlyGrowsByChangedMemos()
{
    QTemporaryDir dir;
    const QString path = writeSampleTable(dir.path());
    const QString memoPath = DbfFile::memoPathFor(path);
    const QByteArray memoBefore = readBytes(memoPath);

    DbfFile table = DbfFile::load(path);
    table.setText(0, 0, QStringLiteral("Sans mémo"));
    table.save(path);
    QCOMPARE(readBytes(memoPath), memoBefore);

    table.setText(1, 5, QStringLiteral("Nouveau\r\ntexte"));
    table.save(path);
    const QByteArray memoAfter = readBytes(memoPath);
    QVERIFY(memoAfter.size() > memoBefore.size());
    // Blocks already written stay where they were: an older table file still
    // finds its memos.
    QCOMPARE(memoAfter.mid(4, memoBefore.size() - 4), memoBefore.mid(4));

    const DbfFile reread = DbfFile::load(path);
    QCOMPARE(reread.text(0, 5), sampleRows()[0][5]);
    QCOMPARE(reread.text(1, 5), QStringLiteral("Nouveau\r\ntexte"));
}

// Every Valider of a form sets each field, the memo included, to what it
// shows: a memo given the text its block holds keeps the block, and the memo
// file is not written at all.
void TestDbfFile::memoSetToItsOwnTextKeepsItsBlock()
{
    QTemporaryDir dir;
    const QString path = writeNotesTable(dir.path(), MemoLayout::Dbase3, 3);
    const QString memoPath = DbfFile::memoPathFor(path);
    const QByteArray memoBefore = readBytes(memoPath);
    const QByteArray tableBefore = readBytes(path);
    QList<DbfFile::SaveStep> steps;
    DbfFile::setSaveObserver([&](const QString &, DbfFile::SaveStep step) { steps << step; });
    DbfFile file = DbfFile::load(path);
    for (int row = 0; row < 3; ++row)
        file.setText(row, 1, memoText(row));
    file.setText(1, 1, QStringLiteral("autre texte"));
    file.setText(1, 1, memoText(1));
    file.save(path);
    file.setText(2, 1, memoText(2));
    file.save(path);
    DbfFile::setSaveObserver({});

    using Step = DbfFile::SaveStep;
    QCOMPARE(steps, (QList<Step>{Step::TableStaged, Step::TableCommitted, Step::TableStaged, Step::TableCommitted}));
    QCOMPARE(readBytes(memoPath), memoBefore);
    QCOMPARE(readBytes(path), tableBefore);
}

// A changed memo goes into blocks that neither the table on disk nor the
// rows saved point at: the table before the save, read with the memo file
// after it (what a crash between the two renames leaves), finds its own
// texts; a text changed back and forth takes the blocks of the one before.
void TestDbfFile::changedMemoTakesBlocksTheTableOnDiskDoesNotRead()
{
    QTemporaryDir dir;
    const QString path = writeNotesTable(dir.path(), MemoLayout::Dbase3, 3);
    const QString memoPath = DbfFile::memoPathFor(path);
    const QString oldTable = dir.filePath(QStringLiteral("OLD.DBF"));
    DbfFile file = DbfFile::load(path);
    for (int round = 0; round < 200; ++round) {
        const DbfFile before = DbfFile::load(path);
        const QByteArray tableBefore = readBytes(path);
        file.setText(round % 3, 1, QString(1 + round * 397 % 3000, QChar(u'a' + round % 26)));
        file.save(path);
        QVERIFY(QFileInfo(memoPath).size() <= DbfFile::MemoRewriteFloor);
        writeBytes(oldTable, tableBefore);
        writeBytes(DbfFile::memoPathFor(oldTable), readBytes(memoPath));
        const DbfFile old = DbfFile::load(oldTable);
        for (int row = 0; row < 3; ++row)
            QVERIFY2(old.text(row, 1) == before.text(row, 1), qPrintable(QStringLiteral("round %1").arg(round)));
        const DbfFile after = DbfFile::load(path);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(after.text(row, 1), file.text(row, 1));
    }

    // 1,000 characters take two blocks: after the first change, the file
    // holds the text before and the text after, and no more.
    qint64 size = 0;
    for (int round = 0; round < 10; ++round) {
        file.setText(0, 1, QString(1000, QChar(u'0' + round)));
        file.save(path);
        if (round > 0)
            QCOMPARE(QFileInfo(memoPath).size(), size);
        size = QFileInfo(memoPath).size();
    }
}

// Another writer's last text may lack its end mark: the file's end ends it.
// A text written behind it must not run into it, for the rows saved nor for
// the table on disk (the memo file is then written anew, with end marks).
void TestDbfFile::textThatTheFilesEndEndsKeepsItsBytes()
{
    QTemporaryDir dir;
    const QString path = writeNotesTable(dir.path(), MemoLayout::Dbase3, 2);
    const QString memoPath = DbfFile::memoPathFor(path);
    writeBytes(memoPath, readBytes(memoPath).left(2 * 512) + "note 2");
    DbfFile file = DbfFile::load(path);
    QCOMPARE(file.text(1, 1), memoText(1));

    file.setText(0, 1, QStringLiteral("plus long que la note 1"));
    file.save(path);
    const DbfFile reread = DbfFile::load(path);
    QCOMPARE(reread.text(0, 1), QStringLiteral("plus long que la note 1"));
    QCOMPARE(reread.text(1, 1), memoText(1));
    QVERIFY(readBytes(memoPath).endsWith(QByteArray("note 2\x1a\x1a").leftJustified(512, '\0')));
}

void TestDbfFile::memoFileOfMostlyDeadBlocksIsWrittenAnew_data()
{
    QTest::addColumn<qint64>("deadBlocks");
    QTest::addColumn<qint64>("blocksAfter");
    // The header and the texts of the three rows take four blocks.
    QTest::newRow("a third dead") << qint64(2) << qint64(6);
    QTest::newRow("mostly dead, under the floor") << DbfFile::MemoRewriteFloor / 512 - 5 << DbfFile::MemoRewriteFloor / 512 - 1;
    QTest::newRow("mostly dead, past the floor") << DbfFile::MemoRewriteFloor / 512 << qint64(4);
    QTest::newRow("at the bound") << LargestSiteFile / 512 - 4 << qint64(4);
}

// A memo file whose blocks are mostly dead past MemoRewriteFloor is written
// anew by the next save, whatever it changes: a site's life of edits never
// takes its memo file to the bound, and one at the bound comes back.
void TestDbfFile::memoFileOfMostlyDeadBlocksIsWrittenAnew()
{
    QFETCH(qint64, deadBlocks);
    QFETCH(qint64, blocksAfter);
    QTemporaryDir dir;
    const QString path = writeNotesTable(dir.path(), MemoLayout::Dbase3, 3);
    const QString memoPath = DbfFile::memoPathFor(path);
    putDeadBlocksFirst(path, deadBlocks);
    QCOMPARE(QFileInfo(memoPath).size(), (deadBlocks + 4) * 512);

    DbfFile file = DbfFile::load(path);
    file.setText(1, 0, QStringLiteral("42"));
    file.save(path);
    QCOMPARE(QFileInfo(memoPath).size(), blocksAfter * 512);
    QCOMPARE(entryNames(dir.path()), (QStringList{"NOTES.DBF", "NOTES.DBT"}));
    const DbfFile reread = DbfFile::load(path);
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(reread.text(row, 0), row == 1 ? QStringLiteral("42") : QString::number(row + 1));
        QCOMPARE(reread.text(row, 1), memoText(row));
    }
}

void TestDbfFile::killAtEveryStepOfAMemoSaveLeavesOldOrNew_data()
{
    QTest::addColumn<qint64>("deadBlocks");
    QTest::addColumn<qint64>("blocksAfter");
    QTest::addColumn<int>("steps");
    // Each file written: created, written, synced, renamed; and the save's
    // own steps (staged and committed for each file; with the journal, a
    // copy of each file, which is a second name of it, the journal, and
    // their removal).
    QTest::newRow("texts appended") << qint64(0) << qint64(7) << 12;
    QTest::newRow("texts into dead blocks") << qint64(3) << qint64(7) << 12;
    QTest::newRow("memo file written anew") << DbfFile::MemoRewriteFloor / 512 << qint64(4) << 22;
}

// A save of every row's memo killed at each of its steps, then the clean-up
// that the program runs when it starts or opens a site: every row holds its
// own text, all old or all new, and nothing of the save is left.
void TestDbfFile::killAtEveryStepOfAMemoSaveLeavesOldOrNew()
{
    QFETCH(qint64, deadBlocks);
    QFETCH(qint64, blocksAfter);
    QFETCH(int, steps);
    QTemporaryDir dir;
    const QString path = writeNotesTable(dir.path(), MemoLayout::Dbase3, 3);
    if (deadBlocks > 0)
        putDeadBlocksFirst(path, deadBlocks);
    const QMap<QString, QByteArray> pristine = folderState(dir.path());

    int killedAt = 0;
    QStringList left;
    for (;; ++killedAt) {
        for (const QString &name : entryNames(dir.path()))
            QVERIFY(QFile::remove(dir.filePath(name)));
        for (auto file = pristine.cbegin(); file != pristine.cend(); ++file)
            writeBytes(dir.filePath(file.key()), file.value());
        const ChildEnd end = runInChild([&] {
            int step = 0;
            const auto count = [&] {
                if (step++ == killedAt)
                    killSelf();
            };
            DbfFile::setSaveObserver([&](const QString &, DbfFile::SaveStep) { count(); });
            SetFileStepObserver([&](const QString &, FileStep) { count(); });
            rewriteNotes(path);
        });
        QVERIFY(end != ChildEnd::Failed);
        SaveJournal::finishInterrupted(dir.path());
        const QString state = notesState(path, 3);
        QVERIFY2(state == u"old" || state == u"new", qPrintable(QStringLiteral("step %1: %2").arg(killedAt).arg(state)));
        QCOMPARE(entryNames(dir.path()), (QStringList{"NOTES.DBF", "NOTES.DBT"}));
        left << state;
        if (end == ChildEnd::Finished)
            break;
    }
    QCOMPARE(killedAt, steps);
    QCOMPARE(left.first(), QStringLiteral("old"));
    QCOMPARE(left.last(), QStringLiteral("new"));
    // Once new, never old again: the change is whole at one step.
    QCOMPARE(left.indexOf(QStringLiteral("new")), left.lastIndexOf(QStringLiteral("old")) + 1);
    QCOMPARE(QFileInfo(DbfFile::memoPathFor(path)).size(), blocksAfter * 512);
}

void TestDbfFile::findsFilesWithoutRegardToCase()
{
    QTemporaryDir dir;
    writeSampleTable(dir.path(), QStringLiteral("site.dbf"));
    const QString found = DbfFile::findFile(dir.path(), QStringLiteral("SITE.DBF"));
    QCOMPARE(QFileInfo(found).fileName(), QStringLiteral("site.dbf"));
    QCOMPARE(QFileInfo(DbfFile::memoPathFor(found)).fileName(), QStringLiteral("site.dbt"));
    QVERIFY(QFile::rename(dir.filePath(QStringLiteral("site.dbt")), dir.filePath(QStringLiteral("SITE.DBT"))));
    QCOMPARE(QFileInfo(DbfFile::memoPathFor(found)).fileName(), QStringLiteral("SITE.DBT"));
    QCOMPARE(DbfFile::load(found).text(0, 5), sampleRows()[0][5]);
    QVERIFY(DbfFile::findFile(dir.path(), QStringLiteral("ABSENT.DBF")).isEmpty());
}

void TestDbfFile::fileFailuresAreToldInFrench_data()
{
    QTest::addColumn<bool>("saving");
    QTest::addColumn<QString>("path"); // under the test's folder
    QTest::addColumn<QString>("message");
    QTest::newRow("save over a folder") << true << "T.DBF" << "Écriture impossible : T.DBF (un dossier porte ce nom)";
    QTest::newRow("save into a missing folder") << true << "absent/T.DBF"
                                                << "Écriture impossible : T.DBF (dossier introuvable)";
    QTest::newRow("load a folder") << false << "T.DBF" << "Lecture impossible : T.DBF (un dossier porte ce nom)";
}

// The user reads why a file failed in French, never the system's English.
void TestDbfFile::fileFailuresAreToldInFrench()
{
    QFETCH(bool, saving);
    QFETCH(QString, path);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("T.DBF")));
    try {
        if (saving)
            DbfFile({FieldDef::character("NOM", 8)}).save(dir.filePath(path));
        else
            DbfFile::load(dir.filePath(path));
        QFAIL("no failure");
    } catch (const DbError &error) {
        QCOMPARE(error.kind(), DbError::Kind::FileUnreadable);
        QTEST(error.message(), "message");
    }
}

void TestDbfFile::damagedFilesRaiseTheirErrorAndStayUnchanged_data()
{
    QTest::addColumn<bool>("inMemo"); // the damage is in the .DBT
    QTest::addColumn<int>("offset");  // where `patch` goes; -1 for none
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<int>("keep"); // bytes kept; -1 for all, -2 to remove the file
    QTest::addColumn<DbError::Kind>("kind");

    const int headerLength = 32 + 32 * 6 + 1;
    const int recordLength = 1 + 11 + 5 + 8 + 8 + 1 + 10;
    const auto field = [](int f, int at) { return 32 + 32 * f + at; };
    using K = DbError::Kind;

    QTest::newRow("empty file") << false << -1 << QByteArray() << 0 << K::Damaged;
    QTest::newRow("cut in the header") << false << -1 << QByteArray() << 40 << K::Damaged;
    QTest::newRow("cut in the rows") << false << -1 << QByteArray() << headerLength + recordLength + 5 << K::Damaged;
    QTest::newRow("record count lies") << false << 4 << QByteArray("\xe8\x03\x00\x00", 4) << -1 << K::Damaged;
    QTest::newRow("record count short of the rows")
        << false << 4 << QByteArray("\x01\x00\x00\x00", 4) << -1 << K::Damaged;
    QTest::newRow("huge record count") << false << 4 << QByteArray("\xff\xff\xff\xff", 4) << -1 << K::Damaged;
    QTest::newRow("header longer than file") << false << 8 << QByteArray("\xff\xff", 2) << -1 << K::Damaged;
    QTest::newRow("header shorter than fields") << false << 8 << QByteArray("\x41\x00", 2) << -1 << K::Damaged;
    QTest::newRow("record length lies") << false << 10 << QByteArray("\x30\x00", 2) << -1 << K::Damaged;
    QTest::newRow("unknown version") << false << 0 << QByteArray("\x30") << -1 << K::Damaged;
    QTest::newRow("unknown field type") << false << field(1, 11) << QByteArray("X") << -1 << K::UnknownFieldType;
    QTest::newRow("zero width") << false << field(0, 16) << QByteArray("\x00", 1) << -1 << K::Damaged;
    QTest::newRow("date of wrong width") << false << field(3, 16) << QByteArray("\x09") << -1 << K::Damaged;
    QTest::newRow("no header end") << false << headerLength - 1 << QByteArray(" ") << -1 << K::Damaged;
    QTest::newRow("empty field name") << false << field(2, 0) << QByteArray(11, '\0') << -1 << K::Damaged;
    QTest::newRow("table file missing") << false << -1 << QByteArray() << -2 << K::FileMissing;
    QTest::newRow("memo file missing") << true << -1 << QByteArray() << -2 << K::FileMissing;
}

void TestDbfFile::damagedFilesRaiseTheirErrorAndStayUnchanged()
{
    QFETCH(bool, inMemo);
    QFETCH(int, offset);
    QFETCH(QByteArray, patch);
    QFETCH(int, keep);
    QFETCH(DbError::Kind, kind);

    QTemporaryDir dir;
    const QString path = writeSampleTable(dir.path());
    const QString damagedPath = inMemo ? DbfFile::memoPathFor(path) : path;
    QByteArray bytes = readBytes(damagedPath);
    if (offset >= 0)
        bytes.replace(offset, patch.size(), patch);
    if (keep >= 0)
        bytes.truncate(keep);
    writeBytes(damagedPath, bytes);
    if (keep == -2)
        QFile::remove(damagedPath);
    const QByteArray tableBefore = readBytes(path);
    const QByteArray memoBefore = readBytes(DbfFile::memoPathFor(path));

    Table table;
    table.setDatabaseName(dir.path());
    table.setTableName(QStringLiteral("sample.dbf"));
    try {
        table.open();
        QFAIL("damaged table opened");
    } catch (const DbError &error) {
        QCOMPARE(error.kind(), kind);
        QVERIFY(!error.message().isEmpty());
    }
    QVERIFY(!table.isActive());
    QCOMPARE(readBytes(path), tableBefore);
    QCOMPARE(readBytes(DbfFile::memoPathFor(path)), memoBefore);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), keep == -2 ? 1 : 2);
}

void TestDbfFile::unreadableMemoCostsOnlyItsRow_data()
{
    QTest::addColumn<bool>("inMemo"); // the patch goes to the memo file, else to the table
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<int>("keep"); // bytes of the memo file kept; -1 for all
    QTest::newRow("memo block past the end") << false << QByteArray("       999") << -1;
    QTest::newRow("memo block not a number") << false << QByteArray("        x1") << -1;
    QTest::newRow("memo file cut") << true << QByteArray() << 100;
}

// A memo that cannot be read does not refuse the table: it reads as empty,
// is told, the row's other columns and the other rows read as they are, and
// opening writes nothing.
void TestDbfFile::unreadableMemoCostsOnlyItsRow()
{
    QFETCH(bool, inMemo);
    QFETCH(QByteArray, patch);
    QFETCH(int, keep);
    QTemporaryDir dir;
    const QString path = writeSampleTable(dir.path());
    const int memoRef = 32 + 32 * 6 + 1 + 1 + 11 + 5 + 8 + 8 + 1;
    QByteArray bytes = readBytes(inMemo ? DbfFile::memoPathFor(path) : path);
    if (!patch.isEmpty())
        bytes.replace(memoRef, patch.size(), patch);
    if (keep >= 0)
        bytes.truncate(keep);
    writeBytes(inMemo ? DbfFile::memoPathFor(path) : path, bytes);
    const QByteArray tableBefore = readBytes(path);
    const QByteArray memoBefore = readBytes(DbfFile::memoPathFor(path));

    Table table;
    table.setDatabaseName(dir.path());
    table.setTableName(QStringLiteral("sample.dbf"));
    table.open();
    const QList<QStringList> rows = sampleRows();
    QCOMPARE(table.recordCount(), rows.size());
    table.close();
    const DbfFile file = DbfFile::load(path);
    for (int row = 0; row < rows.size(); ++row) {
        for (int field = 0; field < file.fields().size(); ++field) {
            const bool lost = row == 0 && field == 5; // the only memo
            QCOMPARE(file.text(row, field), lost ? QString() : rows[row][field]);
            QCOMPARE(file.isMemoUnreadable(row, field), lost);
        }
    }
    QCOMPARE(readBytes(path), tableBefore);
    QCOMPARE(readBytes(DbfFile::memoPathFor(path)), memoBefore);
}

// Every byte of the header, of the first row and of the first memo block set
// to 0x00 and to 0xFF in turn: the table loads or raises DbError, never more
// (the sanitizer build also catches any read outside the file's bytes).
void TestDbfFile::anyDamagedByteLoadsOrFailsCleanly()
{
    QTemporaryDir dir;
    const QString path = writeSampleTable(dir.path());
    const QString memoPath = DbfFile::memoPathFor(path);
    for (const QString &damaged : {path, memoPath}) {
        const QByteArray pristine = readBytes(damaged);
        const int span = damaged == path ? 32 + 32 * 6 + 1 + 45 : 512 + 64;
        for (int offset = 0; offset < span; ++offset) {
            for (const char value : {'\x00', '\xff'}) {
                QByteArray bytes = pristine;
                bytes[offset] = value;
                writeBytes(damaged, bytes);
                try {
                    DbfFile::load(path);
                } catch (const DbError &) {
                }
            }
        }
        writeBytes(damaged, pristine);
    }
}

void TestDbfFile::killDuringSaveLeavesRowsWithTheirOwnMemos_data()
{
    QTest::addColumn<MemoLayout>("layout");
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<DbfFile::SaveStep>("killedAt");
    QTest::addColumn<QString>("left");
    using Step = DbfFile::SaveStep;
    const std::pair<Step, const char *> steps[] = {{Step::MemoStaged, "old"},
                                                   {Step::TableStaged, "old"},
                                                   {Step::MemoCommitted, "old"},
                                                   {Step::TableCommitted, "new"}};
    for (const auto &[step, left] : steps) {
        const int index = int(step);
        QTest::addRow("dBase III, step %d", index) << MemoLayout::Dbase3 << 512 << step << left;
        QTest::addRow("dBase IV, step %d", index) << MemoLayout::Dbase4 << 512 << step << left;
        QTest::addRow("dBase IV of 64-byte blocks, step %d", index) << MemoLayout::Dbase4 << 64 << step << left;
    }
}

// Every row's memo rewritten in one save, killed at each step: every row
// then reads with its own memo, old or new, and the next save works.
void TestDbfFile::killDuringSaveLeavesRowsWithTheirOwnMemos()
{
    QFETCH(MemoLayout, layout);
    QFETCH(int, blockSize);
    QFETCH(DbfFile::SaveStep, killedAt);
    QFETCH(QString, left);
    constexpr int rows = 20;
    QTemporaryDir dir;
    const QString path = writeNotesTable(dir.path(), layout, rows, blockSize);
    QCOMPARE(notesState(path, rows), QStringLiteral("old"));
    const auto rewriteNotes = [&] {
        DbfFile file = DbfFile::load(path);
        for (int row = 0; row < rows; ++row)
            file.setText(row, 1, memoText(row, QStringLiteral("new")));
        file.save(path);
    };
    const ChildEnd end = runInChild([&] {
        DbfFile::setSaveObserver([&](const QString &, DbfFile::SaveStep step) {
            if (step == killedAt)
                killSelf();
        });
        rewriteNotes();
    });
    QCOMPARE(end, ChildEnd::Killed);
    QCOMPARE(notesState(path, rows), left);
    rewriteNotes();
    QCOMPARE(notesState(path, rows), QStringLiteral("new"));
}

void TestDbfFile::dbase4MemoHoldingAnEndMarkKeepsItsBlock_data()
{
    QTest::addColumn<int>("blockSize");
    QTest::newRow("blocks of 512 bytes") << 512;
    QTest::newRow("blocks of 64 bytes") << 64;
}

// A dBase IV text may hold 0x1A, which ends a dBase III one: the table keeps
// its dBase IV layout, so that a save of the other rows keeps that text's
// block and bytes, and their new texts take blocks of that layout. Only a
// dBase III table refuses such a text, whole rather than cut.
void TestDbfFile::dbase4MemoHoldingAnEndMarkKeepsItsBlock()
{
    QFETCH(int, blockSize);
    QTemporaryDir dir;
    const QString path = writeNotesTable(dir.path(), MemoLayout::Dbase4, 3, blockSize);
    const QString memoPath = DbfFile::memoPathFor(path);
    QByteArray memo = readBytes(memoPath);
    const qsizetype at = memo.indexOf("note 2");
    QVERIFY(at > 0);
    memo[at + 4] = '\x1a';
    writeBytes(memoPath, memo);
    const QString endMarked = QStringLiteral("note\x1a" "2");

    DbfFile file = DbfFile::load(path);
    QCOMPARE(file.text(1, 1), endMarked);
    const QByteArray secondRow = file.record(1).raw;
    file.setText(0, 0, QStringLiteral("9"));
    file.setText(2, 1, QStringLiteral("troisième note, plus longue que son bloc ") + QString(blockSize, u'x'));
    file.setRecord(1, file.record(1));
    file.save(path);

    QCOMPARE(readBytes(path).at(0), char(0x8B));
    const QByteArray saved = readBytes(memoPath);
    QCOMPARE(saved.left(memo.size()).mid(4), memo.mid(4));
    QCOMPARE(qFromLittleEndian<quint16>(saved.constData() + 20), quint16(blockSize));
    const DbfFile reread = DbfFile::load(path);
    QCOMPARE(reread.text(0, 0), QStringLiteral("9"));
    QCOMPARE(reread.text(0, 1), memoText(0));
    QCOMPARE(reread.record(1).raw, secondRow);
    QCOMPARE(reread.text(1, 1), endMarked);
    QCOMPARE(reread.text(2, 1), file.text(2, 1));

    // Copied into a dBase III table, the text cannot be stored.
    DbfFile copy(file.fields());
    copy.appendRecord(file.record(1));
    const QString copyPath = dir.filePath(QStringLiteral("COPY.DBF"));
    try {
        copy.save(copyPath);
        QFAIL("a memo holding 0x1A was saved in a dBase III table");
    } catch (const DbError &error) {
        QCOMPARE(error.kind(), DbError::Kind::BadCharacter);
        QVERIFY2(error.message().contains(QStringLiteral("NOTE")), qPrintable(error.message()));
    }
    QVERIFY(!QFileInfo::exists(copyPath));
}

void TestDbfFile::dbase4LengthPastTheEndCostsNoGrowth_data()
{
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<qint64>("claimedPastTheEnd"); // bytes the last row's length claims past the file's end
    QTest::addColumn<int>("textSize");            // of the text typed into the first row
    QTest::addColumn<bool>("reached");            // whether the file grows over the claim
    QTest::newRow("blocks of 512, 60 MB claimed") << 512 << qint64(60'000'000) << 100 << false;
    QTest::newRow("blocks of 8, 60 MB claimed") << 8 << qint64(60'000'000) << 100 << false;
    QTest::newRow("blocks of 8, 60 MB claimed, a long text") << 8 << qint64(60'000'000) << 20'000 << false;
    QTest::newRow("blocks of 512, a text longer than the claim") << 512 << qint64(300) << 2'000 << true;
    QTest::newRow("blocks of 8, a text longer than the claim") << 8 << qint64(40) << 1'000 << true;
}

// A dBase IV block whose length claims bytes past the file's end reads as no
// text, and the file is not grown to what it claims: a text added goes
// behind the file's end, where the block does not read it while the file
// stays short of its claim. Only a text that takes the file past the claim
// goes behind the claim instead, so that the row then reads its own bytes,
// never the new text. Its cell and bytes stay, through a Valider too.
void TestDbfFile::dbase4LengthPastTheEndCostsNoGrowth()
{
    QFETCH(int, blockSize);
    QFETCH(qint64, claimedPastTheEnd);
    QFETCH(int, textSize);
    QFETCH(bool, reached);
    QTemporaryDir dir;
    const QString path = writeNotesTable(dir.path(), MemoLayout::Dbase4, 3, blockSize);
    const QString memoPath = DbfFile::memoPathFor(path);
    QByteArray memo = readBytes(memoPath);
    const qsizetype start = memo.lastIndexOf("\xff\xff\x08\x00");
    QCOMPARE(memo.mid(start + 8, 6), memoText(2).toLatin1());
    const qint64 claimEnd = memo.size() + claimedPastTheEnd;
    qToLittleEndian<quint32>(quint32(claimEnd - start), memo.data() + start + 4);
    writeBytes(memoPath, memo);
    DbfFile file = DbfFile::load(path);
    QVERIFY(file.isMemoUnreadable(2, 1));
    const QByteArray badRow = file.record(2).raw;

    const QString typed(textSize, u'x');
    file.setText(0, 1, typed);
    file.save(path);
    const auto blocks = [&](qint64 bytes) { return (bytes + blockSize - 1) / blockSize * blockSize; };
    const qint64 textAt = reached ? blocks(claimEnd) : memo.size();
    const QByteArray saved = readBytes(memoPath);
    QCOMPARE(saved.size(), textAt + blocks(8 + textSize + 1));
    QCOMPARE(saved.mid(4, memo.size() - 4), memo.mid(4));
    QCOMPARE(saved.mid(memo.size(), textAt - memo.size()), QByteArray(textAt - memo.size(), '\0'));
    QCOMPARE(saved.mid(textAt + 8, textSize), typed.toLatin1());

    // A Valider that types nothing keeps the row as it is.
    DbfFile reread = DbfFile::load(path);
    reread.setRecord(2, reread.record(2));
    reread.save(path);
    for (const DbfFile &table : {DbfFile::load(path), reread}) {
        QCOMPARE(table.text(0, 1), typed);
        QCOMPARE(table.text(1, 1), memoText(1));
        QCOMPARE(table.record(2).raw, badRow);
        QCOMPARE(table.isMemoUnreadable(2, 1), !reached);
        if (reached) {
            const QString own = table.text(2, 1);
            QVERIFY2(own.startsWith(memoText(2) + QChar(0x1F)) && own.mid(7).count(QChar(0)) == own.size() - 7,
                     qPrintable(own.left(40)));
        } else {
            QCOMPARE(table.text(2, 1), QString());
        }
    }
    QCOMPARE(readBytes(memoPath).mid(4, saved.size() - 4), saved.mid(4));
}

// Tables saved together, the last one refused when it is written: the
// tables saved before it (memo file included) get their bytes back, and a
// later save writes them all.
void TestDbfFile::tablesSavedTogetherChangeAllOrNone()
{
    QTemporaryDir first;
    QTemporaryDir second;
    const QStringList paths{writeNotesTable(first.path(), MemoLayout::Dbase3, 3),
                            writeNotesTable(second.path(), MemoLayout::Dbase4, 3)};
    const QStringList files{paths[0], DbfFile::memoPathFor(paths[0]), paths[1], DbfFile::memoPathFor(paths[1])};
    QList<QByteArray> before;
    for (const QString &file : files)
        before << readBytes(file);
    DbfFile tables[2] = {DbfFile::load(paths[0]), DbfFile::load(paths[1])};
    for (DbfFile &table : tables)
        table.setText(0, 1, memoText(0, QStringLiteral("new")));

    DbfFile::setSaveObserver([&](const QString &path, DbfFile::SaveStep step) {
        if (path == paths[1] && step == DbfFile::SaveStep::TableStaged)
            throw DbError(DbError::Kind::FileUnreadable, QStringLiteral("Écriture impossible : NOTES.DBF"));
    });
    QVERIFY_THROWS_EXCEPTION(DbError, DbfFile::saveTogether({{&tables[0], paths[0]}, {&tables[1], paths[1]}}));
    DbfFile::setSaveObserver({});
    for (int i = 0; i < files.size(); ++i)
        QVERIFY2(readBytes(files[i]) == before[i], qPrintable(files[i]));

    DbfFile::saveTogether({{&tables[0], paths[0]}, {&tables[1], paths[1]}});
    for (const QString &path : paths)
        QCOMPARE(DbfFile::load(path).text(0, 1), memoText(0, QStringLiteral("new")));
}

void TestDbfFile::journalReachesOnlyItsOwnFolder_data()
{
    QTest::addColumn<QByteArray>("journal");
    QTest::newRow("parent target") << QByteArray("../OUTSIDE.DBF\t-");
    QTest::newRow("parent copy") << QByteArray("NOTES.DBF\t../OUTSIDE.DBF");
    QTest::newRow("absolute target") << QByteArray("/tmp/OUTSIDE.DBF\t-");
    QTest::newRow("no tab") << QByteArray("NOTES.DBF");
}

// A journal found in a folder (a crash, or a copied site) puts back or
// removes files of that folder only; any other line refuses it whole.
void TestDbfFile::journalReachesOnlyItsOwnFolder()
{
    QFETCH(QByteArray, journal);
    QTemporaryDir root;
    const QString folder = QDir(root.path()).filePath(QStringLiteral("site"));
    QVERIFY(QDir().mkpath(folder));
    const QString outside = QDir(root.path()).filePath(QStringLiteral("OUTSIDE.DBF"));
    writeBytes(outside, "keep");
    writeBytes(QDir(folder).filePath(QStringLiteral("SAUVEGARDE.~varnelis-journal")), journal);
    QVERIFY_THROWS_EXCEPTION(DbError, SaveJournal::finishInterrupted(folder));
    QCOMPARE(readBytes(outside), QByteArray("keep"));
}

void TestDbfFile::jointSaveThatCannotWriteATablePutsBackOnlyWhatItReplaced_data()
{
    QTest::addColumn<int>("unwritable"); // the table whose files cannot be written
    QTest::newRow("first table") << 0;
    QTest::newRow("second table, after the first is replaced") << 1;
}

// A table that cannot be written (read only, say) fails the save: the one
// cause is reported, a file the save never replaced is not rewritten (it
// could not be), and no journal or copy is left to bar the next opening.
void TestDbfFile::jointSaveThatCannotWriteATablePutsBackOnlyWhatItReplaced()
{
    QFETCH(int, unwritable);
    QTemporaryDir dir;
    const QStringList paths = writeTwoNotesTables(dir.path());
    const QMap<QString, QByteArray> before = folderState(dir.path());
    const QString refused = QStringLiteral("Écriture impossible : %1 (fichier en lecture seule)")
                                .arg(QFileInfo(paths[unwritable]).fileName());
    SetFileStepObserver([&](const QString &path, FileStep step) {
        if (path == paths[unwritable] && step == FileStep::Created)
            throw DbError(DbError::Kind::FileUnreadable, refused);
    });
    const QString failure = [&] {
        try {
            saveBothNotes(paths);
        } catch (const DbError &error) {
            return error.message();
        }
        return QStringLiteral("saved");
    }();
    SetFileStepObserver({});
    QCOMPARE(failure, refused);
    QCOMPARE(folderState(dir.path()), before);
    SaveJournal::finishInterrupted(dir.path());
    QCOMPARE(folderState(dir.path()), before);
}

// The same with a real read-only file: the save runs as another user, whose
// folder holds the tables and to whom B.DBF is read only.
void TestDbfFile::readOnlyTableOfAnotherUserFailsTheJointSaveCleanly()
{
    const passwd *nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody)
        QSKIP("acting as another user needs root and the user nobody");
    QTemporaryDir root;
    QVERIFY(QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ExeGroup | QFile::ExeOther));
    const QString folder = root.filePath(QStringLiteral("site"));
    QVERIFY(QDir().mkdir(folder));
    const QStringList paths = writeTwoNotesTables(folder);
    QStringList owned{folder};
    for (const QString &entry : QDir(folder).entryList(QDir::Files))
        owned << QDir(folder).filePath(entry);
    for (const QString &path : owned)
        QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    QVERIFY(QFile::setPermissions(paths[1], QFile::ReadOwner));
    const QMap<QString, QByteArray> before = folderState(folder);

    int message[2];
    QCOMPARE(::pipe(message), 0);
    const ChildEnd end = runInChild([&] {
        ::close(message[0]);
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            ::_exit(4);
        try {
            saveBothNotes(paths);
        } catch (const DbError &error) {
            const QByteArray text = error.message().toUtf8();
            if (::write(message[1], text.constData(), size_t(text.size())) != text.size())
                ::_exit(5);
        }
    });
    ::close(message[1]);
    QCOMPARE(end, ChildEnd::Finished);
    QByteArray told(4096, '\0');
    const ssize_t length = ::read(message[0], told.data(), size_t(told.size()));
    ::close(message[0]);
    told.truncate(qMax<ssize_t>(length, 0));
    QCOMPARE(QString::fromUtf8(told), QStringLiteral("Écriture impossible : B.DBF (fichier en lecture seule)"));
    QCOMPARE(folderState(folder), before);
}

void TestDbfFile::jointSaveThatFailsBeforeATableChangesLeavesNoCopy_data()
{
    QTest::addColumn<int>("failingWrite"); // the copies of A.DBF, A.DBT, B.DBF, B.DBT, then the journal
    QTest::newRow("first copy") << 1;
    QTest::newRow("last copy") << 4;
    QTest::newRow("journal") << 5;
}

// A disk that fills while the copies or the journal of a save are written:
// the save fails with the disk's cause, and what it wrote is removed at once,
// not left on the full disk until the next start.
void TestDbfFile::jointSaveThatFailsBeforeATableChangesLeavesNoCopy()
{
    QFETCH(int, failingWrite);
    QTemporaryDir dir;
    const QStringList paths = writeTwoNotesTables(dir.path());
    const QMap<QString, QByteArray> before = folderState(dir.path());
    const QString full = QStringLiteral("Écriture impossible : A.DBF (disque plein)");
    int writes = 0;
    SetFileStepObserver([&](const QString &, FileStep step) {
        if (step == FileStep::Written && ++writes == failingWrite)
            throw DbError(DbError::Kind::FileUnreadable, full);
    });
    const QString failure = [&] {
        try {
            saveBothNotes(paths);
        } catch (const DbError &error) {
            return error.message();
        }
        return QStringLiteral("saved");
    }();
    SetFileStepObserver({});
    QCOMPARE(failure, full);
    QCOMPARE(folderState(dir.path()), before);
}

// A disk that is full when a save of several tables writes its journal (the
// copies, second names of the tables, take no room): the failure names the
// file being written, the journal, and the tables are as they were.
void TestDbfFile::fullDiskWhileTheJournalIsWrittenNamesTheJournal()
{
    QTemporaryDir dir;
    const std::optional<QString> told = InSmallFileSystem(dir.path(), 256 * 1024, [&] {
        const QStringList paths = writeTwoNotesTables(dir.path());
        QFile filler(QDir(dir.path()).filePath(QStringLiteral("FILLER")));
        if (!filler.open(QIODevice::WriteOnly))
            return QStringLiteral("no filler");
        while (filler.write(QByteArray(4096, 'x')) == 4096 && filler.flush()) {
        }
        QString failure = QStringLiteral("saved");
        try {
            saveBothNotes(paths);
        } catch (const DbError &error) {
            failure = error.message();
        }
        const bool old = notesState(paths[0], 3) == u"old" && notesState(paths[1], 3) == u"old";
        return old ? failure : QStringLiteral("tables changed");
    });
    if (!told)
        QSKIP("this machine cannot make a small file system");
    QCOMPARE(*told, QStringLiteral("Écriture impossible : SAUVEGARDE.~varnelis-journal (disque plein)"));
}

void TestDbfFile::journalWithABadCopyIsRefusedBeforeAnythingChanges_data()
{
    QTest::addColumn<QString>("damaged"); // the entry of the folder that is spoilt
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");
    const QString copy = QStringLiteral("B.DBF.~varnelis-undo");
    const QString memoCopy = QStringLiteral("B.DBT.~varnelis-undo");
    QTest::newRow("copy missing") << memoCopy << "missing" << "Copie introuvable : " + memoCopy;
    QTest::newRow("copy truncated") << memoCopy << "truncated" << "Copie incomplète : " + memoCopy;
    QTest::newRow("copy a FIFO") << copy << "fifo"
                                 << "Lecture impossible : " + copy + " (ce n'est pas un fichier ordinaire)";
    QTest::newRow("copy a link to a device") << copy << "device"
                                             << "Lecture impossible : " + copy + " (ce n'est pas un fichier ordinaire)";
    QTest::newRow("journal a FIFO") << "SAUVEGARDE.~varnelis-journal" << "fifo"
                                    << "Lecture impossible : SAUVEGARDE.~varnelis-journal (ce n'est pas un fichier ordinaire)";
}

// The journal and every copy it names are checked before a file changes: a
// bad one refuses the repair whole, naming the file, and the folder stays as
// the crash left it (no waiting on a FIFO, no reading a device).
void TestDbfFile::journalWithABadCopyIsRefusedBeforeAnythingChanges()
{
    QFETCH(QString, damaged);
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QStringList paths = writeTwoNotesTables(dir.path());
    killJointSaveAfterFirstTable(paths);
    const QString path = QDir(dir.path()).filePath(damaged);
    const QByteArray bytes = readBytes(path);
    QVERIFY(QFile::remove(path));
    if (how == u"truncated")
        writeBytes(path, bytes.left(bytes.size() - 1));
    if (how == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (how == u"device")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    const QMap<QString, QByteArray> crashed = folderState(dir.path());
    QCOMPARE(notesState(paths[0], 3), QStringLiteral("new"));

    try {
        SaveJournal::finishInterrupted(dir.path());
        QFAIL("repaired");
    } catch (const DbError &error) {
        QTEST(error.message(), "message");
    }
    QCOMPARE(folderState(dir.path()), crashed);
}

void TestDbfFile::repairReplacesALinkAtATableName_data()
{
    QTest::addColumn<QString>("linked"); // the table name where a link is planted
    QTest::addColumn<bool>("dangling");
    QTest::newRow("replaced table, dangling link") << "A.DBF" << true;
    QTest::newRow("replaced table, link to a file") << "A.DBF" << false;
    QTest::newRow("table not yet saved, link to a file") << "B.DBF" << false;
}

// The repair writes the tables of its folder only: a link planted at a
// table's name is replaced by the table, and what it pointed at is neither
// written nor made.
void TestDbfFile::repairReplacesALinkAtATableName()
{
    QFETCH(QString, linked);
    QFETCH(bool, dangling);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("site"));
    QVERIFY(QDir().mkdir(folder));
    const QStringList paths = writeTwoNotesTables(folder);
    const QByteArray tableBefore = readBytes(QDir(folder).filePath(linked));
    killJointSaveAfterFirstTable(paths);
    const QString outside = root.filePath(QStringLiteral("OUTSIDE.DBF"));
    if (!dangling)
        writeBytes(outside, "outside");
    const QString path = QDir(folder).filePath(linked);
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::link(outside, path));

    SaveJournal::finishInterrupted(folder);
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(readBytes(path), tableBefore);
    for (const QString &table : paths)
        QCOMPARE(notesState(table, 3), QStringLiteral("old"));
    QCOMPARE(QFileInfo::exists(outside), !dangling);
    if (!dangling)
        QCOMPARE(readBytes(outside), QByteArray("outside"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{"A.DBF", "A.DBT", "B.DBF", "B.DBT"}));
}

void TestDbfFile::sizesReadFromFilesAreBoundedByTheirLength()
{
    QTemporaryDir dir;
    // A memo header naming block 0xFFFFFFFF as the next free one: the next
    // texts still go right behind the file's last block.
    const QString path = writeNotesTable(dir.path(), MemoLayout::Dbase3, 3);
    const QString memoPath = DbfFile::memoPathFor(path);
    QByteArray memo = readBytes(memoPath);
    memo.replace(0, 4, QByteArray(4, '\xff'));
    writeBytes(memoPath, memo);
    DbfFile file = DbfFile::load(path);
    file.setText(1, 1, QStringLiteral("plus loin"));
    file.save(path);
    QCOMPARE(readBytes(memoPath).size(), memo.size() + 512);
    QCOMPARE(DbfFile::load(path).text(1, 1), QStringLiteral("plus loin"));

    // A dBase IV block whose length runs past the file: its row alone reads
    // as empty.
    const QString lying = writeNotesTable(dir.path(), MemoLayout::Dbase4, 3);
    QByteArray blocks = readBytes(DbfFile::memoPathFor(lying));
    blocks.replace(512 + 4, 4, QByteArray("\xff\xff\x00\x00", 4));
    writeBytes(DbfFile::memoPathFor(lying), blocks);
    const DbfFile lyingFile = DbfFile::load(lying);
    QCOMPARE(lyingFile.text(0, 1), QString());
    QVERIFY(lyingFile.isMemoUnreadable(0, 1));
    QCOMPARE(lyingFile.text(1, 1), memoText(1));

    // 400 rows pointing at 400 blocks of a memo file without any end mark:
    // each would read the rest of the file (40 MB from 200 kB). The first
    // reads it; the others start inside its text and read as empty.
    constexpr int rows = 400;
    const QString endless = writeNotesTable(dir.path(), MemoLayout::Dbase3, rows);
    QByteArray header(512, '\0');
    qToLittleEndian<quint32>(rows + 1, header.data());
    writeBytes(DbfFile::memoPathFor(endless), header + QByteArray(512 * rows, 'a'));
    QByteArray table = readBytes(endless);
    const int headerLength = 32 + 32 * 2 + 1;
    for (int row = 0; row < rows; ++row)
        table.replace(headerLength + row * 14 + 4, 10, QByteArray::number(row + 1).rightJustified(10, ' '));
    writeBytes(endless, table);
    const qint64 growth = PeakMemoryGrowth([&] {
        const DbfFile overlapping = DbfFile::load(endless);
        QCOMPARE(overlapping.text(0, 1), QString(512 * rows, u'a'));
        for (int row = 1; row < rows; ++row) {
            QCOMPARE(overlapping.text(row, 1), QString());
            QVERIFY(overlapping.isMemoUnreadable(row, 1));
        }
    });
    QVERIFY2(growth < 8 << 20, qPrintable(QString::number(growth)));

    // Rows that share one block share its text.
    for (int row = 0; row < rows; ++row)
        table.replace(headerLength + row * 14 + 4, 10, QByteArray("         1"));
    writeBytes(endless, table);
    const DbfFile shared = DbfFile::load(endless);
    QCOMPARE(shared.text(rows - 1, 1), QString(512 * rows, u'a'));
}

// Cases the table loader's fuzzing found: a table saved under another name,
// a text that starts like a dBase IV block, field names in small letters.
void TestDbfFile::oversizedFilesAreRefusedAtOnce_data()
{
    QTest::addColumn<QString>("grown"); // the file made a few gigabytes long
    QTest::addColumn<bool>("repair");   // refused by the repair of a save cut short, else by a load
    QTest::addColumn<QString>("message");
    const QString copy = QStringLiteral("B.DBF.~varnelis-undo");
    QTest::newRow("table") << "B.DBF" << false
                           << "Table endommagée : B.DBF (nombre d'enregistrements plus petit que le fichier)";
    QTest::newRow("memo") << "B.DBT" << false
                          << "Lecture impossible : B.DBT (fichier trop grand pour un fichier de site)";
    QTest::newRow("journal") << "SAUVEGARDE.~varnelis-journal" << true << "Journal de sauvegarde endommagé : SAUVEGARDE.~varnelis-journal";
    QTest::newRow("copy") << copy << true << "Copie incomplète : " + copy;
}

// A file longer than its header or its journal says is refused by its size,
// before it is read: a few gigabytes (sparse, no disk) cost neither the time
// nor the memory of reading them. A table and its memo when loaded, the
// journal and its copies when a save cut short is undone.
void TestDbfFile::oversizedFilesAreRefusedAtOnce()
{
    QFETCH(QString, grown);
    QFETCH(bool, repair);
    QTemporaryDir dir;
    const QStringList paths = writeTwoNotesTables(dir.path());
    if (repair)
        killJointSaveAfterFirstTable(paths);
    constexpr qint64 FewGigabytes = 3LL << 30;
    QVERIFY(MakeSparseFile(QDir(dir.path()).filePath(grown), FewGigabytes));

    const qint64 memoryBefore = PeakMemory();
    QElapsedTimer clock;
    clock.start();
    try {
        if (repair)
            SaveJournal::finishInterrupted(dir.path());
        else
            DbfFile::load(paths[1]);
        QFAIL("an oversized file was taken");
    } catch (const DbError &error) {
        QTEST(error.message(), "message");
    }
    const qint64 memoryTaken = PeakMemory() - memoryBefore;
    qInfo("refused in %lld ms, %lld kB more memory at the peak", clock.elapsed(), memoryTaken / 1024);
    QVERIFY2(memoryTaken < 64 << 20, qPrintable(QString::number(memoryTaken)));
}

void TestDbfFile::hugeFilesAreRefusedByTheirSizeAlone_data()
{
    QTest::addColumn<QString>("kind"); // table, memo, or a copy named by a save's journal
    QTest::addColumn<QString>("name"); // of the huge file
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("message");
    QTest::newRow("inputs table, its rows counted")
        << "table" << "ENTREE.DBF" << FewGigabytes
        << "Lecture impossible : ENTREE.DBF (fichier trop grand pour un fichier de site)";
    QTest::newRow("sites' table") << "table" << "SITE.DBF" << FewGigabytes
                                  << "Lecture impossible : SITE.DBF (fichier trop grand pour un fichier de site)";
    QTest::newRow("settings table") << "table" << "INI.DBF" << FewGigabytes
                                    << "Lecture impossible : INI.DBF (fichier trop grand pour un fichier de site)";
    QTest::newRow("table just past the bound")
        << "table" << "ENTREE.DBF" << LargestSiteFile + 1
        << "Lecture impossible : ENTREE.DBF (fichier trop grand pour un fichier de site)";
    QTest::newRow("memo, its blocks named") << "memo" << "SITE.DBT" << FewGigabytes
                                            << "Lecture impossible : SITE.DBT (fichier trop grand pour un fichier de site)";
    QTest::newRow("copy of a save, its size in the journal")
        << "copy" << "DEST.DBF.~varnelis-undo" << FewGigabytes
        << "Lecture impossible : DEST.DBF.~varnelis-undo (fichier trop grand pour un fichier de site)";
}

// A file whose header (or journal) agrees with its size, but larger than any
// site's file, is refused by that size before a byte of it is read, naming
// it: neither the memory nor the time of reading it. A journal naming such a
// copy writes nothing.
void TestDbfFile::hugeFilesAreRefusedByTheirSizeAlone()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(name);
    QString table = path;
    if (kind == u"table")
        QVERIFY(writeHugeTable(path, size));
    if (kind == u"memo") {
        const QString notes = writeNotesTable(dir.path(), MemoLayout::Dbase3, 1);
        table = QDir(dir.path()).filePath(QStringLiteral("SITE.DBF"));
        QVERIFY(QFile::rename(notes, table));
        QByteArray memo = readBytes(DbfFile::memoPathFor(notes));
        QVERIFY(QFile::remove(DbfFile::memoPathFor(notes)));
        qToLittleEndian<quint32>(quint32(size / 512), memo.data());
        writeBytes(path, memo);
        QVERIFY(MakeSparseFile(path, size));
    }
    const QString journal = QDir(dir.path()).filePath(QStringLiteral("SAUVEGARDE.~varnelis-journal"));
    if (kind == u"copy") {
        table = writeInputsTable(dir.path(), QStringLiteral("DEST.DBF"));
        writeBytes(journal, "DEST.DBF\t" + name.toUtf8() + '\t' + QByteArray::number(size) + '\n');
        QVERIFY(MakeSparseFile(path, size));
    }
    const QStringList entries = entryNames(dir.path());
    const qint64 hugeSize = QFileInfo(path).size();
    QVERIFY(hugeSize >= size);
    const QByteArray tableBytes = kind == u"copy" ? readBytes(table) : QByteArray();

    QString message;
    const qint64 growth = PeakMemoryGrowth([&] {
        try {
            if (kind == u"copy")
                SaveJournal::finishInterrupted(dir.path());
            else
                DbfFile::load(table);
        } catch (const DbError &error) {
            message = error.message();
        }
    });
    QTEST(message, "message");
    QVERIFY2(growth < 64 << 20, qPrintable(QStringLiteral("%1 bytes more at the peak").arg(growth)));
    QCOMPARE(entryNames(dir.path()), entries);
    QCOMPARE(QFileInfo(path).size(), hugeSize);
    if (kind == u"copy")
        QCOMPARE(readBytes(table), tableBytes);
}

// A memo file at the bound whose texts fill it loads; a save that would take
// it past the bound is refused before any file changes: the program never
// writes a file it would refuse to read.
void TestDbfFile::memoAtTheBoundLoadsButGrowsNoFurther()
{
    QTemporaryDir dir;
    const QString path = writeNotesTable(dir.path(), MemoLayout::Dbase3, 2);
    const QString memoPath = DbfFile::memoPathFor(path);
    // The first row's text runs from block 1 to the last block, which holds
    // the second row's text: every block is in use.
    const qint64 lastBlock = LargestSiteFile / 512 - 1;
    QVERIFY(MakeSparseFile(memoPath, LargestSiteFile));
    QFile memo(memoPath);
    QVERIFY(memo.open(QIODevice::ReadWrite));
    QByteArray header(4, '\0');
    qToLittleEndian<quint32>(quint32(lastBlock + 1), header.data());
    QVERIFY(memo.write(header) == 4 && memo.seek(512) &&
            memo.write(QByteArray("note 1").leftJustified(1024, '\0')) == 1024);
    QVERIFY(memo.seek(lastBlock * 512 - 2) && memo.write("\x1a\x1anote 2\x1a\x1a") == 10);
    memo.close();
    QByteArray table = readBytes(path);
    table.replace(32 + 32 * 2 + 1 + 14 + 4, 10, QByteArray::number(lastBlock).rightJustified(10, ' '));
    writeBytes(path, table);
    DbfFile file = DbfFile::load(path);
    QCOMPARE(file.record(0).memos[1].size(), lastBlock * 512 - 2 - 512);
    QCOMPARE(file.text(1, 1), memoText(1));

    const QByteArray tableBefore = readBytes(path);
    file.setText(1, 1, QStringLiteral("plus long"));
    try {
        file.save(path);
        QFAIL("a memo file past the bound was written");
    } catch (const DbError &error) {
        QCOMPARE(error.message(),
                 QStringLiteral("Écriture impossible : NOTES.DBT (fichier trop grand pour un fichier de site)"));
    }
    QCOMPARE(readBytes(path), tableBefore);
    QCOMPARE(QFileInfo(memoPath).size(), LargestSiteFile);
    QCOMPARE(entryNames(dir.path()), (QStringList{"NOTES.DBF", "NOTES.DBT"}));
}

void TestDbfFile::replayedJournalRemovesTheCopiesItNamedForTheirFiles_data()
{
    QTest::addColumn<QString>("copyName"); // %1: the file's name
    QTest::addColumn<bool>("removed");
    QTest::newRow("marked copies") << "%1.~varnelis-undo" << true;
    QTest::newRow("an older release's unmarked names") << "%1.undo~" << false;
    QTest::newRow("copies under other names") << "%1.copie" << false;
}

// Once a journal has put its files back, the copies it named under the names
// the program gives them, exactly, are left for nobody: they go with it. A
// copy it named otherwise (an older release's unmarked name too: a file
// without the mark is the installer's), and the installer's own files, stay.
void TestDbfFile::replayedJournalRemovesTheCopiesItNamedForTheirFiles()
{
    QFETCH(QString, copyName);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QStringList paths = writeTwoNotesTables(dir.path());
    killJointSaveAfterFirstTable(paths);
    const QString journal = QDir(dir.path()).filePath(QStringLiteral("SAUVEGARDE.~varnelis-journal"));
    QStringList lines;
    QStringList copies;
    for (const QString &line : QString::fromUtf8(readBytes(journal)).split(u'\n', Qt::SkipEmptyParts)) {
        QStringList parts = line.split(u'\t');
        if (parts.size() == 3) {
            const QString copy = copyName.arg(parts[0]);
            if (copy != parts[1])
                QVERIFY(QFile::rename(QDir(dir.path()).filePath(parts[1]), QDir(dir.path()).filePath(copy)));
            parts[1] = copy;
            copies << copy;
        }
        lines << parts.join(u'\t');
    }
    writeBytes(journal, lines.join(u'\n').toUtf8());
    writeBytes(QDir(dir.path()).filePath(QStringLiteral("A.DBF.backup")), "the installer's");
    writeBytes(QDir(dir.path()).filePath(QStringLiteral("NOTES.undo~")), "the installer's");

    SaveJournal::finishInterrupted(dir.path());
    for (const QString &table : paths)
        QCOMPARE(notesState(table, 3), QStringLiteral("old"));
    QStringList expected{"A.DBF", "A.DBF.backup", "A.DBT", "B.DBF", "B.DBT", "NOTES.undo~"};
    if (!removed)
        expected << copies;
    expected.sort();
    QCOMPARE(entryNames(dir.path()), expected);
}

void TestDbfFile::copyNeverSharesItsBytesWithAnInstallersName_data()
{
    QTest::addColumn<int>("grown"); // bytes the installer's change adds
    QTest::newRow("changed in place") << 0;
    QTest::newRow("grown in place") << 7;
}

// An installer's own name for a table (a hard link of theirs) may be written
// into at any time: the copy a save keeps of the table never shares its
// bytes. A save cut short, then the installer's change of their file, and
// the repair puts the table back as it was before the save; the installer's
// file stays theirs.
void TestDbfFile::copyNeverSharesItsBytesWithAnInstallersName()
{
    QFETCH(int, grown);
    QTemporaryDir dir;
    const QStringList paths = writeTwoNotesTables(dir.path());
    const QString theirs = QDir(dir.path()).filePath(QStringLiteral("A.BAK"));
    QCOMPARE(::link(QFile::encodeName(paths[0]).constData(), QFile::encodeName(theirs).constData()), 0);
    const QByteArray before = readBytes(paths[0]);
    killJointSaveAfterFirstTable(paths);
    QCOMPARE(notesState(paths[0], 3), QStringLiteral("new"));
    const QByteArray changed(before.size() + grown, 'x');
    QFile file(theirs);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QCOMPARE(file.write(changed), changed.size());
    file.close();

    SaveJournal::finishInterrupted(dir.path());
    QCOMPARE(readBytes(paths[0]), before);
    QCOMPARE(notesState(paths[1], 3), QStringLiteral("old"));
    QCOMPARE(readBytes(theirs), changed);
}

void TestDbfFile::folderAtTheJournalsNameIsNoSave_data()
{
    QTest::addColumn<bool>("deleting"); // the clean-up of a folder being deleted, else the repair
    QTest::newRow("repair") << false;
    QTest::newRow("deletion") << true;
}

// The program writes its journal as a file, and cannot while a folder holds
// its name: such a folder is the installer's and records no save. The repair
// and a deletion's clean-up leave it and still remove the program's
// leftovers beside it, so that a deleted site leaves nothing of the
// program's and a later start names no site for it.
void TestDbfFile::folderAtTheJournalsNameIsNoSave()
{
    QFETCH(bool, deleting);
    QTemporaryDir dir;
    const QStringList paths = writeTwoNotesTables(dir.path());
    killJointSaveAfterFirstTable(paths);
    const QString journal = QDir(dir.path()).filePath(QStringLiteral("SAUVEGARDE.~varnelis-journal"));
    QVERIFY(QFile::remove(journal));
    QVERIFY(QDir().mkdir(journal));
    writeBytes(QDir(journal).filePath(QStringLiteral("NOTE.TXT")), "the installer's");
    QVERIFY(entryNames(dir.path()).size() > 5);

    if (deleting)
        SaveJournal::discardInterrupted(dir.path());
    else
        SaveJournal::finishInterrupted(dir.path());
    QCOMPARE(entryNames(dir.path()), (QStringList{"A.DBF", "A.DBT", "B.DBF", "B.DBT", "SAUVEGARDE.~varnelis-journal"}));
    QCOMPARE(readBytes(QDir(journal).filePath(QStringLiteral("NOTE.TXT"))), QByteArray("the installer's"));
}

void TestDbfFile::jointSaveNamesTheFolderThatStandsInItsWay_data()
{
    QTest::addColumn<QString>("name"); // of the folder, beside the tables
    QTest::newRow("journal") << "SAUVEGARDE.~varnelis-journal";
    QTest::newRow("copy of a table") << "B.DBF.~varnelis-undo";
}

// A folder where a joint save writes its journal or a copy stops the save
// before any table changes, and the message names that folder, not a table.
void TestDbfFile::jointSaveNamesTheFolderThatStandsInItsWay()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QStringList paths = writeTwoNotesTables(dir.path());
    QVERIFY(QDir(dir.path()).mkdir(name));
    const QMap<QString, QByteArray> before = folderState(dir.path());
    try {
        saveBothNotes(paths);
        QFAIL("saved");
    } catch (const DbError &error) {
        QCOMPARE(error.message(), QStringLiteral("Écriture impossible : %1 (un dossier porte ce nom)").arg(name));
    }
    QCOMPARE(folderState(dir.path()), before);
    QVERIFY(QFileInfo(dir.filePath(name)).isDir());
}

void TestDbfFile::whatLoadsIsSavedAndReadBackTheSame()
{
    QTemporaryDir dir;
    const QString path = writeNotesTable(dir.path(), MemoLayout::Dbase3, 3);
    DbfFile file = DbfFile::load(path);
    file.setText(1, 1, QStringLiteral("\u00ff\u00ff\b") + QChar(0) + QStringLiteral("suite"));
    file.save(path);
    const QString copy = dir.filePath(QStringLiteral("COPY.DBF"));
    DbfFile::load(path).save(copy);
    const DbfFile reread = DbfFile::load(copy);
    QCOMPARE(reread.text(0, 1), memoText(0));
    QCOMPARE(reread.text(1, 1), QStringLiteral("\u00ff\u00ff\b") + QChar(0) + QStringLiteral("suite"));
    QCOMPARE(reread.text(2, 1), memoText(2));

    QByteArray bytes = readBytes(path);
    bytes.replace(32, 3, "num");
    writeBytes(path, bytes);
    Table table;
    table.setDatabaseName(dir.path());
    table.setTableName(QStringLiteral("NOTES.DBF"));
    table.open();
    QCOMPARE(table.field(0).name(), QStringLiteral("NUM"));
    for (const QString &value : {QStringLiteral("7"), QStringLiteral("8")}) {
        table.edit();
        table.fieldByName(QStringLiteral("num")).setAsString(value);
        table.post();
    }
    QCOMPARE(DbfFile::load(path).text(0, 0), QStringLiteral("8"));
}

QTEST_GUILESS_MAIN(TestDbfFile)
#include "test_dbffile.moc"

void TestDbfFile::memoFileHoldsNoStrayBytes_data()
{
    QTest::addColumn<MemoDamage>("damage");
    QTest::addColumn<bool>("writtenAnew");      // whether the save writes the memo file anew
    QTest::addColumn<bool>("secondUnreadable"); // whether the second row's memo still cannot be read
    QTest::addColumn<QString>("secondText");
    QTest::newRow("next free block past the end") << MemoDamage::NextFreePastTheEnd << false << false << memoText(1);
    // Its block, once inside the file, ends there: the texts added behind it
    // are not its own.
    QTest::newRow("bad block past the end") << MemoDamage::BadBlockPastTheEnd << false << false << QString();
    QTest::newRow("bad block inside a text, file written anew")
        << MemoDamage::BadBlockInsideAnOpenText << true << true << QString();
}

// A save that adds blocks leaves nothing of the program's memory in the memo
// file: every byte is the header's, a text's or its end mark's, zero, or the
// byte that was there. A row whose block cannot be read keeps its cell and
// the bytes it points at, and a Valider that types nothing in it keeps them.
void TestDbfFile::memoFileHoldsNoStrayBytes()
{
    QFETCH(MemoDamage, damage);
    QFETCH(bool, writtenAnew);
    QFETCH(bool, secondUnreadable);
    QFETCH(QString, secondText);
    QTemporaryDir dir;
    const QString path = writeNotesTable(dir.path(), MemoLayout::Dbase3, 3);
    const QString memoPath = DbfFile::memoPathFor(path);
    damageNotes(path, damage);
    const QByteArray memoBefore = readBytes(memoPath);
    const DbfFile before = DbfFile::load(path);
    const QByteArray secondCell = before.record(1).raw;
    const qint64 secondBlock = secondCell.mid(4).trimmed().toLongLong();
    const QByteArray secondBytes = memoBefore.mid(secondBlock * 512);

    bool rewritten = false;
    DbfFile::setSaveObserver([&](const QString &, DbfFile::SaveStep step) {
        rewritten = rewritten || step == DbfFile::SaveStep::JournalWritten;
    });
    DbfFile file = before;
    const QString longer(1100, u'n');
    file.setText(2, 1, longer);
    file.save(path);
    DbfFile::setSaveObserver({});
    QCOMPARE(rewritten, writtenAnew);
    QVERIFY(QFileInfo(memoPath).size() > memoBefore.size());
    const QString stray = strayMemoByte(path, memoBefore);
    QVERIFY2(stray.isEmpty(), qPrintable(stray));

    // The first row as it read, the second with its cell and its bytes.
    const auto checkRows = [&] {
        const DbfFile saved = DbfFile::load(path);
        QCOMPARE(saved.text(0, 1), before.text(0, 1));
        QCOMPARE(saved.record(1).raw, secondCell);
        QCOMPARE(saved.isMemoUnreadable(1, 1), secondUnreadable);
        QCOMPARE(saved.text(1, 1), secondText);
        QCOMPARE(saved.text(2, 1), longer);
        if (secondUnreadable)
            QCOMPARE(readBytes(memoPath).mid(secondBlock * 512, secondBytes.size()), secondBytes);
    };
    checkRows();
    // A Valider that types nothing sets the row to what it shows.
    DbfFile reloaded = DbfFile::load(path);
    reloaded.setRecord(1, reloaded.record(1));
    reloaded.save(path);
    checkRows();
}
