#include "support/build_trees.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int Patience = 30000;

// The libraries the loader would give the program started in the folder, by
// name: the path it found each one at. The loader lists them and ends
// without running the program.
QHash<QString, QString> LoadedLibraries(const QString &folder)
{
    QProcess loader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    loader.setProcessEnvironment(environment);
    loader.setWorkingDirectory(folder);
    loader.start(BuildTree() + QStringLiteral("/parametrage"), {});
    if (!loader.waitForFinished(Patience) || loader.exitCode() != 0)
        return {};
    // "\tlibQt6Core.so.6 => /lib/.../libQt6Core.so.6 (0x...)", or without
    // the arrow for a library taken by the name as it stands.
    static const QRegularExpression line(QStringLiteral(R"(^\s*(\S+)(?: => (\S+))? \(0x[0-9a-f]+\)$)"));
    QHash<QString, QString> found;
    for (const QString &text : QString::fromLocal8Bit(loader.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            found.insert(QFileInfo(match.captured(1)).fileName(),
                         match.captured(2).isEmpty() ? match.captured(1) : match.captured(2));
    }
    return found;
}

} // namespace

class TestProgramLibraries : public QObject {
    Q_OBJECT
private slots:
    void librariesNotTakenFromTheWorkingFolder();
};

// Started from a folder that holds copies of its Qt libraries, the program
// still loads the system's: a library left where the installer happens to
// start it from must not run inside it.
void TestProgramLibraries::librariesNotTakenFromTheWorkingFolder()
{
    QTemporaryDir neutral;
    QTemporaryDir decoys;
    QVERIFY(neutral.isValid() && decoys.isValid());
    const QHash<QString, QString> system = LoadedLibraries(neutral.path());
    QVERIFY(system.contains(QStringLiteral("libQt6Core.so.6")));

    QStringList copied;
    for (auto it = system.cbegin(); it != system.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("libQt6"))) {
            QVERIFY(QFile::copy(it.value(), decoys.filePath(it.key())));
            copied << it.key();
        }
    }
    const QHash<QString, QString> fromDecoys = LoadedLibraries(decoys.path());
    for (const QString &name : copied) {
        QVERIFY2(fromDecoys.contains(name), qPrintable(name));
        QCOMPARE(fromDecoys.value(name), system.value(name));
    }
}

QTEST_GUILESS_MAIN(TestProgramLibraries)
#include "test_program_libraries.moc"
