#include "support/build_trees.h"
#include "tools/site_template.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int Patience = 30000;

// The lock file names the process that holds it on its first line.
qint64 LockHolder(const QString &lockFile)
{
    QFile file(lockFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readLine().trimmed().toLongLong();
}

} // namespace

// The built program, copied beside a data root of its own so that the test
// shares nothing with a program started from the build tree.
class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void secondStartEndsAtOnce();

private:
    void start(QProcess &process);

    QTemporaryDir root;
    QString program;
    QString lockFile;
};

void TestSingleInstance::initTestCase()
{
    QVERIFY(root.isValid());
    WriteFixtureDataRoot(root.path(), {});
    program = root.filePath(QStringLiteral("parametrage"));
    QVERIFY(QFile::copy(BuildTree() + QStringLiteral("/parametrage"), program));
    lockFile = root.filePath(QStringLiteral("parametrage.lock"));
}

void TestSingleInstance::start(QProcess &process)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    process.setProcessEnvironment(environment);
    process.start(program, {});
    QVERIFY(process.waitForStarted(Patience));
}

void TestSingleInstance::secondStartEndsAtOnce()
{
    QProcess first;
    start(first);
    QTRY_COMPARE_WITH_TIMEOUT(LockHolder(lockFile), first.processId(), Patience);

    QProcess second;
    start(second);
    QVERIFY(second.waitForFinished(Patience));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    QCOMPARE(LockHolder(lockFile), first.processId());

    // A lock left behind by an instance that was killed does not bar the next.
    first.kill();
    QVERIFY(first.waitForFinished(Patience));
    QProcess third;
    start(third);
    QTRY_COMPARE_WITH_TIMEOUT(LockHolder(lockFile), third.processId(), Patience);
    QCOMPARE(third.state(), QProcess::Running);
    third.kill();
    QVERIFY(third.waitForFinished(Patience));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
