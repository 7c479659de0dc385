#include "site/data_root.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestDataRoot : public QObject {
    Q_OBJECT

private slots:
    void executableFolderWithSitesIsTheRoot();
    void firstStartCopiesTheTemplate();
    void laterStartsKeepTheUserData();
    void missingTemplateLeavesNothingBehind();
    void installedProgramFindsItsTemplate();
    void onlyARunningInstanceEndsTheProgramSilently();
};

void TestDataRoot::executableFolderWithSitesIsTheRoot()
{
    QTemporaryDir exe, user;
    QVERIFY(QDir(exe.path()).mkdir(QStringLiteral("sites")));
    QCOMPARE(ResolveDataRoot(exe.path(), user.path(), QString()), exe.path() + '/');
    QVERIFY(QDir(user.path()).isEmpty());
}

void TestDataRoot::firstStartCopiesTheTemplate()
{
    QTemporaryDir exe, installed, user;
    const QString templ = installed.filePath(QStringLiteral("share/varnelis/sites"));
    writeFile(templ + "/SITE.DBF", "site");
    writeFile(templ + "/modele/ENTREE.DBF", "entree");
    writeFile(templ + "/modele/HISTO.TXT", "");
    const QString root = user.filePath(QStringLiteral("data"));

    QCOMPARE(ResolveDataRoot(exe.path(), root, templ), root + '/');
    QFile copied(root + "/sites/modele/ENTREE.DBF");
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("entree"));
    QVERIFY(QFile::exists(root + "/sites/SITE.DBF"));
    QVERIFY(QFile::exists(root + "/sites/modele/HISTO.TXT"));
    QCOMPARE(copied.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    QVERIFY(!QFile::exists(root + "/sites.partial"));
}

void TestDataRoot::laterStartsKeepTheUserData()
{
    QTemporaryDir exe, installed, user;
    writeFile(installed.path() + "/sites/SITE.DBF", "template");
    writeFile(user.path() + "/sites/SITE.DBF", "mine");
    QCOMPARE(ResolveDataRoot(exe.path(), user.path(), installed.path() + "/sites"), user.path() + '/');
    QFile kept(user.path() + "/sites/SITE.DBF");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("mine"));
}

void TestDataRoot::missingTemplateLeavesNothingBehind()
{
    QTemporaryDir exe, user;
    QVERIFY_THROWS_EXCEPTION(DataRootError, ResolveDataRoot(exe.path(), user.path(), user.path() + "/no-template"));
    QVERIFY(QDir(user.path()).isEmpty());
}

// Installs the build into a fresh prefix: the installed program has no
// "sites" beside it and fills the user's folder from the installed template.
void TestDataRoot::installedProgramFindsItsTemplate()
{
    QTemporaryDir prefix, user;
    QProcess install;
    install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(VARNELIS_BUILD_DIR),
                                            QStringLiteral("--prefix"), prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    QCOMPARE(install.exitCode(), 0);
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    QVERIFY(QFile::exists(bin + "/parametrage"));
    QVERIFY(!QFile::exists(bin + "/sites"));

    QCOMPARE(ResolveDataRoot(bin, user.path(), InstalledTemplateFolder(bin)), user.path() + '/');
    for (const char *file : {"SITE.DBF", "SITE.DBT", "INI.DBF", "modele/ENTREE.DBF", "modele/CODE_20.MDX",
                             "modele/HISTO.TXT", "modele/EXPORT.DBT"})
        QVERIFY2(QFile::exists(user.path() + "/sites/" + file), file);
}


// A lock held by a running instance means "end without a word"; a data root
// where no lock can be made is a fault the user is told about.
void TestDataRoot::onlyARunningInstanceEndsTheProgramSilently()
{
    QTemporaryDir root;
    std::unique_ptr<InstanceLock> first = TakeInstanceLock(root.path());
    QVERIFY(first);
    QVERIFY(!TakeInstanceLock(root.path()));
    first.reset();
    QVERIFY(TakeInstanceLock(root.path()));

    // A lock name that links elsewhere is not followed: the file it names
    // is left as it was.
    QTemporaryDir linked;
    const QString elsewhere = linked.filePath(QStringLiteral("elsewhere"));
    QFile other(elsewhere);
    QVERIFY(other.open(QIODevice::WriteOnly) && other.write("kept") == 4);
    other.close();
    QVERIFY(QFile::link(elsewhere, linked.filePath(QStringLiteral("parametrage.lock"))));
    QVERIFY_THROWS_EXCEPTION(DataRootError, TakeInstanceLock(linked.path()));
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("kept"));

    const QString missing = root.filePath(QStringLiteral("absent"));
    try {
        TakeInstanceLock(missing);
        QFAIL("no lock and no report");
    } catch (const DataRootError &error) {
        QVERIFY2(error.message().contains(missing), qPrintable(error.message()));
    }
}

QTEST_APPLESS_MAIN(TestDataRoot)
#include "test_data_root.moc"
