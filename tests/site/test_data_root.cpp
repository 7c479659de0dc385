/*
 * Tests for choosing and filling the data root, and for the single-instance lock.
 * `ResolveDataRoot(exeFolder, userRoot, template)` is expected to return the executable folder
 * when it holds "sites". Otherwise, on first start, it must copy the template into
 * `userRoot/sites`, and later it must keep existing data; either way it returns the root with a
 * trailing '/'. When it refuses, it throws `DataRootError`, whose French message the tests compare
 * word for word. `TakeInstanceLock` returns a lock object, null while another lock is held, or
 * throws when the lock file cannot be opened. Each test works in its own `QTemporaryDir`s. One
 * test runs a start through `AsPlainUser`, and another installs the build with cmake.
 */
#include "site/data_root.h"
#include "support/build_trees.h"
#include "support/file_faults.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    // `mkpath` creates every missing parent, so nested paths such as "modele/ENTREE.DBF" or
    // ":d/:y" need one call.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is closed when `file` leaves scope, so its bytes are written before the caller
    // reads them.
    file.write(bytes);
}

// A small template under folder, "sites" with SITE.DBF and
// modele/ENTREE.DBF; returns its "sites".
QString writeTemplate(const QString &folder)
{
    // The returned folder is what callers pass as the template argument of `ResolveDataRoot`.
    const QString templ = QDir(folder).filePath(QStringLiteral("sites"));
    writeFile(templ + "/SITE.DBF", "site");
    writeFile(templ + "/modele/ENTREE.DBF", "entree");
    return templ;
}

} // namespace

class TestDataRoot : public QObject {
    Q_OBJECT

private slots:
    void executableFolderWithSitesIsTheRoot();
    void firstStartCopiesTheTemplate();
    void firstStartCopiesEveryFileByItsPath_data();
    void firstStartCopiesEveryFileByItsPath();
    void laterStartsKeepTheUserData();
    void missingTemplateLeavesNothingBehind();
    void unreadableTemplateRefusesTheFirstStart_data();
    void unreadableTemplateRefusesTheFirstStart();
    void installedProgramFindsItsTemplate();
    void onlyARunningInstanceEndsTheProgramSilently();
    void lockThatCannotBeTakenIsToldByItsCause_data();
    void lockThatCannotBeTakenIsToldByItsCause();
};

void TestDataRoot::executableFolderWithSitesIsTheRoot()
{
    QTemporaryDir exe, user;
    QVERIFY(QDir(exe.path()).mkdir(QStringLiteral("sites")));
    // When the executable folder holds "sites", it is the root and the user folder is left empty,
    // showing that nothing is copied.
    QCOMPARE(ResolveDataRoot(exe.path(), user.path(), QString()), exe.path() + '/');
    QVERIFY(QDir(user.path()).isEmpty());
}

void TestDataRoot::firstStartCopiesTheTemplate()
{
    QTemporaryDir exe, installed, user;
    // The template sits deep in the install folder, and the "data" root does not exist yet, so the
    // first start must create it.
    const QString templ = installed.filePath(QStringLiteral("share/varnelis/sites"));
    writeFile(templ + "/SITE.DBF", "site");
    writeFile(templ + "/modele/ENTREE.DBF", "entree");
    // An empty file must be copied too.
    writeFile(templ + "/modele/HISTO.TXT", "");
    const QString root = user.filePath(QStringLiteral("data"));

    QCOMPARE(ResolveDataRoot(exe.path(), root, templ), root + '/');
    QFile copied(root + "/sites/modele/ENTREE.DBF");
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("entree"));
    QVERIFY(QFile::exists(root + "/sites/SITE.DBF"));
    QVERIFY(QFile::exists(root + "/sites/modele/HISTO.TXT"));
    // Copies must carry no group or other read or write bits, whatever the template's bits were.
    QCOMPARE(copied.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    // Only "sites" may appear in the root, hidden entries included.
    QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"sites"});
}

void TestDataRoot::firstStartCopiesEveryFileByItsPath_data()
{
    QTest::addColumn<QString>("entry"); // in the template's "modele"
    QTest::addColumn<QString>("kind");
    // An empty refusal means the entry must be copied.
    QTest::addColumn<QString>("refusal"); // %1 the user's folder, %2 the template; empty when copied
    // Names starting with ':' or '.' must still be copied as ordinary files.
    QTest::newRow("name starting with ':'") << ":x" << "file" << "";
    QTest::newRow("folder starting with ':'") << ":d/:y" << "file" << "";
    QTest::newRow("hidden name") << ".cache" << "file" << "";
    QTest::newRow("link to a parent folder")
        << "boucle" << "link to parent"
        << "Impossible de copier le modèle des sites dans %1 : %2/modele/boucle est un lien : il n'est pas suivi.";
    QTest::newRow("link to a file")
        << "LIEN.DBF" << "link to file"
        << "Impossible de copier le modèle des sites dans %1 : %2/modele/LIEN.DBF est un lien : il n'est pas suivi.";
    QTest::newRow("FIFO") << "TUBE" << "fifo"
                          << "Impossible de copier le modèle des sites dans %1 : %2/modele/TUBE n'est ni un fichier "
                             "ni un dossier.";
}

// The first start copies each regular file of the template by its path,
// whatever its name; a link is never followed, and it, or anything else that
// is no file or folder, stops the copy naming the entry, leaving nothing.
void TestDataRoot::firstStartCopiesEveryFileByItsPath()
{
    QFETCH(QString, entry);
    QFETCH(QString, kind);
    QFETCH(QString, refusal);
    QTemporaryDir exe, installed, user;
    const QString templ = writeTemplate(installed.path());
    // The entry may include a subfolder, as ":d/:y" does. `writeFile` creates ":d" first.
    const QString path = templ + "/modele/" + entry;
    if (kind == u"file")
        writeFile(path, "content of " + entry.toUtf8());
    if (kind == u"link to parent")
        QVERIFY(QFile::link(QStringLiteral(".."), path));
    if (kind == u"link to file")
        QVERIFY(QFile::link(templ + "/SITE.DBF", path));
    // `mkfifo` with mode 0600 makes a named pipe, which is neither a file nor a folder.
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const QString root = user.filePath(QStringLiteral("data"));

    if (refusal.isEmpty()) {
        QCOMPARE(ResolveDataRoot(exe.path(), root, templ), root + '/');
        QFile copied(root + "/sites/modele/" + entry);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), "content of " + entry.toUtf8());
        // "modele" then holds ENTREE.DBF plus the entry, giving 2. When the entry is inside ":d",
        // "modele" itself holds only ENTREE.DBF, giving 1. `Hidden` makes ".cache" count.
        QCOMPARE(QDir(root + "/sites/modele").entryList(QDir::Files | QDir::Hidden).size(), entry.contains(u'/') ? 1 : 2);
        return;
    }
    try {
        ResolveDataRoot(exe.path(), root, templ);
        QFAIL("the template was copied");
    } catch (const DataRootError &error) {
        // In the message, %1 is the user's root and %2 is the template folder.
        QCOMPARE(error.message(), refusal.arg(root, templ));
    }
    // An empty list holds both when the root was never created and when it was left empty, so
    // either way nothing is left behind.
    QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList());
}

void TestDataRoot::laterStartsKeepTheUserData()
{
    QTemporaryDir exe, installed, user;
    writeFile(installed.path() + "/sites/SITE.DBF", "template");
    writeFile(user.path() + "/sites/SITE.DBF", "mine");
    // The user's "sites" already exists, so the template must not overwrite "mine".
    QCOMPARE(ResolveDataRoot(exe.path(), user.path(), installed.path() + "/sites"), user.path() + '/');
    QFile kept(user.path() + "/sites/SITE.DBF");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("mine"));
}

void TestDataRoot::missingTemplateLeavesNothingBehind()
{
    QTemporaryDir exe, user;
    // A missing template throws, and the user folder stays empty.
    QVERIFY_THROWS_EXCEPTION(DataRootError, ResolveDataRoot(exe.path(), user.path(), user.path() + "/no-template"));
    QVERIFY(QDir(user.path()).isEmpty());
}

void TestDataRoot::unreadableTemplateRefusesTheFirstStart_data()
{
    QTest::addColumn<QString>("folder"); // of the template, made unreadable
    QTest::addColumn<int>("mode");
    // An empty folder means the template folder itself. Mode 0 removes every right.
    QTest::newRow("template folder") << "" << 0;
    QTest::newRow("site folder in it") << "/modele" << 0;
    // Mode 0444 lets the folder be listed but not entered.
    QTest::newRow("site folder listed, not gone through") << "/modele" << 0444;
    // Mode 0111 lets the folder be entered but not listed.
    QTest::newRow("site folder gone through, not listed") << "/modele" << 0111;
}

// A template folder the user may not read stops the first start, naming
// the folder and why, and leaves no data root: once its rights are mended,
// the next start copies the template. Run as a user whom rights stop.
void TestDataRoot::unreadableTemplateRefusesTheFirstStart()
{
    QFETCH(QString, folder);
    QFETCH(int, mode);
    QTemporaryDir exe, installed, user;
    const QString templ = writeTemplate(installed.path());
    const QString root = user.filePath(QStringLiteral("share/VARNELIS"));
    // Root gives the user data folder to the user the work runs as.
    QVERIFY(QFile::setPermissions(installed.path(), QFile::permissions(installed.path()) | QFile::ReadOther |
                                                        QFile::ExeOther));
    // When run as root, the user folder is handed to that uid and gid so the plain user can create
    // the root inside it.
    if (::geteuid() == 0)
        QCOMPARE(::chown(QFile::encodeName(user.path()).constData(), 65534, 65534), 0);
    // This runs a start as the plain user and returns either the root or the error message.
    // `refused` is empty when `AsPlainUser` could not take such a user, as the skip below shows.
    const auto firstStart = [&] {
        return AsPlainUser([&] {
            try {
                return ResolveDataRoot(exe.path(), root, templ);
            } catch (const DataRootError &error) {
                return error.message();
            }
        });
    };

    const QString unreadable = templ + folder;
    QCOMPARE(::chmod(QFile::encodeName(unreadable).constData(), mode_t(mode)), 0);
    const std::optional<QString> refused = firstStart();
    // Rights are restored before any comparison, so a failed check still leaves a readable
    // template for the second start and for cleanup.
    QCOMPARE(::chmod(QFile::encodeName(unreadable).constData(), 0755), 0);
    if (!refused)
        QSKIP("no user without privileges can be taken here");
    QCOMPARE(*refused, QStringLiteral("Impossible de copier le modèle des sites dans %1 : le dossier %2 ne peut pas "
                                      "être lu (accès refusé).")
                           .arg(root, unreadable));
    // After a refusal, the user folder holds nothing, hidden or system entries included.
    QCOMPARE(QDir(user.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList());

    // The second start must then copy the template. A partial root left by the refusal would
    // instead be taken for existing data.
    QCOMPARE(firstStart(), std::optional(root + '/'));
    QFile copied(root + "/sites/modele/ENTREE.DBF");
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("entree"));
    QVERIFY(QFile::exists(root + "/sites/SITE.DBF"));
}

// Installs the build into a fresh prefix: the installed program has no
// "sites" beside it and fills the user's folder from the installed template.
void TestDataRoot::installedProgramFindsItsTemplate()
{
    QTemporaryDir prefix, user;
    QProcess install;
    // `cmake --install` installs the build tree from `BuildTree()` into an empty prefix, giving it
    // up to 120 seconds.
    install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), BuildTree(),
                                            QStringLiteral("--prefix"), prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    QCOMPARE(install.exitCode(), 0);
    const QString bin = prefix.filePath(QStringLiteral("bin"));
    QVERIFY(QFile::exists(bin + "/parametrage"));
    // No "sites" sits beside the installed program, so the root must come from the installed
    // template.
    QVERIFY(!QFile::exists(bin + "/sites"));

    // The template folder is derived from the "bin" folder.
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
    // While `first` lives, a second lock on the same root is null. Resetting it releases the lock,
    // so the third attempt succeeds.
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
    // The lock name is planted as a link to another file. Taking the lock must throw and leave
    // "kept" untouched.
    QVERIFY(QFile::link(elsewhere, linked.filePath(QStringLiteral("parametrage.lock"))));
    QVERIFY_THROWS_EXCEPTION(DataRootError, TakeInstanceLock(linked.path()));
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("kept"));

    // A root that does not exist throws, and the message names the path.
    const QString missing = root.filePath(QStringLiteral("absent"));
    try {
        TakeInstanceLock(missing);
        QFAIL("no lock and no report");
    } catch (const DataRootError &error) {
        QVERIFY2(error.message().contains(missing), qPrintable(error.message()));
    }
}

void TestDataRoot::lockThatCannotBeTakenIsToldByItsCause_data()
{
    QTest::addColumn<QString>("planted"); // at the lock's name
    QTest::addColumn<QString>("cause");
    // The cause strings are the exact parenthesised text expected in the message.
    QTest::newRow("folder") << "folder" << "un dossier porte ce nom";
    QTest::newRow("link to a file") << "link" << "un lien porte ce nom";
    QTest::newRow("dangling link") << "dangling link" << "un lien porte ce nom";
    QTest::newRow("FIFO") << "fifo" << "ce n'est pas un fichier ordinaire";
    QTest::newRow("data root missing") << "no root" << "dossier introuvable";
}

// What stands at the lock's name, or the data root's absence, is told for
// what it is, naming the lock file; the data root itself is not blamed.
void TestDataRoot::lockThatCannotBeTakenIsToldByItsCause()
{
    QFETCH(QString, planted);
    QFETCH(QString, cause);
    QTemporaryDir dir;
    QString root = dir.path();
    const QString lock = root + "/parametrage.lock";
    const QString other = root + "/other";
    writeFile(other, "kept");
    if (planted == u"folder")
        QVERIFY(QDir().mkdir(lock));
    if (planted == u"link")
        QVERIFY(QFile::link(other, lock));
    if (planted == u"dangling link")
        QVERIFY(QFile::link(root + "/absent", lock));
    if (planted == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
    // Only the root moves to a missing folder, so the expected message names the lock inside that
    // missing root.
    if (planted == u"no root")
        root += "/absent";

    try {
        TakeInstanceLock(root);
        QFAIL("the lock was taken");
    } catch (const DataRootError &error) {
        // Every case names the lock file, with the cause in parentheses.
        QCOMPARE(error.message(), QStringLiteral("Le programme ne peut pas démarrer : le fichier de verrou "
                                                 "%1/parametrage.lock ne peut pas être ouvert (%2).")
                                      .arg(root, cause));
    }
    // The file a planted link points to must not be written or truncated.
    QFile kept(other);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("kept"));
    // Taking the lock must not create the missing root, nor the target of the dangling link.
    QVERIFY(!QFileInfo::exists(dir.path() + "/absent"));
}

// `QTEST_APPLESS_MAIN` runs the slots without creating any application object.
QTEST_APPLESS_MAIN(TestDataRoot)
#include "test_data_root.moc"
