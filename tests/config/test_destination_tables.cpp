// The destination commands change DEST.DBF, COD_CENT.DBF and COD_ENT.DBF as
// one change: killed at any step of their save (every file made, written,
// synced, renamed or removed), then recovered as at the next start, the site
// holds the three tables wholly as they were or wholly as the command left
// them, and nothing the save staged; the recovery itself killed at any of
// its steps and run again ends the same way.

#include "config/transmission/destination_tables.h"
#include "platform/dbase/dbffile.h"
#include "platform/dbase/staged_file.h"
#include "support/crash_child.h"
#include "tools/site_template.h"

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
            int steps = 0;
            const auto step = [&] {
                if (steps++ == killedAt)
                    killSelf();
            };
            dbase::DbfFile::setSaveObserver([&](const QString &, dbase::DbfFile::SaveStep) { step(); });
            dbase::SetFileStepObserver([&](const QString &, dbase::FileStep) { step(); });
            work();
        });
    };
    const auto recover = [&] { dbase::DbfFile::finishInterruptedSaves(site); };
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
            QVERIFY2(recovered == before || recovered == after,
                     qPrintable(where + QStringLiteral(", recovery killed at step %1").arg(recoveryKilledAt)));
        }
        restoreFolder(site, crashed);
        recover();
        const Folder recovered = folderBytes(site);
        QVERIFY2(recovered == before || recovered == after, qPrintable(where));
        if (!killed)
            break;
    }
    // Three copies kept and the journal, each made, written, synced and
    // renamed; three tables staged and committed (with their memo files where
    // they have one); the journal and copies removed.
    QVERIFY2(killedAt >= 40, qPrintable(QString::number(killedAt)));
    QVERIFY2(recoveryKills > 0, qPrintable(QString::number(recoveryKills)));
    qInfo("%d kill points of the command, %d of its recovery", killedAt, recoveryKills);
}

QTEST_GUILESS_MAIN(TestDestinationTables)
#include "test_destination_tables.moc"
