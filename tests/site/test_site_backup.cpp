#include "site/site_store.h"
#include "support/dbase4_memo.h"
#include "support/file_helpers.h"
#include "support/read_only_folder.h"
#include "tools/site_template.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// A backup that cannot be written where the installer chose, and one an
// export cut short left behind: what the installer is told, and what is
// left of the older backup.
class TestSiteBackup : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_sites;
    QString m_code;
    QString m_backup;

    SiteStore store() const { return SiteStore(m_sites); }
    QString path(const QString &relative) const { return QDir(m_root.path()).filePath(relative); }

    // Every entry under a folder, by its path inside it, with a file's bytes.
    static QMap<QString, QByteArray> treeBytes(const QString &folder)
    {
        QMap<QString, QByteArray> entries;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = it.next();
            entries.insert(QDir(folder).relativeFilePath(entry), readFile(entry));
        }
        return entries;
    }

    template <typename Work>
    static QString failureOf(Work work)
    {
        try {
            work();
        } catch (const UserError &error) {
            return error.message();
        }
        return {};
    }

private slots:
    void init()
    {
        QVERIFY(m_root.isValid());
        QDir(m_root.path()).removeRecursively();
        WriteFixtureDataRoot(m_root.path(), {});
        m_sites = path(QStringLiteral("sites"));
        SiteRecord record = store().blankRecord();
        record.setValue(QStringLiteral("NOM"), QStringLiteral("Mairie"));
        record.setValue(QStringLiteral("REF_CENT"), QStringLiteral("7440"));
        record.setValue(QStringLiteral("VERSION"), QStringLiteral("206/xxx"));
        m_code = store().createSite(record);
        QVERIFY(QDir().mkpath(path(QStringLiteral("cle"))));
        m_backup = path(QStringLiteral("cle/Copie.dbf"));
        store().exportSite(m_code, m_backup);
        // The site changes after its first backup.
        writeFile(QDir(m_sites).filePath(m_code + QStringLiteral("/CEI.TXT")), "changed since");
    }

    void exportThatCannotBeWrittenKeepsTheOlderBackup_data()
    {
        QTest::addColumn<QString>("protectedFolder"); // made read only, when not empty
        QTest::addColumn<QString>("folderAt");        // a folder at this name, when not empty
        QTest::addColumn<QString>("told");
        QTest::newRow("files folder read only")
            << "cle/Copie" << QString() << "Impossible d'écrire %1/cle/Copie/CLAVIER.DBF : dossier protégé en écriture.";
        QTest::newRow("table's folder read only")
            << "cle" << QString() << "Impossible d'écrire %1/cle/Copie.dbf : dossier protégé en écriture.";
        QTest::newRow("folder at a file's name")
            << QString() << "cle/Copie/HISTO.TXT" << "Impossible d'écrire %1/cle/Copie/HISTO.TXT : un dossier porte ce nom.";
        QTest::newRow("folder at the memo's name")
            << QString() << "cle/Copie.dbt" << "Impossible d'écrire %1/cle/Copie.dbt : un dossier porte ce nom.";
    }

    // What can be checked is checked before the older backup is touched: it
    // stays whole, as the import reads it, and the installer reads the cause.
    void exportThatCannotBeWrittenKeepsTheOlderBackup()
    {
        QFETCH(QString, protectedFolder);
        QFETCH(QString, folderAt);
        QFETCH(QString, told);
        if (!folderAt.isEmpty()) {
            QVERIFY(QFile::remove(path(folderAt)));
            QVERIFY(QDir().mkdir(path(folderAt)));
        }
        const QMap<QString, QByteArray> older = treeBytes(path(QStringLiteral("cle")));

        QString message;
        if (protectedFolder.isEmpty()) {
            message = failureOf([&] { store().exportSite(m_code, m_backup); });
        } else {
            // Root acts as a user whom the folder's mode stops; the data root is theirs.
            if (::geteuid() == 0) {
                QProcess owner;
                owner.start(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("nobody"), m_root.path()});
                QVERIFY(owner.waitForFinished() && owner.exitCode() == 0);
            }
            message = FailureInReadOnlyFolder(path(protectedFolder), [&] { store().exportSite(m_code, m_backup); });
        }
        QCOMPARE(treeBytes(path(QStringLiteral("cle"))), older);
        QCOMPARE(message, QStringLiteral("Le site « Mairie » (%1) n'est pas exporté, rien n'a été modifié : ").arg(m_code) +
                              told.arg(m_root.path()));
        if (folderAt.isEmpty())
            QCOMPARE(store().readBackup(m_backup).value(QStringLiteral("NOM")), QStringLiteral("Mairie"));
    }

    void refusedExportLeavesNothingBehind_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("told"); // after the site's name
        QTest::newRow("memo a backup cannot hold")
            << "memo" << "le mémo contient le caractère 0x1A, qu'une sauvegarde ne peut pas enregistrer.";
        QTest::newRow("folder at the memo's name")
            << "folder" << "Impossible d'écrire %1/neuf/dossier/Copie.dbt : un dossier porte ce nom.";
    }

    // An export refused to a place that has no backup yet leaves no folder
    // of its own there, empty or not, and names the site and the cause.
    void refusedExportLeavesNothingBehind()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, told);
        const QString table = path(QStringLiteral("neuf/dossier/Copie.dbf"));
        if (refusal == u"memo")
            giveDbase4Memo(m_sites, m_code, "ligne 1\x1aligne 2");
        else
            QVERIFY(QDir().mkpath(path(QStringLiteral("neuf/dossier/Copie.dbt"))));
        const QMap<QString, QByteArray> before = treeBytes(m_root.path());

        QCOMPARE(failureOf([&] { store().exportSite(m_code, table); }),
                 QStringLiteral("Le site « Mairie » (%1) n'est pas exporté, rien n'a été modifié : ").arg(m_code) +
                     told.arg(m_root.path()));
        QCOMPARE(treeBytes(m_root.path()), before);
    }

    // An export killed while it wrote the table leaves it short: the import
    // names the installer's file.
    void damagedBackupTableIsNamed()
    {
        writeFile(m_backup, readFile(m_backup).left(200));
        const QString told = QStringLiteral("Table endommagée : Copie.dbf (en-tête plus long que le fichier)");
        QCOMPARE(failureOf([&] { store().readBackup(m_backup); }), told);
        QCOMPARE(failureOf([&] { store().importAsNewSite(m_backup); }), told);
        QCOMPARE(store().sites().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSiteBackup)
#include "test_site_backup.moc"
