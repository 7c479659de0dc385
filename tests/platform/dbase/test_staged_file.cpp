// The writer of whole files: a file is replaced in one step, never written
// through a link planted at its name, and the names it stages under are the
// ones the clean-up knows; the reader of the journal and its copies opens
// regular files only.

#include "dbase_fixture.h"
#include "platform/dbase/dberror.h"
#include "platform/dbase/staged_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace dbase;
using namespace dbasetest;

class TestStagedFile : public QObject {
    Q_OBJECT
private slots:
    void replacesWhatStandsAtTheNameWithoutFollowingIt_data();
    void replacesWhatStandsAtTheNameWithoutFollowingIt();
    void stagingNamesAreKnownToTheCleanUp_data();
    void stagingNamesAreKnownToTheCleanUp();
    void writeThatFailsLeavesNothing();
    void readsRegularFilesOnly_data();
    void readsRegularFilesOnly();
};

void TestStagedFile::replacesWhatStandsAtTheNameWithoutFollowingIt_data()
{
    QTest::addColumn<QString>("planted");
    QTest::newRow("regular file") << "file";
    QTest::newRow("link to a file outside") << "link";
    QTest::newRow("dangling link") << "dangling";
    QTest::newRow("FIFO") << "fifo";
}

// Whatever stands at the name gives way to a regular file of the owner's,
// and nothing outside the folder is touched or made.
void TestStagedFile::replacesWhatStandsAtTheNameWithoutFollowingIt()
{
    QFETCH(QString, planted);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("site"));
    QVERIFY(QDir().mkdir(folder));
    const QString outside = root.filePath(QStringLiteral("OUTSIDE.DBF"));
    const QString path = QDir(folder).filePath(QStringLiteral("RESEAU.DBF"));
    if (planted == u"file")
        writeBytes(path, "old");
    if (planted == u"link")
        writeBytes(outside, "outside");
    if (planted == u"link" || planted == u"dangling")
        QVERIFY(QFile::link(outside, path));
    if (planted == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    WriteFileWhole(path, "new");

    const QFileInfo written(path);
    QVERIFY(!written.isSymLink());
    QVERIFY(written.isFile());
    QCOMPARE(readBytes(path), QByteArray("new"));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0600u);
    QCOMPARE(QFileInfo::exists(outside), planted == u"link");
    if (planted == u"link")
        QCOMPARE(readBytes(outside), QByteArray("outside"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"RESEAU.DBF"});
}

void TestStagedFile::stagingNamesAreKnownToTheCleanUp_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("staging");
    QTest::newRow("table") << "ENTREE.DBF.~varnelis-a1B2c3" << "ENTREE.DBF" << true;
    QTest::newRow("other case") << "entree.dbf.~VARNELIS-Zz09aa" << "ENTREE.DBF" << true;
    QTest::newRow("log") << "HISTO.TXT.~varnelis-q7W8e9" << "HISTO.TXT" << true;
    QTest::newRow("five letters") << "ENTREE.DBF.~varnelis-a1B2c" << "ENTREE.DBF" << false;
    QTest::newRow("seven letters") << "ENTREE.DBF.~varnelis-a1B2c3d" << "ENTREE.DBF" << false;
    QTest::newRow("not a letter") << "ENTREE.DBF.~varnelis-a1-2c3" << "ENTREE.DBF" << false;
    QTest::newRow("copy a save keeps") << "ENTREE.DBF.~varnelis-undo" << "ENTREE.DBF" << false;
    QTest::newRow("without the mark") << "ENTREE.DBF.a1B2c3" << "ENTREE.DBF" << false;
    QTest::newRow("log copied under its date") << "HISTO.TXT.241215" << "HISTO.TXT" << false;
    QTest::newRow("other file") << "SORTIE.DBF.~varnelis-a1B2c3" << "ENTREE.DBF" << false;
    QTest::newRow("the file itself") << "ENTREE.DBF" << "ENTREE.DBF" << false;
}

// The one rule that names a staged file, for the writer and the clean-up.
void TestStagedFile::stagingNamesAreKnownToTheCleanUp()
{
    QFETCH(QString, entry);
    QFETCH(QString, fileName);
    QFETCH(bool, staging);
    QCOMPARE(IsStagingNameOf(entry, fileName), staging);

    // What the writer leaves while it writes carries such a name.
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QStringList seen;
    SetFileStepObserver([&](const QString &, FileStep step) {
        if (step == FileStep::Written)
            seen = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    });
    WriteFileWhole(path, "bytes");
    SetFileStepObserver({});
    QCOMPARE(seen.size(), 1);
    QVERIFY2(IsStagingNameOf(seen.first(), fileName), qPrintable(seen.first()));
}

// A write that fails at any step before the rename leaves the file as it
// was and no staged file.
void TestStagedFile::writeThatFailsLeavesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("T.DBF"));
    writeBytes(path, "old");
    for (const FileStep failing : {FileStep::Created, FileStep::Written, FileStep::Synced}) {
        SetFileStepObserver([&](const QString &, FileStep step) {
            if (step == failing)
                throw DbError(DbError::Kind::FileUnreadable, QStringLiteral("Écriture impossible : T.DBF"));
        });
        QVERIFY_THROWS_EXCEPTION(DbError, WriteFileWhole(path, "new"));
        SetFileStepObserver({});
        QCOMPARE(readBytes(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"T.DBF"});
    }
}

void TestStagedFile::readsRegularFilesOnly_data()
{
    QTest::addColumn<QString>("planted");
    QTest::addColumn<bool>("linksRefused");
    QTest::addColumn<QString>("message");
    const QString notRegular = QStringLiteral("Lecture impossible : SAUVEGARDE.JNL (ce n'est pas un fichier ordinaire)");
    QTest::newRow("FIFO") << "fifo" << false << notRegular;
    QTest::newRow("link to a device") << "device" << false << notRegular;
    QTest::newRow("link to a file, links refused") << "link" << true << notRegular;
    QTest::newRow("missing") << "none" << true << "Journal introuvable : SAUVEGARDE.JNL";
}

// A FIFO is never waited on and a device never read: the error names the file.
void TestStagedFile::readsRegularFilesOnly()
{
    QFETCH(QString, planted);
    QFETCH(bool, linksRefused);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SAUVEGARDE.JNL"));
    if (planted == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (planted == u"device")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    if (planted == u"link") {
        writeBytes(dir.filePath(QStringLiteral("JOURNAL")), "A.DBF\t-");
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("JOURNAL")), path));
    }
    try {
        RegularFile(path, QStringLiteral("Journal introuvable : %1"), linksRefused ? Links::Refused : Links::Followed);
        QFAIL("read");
    } catch (const DbError &error) {
        QTEST(error.message(), "message");
    }
}

QTEST_GUILESS_MAIN(TestStagedFile)
#include "test_staged_file.moc"
