// The site store facing what no save of the program leaves at its names: a
// folder where a save's journal goes, a copy or a table of gigabytes.

#include "site_store_fixture.h"
#include "support/file_faults.h"

#include <QtEndian>

namespace {

// The names of every entry of a folder, folders included.
QStringList entryNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

} // namespace

class TestSiteOddFiles : public QObject, private SiteStoreFixture {
    Q_OBJECT

private slots:
    void init() { resetRoot(); }

    // A folder at the journal's name records no save: the deletion removes
    // the site's files and the program's copies beside it, leaves the
    // installer's folder, and no later start names the deleted site.
    void deletionWithAFolderAtTheJournalsName()
    {
        const QString code = store().createSite(newSiteRecord(QStringLiteral("A")));
        const QString kept = store().createSite(newSiteRecord(QStringLiteral("B")));
        const QString folder = QDir(m_sites).filePath(code);
        killSaveOfTwoTables(folder);
        const QString journal = QDir(folder).filePath(QStringLiteral("SAUVEGARDE.~varnelis-journal"));
        QVERIFY(QFile::remove(journal));
        QVERIFY(QDir().mkdir(journal));
        writeFile(QDir(journal).filePath(QStringLiteral("NOTE.TXT")), "the installer's");
        QVERIFY(entryNames(folder).contains(QStringLiteral("IMPRIME.DBF.~varnelis-undo")));

        store().deleteSite(code);
        QCOMPARE(entryNames(folder), QStringList{"SAUVEGARDE.~varnelis-journal"});
        QCOMPARE(readFile(QDir(journal).filePath(QStringLiteral("NOTE.TXT"))), QByteArray("the installer's"));
        QCOMPARE(store().sites().size(), 1);
        QCOMPARE(failureOf([&] { store().finishInterruptedImports(); }), QString());
        QCOMPARE(entryNames(QDir(m_sites).filePath(kept)).size(), 32);
    }

    void hugeFilesAreRefusedNamingThem_data()
    {
        QTest::addColumn<QString>("name"); // in the site's folder, or of the sites folder with a "/" before it
        QTest::addColumn<QString>("message");
        QTest::newRow("site index")
            << "/SITE.DBF" << "Lecture impossible : SITE.DBF (fichier trop grand pour un fichier de site)";
        QTest::newRow("inputs table") << "ENTREE.DBF"
                                      << "Lecture impossible : ENTREE.DBF (fichier trop grand pour un fichier de site)";
        QTest::newRow("copy of a save cut short")
            << "IMPRIME.DBF.~varnelis-undo"
            << "Le site %1 (dossier %2) n'a pas pu être remis dans son état d'avant une sauvegarde interrompue : "
               "Lecture impossible : IMPRIME.DBF.~varnelis-undo (fichier trop grand pour un fichier de site)";
    }
    // A site file of a few gigabytes (sparse), its header or journal agreeing
    // with its size: the store refuses it by that size, naming it, without
    // reading it; a journal that names such a copy puts nothing back.
    void hugeFilesAreRefusedNamingThem()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        const QString code = store().createSite(newSiteRecord(QStringLiteral("A")));
        const QString folder = QDir(m_sites).filePath(code);
        const QString path = name.startsWith(u'/') ? m_sites + name : QDir(folder).filePath(name);
        qint64 size = 3LL << 30;
        if (name.endsWith(u".DBF")) {
            // The table's own header counting as many blank rows as make it that long.
            QByteArray header = readFile(path);
            const int headerLength = qFromLittleEndian<quint16>(header.constData() + 8);
            const int recordLength = qFromLittleEndian<quint16>(header.constData() + 10);
            const qint64 rows = (size - headerLength - 1) / recordLength;
            qToLittleEndian<quint32>(quint32(rows), header.data() + 4);
            writeFile(path, header.left(headerLength));
            size = headerLength + rows * recordLength + 1;
        } else {
            killSaveOfTwoTables(folder);
            const QString journal = QDir(folder).filePath(QStringLiteral("SAUVEGARDE.~varnelis-journal"));
            QList<QByteArray> lines = readFile(journal).split('\n');
            for (QByteArray &line : lines) {
                if (line.split('\t').value(1) == name.toUtf8())
                    line = line.left(line.lastIndexOf('\t') + 1) + QByteArray::number(size);
            }
            writeFile(journal, lines.join('\n'));
            QVERIFY(QFile::remove(path));
        }
        QVERIFY(MakeSparseFile(path, size));
        const QStringList sitesBefore = entryNames(m_sites);
        const QStringList siteBefore = entryNames(folder);
        const QByteArray tableBefore = readFile(QDir(folder).filePath(QStringLiteral("IMPRIME.DBF")));

        QString failure;
        const qint64 growth = PeakMemoryGrowth([&] {
            failure = failureOf([&] {
                if (name.startsWith(u'/'))
                    store().sites();
                else if (name.endsWith(u".DBF"))
                    store().upgradeSiteFolder(code);
                else
                    store().finishInterruptedImports();
            });
        });
        if (message.contains(u"%1"))
            message = message.arg(code, QDir::toNativeSeparators(folder));
        QCOMPARE(failure, message);
        QVERIFY2(growth < 64 << 20, qPrintable(QStringLiteral("%1 bytes more at the peak").arg(growth)));
        QCOMPARE(entryNames(m_sites), sitesBefore);
        QCOMPARE(entryNames(folder), siteBefore);
        QCOMPARE(QFileInfo(path).size(), size);
        QCOMPARE(readFile(QDir(folder).filePath(QStringLiteral("IMPRIME.DBF"))), tableBefore);
    }

    void tableAtTheBoundCostsLittleMoreThanItsSize_data()
    {
        QTest::addColumn<QString>("name"); // in the site's folder, or of the sites folder with a "/" before it
        QTest::newRow("site index, with its memo") << "/SITE.DBF";
        QTest::newRow("inputs table") << "ENTREE.DBF";
        QTest::newRow("printer table, the shortest rows") << "IMPRIME.DBF";
    }
    // A site table just under the bound, its header counting every row:
    // opened as the forms open it, it holds well under three times its size
    // in memory, and reads to its last row.
    void tableAtTheBoundCostsLittleMoreThanItsSize()
    {
        QFETCH(QString, name);
        const QString code = store().createSite(newSiteRecord(QStringLiteral("A")));
        const QString folder = name.startsWith(u'/') ? m_sites : QDir(m_sites).filePath(code);
        const QString fileName = name.startsWith(u'/') ? name.mid(1) : name;
        const QString path = QDir(folder).filePath(fileName);
        qint64 size = 0;
        int rows = 0;
        {
            // The table's first row, again and again.
            QByteArray table = readFile(path);
            const int headerLength = qFromLittleEndian<quint16>(table.constData() + 8);
            const int recordLength = qFromLittleEndian<quint16>(table.constData() + 10);
            rows = int((dbase::LargestSiteFile - headerLength - 1) / recordLength);
            const QByteArray row = table.mid(headerLength, recordLength);
            table.truncate(headerLength);
            qToLittleEndian<quint32>(quint32(rows), table.data() + 4);
            table += row.repeated(rows) + '\x1a';
            size = table.size();
            writeFile(path, table);
        }
        QVERIFY(size <= dbase::LargestSiteFile && size > dbase::LargestSiteFile - 1024);

        QString first;
        QString last;
        int opened = 0;
        const qint64 growth = PeakMemoryGrowth([&] {
            dbase::Table table;
            table.setDatabaseName(folder);
            table.setTableName(fileName);
            table.open();
            opened = table.recordCount();
            first = table.field(0).asString();
            table.last();
            last = table.field(0).asString();
        });
        QCOMPARE(opened, rows);
        QVERIFY(!first.isEmpty());
        QCOMPARE(last, first);
        qInfo("%s of %lld bytes: %lld bytes more at the peak", qPrintable(fileName), size, growth);
        QVERIFY2(growth < 3 * size, qPrintable(QStringLiteral("%1 bytes more at the peak").arg(growth)));
    }
};

QTEST_GUILESS_MAIN(TestSiteOddFiles)
#include "test_site_odd_files.moc"
