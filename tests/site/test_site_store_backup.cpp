#include "site_store_fixture.h"
#include "support/file_faults.h"

// Export to a backup and import from one: what is taken, what is refused.

class TestSiteStoreBackup : public QObject, private SiteStoreFixture {
    Q_OBJECT

private slots:
    void init() { resetRoot(); }

    // Export, then import into a program that has never seen the site.
    void exportThenImportIntoEmptyProgram()
    {
        const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
        const QString folder = QDir(m_sites).filePath(code);
        writeFile(QDir(folder).filePath(QStringLiteral("HISTO.TXT")), "12/12 MES secteur 1\r\n");
        const QString backup = QDir(m_root.path()).filePath(QStringLiteral("cle/Copie.dbf"));
        QDir().mkpath(QFileInfo(backup).path());
        store().exportSite(code, backup);
        QVERIFY(QFileInfo::exists(QDir(m_root.path()).filePath(QStringLiteral("cle/Copie.dbt"))));
        QCOMPARE(folderBytes(QDir(m_root.path()).filePath(QStringLiteral("cle/Copie"))), folderBytes(folder));

        // dbfread, an independent reader, sees the row and its memo.
        QProcess reader;
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys, dbfread; r = next(iter(dbfread.DBF(sys.argv[1], encoding='cp1252')));"
                                     "sys.stdout.buffer.write((r['NOM'] + '|' + r['MEMO']).encode('utf-8'))"),
                      backup});
        QVERIFY(reader.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()), QStringLiteral("Mairie|") + MultiLineMemo);

        QTemporaryDir otherRoot;
        const SiteStore other(makeProgram(otherRoot.path()));
        setSiteCounter(other.sitesDir(), 9);
        const SiteRecord backupRow = SiteStore(other).readBackup(backup);
        QVERIFY(!SiteStore(other).findSiteByName(backupRow.value(QStringLiteral("NOM"))));
        const QString imported = SiteStore(other).importAsNewSite(backup);
        QCOMPARE(imported, QStringLiteral("00000010"));
        QCOMPARE(folderBytes(QDir(other.sitesDir()).filePath(imported)), folderBytes(folder));

        SiteRecord expected = store().siteRecord(code);
        expected.setValue(QStringLiteral("SITE"), imported);
        const SiteRecord got = other.siteRecord(imported);
        for (const QString &column : expected.columns())
            QCOMPARE(got.value(column), expected.value(column));
    }

    void importOverSameNameKeepsCode()
    {
        const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
        const QString folder = QDir(m_sites).filePath(code);
        const QString backup = QDir(m_root.path()).filePath(QStringLiteral("Copie.dbf"));
        writeFile(QDir(folder).filePath(QStringLiteral("CEI.TXT")), "version exportée");
        store().exportSite(code, backup);

        SiteRecord changed = store().siteRecord(code);
        changed.setValue(QStringLiteral("VILLE"), QStringLiteral("Ailleurs"));
        changed.setValue(QStringLiteral("MEMO"), QString());
        store().updateSite(code, changed);
        writeFile(QDir(folder).filePath(QStringLiteral("CEI.TXT")), "changée depuis");
        const QString other = store().createSite(newSiteRecord(QStringLiteral("Autre")));
        // What else the site folder holds stays, a folder of the installer's too.
        writeFile(QDir(folder).filePath(QStringLiteral("NOTES.TXT")), "notes");
        QDir(folder).mkpath(QStringLiteral("plans/anciens"));
        writeFile(QDir(folder).filePath(QStringLiteral("plans/anciens/rdc.txt")), "plan");
        const int plansMode = modeOf(QDir(folder).filePath(QStringLiteral("plans/anciens")));

        QCOMPARE(store().findSiteByName(QStringLiteral("Mairie")), std::optional<QString>(code));
        store().importOverSite(backup, code);
        QCOMPARE(store().sites().size(), 2);
        const SiteRecord row = store().siteRecord(code);
        QCOMPARE(row.value(QStringLiteral("SITE")), code);
        QCOMPARE(row.value(QStringLiteral("VILLE")), QString());
        QCOMPARE(row.value(QStringLiteral("MEMO")), MultiLineMemo);
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("CEI.TXT"))), QByteArray("version exportée"));
        QCOMPARE(store().siteRecord(other).value(QStringLiteral("NOM")), QStringLiteral("Autre"));
        QCOMPARE(folderBytes(folder).size(), 33);
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("NOTES.TXT"))), QByteArray("notes"));
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("plans/anciens/rdc.txt"))), QByteArray("plan"));
        QCOMPARE(modeOf(QDir(folder).filePath(QStringLiteral("plans/anciens"))), plansMode);
    }

    // An incomplete backup is refused before anything changes: a replace
    // never leaves a mix of old and new tables.
    void incompleteBackupChangesNothing_data()
    {
        QTest::addColumn<QString>("removed");
        QTest::newRow("memo") << "Copie.dbt";
        QTest::newRow("folder") << "Copie";
        QTest::newRow("table") << "Copie.dbf";
        QTest::newRow("site row") << "";
    }
    void incompleteBackupChangesNothing()
    {
        QFETCH(QString, removed);
        const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
        const QString backup = QDir(m_root.path()).filePath(QStringLiteral("Copie.dbf"));
        store().exportSite(code, backup);
        const QString path = QDir(m_root.path()).filePath(removed);
        if (removed.isEmpty()) {
            // The backup table as the template has it: every column, no row.
            for (const QString &suffix : {QStringLiteral("dbf"), QStringLiteral("dbt")}) {
                const QString file = QDir(m_root.path()).filePath(QStringLiteral("Copie.") + suffix);
                writeFile(file,
                          readFile(QDir(store().templateDir()).filePath(QStringLiteral("EXPORT.") + suffix.toUpper())));
            }
        } else {
            QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
        }

        const QMap<QString, QByteArray> siteBefore = folderBytes(QDir(m_sites).filePath(code));
        const QMap<QString, QByteArray> indexBefore = folderBytes(m_sites);
        try {
            store().importOverSite(backup, code);
            QFAIL("an incomplete backup was taken");
        } catch (const SiteFileError &error) {
            QCOMPARE(error.message(), QStringLiteral("Fichiers de sauvegarde incomplets."));
        }
        QVERIFY_THROWS_EXCEPTION(SiteFileError, store().importAsNewSite(backup));
        QCOMPARE(folderBytes(QDir(m_sites).filePath(code)), siteBefore);
        QCOMPARE(folderBytes(m_sites), indexBefore);
    }

    // A backup of an older release lacks the later tables: it is taken, and
    // what it lacks comes from the site being replaced, else the template.
    void olderBackupIsToppedUp_data()
    {
        QTest::addColumn<bool>("over");
        QTest::newRow("over the site") << true;
        QTest::newRow("as a new site") << false;
    }
    void olderBackupIsToppedUp()
    {
        QFETCH(bool, over);
        const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
        const QString backup = siteWithNewerBackup(code);
        const QString backupFolder = QDir(m_root.path()).filePath(QStringLiteral("cle/Copie"));
        removeLaterTables(backupFolder);
        const QString siteFolder = QDir(m_sites).filePath(code);
        const QString clock = QStringLiteral("HORLOGE.DBF");
        setColumn(siteFolder, clock, columnsOf(siteFolder, clock).first(), QStringLiteral("1"));
        // The site's own clock table is not the template's: the two are told apart.
        QVERIFY(readFile(QDir(siteFolder).filePath(clock)) != readFile(QDir(store().templateDir()).filePath(clock)));
        const QMap<QString, QByteArray> expected =
            importedFiles(backupFolder, over ? folderBytes(siteFolder) : QMap<QString, QByteArray>());
        QCOMPARE(expected.size(), 32);

        const QString target = over ? code : store().importAsNewSite(backup);
        if (over)
            store().importOverSite(backup, code);
        QCOMPARE(folderBytes(QDir(m_sites).filePath(target)), expected);
        QCOMPARE(store().siteRecord(target).value(QStringLiteral("MEMO")), MultiLineMemo);
        QCOMPARE(store().sites().size(), over ? 1 : 2);
    }

    void backupNeverTargetsSitesFolder()
    {
        const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
        const QString other = store().createSite(newSiteRecord(QStringLiteral("Autre")));
        const QMap<QString, QByteArray> otherBefore = folderBytes(QDir(m_sites).filePath(other));
        QVERIFY_THROWS_EXCEPTION(SiteFileError, store().exportSite(code, QDir(m_sites).filePath(other + ".dbf")));
        QVERIFY_THROWS_EXCEPTION(SiteFileError, store().exportSite(code, QDir(m_root.path()).filePath("x.dbt")));
        QCOMPARE(folderBytes(QDir(m_sites).filePath(other)), otherBefore);
        QVERIFY(!QFileInfo::exists(QDir(m_root.path()).filePath("x.dbt")));
    }

    void hostileBackupChangesNothing_data();
    void hostileBackupChangesNothing();
    void importOverUnknownCodeChangesNothing();
    void importOverAFolderItCannotReadLeavesItAsItWas_data();
    void importOverAFolderItCannotReadLeavesItAsItWas();
    void importLeavesEveryEntryOfTheInstallersAsItWas();
    void importOverASiteWithoutItsFolderMakesIt();
    void importThatCannotStoreTheRowLeavesTheSiteAsItWas();
    void siteFileThatIsNoFileStopsTheImport_data();
    void siteFileThatIsNoFileStopsTheImport();
    void setAsideFolderGivesTheInstallersEntriesBack_data();
    void setAsideFolderGivesTheInstallersEntriesBack();
    void settlingCutShortNeverTakesTheInstallersFile();
    void installersFilesAtTheProgramsFormerNamesAreLeftAlone_data();
    void installersFilesAtTheProgramsFormerNamesAreLeftAlone();
    void settlingNamesAFolderItCannotRead();
    void importIntoASiteFolderOfAnotherFileSystemSaysSo();
};

namespace {

// Gives the data root to the user without privileges, as whom the imports
// below run: the user who runs the program owns it.
void giveRootToPlainUser(const QString &root)
{
    if (::geteuid() != 0)
        return;
    QProcess owner;
    owner.start(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), root});
    QVERIFY(owner.waitForFinished() && owner.exitCode() == 0);
}

} // namespace

void TestSiteStoreBackup::importOverAFolderItCannotReadLeavesItAsItWas_data()
{
    QTest::addColumn<QString>("unreadable"); // a folder of the installer's in the site folder
    QTest::newRow("folder") << "photos";
    QTest::newRow("folder within a folder") << "plans/photos";
}

// A folder of the installer's that the program may not read (mode 000, as a
// user without privileges: root reads it) is none of the program's
// business: the import takes the backup and leaves the folder as it was.
void TestSiteStoreBackup::importOverAFolderItCannotReadLeavesItAsItWas()
{
    QFETCH(QString, unreadable);
    const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
    const QString backup = siteWithNewerBackup(code);
    const QString folder = QDir(m_sites).filePath(code);
    const QString photos = QDir(folder).filePath(unreadable);
    QVERIFY(QDir().mkpath(photos));
    for (const QString &name : {QStringLiteral("entree.jpg"), QStringLiteral("cour.jpg"), QStringLiteral("toit.jpg")})
        writeFile(QDir(photos).filePath(name), name.toUtf8());
    giveRootToPlainUser(m_root.path());
    QVERIFY(QFile::setPermissions(photos, {}));
    const QMap<QString, QString> before = installersEntries(folder);

    const std::optional<QString> told = AsPlainUser([&] {
        const QString message = failureOf([&] { store().importOverSite(backup, code); });
        return message.isEmpty() ? QStringLiteral("imported") : message;
    });
    if (!told)
        QSKIP("no user without privileges here");
    QCOMPARE(*told, QStringLiteral("imported"));
    QCOMPARE(installersEntries(folder), before);
    QCOMPARE(modeOf(photos), 0);
    QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("CEI.TXT"))), QByteArray("version exportée"));
    QCOMPARE(store().siteRecord(code).value(QStringLiteral("VILLE")), QString());
    checkSitesFolderIsWhole();
}

// Beside its 32 files the site folder holds the installer's entries, of
// every kind, owner, mode and date, names differing only by case included:
// imports over the site, as a user without privileges who cannot delete
// another user's file, replace the site's files and leave every one of
// them as it was.
void TestSiteStoreBackup::importLeavesEveryEntryOfTheInstallersAsItWas()
{
    const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
    const QString backup = siteWithNewerBackup(code);
    const QString folder = QDir(m_sites).filePath(code);
    addInstallersEntries(folder);
    // What the test writes as root goes to the program's user, but the
    // folder of the other user.
    const auto handOver = [&] {
        giveRootToPlainUser(m_root.path());
        const QString other = QDir(folder).filePath(QStringLiteral("autre"));
        for (const QString &path : {other, QDir(other).filePath(QStringLiteral("releve.txt"))})
            QCOMPARE(::lchown(QFile::encodeName(path).constData(), OtherUser, OtherUser), 0);
    };
    handOver();
    const QMap<QString, QString> before = installersEntries(folder);
    QVERIFY(before.contains(QStringLiteral("archives/fermee/2019.txt")));

    for (int import = 1; import <= 2; ++import) {
        const std::optional<QString> told = AsPlainUser([&] {
            const QString message = failureOf([&] { store().importOverSite(backup, code); });
            return message.isEmpty() ? QStringLiteral("imported") : message;
        });
        if (!told)
            QSKIP("no user without privileges here");
        const QString which = QStringLiteral("import %1").arg(import);
        QVERIFY2(*told == u"imported", qPrintable(which + QStringLiteral(": ") + *told));
        QVERIFY2(installersEntries(folder) == before, qPrintable(which));
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("CEI.TXT"))), QByteArray("version exportée"));
        QCOMPARE(store().siteRecord(code).value(QStringLiteral("VILLE")), QString());
        QCOMPARE(store().siteRecord(code).value(QStringLiteral("MEMO")), MultiLineMemo);
        checkSitesFolderIsWhole();
        // Changed again, for the second import to replace.
        SiteRecord changed = store().siteRecord(code);
        changed.setValue(QStringLiteral("VILLE"), QStringLiteral("Ailleurs"));
        store().updateSite(code, changed);
        writeFile(QDir(folder).filePath(QStringLiteral("CEI.TXT")), "changée depuis");
        handOver();
    }
}

// A site whose folder is gone gets one, made from the backup.
void TestSiteStoreBackup::importOverASiteWithoutItsFolderMakesIt()
{
    const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
    const QString backup = siteWithNewerBackup(code);
    const QString folder = QDir(m_sites).filePath(code);
    QVERIFY(QDir(folder).removeRecursively());
    store().importOverSite(backup, code);
    QCOMPARE(folderBytes(folder), folderBytes(QDir(m_root.path()).filePath(QStringLiteral("cle/Copie"))));
    QCOMPARE(store().siteRecord(code).value(QStringLiteral("VILLE")), QString());
    QCOMPARE(modeOf(folder), 0700);
    checkSitesFolderIsWhole();
}

// The files are in place when the row is stored: a site index the program
// may not write (another user's, read only) stops the import there, and the
// site's files, row and the installer's entries are as they were, also for
// the next start.
void TestSiteStoreBackup::importThatCannotStoreTheRowLeavesTheSiteAsItWas()
{
    const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
    const QString backup = siteWithNewerBackup(code);
    const QString folder = QDir(m_sites).filePath(code);
    addInstallersEntries(folder);
    giveRootToPlainUser(m_root.path());
    const QString index = QDir(m_sites).filePath(QStringLiteral("SITE.DBF"));
    QCOMPARE(::chown(QFile::encodeName(index).constData(), OtherUser, OtherUser), 0);
    QCOMPARE(::chmod(QFile::encodeName(index).constData(), 0644), 0);
    const QMap<QString, QString> installers = installersEntries(folder);
    const QMap<QString, QByteArray> siteFiles = folderBytes(folder);

    const std::optional<QString> told = AsPlainUser([&] { return failureOf([&] { store().importOverSite(backup, code); }); });
    if (!told)
        QSKIP("no user without privileges here");
    QCOMPARE(*told, QStringLiteral("Le site « Mairie » (%1) n'est pas importé, rien n'a été modifié : Écriture "
                                   "impossible : SITE.DBF (fichier en lecture seule)")
                        .arg(code));
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(installersEntries(folder), installers);
        QCOMPARE(folderBytes(folder), siteFiles);
        QCOMPARE(store().siteRecord(code).value(QStringLiteral("VILLE")), QStringLiteral("Ailleurs"));
        checkSitesFolderIsWhole();
        store().finishInterruptedImports();
    }
}

void TestSiteStoreBackup::siteFileThatIsNoFileStopsTheImport_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("told");
    QTest::newRow("folder") << "folder" << "ENTREE.DBF" << "Lecture impossible : ENTREE.DBF (un dossier porte ce nom)";
    QTest::newRow("link") << "link" << "CEI.TXT" << "Lecture impossible : CEI.TXT (ce n'est pas un fichier ordinaire)";
    QTest::newRow("FIFO") << "fifo" << "HISTO.TXT" << "Lecture impossible : HISTO.TXT (ce n'est pas un fichier ordinaire)";
}

// A site file's name that holds what the program did not write there, and
// whose bytes it could not put back, stops the import before anything
// changes, naming it.
void TestSiteStoreBackup::siteFileThatIsNoFileStopsTheImport()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, told);
    const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
    const QString backup = siteWithNewerBackup(code);
    const QString path = QDir(QDir(m_sites).filePath(code)).filePath(name);
    QVERIFY(QFile::remove(path));
    if (kind == u"folder") {
        QVERIFY(QDir().mkpath(path));
        writeFile(QDir(path).filePath(QStringLiteral("notes.txt")), "notes");
    } else if (kind == u"link") {
        writeFile(QDir(m_root.path()).filePath(QStringLiteral("outside.txt")), "outside");
        QVERIFY(QFile::link(QDir(m_root.path()).filePath(QStringLiteral("outside.txt")), path));
    } else {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    const QMap<QString, QByteArray> site = folderBytes(QDir(m_sites).filePath(code));
    const QMap<QString, QByteArray> index = folderBytes(m_sites);
    const QString state = entryState(path);

    QCOMPARE(failureOf([&] { store().importOverSite(backup, code); }),
             QStringLiteral("Le site « Mairie » (%1) n'est pas importé, rien n'a été modifié : ").arg(code) + told);
    QCOMPARE(folderBytes(QDir(m_sites).filePath(code)), site);
    QCOMPARE(folderBytes(m_sites), index);
    QCOMPARE(entryState(path), state);
    QCOMPARE(QDir(m_sites).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{code, QStringLiteral("modele")}));
    QCOMPARE(readFile(QDir(m_root.path()).filePath(QStringLiteral("outside.txt"))), kind == u"link" ? QByteArray("outside") : QByteArray());
}

void TestSiteStoreBackup::setAsideFolderGivesTheInstallersEntriesBack_data()
{
    QTest::addColumn<QStringList>("inSite"); // what the site already holds of them ("name/" a folder)
    QTest::addColumn<QString>("kept");       // what the set-aside folder keeps, and the start says
    QTest::newRow("none of them") << QStringList() << QString();
    QTest::newRow("a folder of the same name") << QStringList{"photos/"} << QString();
    QTest::newRow("a copy of a file in a folder") << QStringList{"photos/", "photos/entree.jpg"} << "photos";
    QTest::newRow("a copy of a file") << QStringList{"NOTES.TXT"} << "NOTES.TXT";
    QTest::newRow("a name differing by case") << QStringList{"notes.txt"} << QString();
}

// An import of an older release set the site's folder aside and copied the
// installer's entries into the new one: the start-up removes the site's
// former files from it and renames back into the site the installer's
// entries whose names the site lacks, as they are, at any depth. An entry
// whose name the site has (a copy of it) keeps the folder, and the start
// says so; the site's files stay as they are.
void TestSiteStoreBackup::setAsideFolderGivesTheInstallersEntriesBack()
{
    QFETCH(QStringList, inSite);
    QFETCH(QString, kept);
    const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
    const QString folder = QDir(m_sites).filePath(code);
    const QString setAside = folder + QStringLiteral(".~varnelis-old");
    copyTree(folder, setAside);
    QVERIFY(QDir().mkpath(QDir(setAside).filePath(QStringLiteral("photos/2024"))));
    writeFile(QDir(setAside).filePath(QStringLiteral("photos/entree.jpg")), "entree");
    writeFile(QDir(setAside).filePath(QStringLiteral("photos/2024/cour.jpg")), "cour");
    writeFile(QDir(setAside).filePath(QStringLiteral("NOTES.TXT")), "notes");
    QCOMPARE(::mkfifo(QFile::encodeName(QDir(setAside).filePath(QStringLiteral("photos/tube"))).constData(), 0644), 0);
    for (const QString &path : QStringList{"photos/2024/cour.jpg", "photos/2024", "NOTES.TXT"})
        setDate(QDir(setAside).filePath(path), LongAgo);
    // An older release's name for its pending row carries no mark: nothing
    // of the program's names the file, which is the installer's.
    writeFile(QDir(setAside).filePath(QStringLiteral("PENDING.DBF")), "the former row");
    // The installer's entries, but a folder the site has too, which is merged.
    QMap<QString, QString> installers = installersEntries(setAside);
    for (const QString &path : inSite) {
        if (path.endsWith(u'/'))
            QVERIFY(QDir(folder).mkpath(path));
        else
            writeFile(QDir(folder).filePath(path), "the program's copy");
        if (path.endsWith(u'/'))
            installers.remove(path.chopped(1));
    }
    writeFile(QDir(folder).filePath(QStringLiteral("CEI.TXT")), "the site's own");
    const QMap<QString, QByteArray> siteFiles = folderBytes(folder);

    const QString message = failureOf([&] { store().finishInterruptedImports(); });
    // The entry whose name the site has stays where it was.
    const QString clash = kept == u"photos" ? QStringLiteral("photos/entree.jpg") : kept;
    if (kept.isEmpty()) {
        QCOMPARE(message, QString());
        QVERIFY(!entryExists(setAside));
    } else {
        QCOMPARE(message, QStringLiteral("Le dossier %1, mis de côté par une importation, est gardé : le site a "
                                         "déjà des entrées de ces noms : %2.")
                              .arg(QDir::toNativeSeparators(setAside), kept));
        QCOMPARE(QDir(setAside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 QStringList{kept});
        QCOMPARE(entryState(QDir(setAside).filePath(clash)), installers.take(clash));
    }
    const QMap<QString, QString> site = installersEntries(folder);
    for (auto entry = installers.cbegin(); entry != installers.cend(); ++entry)
        QCOMPARE(site.value(entry.key()), entry.value());
    for (auto file = siteFiles.cbegin(); file != siteFiles.cend(); ++file)
        QCOMPARE(readFile(QDir(folder).filePath(file.key())), file.value());
}

void TestSiteStoreBackup::hostileBackupChangesNothing_data()
{
    QTest::addColumn<QString>("hostile");
    QTest::addColumn<QString>("told"); // part of the message the installer reads
    QTest::newRow("table is a link") << "link:Copie.dbf"
                                     << "n'est pas un fichier ordinaire";
    QTest::newRow("memo is a link") << "link:Copie.dbt"
                                    << "n'est pas un fichier ordinaire";
    QTest::newRow("folder is a link") << "link:Copie"
                                      << "n'est pas un dossier ordinaire";
    QTest::newRow("site file is a link") << "link:Copie/CEI.TXT"
                                         << "n'est pas un fichier ordinaire";
    QTest::newRow("site table is /dev/zero") << "zero:Copie/ENTREE.DBF"
                                             << "n'est pas un fichier ordinaire";
    QTest::newRow("site table is a FIFO") << "fifo:Copie/ENTREE.DBF"
                                          << "n'est pas un fichier ordinaire";
    QTest::newRow("site table is damaged") << "cut:Copie/ENTREE.DBF"
                                           << "ENTREE.DBF";
    QTest::newRow("row table too large") << "grow:Copie.dbt"
                                         << "trop grande";
}

// Hostile backups are refused before anything changes, whatever the way of
// importing: nothing of them reaches the sites folder, nothing outside the
// backup is read, and the message says why.
void TestSiteStoreBackup::hostileBackupChangesNothing()
{
    QFETCH(QString, hostile);
    QFETCH(QString, told);
    setSiteCounter(m_sites, 4);
    const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
    const QString backup = siteWithNewerBackup(code);
    const QString outside = QDir(m_root.path()).filePath(QStringLiteral("secret.txt"));
    writeFile(outside, "outside secret");

    const QString kind = hostile.section(u':', 0, 0);
    const QString target = QDir(QFileInfo(backup).path()).filePath(hostile.section(u':', 1));
    const QByteArray bytes = readFile(target);
    if (kind == u"link" && QFileInfo(target).isDir()) {
        // The backup's folder moved elsewhere, a link left in its place.
        QVERIFY(QFile::rename(target, target + QStringLiteral("-elsewhere")));
        QVERIFY(QFile::link(target + QStringLiteral("-elsewhere"), target));
    } else if (kind == u"link") {
        QVERIFY(QFile::remove(target));
        QVERIFY(QFile::link(outside, target));
    }
    if (kind == u"zero" || kind == u"fifo")
        QVERIFY(QFile::remove(target));
    if (kind == u"zero")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), target));
    if (kind == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
    if (kind == u"cut")
        writeFile(target, bytes.left(100));
    if (kind == u"grow")
        writeFile(target, bytes + QByteArray(SiteStore::LargestBackupRow, '\0'));

    const QMap<QString, QByteArray> before = treeBytes(m_sites);
    const int counter = siteCounter(m_sites);
    for (const bool over : {true, false}) {
        const QString message = failureOf([&] {
            if (over)
                store().importOverSite(backup, code);
            else
                store().importAsNewSite(backup);
        });
        QVERIFY2(message.contains(told), qPrintable(message));
        QCOMPARE(treeBytes(m_sites), before);
        QCOMPARE(siteCounter(m_sites), counter);
    }
    QCOMPARE(readFile(outside), QByteArray("outside secret"));
}

void TestSiteStoreBackup::importOverUnknownCodeChangesNothing()
{
    const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
    const QString backup = siteWithNewerBackup(code);
    const QMap<QString, QByteArray> before = treeBytes(m_sites);
    QVERIFY(!failureOf([&] { store().importOverSite(backup, QStringLiteral("00000099")); }).isEmpty());
    QCOMPARE(treeBytes(m_sites), before);
    QVERIFY(!QFileInfo::exists(QDir(m_sites).filePath(QStringLiteral("00000099"))));
}


// The start-up settling an older release's set-aside folder, killed at each
// of its steps, then started again: beside the site's own files (ENTREE.DBF,
// CEI.TXT) the folder holds the installer's files whose names differ only by
// case. Once the site's spelling is gone, none of them is taken for the
// site's: they come back into the site as they were, whatever step the kill
// fell on, and the site's files are never touched.
void TestSiteStoreBackup::settlingCutShortNeverTakesTheInstallersFile()
{
    const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
    const QString folder = QDir(m_sites).filePath(code);
    const QString setAside = folder + QStringLiteral(".~varnelis-old");
    copyTree(folder, setAside);
    const QMap<QString, QByteArray> twins{{QStringLiteral("entree.dbf"), "the installer's inputs"},
                                          {QStringLiteral("Cei.Txt"), "the installer's notes"}};
    for (auto twin = twins.cbegin(); twin != twins.cend(); ++twin)
        writeFile(QDir(setAside).filePath(twin.key()), twin.value());
    const QMap<QString, QByteArray> siteFiles = folderBytes(folder);
    const QString pristine = QDir(m_root.path()).filePath(QStringLiteral("pristine"));
    copyTree(m_sites, pristine);

    int killedAt = 0;
    for (;; ++killedAt) {
        copyTree(pristine, m_sites);
        const ChildEnd end = runInChild([&] {
            const auto step = killAtStep(killedAt);
            dbase::SetFileStepObserver([step](const QString &, dbase::FileStep) { step(); });
            SiteFiles::setStepObserver([step](const QString &) { step(); });
            store().finishInterruptedImports();
        });
        QVERIFY(end != ChildEnd::Failed);
        const QString where = QStringLiteral("killed at step %1").arg(killedAt);
        QVERIFY2(failureOf([&] { store().finishInterruptedImports(); }).isEmpty(), qPrintable(where));
        QVERIFY2(!entryExists(setAside), qPrintable(where));
        QMap<QString, QByteArray> expected = siteFiles;
        expected.insert(twins);
        QVERIFY2(folderBytes(folder) == expected, qPrintable(where));
        checkSitesFolderIsWhole();
        if (end == ChildEnd::Finished)
            break;
    }
    QVERIFY2(killedAt > 32, qPrintable(QString::number(killedAt)));
}

void TestSiteStoreBackup::installersFilesAtTheProgramsFormerNamesAreLeftAlone_data()
{
    QTest::addColumn<QStringList>("entries"); // "name/" a folder
    QTest::newRow("row table with the site index's columns") << QStringList{"PENDING.DBT", "PENDING.DBF"};
    QTest::newRow("memo file") << QStringList{"PENDING.DBT"};
    QTest::newRow("journal") << QStringList{"SAUVEGARDE.JNL"};
    QTest::newRow("folder at the row table's name") << QStringList{"PENDING.DBF/"};
}

// Names that older releases gave their working files carry no mark: the
// installer's files there are theirs, through a start, a site's opening
// and an import over the site. None is read, removed or stored as the
// site's row, and none stops the site.
void TestSiteStoreBackup::installersFilesAtTheProgramsFormerNamesAreLeftAlone()
{
    QFETCH(QStringList, entries);
    const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
    const QString backup = siteWithNewerBackup(code);
    const QString folder = QDir(m_sites).filePath(code);
    for (const QString &entry : entries) {
        const QString path = QDir(folder).filePath(entry);
        if (entry.endsWith(u'/')) {
            QVERIFY(QDir().mkpath(QDir(path).filePath(QStringLiteral("plans"))));
            writeFile(QDir(path).filePath(QStringLiteral("plans/rdc.txt")), "the installer's plan");
        } else if (entry == u"PENDING.DBF") {
            // A row of the site index's layout, another name in it.
            QFile::copy(backup, path);
            setColumn(folder, entry, QStringLiteral("NOM"), QStringLiteral("Pas ce site"));
        } else if (entry == u"PENDING.DBT" && entries.contains(QStringLiteral("PENDING.DBF"))) {
            QFile::copy(QString(backup).replace(QStringLiteral(".dbf"), QStringLiteral(".dbt")), path);
        } else if (entry == u"SAUVEGARDE.JNL") {
            writeFile(path, "ENTREE.DBF\t-\nCEI.TXT\tCEI.TXT.undo~\t3\n");
        } else {
            writeFile(path, "the installer's notes");
        }
    }
    const QMap<QString, QString> installers = installersEntries(folder);
    QVERIFY(installers.size() >= entries.size());

    QCOMPARE(failureOf([&] { store().finishInterruptedImports(); }), QString());
    QCOMPARE(installersEntries(folder), installers);
    QCOMPARE(store().siteRecord(code).value(QStringLiteral("NOM")), QStringLiteral("Mairie"));
    QCOMPARE(store().siteRecord(code).value(QStringLiteral("VILLE")), QStringLiteral("Ailleurs"));
    QCOMPARE(failureOf([&] { store().finishInterruptedSaves(code); }), QString());
    QCOMPARE(installersEntries(folder), installers);

    QCOMPARE(failureOf([&] { store().importOverSite(backup, code); }), QString());
    QCOMPARE(installersEntries(folder), installers);
    QCOMPARE(store().siteRecord(code).value(QStringLiteral("NOM")), QStringLiteral("Mairie"));
    QCOMPARE(store().siteRecord(code).value(QStringLiteral("VILLE")), QString());
    QCOMPARE(failureOf([&] { store().finishInterruptedImports(); }), QString());
    QCOMPARE(installersEntries(folder), installers);
    QCOMPARE(store().sites().size(), 1);
}

// A folder of an older release's set-aside folder that the program may not
// list (mode 000, as a user without privileges: root lists it), whose name
// the site has too: it keeps the set-aside folder, and the start says that
// it cannot be read, not that the site already has such an entry.
void TestSiteStoreBackup::settlingNamesAFolderItCannotRead()
{
    const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
    const QString folder = QDir(m_sites).filePath(code);
    const QString setAside = folder + QStringLiteral(".~varnelis-old");
    copyTree(folder, setAside);
    QVERIFY(QDir().mkpath(QDir(setAside).filePath(QStringLiteral("photos"))));
    writeFile(QDir(setAside).filePath(QStringLiteral("photos/cour.jpg")), "cour");
    QVERIFY(QDir().mkpath(QDir(folder).filePath(QStringLiteral("photos"))));
    giveRootToPlainUser(m_root.path());
    QVERIFY(QFile::setPermissions(QDir(setAside).filePath(QStringLiteral("photos")), {}));

    const std::optional<QString> told =
        AsPlainUser([&] { return failureOf([&] { store().finishInterruptedImports(); }); });
    if (!told)
        QSKIP("no user without privileges here");
    QCOMPARE(*told, QStringLiteral("Le dossier %1, mis de côté par une importation, est gardé : ces dossiers ne "
                                   "peuvent pas être lus : photos.")
                        .arg(setAside));
}

// A site folder on a file system of its own (another disk mounted there):
// no file can be renamed into it from beside the sites, and the import says
// so, naming the site, with nothing changed.
void TestSiteStoreBackup::importIntoASiteFolderOfAnotherFileSystemSaysSo()
{
    const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
    const QString backup = siteWithNewerBackup(code);
    const QString folder = QDir(m_sites).filePath(code);
    const QString files = QDir(m_root.path()).filePath(QStringLiteral("files"));
    copyTree(folder, files);
    const std::optional<QString> told = InSmallFileSystem(folder, 16 * 1024 * 1024, [&] {
        for (const QString &name : QDir(files).entryList(QDir::Files)) {
            if (!QFile::copy(QDir(files).filePath(name), QDir(folder).filePath(name)))
                return QStringLiteral("not copied");
        }
        const QMap<QString, QByteArray> before = folderBytes(folder);
        const QString failure = failureOf([&] { store().importOverSite(backup, code); });
        const bool unchanged = folderBytes(folder) == before &&
                               store().siteRecord(code).value(QStringLiteral("VILLE")) == u"Ailleurs" &&
                               !entryExists(folder + QStringLiteral(".~varnelis-staging"));
        return unchanged ? failure : QStringLiteral("changed");
    });
    if (!told)
        QSKIP("this machine cannot mount a file system here");
    QCOMPARE(*told, QStringLiteral("Le site « Mairie » (%1) n'est pas importé, rien n'a été modifié : Impossible de "
                                   "renommer %2.~varnelis-staging/FORMER.DBT en %2/PENDING.~varnelis-row.DBT : le "
                                   "dossier est sur un autre système de fichiers.")
                        .arg(code, folder));
}

QTEST_GUILESS_MAIN(TestSiteStoreBackup)
#include "test_site_store_backup.moc"
