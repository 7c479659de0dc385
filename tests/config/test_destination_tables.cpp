// The destination commands change DEST.DBF, COD_CENT.DBF and COD_ENT.DBF as
// one change: killed at any step of their save (every file made, written,
// synced, renamed or removed), then recovered as at the next start, the site
// holds the three tables wholly as they were or wholly as the command left
// them, and nothing the save staged; the recovery itself killed at any of
// its steps and run again ends the same way.

#include "config/transmission/destination_tables.h"
#include "platform/dbase/dbffile.h"
#include "platform/dbase/save_journal.h"
#include "platform/dbase/staged_file.h"
#include "support/killed_at_step.h"
#include "tools/site_template.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

using Folder = QMap<QString, QByteArray>;

Folder folderBytes(const QString &folder)
{
    Folder files;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}

void restoreFolder(const QString &folder, const Folder &files)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        QFile out(QDir(folder).filePath(file.key()));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file.value());
    }
}

// A table's header holds the day of its last save: year - 1900, month, day.
constexpr qsizetype SaveDateAt = 1;
constexpr qsizetype SaveDateSize = 3;

bool IsTable(const QString &name)
{
    return name.endsWith(QStringLiteral(".DBF"), Qt::CaseInsensitive);
}

QByteArray SaveDate(QDate day)
{
    const char date[SaveDateSize] = {char(day.year() - 1900), char(day.month()), char(day.day())};
    return QByteArray(date, SaveDateSize);
}

QByteArray WithoutSaveDate(QByteArray table)
{
    return table.replace(SaveDateAt, SaveDateSize, QByteArray(SaveDateSize, '\0'));
}

// The tables saved on a day no run has, so that the date of each one the
// command saves shows that it did.
void DateTablesBack(const QString &folder)
{
    Folder files = folderBytes(folder);
    for (auto file = files.begin(); file != files.end(); ++file)
        if (IsTable(file.key()))
            file->replace(SaveDateAt, SaveDateSize, SaveDate(QDate(2020, 1, 1)));
    restoreFolder(folder, files);
}

// Whether `files` hold `state` but for their tables' save dates: a table
// the command saved holds a day from `firstDay` to today (a command run
// again past midnight saves with the next day's date), one it left as in
// `before` holds its date there.
bool SameButForSaveDates(const Folder &files, const Folder &state, const Folder &before, QDate firstDay)
{
    if (files.keys() != state.keys())
        return false;
    QList<QByteArray> runDays;
    for (QDate day = firstDay; day <= QDate::currentDate(); day = day.addDays(1))
        runDays << SaveDate(day);
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        const QByteArray &bytes = file.value();
        if (!IsTable(file.key())) {
            if (bytes != state[file.key()])
                return false;
            continue;
        }
        if (WithoutSaveDate(bytes) != WithoutSaveDate(state[file.key()]))
            return false;
        const QByteArray date = bytes.mid(SaveDateAt, SaveDateSize);
        const QByteArray old = before.value(file.key());
        if (!runDays.contains(date) && bytes != old)
            return false;
    }
    return true;
}

} // namespace

class TestDestinationTables : public QObject {
    Q_OBJECT
private slots:
    void killedCommandLeavesOldOrNewTables_data();
    void killedCommandLeavesOldOrNewTables();
};

void TestDestinationTables::killedCommandLeavesOldOrNewTables_data()
{
    QTest::addColumn<bool>("reset"); // else a copy of destination 1 to 2
    QTest::newRow("factory reset") << true;
    QTest::newRow("copy") << false;
}

void TestDestinationTables::killedCommandLeavesOldOrNewTables()
{
    QFETCH(bool, reset);
    const QDate firstDay = QDate::currentDate();
    QTemporaryDir dir;
    const QString site = dir.filePath(QStringLiteral("00000001"));
    WriteSiteFiles(site);
    // Codes that the command changes: destination 1 reports every event.
    {
        QString path;
        for (const QString &table : {QStringLiteral("COD_CENT.DBF"), QStringLiteral("COD_ENT.DBF")}) {
            dbase::DbfFile codes = dbase::DbfFile::loadFromFolder(site, table, path);
            const int column = codes.fieldIndex(QStringLiteral("COD_D1"));
            QVERIFY(column >= 0);
            for (int row = 0; row < codes.recordCount(); ++row)
                codes.setText(row, column, QStringLiteral("12"));
            codes.save(path);
        }
    }
    DateTablesBack(site);
    const Folder before = folderBytes(site);
    const auto command = [&] {
        if (reset)
            ResetDestinationTables(site, 1, FactoryDestinationSettings(QStringLiteral("CONTACT ID")));
        else
            CopyDestinationTables(site, 1, 2, {{QStringLiteral("PROTOCOLE"), QStringLiteral("CONTACT ID")}});
    };
    command();
    const Folder after = folderBytes(site);
    QVERIFY(after != before);

    // Runs work in a child killed at its step number `killedAt`.
    const auto killedAtStep = [](int killedAt, const std::function<void()> &work) {
        return runInChild([&] {
            const auto step = killAtStep(killedAt);
            dbase::SetFileStepObserver([step](const QString &, dbase::FileStep) { step(); });
            work();
        });
    };
    const auto recover = [&] { dbase::SaveJournal::finishInterrupted(site); };
    int killedAt = 0;
    int recoveryKills = 0;
    for (;; ++killedAt) {
        restoreFolder(site, before);
        const ChildEnd end = killedAtStep(killedAt, command);
        QVERIFY(end != ChildEnd::Failed);
        const bool killed = end == ChildEnd::Killed;
        const QString where = QStringLiteral("killed at step %1").arg(killedAt);
        const Folder crashed = folderBytes(site);
        for (int recoveryKilledAt = 0; killed; ++recoveryKilledAt) {
            restoreFolder(site, crashed);
            const ChildEnd recoveryEnd = killedAtStep(recoveryKilledAt, recover);
            QVERIFY(recoveryEnd != ChildEnd::Failed);
            if (recoveryEnd == ChildEnd::Finished)
                break;
            ++recoveryKills;
            recover();
            const Folder recovered = folderBytes(site);
            QVERIFY2(recovered == before || SameButForSaveDates(recovered, after, before, firstDay),
                     qPrintable(where + QStringLiteral(", recovery killed at step %1").arg(recoveryKilledAt)));
        }
        restoreFolder(site, crashed);
        recover();
        const Folder recovered = folderBytes(site);
        QVERIFY2(recovered == before || SameButForSaveDates(recovered, after, before, firstDay), qPrintable(where));
        if (!killed)
            break;
    }
    // Three copies kept (second names of the tables) and the journal, made,
    // written, synced and renamed; three tables staged and committed (with
    // their memo files where they have one); the journal and copies removed.
    QVERIFY2(killedAt >= 28, qPrintable(QString::number(killedAt)));
    QVERIFY2(recoveryKills > 0, qPrintable(QString::number(recoveryKills)));
    qInfo("%d kill points of the command, %d of its recovery", killedAt, recoveryKills);
}

QTEST_GUILESS_MAIN(TestDestinationTables)
#include "test_destination_tables.moc"
