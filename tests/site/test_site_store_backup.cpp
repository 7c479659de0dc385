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
        QCOMPARE(modeOf(QDir(folder).filePath(QStringLiteral("plans/anciens"))), 0700);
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
    void importOverAFolderItCannotReadChangesNothing_data();
    void importOverAFolderItCannotReadChangesNothing();
    void setAsideFolderIsRemovedOnlyOnceTheSiteHoldsItsFiles_data();
    void setAsideFolderIsRemovedOnlyOnceTheSiteHoldsItsFiles();
};

void TestSiteStoreBackup::importOverAFolderItCannotReadChangesNothing_data()
{
    QTest::addColumn<QString>("unreadable"); // a folder of the installer's in the site folder
    QTest::newRow("folder") << "photos";
    QTest::newRow("folder within a folder") << "plans/photos";
}

// A folder of the installer's that the program may not read (mode 000, as a
// user without privileges: root reads it) is not taken for an empty one: the
// import is refused naming it, before the site changes, and once it can be
// read again a start leaves every file where it was.
void TestSiteStoreBackup::importOverAFolderItCannotReadChangesNothing()
{
    QFETCH(QString, unreadable);
    const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
    const QString backup = siteWithNewerBackup(code);
    const QString folder = QDir(m_sites).filePath(code);
    const QString photos = QDir(folder).filePath(unreadable);
    QVERIFY(QDir().mkpath(photos));
    for (const QString &name : {QStringLiteral("entree.jpg"), QStringLiteral("cour.jpg"), QStringLiteral("toit.jpg")})
        writeFile(QDir(photos).filePath(name), name.toUtf8());
    // The user who runs the program owns the data root; root acts as nobody.
    if (::geteuid() == 0) {
        QProcess owner;
        owner.start(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("65534:65534"), m_root.path()});
        QVERIFY(owner.waitForFinished() && owner.exitCode() == 0);
    }
    const QMap<QString, QByteArray> siteBefore = treeBytes(folder);
    const QMap<QString, QByteArray> indexBefore = folderBytes(m_sites);
    QVERIFY(QFile::setPermissions(photos, {}));

    const std::optional<QString> told = AsPlainUser([&] {
        const QString message = failureOf([&] { store().importOverSite(backup, code); });
        return message.isEmpty() ? QStringLiteral("imported") : message;
    });
    QVERIFY(QFile::setPermissions(photos, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (!told)
        QSKIP("no user without privileges here");
    QCOMPARE(*told, QStringLiteral("Lecture impossible : photos (accès refusé) : %1 n'est pas copié.").arg(photos));
    QCOMPARE(treeBytes(folder), siteBefore);
    QCOMPARE(folderBytes(m_sites), indexBefore);
    QCOMPARE(QDir(m_sites).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{code, QStringLiteral("modele")}));

    store().finishInterruptedImports();
    QCOMPARE(treeBytes(folder), siteBefore);
    // Readable again, the import takes the backup and keeps the photos.
    store().importOverSite(backup, code);
    QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("CEI.TXT"))), QByteArray("version exportée"));
    QCOMPARE(readFile(QDir(photos).filePath(QStringLiteral("toit.jpg"))), QByteArray("toit.jpg"));
    QCOMPARE(QDir(photos).entryList(QDir::Files).size(), 3);
}

void TestSiteStoreBackup::setAsideFolderIsRemovedOnlyOnceTheSiteHoldsItsFiles_data()
{
    QTest::addColumn<bool>("start");    // met by a start, else by another import over the site
    QTest::addColumn<bool>("withFifo"); // the set-aside folder also holds a FIFO, which is not copied
    QTest::newRow("start") << true << false;
    QTest::newRow("another import") << false << false;
    QTest::newRow("start, an entry it cannot copy") << true << true;
    QTest::newRow("another import, an entry it cannot copy") << false << true;
}

// An import of an older release left the site with an empty folder and the
// installer's files in the folder set aside beside it: a start, or the next
// import over the site, brings them back into the site before removing it,
// and keeps it when one of them cannot be copied.
void TestSiteStoreBackup::setAsideFolderIsRemovedOnlyOnceTheSiteHoldsItsFiles()
{
    QFETCH(bool, start);
    QFETCH(bool, withFifo);
    const QString code = store().createSite(newSiteRecord(QStringLiteral("Mairie")));
    const QString backup = siteWithNewerBackup(code);
    const QString folder = QDir(m_sites).filePath(code);
    const QString setAside = folder + QStringLiteral(".~varnelis-old");
    copyTree(folder, setAside);
    QVERIFY(QDir().mkpath(QDir(setAside).filePath(QStringLiteral("photos/2024"))));
    writeFile(QDir(setAside).filePath(QStringLiteral("photos/entree.jpg")), "entree");
    writeFile(QDir(setAside).filePath(QStringLiteral("photos/2024/cour.jpg")), "cour");
    writeFile(QDir(setAside).filePath(QStringLiteral("NOTES.TXT")), "notes");
    QVERIFY(QDir().mkpath(QDir(folder).filePath(QStringLiteral("photos"))));
    writeFile(QDir(folder).filePath(QStringLiteral("CEI.TXT")), "the site's own");
    const QString fifo = QDir(setAside).filePath(QStringLiteral("photos/tube"));
    if (withFifo)
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const QString message = failureOf([&] {
        if (start)
            store().finishInterruptedImports();
        else
            store().importOverSite(backup, code);
    });
    if (withFifo) {
        // Kept with all it holds, and said so; the site is as it was.
        const QString refused = QStringLiteral("Lecture impossible : tube (ce n'est pas un fichier ordinaire) : %1 "
                                               "n'est pas copié.")
                                    .arg(fifo);
        QCOMPARE(message, start ? QStringLiteral("Le dossier %1, mis de côté par une importation, est gardé : %2")
                                      .arg(QDir::toNativeSeparators(setAside), refused)
                                : refused);
        QVERIFY(entryExists(fifo));
        QCOMPARE(readFile(QDir(setAside).filePath(QStringLiteral("photos/2024/cour.jpg"))), QByteArray("cour"));
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("CEI.TXT"))), QByteArray("the site's own"));
        return;
    }
    QCOMPARE(message, QString());
    QVERIFY(!entryExists(setAside));
    QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("photos/entree.jpg"))), QByteArray("entree"));
    QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("photos/2024/cour.jpg"))), QByteArray("cour"));
    QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("NOTES.TXT"))), QByteArray("notes"));
    QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("CEI.TXT"))),
             start ? QByteArray("the site's own") : QByteArray("version exportée"));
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

QTEST_GUILESS_MAIN(TestSiteStoreBackup)
#include "test_site_store_backup.moc"
