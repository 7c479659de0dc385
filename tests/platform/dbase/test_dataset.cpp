/*
 * Tests the dataset layer (tables, queries and batches of posts) against dBase files on disk.
 * init() gives each test function, and each data row, a fresh temporary folder holding the sample
 * and inputs tables from the fixture. Most tests then drive a dataset's cursor and edit states and
 * check the result against the file's bytes or a fresh DbfFile::load. DbfFile::setSaveObserver
 * reports each step of a save, so tests can record the steps, throw to refuse a save, or kill a
 * child process at a chosen step. The last two tests fork a second process that saves or posts to
 * the same table while this one opens it or posts to it.
 */
#include "dbase_fixture.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/query.h"
#include "platform/dbase/table.h"
#include "support/crash_child.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace dbase;
using namespace dbasetest;

// Lets these enums travel inside a QVariant, which QTest::addColumn and QFETCH need for the
// killedAt column.
Q_DECLARE_METATYPE(DbError::Kind)
Q_DECLARE_METATYPE(DbfFile::SaveStep)

namespace {

// Runs `action` and checks that it raises a DbError of `kind`.
template <typename Action>
QString expectError(DbError::Kind kind, Action action)
{
    // Three results tell the caller what happened: the error's message when the kind matches, that
    // message prefixed with "wrong kind: " when it does not, and "no error" when nothing was
    // thrown. An exception other than DbError passes straight through to the test.
    try {
        action();
    } catch (const DbError &error) {
        if (error.kind() != kind)
            return QStringLiteral("wrong kind: ") + error.message();
        return error.message();
    }
    return QStringLiteral("no error");
}

// A table of 128 rows, each with its number and a memo naming it.
QString writeNumberedTable(const QString &folder)
{
    // ENT holds each row's number ("1" to "128"), ZS holds "1" and NOTE holds "entrée N". With 128
    // rows, 128 posts in one batch can be told apart from 128 saves.
    DbfFile file({FieldDef::character(QStringLiteral("ENT"), 3), FieldDef::character(QStringLiteral("ZS"), 2),
                  FieldDef::memo(QStringLiteral("NOTE"))});
    for (int row = 0; row < 128; ++row) {
        // appendRecord returns the index of the row it added; the setText calls that follow
        // address that row.
        const int added = file.appendRecord(file.blankRecord());
        file.setText(added, 0, QString::number(row + 1));
        file.setText(added, 1, QStringLiteral("1"));
        file.setText(added, 2, QStringLiteral("entrée %1").arg(row + 1));
    }
    const QString path = QDir(folder).filePath(QStringLiteral("NUMBERED.DBF"));
    file.save(path);
    return path;
}

// Posts a new ZS and memo on every row of the numbered table in one batch.
void rewriteEveryRow(Table &table, const QString &zs)
{
    // The batch holds every post until commit(). Each next() posts the pending edit of the row it
    // leaves, including the last row's, where next() sets eof. That makes 128 posts and, as
    // batchOfPostsWritesTheTableOnce checks, a single save.
    PostBatch batch(table);
    for (table.first(); !table.eof(); table.next()) {
        table.edit();
        table.fieldByName(QStringLiteral("ZS")).setAsString(zs);
        // For example, with zs "2" row 7 gets "7 : ZS 2", the exact text numberedTableState looks
        // for.
        table.fieldByName(QStringLiteral("NOTE"))
            .setAsString(QStringLiteral("%1 : ZS %2").arg(table.fieldByName(QStringLiteral("ENT")).asString(), zs));
    }
    batch.commit();
}

// "old" when every row holds its first values, "new" when every row holds
// those of rewriteEveryRow(.., "2"), "mixed" otherwise.
QString numberedTableState(const QString &path)
{
    // Before looking at content, it checks the row count and each row's place, so a lost or
    // reordered row is reported as such and not as "mixed".
    const DbfFile file = DbfFile::load(path);
    if (file.recordCount() != 128)
        return QStringLiteral("rows lost");
    int oldRows = 0;
    int newRows = 0;
    for (int row = 0; row < 128; ++row) {
        const QString number = QString::number(row + 1);
        if (file.text(row, 0) != number)
            return QStringLiteral("row moved");
        // Each comparison adds 0 or 1. A row counts as old or new only when both ZS and NOTE
        // match, so a row with a new ZS but an old memo counts as neither.
        oldRows += file.text(row, 1) == u"1" && file.text(row, 2) == QStringLiteral("entrée %1").arg(number);
        newRows += file.text(row, 1) == u"2" && file.text(row, 2) == QStringLiteral("%1 : ZS 2").arg(number);
    }
    return oldRows == 128 ? QStringLiteral("old") : newRows == 128 ? QStringLiteral("new") : QStringLiteral("mixed");
}

// Walks the dataset from first() to eof(), which leaves the cursor at eof. Moving the cursor also
// posts any pending edit.
QStringList column(Dataset &dataset, const QString &name)
{
    QStringList values;
    for (dataset.first(); !dataset.eof(); dataset.next())
        values.append(dataset.fieldByName(name).asString());
    return values;
}

} // namespace

class TestDataset : public QObject {
    Q_OBJECT
private slots:
    void init();
    void navigatesRows();
    void readsFieldsAsTheirUsersNeedThem();
    void editPostsToTheFileAndCancelDropsIt();
    void movingTheCursorPostsThePendingEdit();
    void refusedValueChangesNothing();
    void insertAppendAndDelete();
    void persistentFieldsAreExactlyThoseNamed();
    void indexOrdersRowsAndFindKeyMoves();
    void twoDatasetsOnOneFileKeepEachOthersPosts();
    void signalsFollowTheDataset();
    void readOnlyRefusesChanges();
    void selectsRows_data();
    void selectsRows();
    void refusesSqlOutsideTheSubset_data();
    void refusesSqlOutsideTheSubset();
    void queryEditWritesBackToItsRow();
    void constrainedQueryKeepsRowsInItsSelection();
    void alterAddsColumnKeepingRowsAndMemo();
    void batchOfPostsWritesTheTableOnce();
    void droppedBatchLeavesTheTableAsItWas();
    void batchOverSeveralTablesIsOneSave_data();
    void batchOverSeveralTablesIsOneSave();
    void killDuringBatchLeavesOldOrNewTable_data();
    void killDuringBatchLeavesOldOrNewTable();
    void openWhileAnotherProgramSavesFindsTheTable();
    void twoProgramsPostingToOneTable();

private:
    QTemporaryDir m_dir;
    // The fixture is rebuilt in init(). Replacing the pointer destroys the previous QTemporaryDir,
    // which removes the earlier test's folder.
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_sample;
    QString m_inputs;

    // Opens SAMPLE.DBF from the current test's folder. The folder and table name must be set
    // before open().
    void openSample(Table &table)
    {
        table.setDatabaseName(m_folder->path());
        table.setTableName(QStringLiteral("SAMPLE.DBF"));
        table.open();
    }
};

void TestDataset::init()
{
    // QTest runs init() before each test function and before each of its data rows, so every test
    // starts from the fixture's unchanged files.
    m_folder = std::make_unique<QTemporaryDir>();
    m_sample = writeSampleTable(m_folder->path());
    m_inputs = writeInputsTable(m_folder->path());
}

// recNo counts from 1. At open the cursor is on row 1 with bof set, and prior() there changes
// nothing.
void TestDataset::navigatesRows()
{
    Table table;
    openSample(table);
    QVERIFY(table.isActive());
    QCOMPARE(table.recordCount(), 3);
    QVERIFY(table.bof());
    QVERIFY(!table.eof());
    QCOMPARE(table.recNo(), 1);
    table.prior();
    QVERIFY(table.bof());
    QCOMPARE(table.recNo(), 1);
    table.next();
    table.next();
    QCOMPARE(table.recNo(), 3);
    QVERIFY(!table.eof());
    // Moving past the last row sets eof but keeps recNo at 3, the last real row.
    table.next();
    QVERIFY(table.eof());
    QCOMPARE(table.recNo(), 3);
    table.first();
    QCOMPARE(table.fieldByName(QStringLiteral("NOM")).asString(), QStringLiteral("Indifférent"));
    // last() sets eof as well, so eof here marks the last row and not a row beyond it.
    table.last();
    QVERIFY(table.eof());
    QCOMPARE(table.recNo(), 3);
    table.moveTo(2);
    QCOMPARE(table.fieldByName(QStringLiteral("NOM")).asString(), QStringLiteral("Arrêt"));
    // Reads row 1, numbered as recNo numbers rows, without moving the cursor: recNo stays 2.
    QCOMPARE(table.displayTextAt(1, 0), QStringLiteral("Indifférent"));
    QCOMPARE(table.recNo(), 2);
    table.close();
    QVERIFY(!table.isActive());

    // An empty table is at its beginning and end at once.
    Query empty;
    // A query whose WHERE clause matches no row has recNo 0 and is at both bof and eof, and its
    // fields read as null rather than throwing.
    empty.setDatabaseName(m_folder->path());
    empty.setSql(QStringLiteral("SELECT * FROM SAMPLE.DBF WHERE NB = 1000"));
    empty.open();
    QVERIFY(empty.bof() && empty.eof());
    QCOMPARE(empty.recordCount(), 0);
    QCOMPARE(empty.recNo(), 0);
    QVERIFY(empty.fieldByName(QStringLiteral("NOM")).isNull());
}

// fieldByName ignores case: "prix" gives the very Field object that field(2) returns. A name that
// is not found throws NoSuchField, while findField returns nullptr.
void TestDataset::readsFieldsAsTheirUsersNeedThem()
{
    Table table;
    openSample(table);
    QCOMPARE(table.fieldCount(), 6);
    QCOMPARE(table.field(3).name(), QStringLiteral("JOUR"));
    QCOMPARE(&table.fieldByName(QStringLiteral("prix")), &table.field(2));
    QVERIFY(expectError(DbError::Kind::NoSuchField, [&] {
                table.fieldByName(QStringLiteral("ABSENT"));
            }).contains(QStringLiteral("ABSENT")));
    QCOMPARE(table.findField(QStringLiteral("ABSENT")), nullptr);

    Field &nom = table.fieldByName(QStringLiteral("NOM"));
    Field &nb = table.fieldByName(QStringLiteral("NB"));
    Field &prix = table.fieldByName(QStringLiteral("PRIX"));
    Field &jour = table.fieldByName(QStringLiteral("JOUR"));
    Field &note = table.fieldByName(QStringLiteral("NOTE"));
    QCOMPARE(nom.width(), 11);
    QCOMPARE(prix.decimals(), 2);
    QCOMPARE(nb.asInteger(), 42);
    QCOMPARE(prix.asInteger(), 4);
    // Dates read back as text in the day/month/year form.
    QCOMPARE(jour.asString(), QStringLiteral("29/02/2024"));
    QCOMPARE(jour.asDate(), QDate(2024, 2, 29));
    QCOMPARE(note.asString(), sampleRows()[0][5]);
    // A memo that holds text displays "(MEMO)"; the empty memo on the last row displays "(Memo)".
    QCOMPARE(note.displayText(), QStringLiteral("(MEMO)"));
    QCOMPARE(expectError(DbError::Kind::NotANumber, [&] { nom.asInteger(); }),
             QStringLiteral("'Indifférent' n'est pas une valeur entière correcte"));
    // Setting a value outside Edit or Insert state is refused with InvalidState, and the message
    // names the field.
    QVERIFY(expectError(DbError::Kind::InvalidState, [&] {
                nom.setAsString(QStringLiteral("x"));
            }).contains(QStringLiteral("NOM")));

    // The sample's third row is all blanks: its fields read as null, and a blank number reads as
    // 0.
    table.last();
    QVERIFY(nom.isNull() && nb.isNull() && jour.isNull() && note.isNull());
    QCOMPARE(nb.asInteger(), 0);
    QCOMPARE(note.displayText(), QStringLiteral("(Memo)"));

    table.edit();
    jour.setAsString(QStringLiteral("01/03/2024"));
    QCOMPARE(jour.asDate(), QDate(2024, 3, 1));
    // 31/02/2024 is no real date, so it is refused with BadDate rather than rolled over into
    // March.
    QCOMPARE(expectError(DbError::Kind::BadDate, [&] { jour.setAsString(QStringLiteral("31/02/2024")); }),
             QStringLiteral("'31/02/2024' n'est pas une date correcte"));
    nb.setAsInteger(-12);
    QCOMPARE(nb.asString(), QStringLiteral("-12"));
    table.cancel();
    table.close();
    // Once the table is closed its fields are gone. The check only requires that the error is
    // NoSuchField, whatever its message.
    QVERIFY(!expectError(DbError::Kind::NoSuchField, [&] {
                 table.fieldByName(QStringLiteral("NOM"));
             }).startsWith(QStringLiteral("wrong")));
}

void TestDataset::editPostsToTheFileAndCancelDropsIt()
{
    // The file's bytes are taken before any edit, to prove that an edit and its cancel write
    // nothing.
    const QByteArray before = readBytes(m_sample);
    Table table;
    openSample(table);
    table.moveTo(2);
    table.edit();
    QCOMPARE(table.state(), Dataset::State::Edit);
    table.fieldByName(QStringLiteral("NOM")).setAsString(QStringLiteral("Temporisée"));
    QCOMPARE(table.fieldByName(QStringLiteral("NOM")).asString(), QStringLiteral("Temporisée"));
    table.cancel();
    QCOMPARE(table.state(), Dataset::State::Browse);
    // cancel() puts back the row's stored value and returns the table to Browse.
    QCOMPARE(table.fieldByName(QStringLiteral("NOM")).asString(), QStringLiteral("Arrêt"));
    QCOMPARE(readBytes(m_sample), before);

    table.edit();
    table.fieldByName(QStringLiteral("NOM")).setAsString(QStringLiteral("Temporisée"));
    // A memo with CR LF inside it must come back exactly, as the NOTE column read back below
    // shows.
    table.fieldByName(QStringLiteral("NOTE")).setAsString(QStringLiteral("un\r\ndeux"));
    table.post();
    QCOMPARE(table.state(), Dataset::State::Browse);
    // post() leaves the cursor on the row it wrote.
    QCOMPARE(table.recNo(), 2);

    Table reread;
    openSample(reread);
    QCOMPARE(column(reread, QStringLiteral("NOM")),
             (QStringList{QStringLiteral("Indifférent"), QStringLiteral("Temporisée"), QString()}));
    QCOMPARE(column(reread, QStringLiteral("NOTE")),
             (QStringList{sampleRows()[0][5], QStringLiteral("un\r\ndeux"), QString()}));
}

// Moving the cursor while in Edit posts the edit first. The new value can then be read from a
// second table opened on the file.
void TestDataset::movingTheCursorPostsThePendingEdit()
{
    Table table;
    openSample(table);
    table.edit();
    table.fieldByName(QStringLiteral("NB")).setAsString(QStringLiteral("99"));
    table.next();
    QCOMPARE(table.state(), Dataset::State::Browse);
    QCOMPARE(table.recNo(), 2);

    Table reread;
    openSample(reread);
    QCOMPARE(reread.fieldByName(QStringLiteral("NB")).asInteger(), 99);
}

// A value that is refused leaves the field's earlier pending value in place and writes nothing to
// the file before post().
void TestDataset::refusedValueChangesNothing()
{
    const QByteArray before = readBytes(m_sample);
    Table table;
    openSample(table);
    table.edit();
    Field &nom = table.fieldByName(QStringLiteral("NOM"));
    // Eleven characters fit eleven bytes, whatever their accents; twelve do not.
    nom.setAsString(QStringLiteral("Éàèùçôîâêëï"));
    QVERIFY(expectError(DbError::Kind::ValueTooWide, [&] {
                nom.setAsString(QStringLiteral("Indifférents"));
            }).contains(QStringLiteral("NOM")));
    QVERIFY(expectError(DbError::Kind::NotANumber, [&] {
                table.fieldByName(QStringLiteral("NB")).setAsString(QStringLiteral("douze"));
            }).contains(QStringLiteral("douze")));
    QCOMPARE(nom.asString(), QStringLiteral("Éàèùçôîâêëï"));
    QCOMPARE(table.fieldByName(QStringLiteral("NB")).asString(), QStringLiteral("42"));
    QCOMPARE(readBytes(m_sample), before);
    table.post();
    Table reread;
    openSample(reread);
    QCOMPARE(reread.fieldByName(QStringLiteral("NOM")).asString(), QStringLiteral("Éàèùçôîâêëï"));
}

// append() adds a row at the end, and after post() the cursor is on it (recNo 4).
void TestDataset::insertAppendAndDelete()
{
    Table table;
    openSample(table);
    table.append();
    QCOMPARE(table.state(), Dataset::State::Insert);
    table.fieldByName(QStringLiteral("NOM")).setAsString(QStringLiteral("Ajout"));
    table.post();
    QCOMPARE(table.recordCount(), 4);
    QCOMPARE(table.recNo(), 4);

    table.moveTo(2);
    // insert() shows the new row at the cursor's place (recNo 2) while it is edited, but after
    // post() it is stored as the last row (recNo 5).
    table.insert();
    table.fieldByName(QStringLiteral("NOM")).setAsString(QStringLiteral("Inséré"));
    QCOMPARE(table.recNo(), 2);
    table.post();
    QCOMPARE(table.recNo(), 5);
    QCOMPARE(table.fieldByName(QStringLiteral("NOM")).asString(), QStringLiteral("Inséré"));
    QCOMPARE(column(table, QStringLiteral("NOM")),
             (QStringList{QStringLiteral("Indifférent"), QStringLiteral("Arrêt"), QString(), QStringLiteral("Ajout"),
                          QStringLiteral("Inséré")}));

    table.moveTo(2);
    // Deleting row 2 ("Arrêt") lowers the visible count to 4 and leaves the cursor on the next
    // row, the blank one.
    table.deleteRecord();
    QCOMPARE(table.recordCount(), 4);
    QCOMPARE(table.fieldByName(QStringLiteral("NOM")).asString(), QString());
    table.close();

    // The deleted row stays in the file, marked; the other rows are intact.
    const DbfFile file = DbfFile::load(m_sample);
    // DbfFile counts rows from 0 and also counts deleted ones: row 1 is the deleted "Arrêt", still
    // holding its text, and the memo of row 0 is intact.
    QCOMPARE(file.recordCount(), 5);
    QVERIFY(file.record(1).isDeleted());
    QCOMPARE(file.text(1, 0), QStringLiteral("Arrêt"));
    QCOMPARE(file.text(0, 5), sampleRows()[0][5]);
    QCOMPARE(file.text(4, 0), QStringLiteral("Inséré"));

    // Opened again, the table skips the deleted row.
    table.open();
    QCOMPARE(column(table, QStringLiteral("NOM")), (QStringList{QStringLiteral("Indifférent"), QString(),
                                                                QStringLiteral("Ajout"), QStringLiteral("Inséré")}));
}

void TestDataset::persistentFieldsAreExactlyThoseNamed()
{
    Query query;
    query.setDatabaseName(m_folder->path());
    // Persistent fields are named before open() and exist before it: the Field taken below is the
    // same object after open(), keeps its visibility setting, and the fields follow the listed
    // order rather than the file's.
    query.setPersistentFields({QStringLiteral("FONCTION"), QStringLiteral("ENT")});
    query.setSql(QStringLiteral("SELECT * FROM ENTREE.DBF WHERE MOD IN (1)"));
    Field &ent = query.fieldByName(QStringLiteral("ENT"));
    ent.setVisible(false);
    query.open();
    QCOMPARE(query.fieldCount(), 2);
    QCOMPARE(query.field(0).name(), QStringLiteral("FONCTION"));
    QCOMPARE(&query.field(1), &ent);
    QCOMPARE(ent.asString(), QStringLiteral("011"));
    QVERIFY(!ent.isVisible());
    // Columns that are not in the list, such as MOD, cannot be reached through the query.
    QVERIFY(!expectError(DbError::Kind::NoSuchField, [&] {
                 query.fieldByName(QStringLiteral("MOD"));
             }).startsWith(QStringLiteral("wrong")));
    query.close();

    // ZS is not a column of ENTREE.DBF, so open() fails with NoSuchField naming it, and the query
    // stays inactive.
    query.setPersistentFields({QStringLiteral("ENT"), QStringLiteral("ZS")});
    QVERIFY(expectError(DbError::Kind::NoSuchField, [&] { query.open(); }).contains(QStringLiteral("ZS")));
    QVERIFY(!query.isActive());
}

void TestDataset::indexOrdersRowsAndFindKeyMoves()
{
    Table table;
    openSample(table);
    table.moveTo(2);
    // The new order keeps the current row current. A blank NOM sorts first, so "Arrêt" is second.
    table.setIndexFieldNames(QStringLiteral("NOM"));
    // The current row stays current under the new order.
    QCOMPARE(table.fieldByName(QStringLiteral("NOM")).asString(), QStringLiteral("Arrêt"));
    QCOMPARE(column(table, QStringLiteral("NOM")),
             (QStringList{QString(), QStringLiteral("Arrêt"), QStringLiteral("Indifférent")}));

    // findKey looks for an exact key in the index field. It moves the cursor on a match; "Indiff"
    // is only a prefix, so it fails and the cursor stays at recNo 3.
    QVERIFY(table.findKey(QStringLiteral("Indifférent")));
    QCOMPARE(table.recNo(), 3);
    QVERIFY(!table.findKey(QStringLiteral("Indiff")));
    QCOMPARE(table.recNo(), 3);

    table.setIndexFieldNames(QStringLiteral("NB"));
    // Numbers order by value, a blank counting as zero.
    QCOMPARE(column(table, QStringLiteral("NB")), (QStringList{QStringLiteral("-7"), QString(), QStringLiteral("42")}));
    QVERIFY(table.findKey(QStringLiteral("42")));
    QCOMPARE(table.fieldByName(QStringLiteral("NOM")).asString(), QStringLiteral("Indifférent"));

    // Clearing the index returns to file order. "Indifférent", the current row after
    // findKey("42"), is row 1 in that order.
    table.setIndexFieldNames(QString());
    QCOMPARE(table.recNo(), 1);
    // Without an index, findKey has nothing to search and is refused with InvalidState.
    QVERIFY(expectError(DbError::Kind::InvalidState, [&] {
                table.findKey(QStringLiteral("x"));
            }).contains(QStringLiteral("index")));
    QVERIFY(expectError(DbError::Kind::NoSuchField, [&] {
                table.setIndexFieldNames(QStringLiteral("CODE"));
            }).contains(QStringLiteral("CODE")));
}

// A table and a query are open on one file. Each post must keep what the other posted (NOM on row
// 1, NB on row 2).
void TestDataset::twoDatasetsOnOneFileKeepEachOthersPosts()
{
    Table first;
    Query second;
    openSample(first);
    second.setDatabaseName(m_folder->path());
    second.setSql(QStringLiteral("SELECT * FROM SAMPLE.DBF WHERE NB = -7"));
    second.open();

    first.edit();
    first.fieldByName(QStringLiteral("NOM")).setAsString(QStringLiteral("Premier"));
    first.post();
    second.edit();
    second.fieldByName(QStringLiteral("NB")).setAsInteger(8);
    second.post();

    Table reread;
    openSample(reread);
    QCOMPARE(column(reread, QStringLiteral("NOM")),
             (QStringList{QStringLiteral("Premier"), QStringLiteral("Arrêt"), QString()}));
    QCOMPARE(column(reread, QStringLiteral("NB")), (QStringList{QStringLiteral("42"), QStringLiteral("8"), QString()}));

    // A column added meanwhile: the post is refused, the file left as it is.
    Query alter;
    alter.setDatabaseName(m_folder->path());
    alter.setSql(QStringLiteral("ALTER TABLE 'SAMPLE.DBF' ADD GSM CHAR(1)"));
    // The ALTER changes the file's layout under `first`. Its next post is refused with
    // TableChanged, it stays in Edit, and the file keeps the altered bytes.
    alter.execSql();
    const QByteArray altered = readBytes(m_sample);
    first.edit();
    first.fieldByName(QStringLiteral("NOM")).setAsString(QStringLiteral("Trop tard"));
    QVERIFY(expectError(DbError::Kind::TableChanged, [&] { first.post(); }).contains(QStringLiteral("SAMPLE.DBF")));
    QCOMPARE(first.state(), Dataset::State::Edit);
    QCOMPARE(readBytes(m_sample), altered);
}

void TestDataset::signalsFollowTheDataset()
{
    Table table;
    // The spies are attached before open(), so the signals sent by opening are recorded too.
    QSignalSpy active(&table, &Dataset::activeChanged);
    QSignalSpy state(&table, &Dataset::stateChanged);
    QSignalSpy current(&table, &Dataset::currentChanged);
    QSignalSpy changed(&table, &Dataset::fieldChanged);
    QSignalSpy posted(&table, &Dataset::posted);

    openSample(table);
    QCOMPARE(active.size(), 1);
    QCOMPARE(active.takeFirst().at(0).toBool(), true);
    QCOMPARE(state.takeFirst().at(0).value<Dataset::State>(), Dataset::State::Browse);
    // Opening also emits currentChanged; clearing the spy leaves only the signal sent by next() to
    // count.
    current.clear();
    table.next();
    QCOMPARE(current.size(), 1);
    table.edit();
    QCOMPARE(state.takeFirst().at(0).value<Dataset::State>(), Dataset::State::Edit);
    table.fieldByName(QStringLiteral("NOM")).setAsString(QStringLiteral("Marche"));
    // fieldChanged carries the name of the field that was set.
    QCOMPARE(changed.takeFirst().at(0).toString(), QStringLiteral("NOM"));
    table.post();
    QCOMPARE(posted.size(), 1);
    QCOMPARE(state.takeFirst().at(0).value<Dataset::State>(), Dataset::State::Browse);
    table.close();
    QCOMPARE(active.takeFirst().at(0).toBool(), false);
    // close() sends activeChanged(false) and then a state change to Inactive.
    QCOMPARE(state.takeFirst().at(0).value<Dataset::State>(), Dataset::State::Inactive);
}

void TestDataset::readOnlyRefusesChanges()
{
    const QByteArray before = readBytes(m_sample);
    Table table;
    // setReadOnly must be called before open().
    table.setReadOnly(true);
    openSample(table);
    // These checks only require that some DbError was thrown: a "wrong kind: ..." result also
    // differs from "no error". The file's bytes must stay the same throughout.
    QVERIFY(expectError(DbError::Kind::InvalidState, [&] { table.edit(); }) != QStringLiteral("no error"));
    QVERIFY(expectError(DbError::Kind::InvalidState, [&] { table.append(); }) != QStringLiteral("no error"));
    QVERIFY(expectError(DbError::Kind::InvalidState, [&] { table.deleteRecord(); }) != QStringLiteral("no error"));
    QVERIFY(expectError(DbError::Kind::InvalidState, [&] { table.setTableName(QStringLiteral("X.DBF")); }) !=
            QStringLiteral("no error"));
    QCOMPARE(readBytes(m_sample), before);
}

// ENTREE.DBF holds keys 001, 011, 021 and 031 on modules 0 to 3, with TYPE 0 on the first two.
// Each data row gives a SELECT and the ENT keys it must return, in file order.
void TestDataset::selectsRows_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("keys");

    const QStringList all{"001", "011", "021", "031"};
    QTest::newRow("all rows") << "SELECT * FROM ENTREE.DBF" << all;
    QTest::newRow("lower case, other spacing") << "select  *  from entree.dbf" << all;
    QTest::newRow("IN numbers") << "SELECT * FROM ENTREE.DBF WHERE MOD IN (0,1,3)" << QStringList{"001", "011", "031"};
    QTest::newRow("IN with spaces") << "SELECT * FROM ENTREE.DBF WHERE MOD IN ( 2 , 3 )" << QStringList{"021", "031"};
    QTest::newRow("number") << "SELECT * FROM ENTREE.DBF WHERE TYPE = 0" << QStringList{"001", "011"};
    QTest::newRow("text, no space") << "SELECT * FROM ENTREE.DBF WHERE ENT =\"021\"" << QStringList{"021"};
    QTest::newRow("IN texts") << "SELECT * FROM ENTREE.DBF WHERE ENT IN (\"031\",\"001\")" << QStringList{"001", "031"};
    // A text comparison must match the whole value: "02" matches no key, not even "021".
    QTest::newRow("text matches no row") << "SELECT * FROM ENTREE.DBF WHERE ENT = \"02\"" << QStringList{};
    // A number compared with a text column matches by value: 11 selects "011".
    QTest::newRow("number against text column") << "SELECT * FROM ENTREE.DBF WHERE ENT = 11" << QStringList{"011"};
}

void TestDataset::selectsRows()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, keys);
    Query query;
    query.setDatabaseName(m_folder->path());
    query.setSql(sql);
    query.open();
    QCOMPARE(column(query, QStringLiteral("ENT")), keys);
}

// Each data row is a statement outside the supported SQL subset. `exec` chooses execSql() over
// open(), since a SELECT run as a statement and an ALTER opened as a query are refused as well.
void TestDataset::refusesSqlOutsideTheSubset_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("exec"); // run with execSql instead of open

    QTest::newRow("update") << "UPDATE ENTREE.DBF SET MOD = 1" << true;
    QTest::newRow("columns named") << "SELECT ENT FROM ENTREE.DBF" << false;
    QTest::newRow("two conditions") << "SELECT * FROM ENTREE.DBF WHERE MOD = 1 AND TYPE = 0" << false;
    QTest::newRow("second condition after a text")
        << "SELECT * FROM ENTREE.DBF WHERE ENT = \"001\" OR ENT = \"011\"" << false;
    QTest::newRow("quote inside a text") << "SELECT * FROM ENTREE.DBF WHERE ENT = \"0\"1\"" << false;
    QTest::newRow("comparison other than =") << "SELECT * FROM ENTREE.DBF WHERE MOD > 1" << false;
    QTest::newRow("single-quoted text") << "SELECT * FROM ENTREE.DBF WHERE ENT = '001'" << false;
    QTest::newRow("empty IN list") << "SELECT * FROM ENTREE.DBF WHERE MOD IN ()" << false;
    QTest::newRow("mixed IN list") << "SELECT * FROM ENTREE.DBF WHERE MOD IN (1,\"2\")" << false;
    QTest::newRow("unclosed IN list") << "SELECT * FROM ENTREE.DBF WHERE MOD IN (1,2" << false;
    QTest::newRow("path in file name") << "SELECT * FROM ../ENTREE.DBF" << false;
    QTest::newRow("trailing semicolon") << "SELECT * FROM ENTREE.DBF;" << false;
    QTest::newRow("select run as a statement") << "SELECT * FROM ENTREE.DBF" << true;
    QTest::newRow("alter opened as a query") << "ALTER TABLE 'ENTREE.DBF' ADD ZS CHAR(2)" << false;
    QTest::newRow("alter other type") << "ALTER TABLE 'ENTREE.DBF' ADD ZS NUMERIC(2)" << true;
    QTest::newRow("alter without quotes") << "ALTER TABLE ENTREE.DBF ADD ZS CHAR(2)" << true;
    QTest::newRow("alter width zero") << "ALTER TABLE 'ENTREE.DBF' ADD ZS CHAR(0)" << true;
    QTest::newRow("alter two columns") << "ALTER TABLE 'ENTREE.DBF' ADD ZS CHAR(2), ADD ZV CHAR(2)" << true;
    QTest::newRow("drop") << "DROP TABLE 'ENTREE.DBF'" << true;
    QTest::newRow("empty") << "" << false;
}

void TestDataset::refusesSqlOutsideTheSubset()
{
    QFETCH(QString, sql);
    QFETCH(bool, exec);
    const QByteArray before = readBytes(m_inputs);
    Query query;
    query.setDatabaseName(m_folder->path());
    query.setSql(sql);
    const QString message = expectError(DbError::Kind::SqlNotSupported, [&] {
        if (exec)
            query.execSql();
        else
            query.open();
    });
    // The message must end with the refused SQL, and the error must be SqlNotSupported.
    QVERIFY2(message.endsWith(sql) && !message.startsWith(QStringLiteral("wrong")), qPrintable(message));
    QVERIFY(!query.isActive());
    // A refused statement must leave ENTREE.DBF exactly as it was.
    QCOMPARE(readBytes(m_inputs), before);
}

// The query selects only the row of module 2 (file row 2, counted from 0). Its post must change
// FONCTION on that row and leave every other row byte for byte as it was.
void TestDataset::queryEditWritesBackToItsRow()
{
    const DbfFile before = DbfFile::load(m_inputs);
    Query query;
    query.setDatabaseName(m_folder->path());
    query.setSql(QStringLiteral("SELECT * FROM ENTREE.DBF WHERE MOD IN (2)"));
    query.open();
    QCOMPARE(query.recordCount(), 1);
    query.edit();
    query.fieldByName(QStringLiteral("FONCTION")).setAsString(QStringLiteral("19 INUTILISEE"));
    query.post();
    query.close();

    const DbfFile after = DbfFile::load(m_inputs);
    QCOMPARE(after.recordCount(), 4);
    for (int row = 0; row < 4; ++row) {
        if (row == 2)
            QCOMPARE(after.text(row, 1), QStringLiteral("19 INUTILISEE"));
        else
            QCOMPARE(after.record(row).raw, before.record(row).raw);
    }
}

// A constrained query accepts changes that keep its row inside its WHERE clause, such as FONCTION.
// Changing ENT to "012" would take the row out of the selection, so that post is refused with
// InvalidState, the query stays in Edit and the file is unchanged.
void TestDataset::constrainedQueryKeepsRowsInItsSelection()
{
    Query query;
    query.setDatabaseName(m_folder->path());
    query.setSql(QStringLiteral("SELECT * FROM ENTREE.DBF WHERE ENT = \"011\""));
    query.setConstrained(true);
    query.open();
    query.edit();
    query.fieldByName(QStringLiteral("FONCTION")).setAsString(QStringLiteral("02 TEMPORISEE"));
    query.post();
    query.edit();
    query.fieldByName(QStringLiteral("ENT")).setAsString(QStringLiteral("012"));
    const QByteArray before = readBytes(m_inputs);
    QVERIFY(expectError(DbError::Kind::InvalidState, [&] { query.post(); }) != QStringLiteral("no error"));
    QCOMPARE(query.state(), Dataset::State::Edit);
    QCOMPARE(readBytes(m_inputs), before);
}

void TestDataset::alterAddsColumnKeepingRowsAndMemo()
{
    Table table;
    openSample(table);
    // A row is deleted first, so the check can show that ALTER keeps the deletion marks as well as
    // the texts and memos.
    table.moveTo(2);
    table.deleteRecord();
    table.close();
    const DbfFile before = DbfFile::load(m_sample);

    Query alter;
    alter.setDatabaseName(m_folder->path());
    // The table name in quotes matches the file whatever its case.
    alter.setSql(QStringLiteral("ALTER TABLE 'sample.dbf' ADD GSM CHAR(1)"));
    alter.execSql();

    const DbfFile after = DbfFile::load(m_sample);
    QCOMPARE(after.fields().size(), 7);
    QCOMPARE(after.fields().last(), FieldDef::character(QStringLiteral("GSM"), 1));
    QCOMPARE(after.recordCount(), before.recordCount());
    for (int row = 0; row < before.recordCount(); ++row) {
        QCOMPARE(after.record(row).isDeleted(), before.record(row).isDeleted());
        for (int f = 0; f < 6; ++f)
            QCOMPARE(after.text(row, f), before.text(row, f));
        // The new column is blank on every row, deleted ones included.
        QCOMPARE(after.text(row, 6), QString());
    }

    // The new column takes values like any other.
    table.open();
    QCOMPARE(table.fieldCount(), 7);
    // Each next() posts the edit of the row it leaves. The deleted row 1 is skipped, so file row 2
    // is the last row edited.
    for (table.first(); !table.eof(); table.next()) {
        table.edit();
        table.fieldByName(QStringLiteral("GSM")).setAsString(QStringLiteral("N"));
    }
    table.close();
    QCOMPARE(DbfFile::load(m_sample).text(2, 6), QStringLiteral("N"));

    // A second run finds the column there and changes nothing.
    const QByteArray altered = readBytes(m_sample);
    // The second run finds GSM already there, is refused with FieldExists and leaves the bytes
    // unchanged.
    QVERIFY(expectError(DbError::Kind::FieldExists, [&] { alter.execSql(); }).contains(QStringLiteral("GSM")));
    QCOMPARE(readBytes(m_sample), altered);
}

void TestDataset::batchOfPostsWritesTheTableOnce()
{
    const QString path = writeNumberedTable(m_folder->path());
    QList<DbfFile::SaveStep> steps;
    // Records the step of each save. A single save of table and memo reports four steps.
    DbfFile::setSaveObserver([&](const QString &, DbfFile::SaveStep step) { steps << step; });
    Table table;
    table.setDatabaseName(m_folder->path());
    table.setTableName(QStringLiteral("NUMBERED.DBF"));
    table.open();
    QSignalSpy posted(&table, &Dataset::posted);
    rewriteEveryRow(table, QStringLiteral("2"));
    DbfFile::setSaveObserver({});

    // Each of the 128 posts still emits `posted`, but the file is written once. The memo file is
    // staged and committed before the table.
    QCOMPARE(posted.count(), 128);
    QCOMPARE(steps, (QList<DbfFile::SaveStep>{DbfFile::SaveStep::MemoStaged, DbfFile::SaveStep::TableStaged,
                                              DbfFile::SaveStep::MemoCommitted, DbfFile::SaveStep::TableCommitted}));
    QCOMPARE(numberedTableState(path), QStringLiteral("new"));
    // recNo 77 is DbfFile row 76, counted from 0.
    table.moveTo(77);
    QCOMPARE(table.fieldByName(QStringLiteral("NOTE")).asString(), QStringLiteral("77 : ZS 2"));

    // After the batch, posts write at once again.
    table.edit();
    table.fieldByName(QStringLiteral("ZS")).setAsString(QStringLiteral("3"));
    table.post();
    QCOMPARE(DbfFile::load(path).text(76, 1), QStringLiteral("3"));
}

void TestDataset::droppedBatchLeavesTheTableAsItWas()
{
    const QString path = writeNumberedTable(m_folder->path());
    const QByteArray before = readBytes(path);
    Table table;
    table.setDatabaseName(m_folder->path());
    table.setTableName(QStringLiteral("NUMBERED.DBF"));
    table.open();
    {
        // The batch goes out of scope without commit(), so the edit, the deletion and the appended
        // row are all dropped, and the file keeps its bytes.
        PostBatch batch(table);
        table.moveTo(5);
        table.edit();
        table.fieldByName(QStringLiteral("ZS")).setAsString(QStringLiteral("9"));
        table.post();
        table.deleteRecord();
        table.append();
        table.fieldByName(QStringLiteral("ENT")).setAsString(QStringLiteral("999"));
        table.post();
        // One row deleted and one appended keep the visible count at 128.
        QCOMPARE(table.recordCount(), 128);
    }
    QCOMPARE(readBytes(path), before);
    // The dataset itself shows its old rows again, not only the file.
    QCOMPARE(table.recordCount(), 128);
    table.moveTo(5);
    QCOMPARE(table.fieldByName(QStringLiteral("ZS")).asString(), QStringLiteral("1"));
    table.last();
    QCOMPARE(table.fieldByName(QStringLiteral("ENT")).asString(), QStringLiteral("128"));
}

// A batch over several datasets writes the tables they changed as one save
// (one journal), a pending edit made before it began included, and no other;
// when a table cannot be written, no file changes and every dataset is back
// as it was, its pending edit too, for the user to try again.
void TestDataset::batchOverSeveralTablesIsOneSave_data()
{
    // When true, the observer throws at the staging of ENTREE.DBF.
    QTest::addColumn<bool>("refused"); // the second table's save
    QTest::newRow("saved") << false;
    QTest::newRow("second table refused") << true;
}

void TestDataset::batchOverSeveralTablesIsOneSave()
{
    QFETCH(bool, refused);
    // The NUMBERED table is opened into the batch but never changed, so the save must not write
    // it.
    const QString numbered = writeNumberedTable(m_folder->path());
    const QByteArray sampleBefore = readBytes(m_sample);
    const QByteArray inputsBefore = readBytes(m_inputs);
    const QByteArray numberedBefore = readBytes(numbered);
    Table sample;
    openSample(sample);
    Table inputs;
    inputs.setDatabaseName(m_folder->path());
    inputs.setTableName(QStringLiteral("ENTREE.DBF"));
    inputs.open();
    Table untouched;
    untouched.setDatabaseName(m_folder->path());
    untouched.setTableName(QStringLiteral("NUMBERED.DBF"));
    untouched.open();
    // This edit is pending before the batch begins and must be saved by its commit.
    sample.edit();
    sample.fieldByName(QStringLiteral("NOM")).setAsString(QStringLiteral("en cours"));

    QStringList steps;
    DbfFile::setSaveObserver([&](const QString &path, DbfFile::SaveStep step) {
        // Each entry is the file's name, a space and the step's number, for example
        // "SAUVEGARDE.~varnelis-journal" followed by the number of JournalWritten.
        steps << QFileInfo(path).fileName() + u' ' + QString::number(int(step));
        // Throwing from the observer makes the save of ENTREE.DBF fail after it is staged, partway
        // through the joint save.
        if (refused && path == m_inputs && step == DbfFile::SaveStep::TableStaged)
            throw DbError(DbError::Kind::FileUnreadable, QStringLiteral("Écriture impossible : ENTREE.DBF"));
    });
    bool writtenBeforeCommit = true;
    const QString failure = [&] {
        try {
            PostBatch batch({&sample, &inputs, &untouched});
            inputs.moveTo(2);
            inputs.edit();
            inputs.fieldByName(QStringLiteral("FONCTION")).setAsString(QStringLiteral("RETARDEE"));
            // next() posts the edit into the batch. The file must still hold its old bytes at this
            // point, as writtenBeforeCommit records.
            inputs.next();
            writtenBeforeCommit = readBytes(m_inputs) != inputsBefore;
            batch.commit();
        } catch (const DbError &error) {
            return error.message();
        }
        return QString();
    }();
    DbfFile::setSaveObserver({});

    QVERIFY(!writtenBeforeCommit);
    // One journal for the whole batch shows that both tables were written as one save. No step
    // names NUMBERED.DBF.
    QCOMPARE(steps.count(QStringLiteral("SAUVEGARDE.~varnelis-journal %1").arg(int(DbfFile::SaveStep::JournalWritten))), 1);
    QVERIFY(steps.filter(QStringLiteral("NUMBERED")).isEmpty());
    QCOMPARE(readBytes(numbered), numberedBefore);
    if (!refused) {
        QCOMPARE(failure, QString());
        QCOMPARE(sample.state(), Dataset::State::Browse);
        QCOMPARE(DbfFile::load(m_sample).text(0, 0), QStringLiteral("en cours"));
        QCOMPARE(DbfFile::load(m_inputs).text(1, 1), QStringLiteral("RETARDEE"));
        return;
    }
    QCOMPARE(failure, QStringLiteral("Écriture impossible : ENTREE.DBF"));
    // When the save is refused, neither file changes. The sample table is back in Edit with its
    // pending "en cours", and the inputs table is back in Browse at recNo 1, its row showing what
    // the file holds.
    QCOMPARE(readBytes(m_sample), sampleBefore);
    QCOMPARE(readBytes(m_inputs), inputsBefore);
    QCOMPARE(sample.state(), Dataset::State::Edit);
    QCOMPARE(sample.fieldByName(QStringLiteral("NOM")).asString(), QStringLiteral("en cours"));
    QCOMPARE(inputs.state(), Dataset::State::Browse);
    QCOMPARE(inputs.recNo(), 1);
    inputs.moveTo(2);
    QCOMPARE(inputs.fieldByName(QStringLiteral("FONCTION")).asString(), DbfFile::load(m_inputs).text(1, 1));

    // Tried again, the pending edit is saved.
    sample.post();
    QCOMPARE(DbfFile::load(m_sample).text(0, 0), QStringLiteral("en cours"));
}

void TestDataset::killDuringBatchLeavesOldOrNewTable_data()
{
    // The save step at which the child kills itself, and the state numberedTableState must then
    // find.
    QTest::addColumn<DbfFile::SaveStep>("killedAt");
    QTest::addColumn<QString>("left");
    QTest::newRow("memo staged") << DbfFile::SaveStep::MemoStaged << "old";
    QTest::newRow("table staged") << DbfFile::SaveStep::TableStaged << "old";
    QTest::newRow("memo committed") << DbfFile::SaveStep::MemoCommitted << "old";
    QTest::newRow("table committed") << DbfFile::SaveStep::TableCommitted << "new";
}

void TestDataset::killDuringBatchLeavesOldOrNewTable()
{
    QFETCH(DbfFile::SaveStep, killedAt);
    QFETCH(QString, left);
    const QString path = writeNumberedTable(m_folder->path());
    // The batch runs in a child process that kills itself from the observer at killedAt, so the
    // save stops between two steps.
    const ChildEnd end = runInChild([&] {
        DbfFile::setSaveObserver([&](const QString &, DbfFile::SaveStep step) {
            if (step == killedAt)
                killSelf();
        });
        Table table;
        table.setDatabaseName(m_folder->path());
        table.setTableName(QStringLiteral("NUMBERED.DBF"));
        table.open();
        rewriteEveryRow(table, QStringLiteral("2"));
    });
    QCOMPARE(end, ChildEnd::Killed);
    // Only after TableCommitted does the table read as new. Killed after the memo file is
    // committed, the old table still reads its old texts and reads as "old", never "mixed".
    QCOMPARE(numberedTableState(path), left);

    // The table left behind takes the next batch as any other.
    Table table;
    table.setDatabaseName(m_folder->path());
    table.setTableName(QStringLiteral("NUMBERED.DBF"));
    table.open();
    rewriteEveryRow(table, QStringLiteral("2"));
    QCOMPARE(numberedTableState(path), QStringLiteral("new"));
}

// Another program saving the table over and over (each save renames a new
// file over it) while this one opens it: never a false "Table introuvable".
void TestDataset::openWhileAnotherProgramSavesFindsTheTable()
{
    // The child saves row 1's ZS 400 times, each save renaming a new file over the table.
    // Meanwhile the parent opens the table until the child exits.
    writeNumberedTable(m_folder->path());
    const QString path = QDir(m_folder->path()).filePath(QStringLiteral("NUMBERED.DBF"));
    const pid_t saver = ::fork();
    if (saver == 0) {
        DbfFile file = DbfFile::load(path);
        for (int round = 0; round < 400; ++round) {
            file.setText(0, 1, QString::number(round % 100));
            file.save(path);
        }
        ::_exit(0);
    }
    int opened = 0;
    QStringList failures;
    int status = 0;
    // WNOHANG polls the child, so the loop keeps opening the table for as long as the child runs.
    while (::waitpid(saver, &status, WNOHANG) == 0) {
        Table table;
        table.setDatabaseName(m_folder->path());
        // The lower-case name must still find the upper-case file, even while a rename is
        // replacing it.
        table.setTableName(QStringLiteral("numbered.dbf"));
        try {
            table.open();
            ++opened;
        } catch (const DbError &error) {
            failures << error.message();
        }
    }
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // At least one open must have succeeded, so the loop did run while the child was saving.
    QVERIFY(opened > 0);
    QCOMPARE(failures, QStringList());
}

// Two programs posting to one table (a second instance, another dBase tool):
// a save that finds the file just replaced by the other's rename reads it
// again rather than report it missing.
void TestDataset::twoProgramsPostingToOneTable()
{
    writeNumberedTable(m_folder->path());
    constexpr int Posts = 2000;
    // Each process posts 2000 values to its own row. A refused post is cancelled so that the next
    // round can call edit() again, and its message is kept.
    const auto postRounds = [this](int row, QStringList &failures) {
        Table table;
        table.setDatabaseName(m_folder->path());
        table.setTableName(QStringLiteral("numbered.dbf"));
        table.open();
        for (int round = 0; round < Posts; ++round) {
            try {
                table.moveTo(row);
                table.edit();
                table.fieldByName(QStringLiteral("ZS")).setAsString(QString::number(round % 100));
                table.post();
            } catch (const DbError &error) {
                // Without cancel() the table would stay in Edit, and the next round's moveTo would
                // post the refused edit again.
                table.cancel();
                failures << error.message();
            }
        }
    };
    const pid_t other = ::fork();
    if (other == 0) {
        QStringList failures;
        // The child reports failures only through its exit code: 1 when any post was refused.
        postRounds(2, failures);
        ::_exit(failures.isEmpty() ? 0 : 1);
    }
    QStringList failures;
    postRounds(1, failures);
    int status = 0;
    ::waitpid(other, &status, 0);
    // Only the first three messages are compared, which keeps the failure output short when many
    // posts are refused.
    QCOMPARE(failures.mid(0, 3), QStringList());
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the other program had a post refused");

    Table table;
    table.setDatabaseName(m_folder->path());
    table.setTableName(QStringLiteral("NUMBERED.DBF"));
    table.open();
    // After 4000 posts from two processes, the table must still hold all 128 rows.
    QCOMPARE(table.recordCount(), 128);
}

// The generated main() runs the tests with a QCoreApplication. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDataset)
#include "test_dataset.moc"
