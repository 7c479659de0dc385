// What we write, an independent reader (dbfread, python-dbf) reads with the
// same values; what it writes, we read.
#include "dbase_fixture.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/query.h"
#include "platform/dbase/table.h"
#include "support/build_trees.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace dbase;
using namespace dbasetest;

namespace {

// Debian's interpreter carries python3-dbf and python3-dbfread; a python3
// found first on PATH may not.
QString python()
{
    if (QFile::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

QByteArray runPeer(const QString &command, const QString &path)
{
    QProcess peer;
    peer.start(python(), {SourceTree() + QStringLiteral("/tests/platform/dbase/dbf_peer.py"), command, path});
    if (!peer.waitForFinished(60000) || peer.exitStatus() != QProcess::NormalExit || peer.exitCode() != 0) {
        qWarning().noquote() << peer.readAllStandardError();
        return {};
    }
    return peer.readAllStandardOutput();
}

QJsonObject peerRead(const QString &path)
{
    return QJsonDocument::fromJson(runPeer(QStringLiteral("read"), path)).object();
}

// Our value of a field in the peer's terms: texts as they are, numbers by
// value, dates in ISO form, logicals as booleans; blanks are null except for
// texts, which dbfread gives as empty strings.
bool sameValue(const Field &field, const QJsonValue &peer)
{
    switch (field.type()) {
    case FieldType::Character:
        return peer.toString() == field.asString();
    case FieldType::Memo:
        return peer.isNull() ? field.isNull() : peer.toString() == field.asString();
    case FieldType::Numeric:
    case FieldType::Float:
        return peer.isNull() ? field.isNull() : !field.isNull() && peer.toDouble() == field.asString().toDouble();
    case FieldType::Date:
        return peer.isNull() ? field.isNull() : peer.toString() == field.asDate().toString(Qt::ISODate);
    case FieldType::Logical:
        return peer.isNull() ? field.isNull() : (peer.toBool() ? u"T" : u"F") == field.asString();
    }
    return false;
}

// Every row of the dataset equals the peer's row, field by field.
void compareRows(Dataset &dataset, const QJsonArray &records)
{
    QCOMPARE(dataset.recordCount(), records.size());
    int row = 0;
    for (dataset.first(); !dataset.eof(); dataset.next(), ++row) {
        const QJsonObject record = records.at(row).toObject();
        QCOMPARE(record.size(), dataset.fieldCount());
        for (int f = 0; f < dataset.fieldCount(); ++f) {
            const Field &field = dataset.field(f);
            QVERIFY2(sameValue(field, record.value(field.name())),
                     qPrintable(QStringLiteral("row %1, %2: ours \"%3\", peer %4")
                                    .arg(row + 1)
                                    .arg(field.name(), field.asString(),
                                         QString::fromUtf8(QJsonDocument(QJsonArray{record.value(field.name())})
                                                               .toJson(QJsonDocument::Compact)))));
        }
    }
}

} // namespace

class TestDbaseInterop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void peerReadsWhatWeWrite();
    void weReadAndChangeWhatPeerWrites_data();
    void weReadAndChangeWhatPeerWrites();
    void memoFileOfAHundredThousandSavesStaysSmallAndReadable();
    void badMemoPointerCostsOnlyItsRow_data();
    void badMemoPointerCostsOnlyItsRow();
};

void TestDbaseInterop::initTestCase()
{
    if (python().isEmpty())
        QSKIP("python3 is not installed");
}

void TestDbaseInterop::peerReadsWhatWeWrite()
{
    QTemporaryDir dir;
    writeSampleTable(dir.path());
    Table table;
    table.setDatabaseName(dir.path());
    table.setTableName(QStringLiteral("SAMPLE.DBF"));
    table.open();
    table.moveTo(2);
    table.deleteRecord();
    table.append();
    table.fieldByName(QStringLiteral("NOM")).setAsString(QStringLiteral("Ajouté"));
    table.fieldByName(QStringLiteral("NB")).setAsInteger(12345);
    table.fieldByName(QStringLiteral("PRIX")).setAsString(QStringLiteral("-9999.99"));
    table.fieldByName(QStringLiteral("JOUR")).setAsDate(QDate(2000, 1, 1));
    table.fieldByName(QStringLiteral("OK")).setAsString(QStringLiteral("T"));
    table.fieldByName(QStringLiteral("NOTE")).setAsString(QStringLiteral("a\r\nb\r\n") + QString(600, u'é'));
    table.post();

    const QJsonObject peer = peerRead(dir.filePath(QStringLiteral("SAMPLE.DBF")));
    QVERIFY(!peer.isEmpty());
    QCOMPARE(peer.value(QStringLiteral("fields")).toArray().size(), 6);
    compareRows(table, peer.value(QStringLiteral("records")).toArray());
    const QJsonArray deleted = peer.value(QStringLiteral("deleted")).toArray();
    QCOMPARE(deleted.size(), 1);
    QCOMPARE(deleted.at(0).toObject().value(QStringLiteral("NOM")).toString(), QStringLiteral("Arrêt"));
    QCOMPARE(peer.value(QStringLiteral("dbf_count")).toInt(), 4);
    QCOMPARE(peer.value(QStringLiteral("dbf_deleted")).toInt(), 1);
}

void TestDbaseInterop::weReadAndChangeWhatPeerWrites_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("endMarkInAMemo"); // the first row's memo holds 0x1A
    QTest::newRow("dBase III with memo, python-dbf") << "write3" << 0x83 << false;
    QTest::newRow("dBase IV with memo") << "write4" << 0x8B << false;
    // dBase III cannot store that text: the table keeps its dBase IV layout.
    QTest::newRow("dBase IV with memo, 0x1A in a memo") << "write4" << 0x8B << true;
}

void TestDbaseInterop::weReadAndChangeWhatPeerWrites()
{
    QFETCH(QString, command);
    QFETCH(int, version);
    QFETCH(bool, endMarkInAMemo);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("peer.dbf"));
    runPeer(command, path);
    QCOMPARE(quint8(readBytes(path).left(1).toHex().toUInt(nullptr, 16)), quint8(version));
    if (endMarkInAMemo) {
        const QString memoPath = DbfFile::memoPathFor(path);
        QByteArray memo = readBytes(memoPath);
        const qsizetype at = memo.indexOf("Premi");
        QVERIFY(at > 0);
        writeBytes(memoPath, memo.replace(at, 1, "\x1a"));
    }
    const QJsonObject written = peerRead(path);
    const QJsonArray records = written.value(QStringLiteral("records")).toArray();
    QCOMPARE(records.size(), 3);
    QCOMPARE(written.value(QStringLiteral("deleted")).toArray().size(), 1);

    Table table;
    table.setDatabaseName(dir.path());
    table.setTableName(QStringLiteral("PEER.DBF"));
    table.open();
    compareRows(table, records);

    // Our change, and the column an upgrade adds, reach the peer with every
    // other value and memo intact.
    table.moveTo(2);
    table.edit();
    table.fieldByName(QStringLiteral("NOTE")).setAsString(QStringLiteral("Écrit ici\r\nsur deux lignes"));
    table.post();
    table.close();
    Query alter;
    alter.setDatabaseName(dir.path());
    alter.setSql(QStringLiteral("ALTER TABLE 'PEER.DBF' ADD GSM CHAR(1)"));
    alter.execSql();

    const QJsonObject changed = peerRead(path);
    const QJsonArray deleted = changed.value(QStringLiteral("deleted")).toArray();
    QCOMPARE(deleted.size(), 1);
    QJsonObject deletedRow = written.value(QStringLiteral("deleted")).toArray().at(0).toObject();
    deletedRow.insert(QStringLiteral("GSM"), QString());
    QCOMPARE(deleted.at(0).toObject(), deletedRow);
    QJsonArray expected;
    for (int row = 0; row < records.size(); ++row) {
        QJsonObject record = records.at(row).toObject();
        if (row == 1)
            record.insert(QStringLiteral("NOTE"), QStringLiteral("Écrit ici\r\nsur deux lignes"));
        record.insert(QStringLiteral("GSM"), QString());
        expected.append(record);
    }
    QCOMPARE(changed.value(QStringLiteral("records")).toArray(), expected);
    QCOMPARE(quint8(readBytes(path).at(0)), quint8(version));
    table.open();
    compareRows(table, expected);
}

// A site's life of edits: a note of 4,000 characters changed and saved
// 100,000 times, with three shorter notes of changing lengths beside it. The
// memo file never passes MemoRewriteFloor (the texts it holds take a small
// part of it), and every so often the peer reads every row as we do.
void TestDbaseInterop::memoFileOfAHundredThousandSavesStaysSmallAndReadable()
{
    // In memory when the system has it: the saves sync every file.
    QTemporaryDir dir(QDir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath())
                          .filePath(QStringLiteral("memo-saves-XXXXXX")));
    const QString path = dir.filePath(QStringLiteral("SITE.DBF"));
    const QString memoPath = dir.filePath(QStringLiteral("SITE.DBT"));
    DbfFile file({FieldDef::character(QStringLiteral("NOM"), 40), FieldDef::memo(QStringLiteral("MEMO"))});
    for (int row = 0; row < 4; ++row) {
        file.appendRecord(file.blankRecord());
        file.setText(row, 0, QStringLiteral("Site %1").arg(row + 1));
    }
    int rewrites = 0;
    DbfFile::setSaveObserver([&](const QString &, DbfFile::SaveStep step) {
        rewrites += step == DbfFile::SaveStep::JournalWritten;
    });
    const QString line = QStringLiteral("Visite du %1 : détecteurs testés, batterie changée, clé chez le gardien.\r\n");
    qint64 largest = 0;
    for (int save = 0; save < 100000; ++save) {
        QString note;
        while (note.size() < 4000)
            note += line.arg(save);
        file.setText(0, 1, note.left(4000));
        if (save % 7 == 0) {
            const int row = 1 + save / 7 % 3;
            file.setText(row, 1, QString(save * 7919 % 2500, QChar(u'a' + save % 26)));
        }
        file.save(path);
        largest = qMax(largest, QFileInfo(memoPath).size());
        if (save % 25000 == 24999) {
            Table table;
            table.setDatabaseName(dir.path());
            table.setTableName(QStringLiteral("SITE.DBF"));
            table.open();
            compareRows(table, peerRead(path).value(QStringLiteral("records")).toArray());
        }
    }
    DbfFile::setSaveObserver({});
    qInfo("100,000 saves: SITE.DBT at most %lld bytes, written anew %d times", largest, rewrites);
    QVERIFY(largest <= DbfFile::MemoRewriteFloor);
    QCOMPARE(DbfFile::load(path).text(0, 1).size(), 4000);
}

void TestDbaseInterop::badMemoPointerCostsOnlyItsRow_data()
{
    QTest::addColumn<QByteArray>("thirdCell"); // the third row's memo cell; empty: as saved
    QTest::addColumn<int>("nextFree");         // the memo header's next free block; -1: as saved
    QTest::addColumn<bool>("unreadable");      // whether the third row's memo cannot be read
    QTest::addColumn<int>("firstNewBlock");    // where the first row's new text may start, at the least
    // As saved: the first text in block 1, the second in blocks 2 to 4, the
    // third in block 5; the header names block 6. A third row that names
    // another block leaves block 5 to no text: the save may take it again.
    QTest::newRow("past the end") << QByteArray("        40") << -1 << true << 5;
    QTest::newRow("past the end, where the save adds blocks") << QByteArray("         6") << -1 << true << 7;
    QTest::newRow("into another text") << QByteArray("         3") << -1 << true << 5;
    QTest::newRow("next free block 0") << QByteArray() << 0 << false << 6;
    QTest::newRow("next free block inside the file") << QByteArray() << 2 << false << 6;
    QTest::newRow("next free block past the file") << QByteArray() << 20 << false << 20;
}

// A memo file another program left damaged: a row whose memo cannot be read
// reads as empty and is told, every other row reads as the peer reads it;
// saving another row's memo leaves the damaged row's bytes and the other
// texts as the peer read them, and adds blocks behind both the file's end and
// the header's next free block.
void TestDbaseInterop::badMemoPointerCostsOnlyItsRow()
{
    QFETCH(QByteArray, thirdCell);
    QFETCH(int, nextFree);
    QFETCH(bool, unreadable);
    QFETCH(int, firstNewBlock);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SITE.DBF"));
    const QString memoPath = dir.filePath(QStringLiteral("SITE.DBT"));
    DbfFile file({FieldDef::character(QStringLiteral("NOM"), 40), FieldDef::memo(QStringLiteral("MEMO"))});
    const QStringList memos{QStringLiteral("Clé chez le gardien.\r\nCode 1234."), QString(1200, u'é'),
                            QStringLiteral("Accès par la cour.")};
    for (int row = 0; row < 3; ++row) {
        file.appendRecord(file.blankRecord());
        file.setText(row, 0, QStringLiteral("Site %1").arg(row + 1));
        file.setText(row, 1, memos[row]);
    }
    file.save(path);
    QCOMPARE(readBytes(memoPath).size(), 6 * 512);
    const qsizetype thirdCellAt = 32 + 32 * 2 + 1 + 2 * 51 + 41;
    QByteArray table = readBytes(path);
    QCOMPARE(table.mid(thirdCellAt, 10), QByteArray("         5"));
    if (!thirdCell.isEmpty())
        writeBytes(path, table.replace(thirdCellAt, 10, thirdCell));
    if (nextFree >= 0) {
        QByteArray memo = readBytes(memoPath);
        qToLittleEndian<quint32>(quint32(nextFree), memo.data());
        writeBytes(memoPath, memo);
    }
    const QJsonArray before = peerRead(path).value(QStringLiteral("records")).toArray();
    QCOMPARE(before.size(), 3);
    const QByteArray thirdRowBefore = readBytes(path).mid(thirdCellAt - 41, 51);

    Table sites;
    sites.setDatabaseName(dir.path());
    sites.setTableName(QStringLiteral("SITE.DBF"));
    sites.open();
    sites.moveTo(3);
    QCOMPARE(sites.fieldByName(QStringLiteral("MEMO")).asString(),
             unreadable ? QString() : before.at(2).toObject().value(QStringLiteral("MEMO")).toString());
    QCOMPARE(DbfFile::load(path).isMemoUnreadable(2, 1), unreadable);
    for (int row = 1; row <= 2; ++row) {
        sites.moveTo(row);
        QCOMPARE(sites.fieldByName(QStringLiteral("MEMO")).asString(), memos[row - 1]);
    }

    // A save that changes no text leaves the memo file as it is, its header
    // included (a block that no row names any more may go).
    const QByteArray memoBefore = readBytes(memoPath);
    sites.moveTo(2);
    sites.edit();
    sites.fieldByName(QStringLiteral("NOM")).setAsString(QStringLiteral("Site 2"));
    sites.post();
    if (thirdCell.isEmpty())
        QCOMPARE(readBytes(memoPath), memoBefore);

    // The first site's memo grows to two blocks.
    const QString longer = memos[0] + QStringLiteral("\r\n") + QString(600, u'x');
    sites.moveTo(1);
    sites.edit();
    sites.fieldByName(QStringLiteral("MEMO")).setAsString(longer);
    sites.post();

    const QJsonArray after = peerRead(path).value(QStringLiteral("records")).toArray();
    QCOMPARE(after.size(), 3);
    QCOMPARE(after.at(0).toObject().value(QStringLiteral("MEMO")).toString(), longer);
    QCOMPARE(after.at(1), before.at(1));
    QCOMPARE(after.at(2), before.at(2));
    const QByteArray tableAfter = readBytes(path);
    QCOMPARE(tableAfter.mid(thirdCellAt - 41, 51), thirdRowBefore);
    QVERIFY2(tableAfter.mid(32 + 32 * 2 + 1 + 41, 10).trimmed().toInt() >= firstNewBlock,
             tableAfter.mid(32 + 32 * 2 + 1 + 41, 10).constData());
    // A block the save added is an empty text's.
    QCOMPARE(DbfFile::load(path).isMemoUnreadable(2, 1), unreadable && thirdCell != "         6");
}

QTEST_GUILESS_MAIN(TestDbaseInterop)
#include "test_dbase_interop.moc"
