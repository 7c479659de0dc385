/*
 * Checks the static table catalogue: each table's column, field and row counts and its key range,
 * the site file set and its order, and that every value fits its column in Windows-1252. It also
 * checks that list-valued columns hold only values the editors offer, hidden selector columns
 * derived from the keys, the later COD_CENT rows, how a key maps to a central record number, and
 * that copies of a CatalogueTable own their rows. Every test except the last one only reads the
 * catalogue; the last changes a copy and checks that the original stays as it was.
 */
#include "site/table_catalogue.h"

#include <QDate>
#include <QStringConverter>
#include <QTest>

#include <algorithm>

class TestTableCatalogue : public QObject {
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void siteFileSet();
    void valuesFitTheirColumns();
    void listValuesAreOnesTheEditorsOffer_data();
    void listValuesAreOnesTheEditorsOffer();
    void selectorColumns();
    void centralEventRows();
    void recordNumbers_data();
    void recordNumbers();
    void copiesChangeTheirOwnRows();
};

void TestTableCatalogue::layout_data()
{
    // columns counts every column in the file, and fields counts fieldNames. The two differ when a
    // table keeps columns that are not fields; GENER has 38 columns and 36 fields because PRF_DIST
    // and TC_ASS are not fields.
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("fields");
    QTest::addColumn<int>("rows");
    // An empty firstKey means the table's keys are not checked.
    QTest::addColumn<QString>("firstKey");
    QTest::addColumn<QString>("lastKey");

    const QString none;
    // The index and backup tables have no rows in the catalogue.
    QTest::newRow("SITE") << "SITE.DBF" << 68 << 68 << 0 << none << none;
    QTest::newRow("EXPORT") << "EXPORT.DBF" << 68 << 68 << 0 << none << none;
    QTest::newRow("INI") << "INI.DBF" << 5 << 5 << 1 << none << none;
    QTest::newRow("CLAVIER") << "CLAVIER.DBF" << 13 << 12 << 8 << "Clavier 0"
                             << "Clavier 7";
    QTest::newRow("CODE_20") << "CODE_20.DBF" << 6 << 6 << 20 << "001"
                             << "020";
    QTest::newRow("CODE_100") << "CODE_100.DBF" << 6 << 6 << 100 << "001"
                              << "100";
    // 128 rows with keys from 001 to 158, so the keys skip values. The central's 008 is followed
    // by 011, as the record numbers below show.
    QTest::newRow("ENTREE") << "ENTREE.DBF" << 20 << 19 << 128 << "001"
                            << "158";
    QTest::newRow("FAMILLE") << "FAMILLE.DBF" << 75 << 74 << 9 << "Famille 1"
                             << "Famille 9";
    QTest::newRow("MESAUTO") << "MESAUTO.DBF" << 66 << 65 << 8 << "MES automatique S1"
                             << "MES automatique S8";
    QTest::newRow("PARAMETR") << "PARAMETR.DBF" << 2 << 2 << 1 << none << none;
    QTest::newRow("SECTEUR") << "SECTEUR.DBF" << 14 << 13 << 8 << "SECTEUR 1"
                             << "SECTEUR 8";
    // Outputs have 126 rows over the same key range as inputs.
    QTest::newRow("SORTIE") << "SORTIE.DBF" << 22 << 21 << 126 << "001"
                            << "158";
    QTest::newRow("DEST") << "DEST.DBF" << 10 << 10 << 4 << none << none;
    QTest::newRow("COD_CENT") << "COD_CENT.DBF" << 19 << 19 << 17 << "01"
                              << "17";
    QTest::newRow("COD_ENT") << "COD_ENT.DBF" << 19 << 18 << 128 << "001"
                             << "158";
    QTest::newRow("GENER") << "GENER.DBF" << 38 << 36 << 1 << none << none;
    QTest::newRow("GENER1") << "GENER1.DBF" << 2 << 2 << 1 << none << none;
    QTest::newRow("IMPRIME") << "IMPRIME.DBF" << 4 << 4 << 1 << none << none;
    QTest::newRow("BELCRONE") << "BELCRONE.DBF" << 14 << 14 << 1 << none << none;
    QTest::newRow("SARBONEL") << "SARBONEL.DBF" << 12 << 12 << 1 << none << none;
    QTest::newRow("PROX") << "PROX.DBF" << 21 << 21 << 8 << "Lecteur proximité 0"
                          << "Lecteur proximité 7";
    QTest::newRow("BADG_20") << "BADG_20.DBF" << 5 << 5 << 20 << "001"
                             << "020";
    QTest::newRow("BADG_100") << "BADG_100.DBF" << 5 << 5 << 100 << "001"
                              << "100";
    QTest::newRow("RESEAU") << "RESEAU.DBF" << 33 << 33 << 1 << none << none;
    QTest::newRow("ADR_IP") << "ADR_IP.DBF" << 18 << 18 << 1 << none << none;
    QTest::newRow("DEST_IP") << "DEST_IP.DBF" << 10 << 10 << 2 << none << none;
    QTest::newRow("CANAL_IP") << "CANAL_IP.DBF" << 4 << 4 << 16 << "01"
                              << "16";
    QTest::newRow("AUTOMATE") << "AUTOMATE.DBF" << 8 << 8 << 32 << "Pas 01"
                              << "Pas 32";
    QTest::newRow("HORLOGE") << "HORLOGE.DBF" << 62 << 62 << 2 << "Horloge 1"
                             << "Horloge 2";
}

void TestTableCatalogue::layout()
{
    QFETCH(QString, file);
    QFETCH(int, columns);
    QFETCH(int, fields);
    QFETCH(int, rows);
    QFETCH(QString, firstKey);
    QFETCH(QString, lastKey);

    // The lookup uses the lower-case name, so FindCatalogueTable must ignore case, while fileName
    // keeps upper case.
    const CatalogueTable *table = FindCatalogueTable(file.toLower());
    QVERIFY(table);
    QCOMPARE(table->fileName, file);
    QCOMPARE(table->columns.size(), columns);
    QCOMPARE(table->fieldNames().size(), fields);
    QCOMPARE(table->rows().size(), rows);
    // Every row has one cell per column, including columns that are not fields.
    for (const CatalogueRow &row : table->rows())
        QCOMPARE(row.size(), columns);
    QStringList names;
    for (const CatalogueColumn &c : table->columns)
        names << c.name;
    // removeDuplicates returns how many entries it dropped, so 0 means every column name is
    // unique.
    QCOMPARE(names.removeDuplicates(), 0);
    if (!firstKey.isEmpty()) {
        const QStringList keys = table->keys();
        QCOMPARE(keys.first(), firstKey);
        QCOMPARE(keys.last(), lastKey);
        // The keys are copied because removeDuplicates changes the list it runs on.
        QCOMPARE(QStringList(keys).removeDuplicates(), 0);
    }
}

void TestTableCatalogue::siteFileSet()
{
    const QStringList &files = SiteFileNames();
    // 32 files, from CLAVIER.DBF first to CEI.TXT last.
    QCOMPARE(files.size(), 32);
    QCOMPARE(files.first(), QStringLiteral("CLAVIER.DBF"));
    QCOMPARE(files.last(), QStringLiteral("CEI.TXT"));
    QStringList tables;
    for (const CatalogueTable &t : SiteTables())
        tables << t.fileName;
    // SiteTables must list the DBF files of the set in the same order.
    QStringList dbfInOrder = files.filter(QStringLiteral(".DBF"));
    QCOMPARE(tables, dbfInOrder);
    for (const ProductionIndex &index : ProductionIndexes()) {
        QVERIFY(files.contains(index.fileName));
        // Each production index directly follows its table in the file list, and its tag column
        // exists in that table.
        QVERIFY(files.indexOf(index.fileName) == files.indexOf(index.tableFileName) + 1);
        QVERIFY(FindCatalogueTable(index.tableFileName)->columnIndex(index.tagColumn) >= 0);
    }
    // DBF tables, production indexes and text files add up to all 32 entries.
    QCOMPARE(tables.size() + ProductionIndexes().size() + SiteTextFiles().size(), 32);
    // EXPORT.DBF has as many columns as SITE.DBF, whose last column is GSM.
    QCOMPARE(BackupTable().columns.size(), SiteIndexTable().columns.size());
    QCOMPARE(SiteIndexTable().columns.last().name, QStringLiteral("GSM"));
    // The memo file takes the table's base name with the extension DBT.
    QCOMPARE(MemoFileName(QStringLiteral("EXPORT.DBF")), QStringLiteral("EXPORT.DBT"));
}

// A character column counts one byte per character in Windows-1252: every
// template text must encode there and fit its width.
void TestTableCatalogue::valuesFitTheirColumns()
{
    QList<const CatalogueTable *> all{&SiteIndexTable(), &SettingsTable(), &BackupTable()};
    for (const CatalogueTable &t : SiteTables())
        all << &t;
    // One encoder is used for every text value, and it must exist on this platform.
    auto encoder = QStringEncoder("windows-1252");
    QVERIFY(encoder.isValid());
    for (const CatalogueTable *t : all) {
        // File names must fit 8.3 form, and column names must fit the ten-character dBASE field
        // name limit.
        QVERIFY(t->fileName.size() <= 12);
        for (const CatalogueColumn &c : t->columns)
            QVERIFY2(c.name.size() <= 10, qPrintable(t->fileName + ' ' + c.name));
        for (const CatalogueRow &row : t->rows()) {
            for (int i = 0; i < row.size(); ++i) {
                const CatalogueColumn &c = t->columns[i];
                const QString where = t->fileName + ' ' + c.name;
                switch (c.type) {
                case ColumnType::Character: {
                    QVERIFY2(row[i].typeId() == QMetaType::QString, qPrintable(where));
                    const QByteArray bytes = encoder.encode(row[i].toString());
                    QVERIFY2(!encoder.hasError(), qPrintable(where));
                    QVERIFY2(bytes.size() <= c.width, qPrintable(where));
                    break;
                }
                case ColumnType::Numeric:
                    // A null numeric value passes. Otherwise its decimal digits, with any sign,
                    // must fit the width; a width of 2 allows values up to 99.
                    QVERIFY2(row[i].isNull() || QString::number(row[i].toInt()).size() <= c.width, qPrintable(where));
                    break;
                case ColumnType::Date:
                    // Date cells must hold a QDate. Memo cells are not checked.
                    QVERIFY2(row[i].typeId() == QMetaType::QDate, qPrintable(where));
                    break;
                case ColumnType::Memo:
                    break;
                }
            }
        }
    }
    // The automatic-arming key fills its column exactly.
    const CatalogueTable *mesauto = FindCatalogueTable(QStringLiteral("MESAUTO.DBF"));
    QCOMPARE(mesauto->column(QStringLiteral("MES_HOR")).width, 18);
    // The first key, "MES automatique S1", is 18 characters.
    QCOMPARE(mesauto->keys().first().size(), 18);
}

void TestTableCatalogue::listValuesAreOnesTheEditorsOffer_data()
{
    // Each row names a table, some of its columns and the values those columns may hold; every
    // catalogue row of each column must hold one of them.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("offered");

    const QStringList flag{"O", "N"};
    const QStringList ouiNon{"OUI", "NON"};
    const QStringList condition{"Indifférent", "Marche", "Arrêt"};
    const QStringList transmission{"Indifférent", "Marche", "Arrêt", "Non transmis"};
    // series("S", 1, 8) gives S1 to S8.
    auto series = [](const QString &prefix, int first, int last) {
        QStringList names;
        for (int n = first; n <= last; ++n)
            names << prefix + QString::number(n);
        return names;
    };

    QTest::newRow("inputs flags") << "ENTREE.DBF" << (QStringList{"CARIL", "EXCL", "PART"} + series("S", 1, 8)) << flag;
    // Every input row holds the same function value.
    QTest::newRow("inputs function") << "ENTREE.DBF" << QStringList{"FONCTION"} << QStringList{"01 IMMEDIATE"};
    QTest::newRow("inputs wiring") << "ENTREE.DBF" << QStringList{"ETAT"} << QStringList{"EF", "EO", "NF", "NO"};
    QTest::newRow("outputs mode") << "SORTIE.DBF" << QStringList{"MODE"}
                                  << QStringList{"Asservie", "Mémorisée", "Temporisée"};
    QTest::newRow("outputs polarity") << "SORTIE.DBF" << QStringList{"ETAT"} << QStringList{"POS", "NEG"};
    QTest::newRow("outputs conditions") << "SORTIE.DBF" << series("C", 1, 8) << QStringList{"I", "M", "A"};
    QTest::newRow("codes") << "CODE_100.DBF" << QStringList{"CONT"} << flag;
    QTest::newRow("codes rights") << "CODE_20.DBF" << QStringList{"DROIT"} << QStringList{"M", "U", "A"};
    QTest::newRow("families rights") << "FAMILLE.DBF" << QStringList{"DROIT"}
                                     << QStringList{"Aucun", "Armement", "Consultation", "Modification"};
    QTest::newRow("families restriction")
        << "FAMILLE.DBF" << QStringList{"REST_MES"} << QStringList{"M/A", "Marche", "Arrêt", "A.temp"};
    QTest::newRow("families time") << "FAMILLE.DBF" << QStringList{"VAL_HORL"} << QStringList{"N", "O", "P", "Q"};
    QTest::newRow("families flags") << "FAMILLE.DBF" << (QStringList{"CHOIX_SECT"} + series("S", 1, 8)) << flag;
    // All sixty J, E and H columns of both clocks must be empty.
    QTest::newRow("schedules empty") << "HORLOGE.DBF" << (series("J", 1, 20) + series("E", 1, 20) + series("H", 1, 20))
                                     << QStringList{""};
    QTest::newRow("arming flags") << "MESAUTO.DBF" << QStringList{"VAL_HOR", "MES_FORC"} << flag;
    QTest::newRow("sectors") << "SECTEUR.DBF" << series("C", 1, 8) << condition;
    QTest::newRow("sector valid") << "SECTEUR.DBF" << QStringList{"VAL_SECT"} << flag;
    QTest::newRow("keypads") << "CLAVIER.DBF" << QStringList{"BUZZER", "ECLAIRAGE", "AFFICH"} << ouiNon;
    QTest::newRow("readers yes/no") << "PROX.DBF" << QStringList{"SAS", "BUZ_AL", "FORCE"} << ouiNon;
    QTest::newRow("readers free") << "PROX.DBF" << QStringList{"LIBRE"}
                                  << QStringList{"Aucune", "Horloge 1", "Horloge 2"};
    QTest::newRow("readers backup") << "PROX.DBF" << QStringList{"SECOURS"}
                                    << QStringList{"Badges compatibles", "Accés libre", "Accés bloqué",
                                                   "Badge mémorisé"};
    QTest::newRow("printer") << "IMPRIME.DBF" << QStringList{"VALIDE", "BUZZER"} << flag;
    QTest::newRow("printer format") << "IMPRIME.DBF" << QStringList{"FORMAT"} << QStringList{"4", "8"};
    QTest::newRow("destinations network")
        << "DEST.DBF" << QStringList{"RESEAU"}
        << QStringList{"Public RTC", "Public AUTOCOM", "Prive AUTOCOM", "GSM VOIX", "GSM GPRS", "Res. LAN/WAN"};
    QTest::newRow("destinations protocol") << "DEST.DBF" << QStringList{"PROTOCOLE"}
                                           << QStringList{"PHONIQUE",     "DIGITAL 1",    "DIGITAL 1   I", "DIGITAL 7",
                                                          "DIGIT SIA N1", "DIGIT SIA N2", "DIGIT SIA N3",  "DIGIT CID"};
    QTest::newRow("destinations flags") << "DEST.DBF"
                                        << QStringList{"ACQ_TEL1", "ACQ_TEL2", "ACQ_TEL3", "FIN_EV", "ECOUTE"} << flag;
    QTest::newRow("transmitter flags") << "GENER.DBF" << QStringList{"TG", "PG", "REP_2AP", "PRF_DIST"} << flag;
    QTest::newRow("transmitter answer") << "GENER.DBF" << series("REP_ASS", 1, 8) << condition;
    QTest::newRow("transmitter events") << "GENER.DBF" << (series("EV_ASS", 1, 8) + series("MA_ASS", 1, 8))
                                        << transmission;
    QTest::newRow("transmitter cyclic") << "GENER.DBF" << QStringList{"TC_CHXJH"} << QStringList{"J", "H"};
    QTest::newRow("transmitter key") << "GENER.DBF" << QStringList{"ACQUIT"}
                                     << QStringList{"Touche 0", "Touche 1", "Touche 2", "Touche 3",
                                                    "Touche 4", "Touche 5", "Touche 6", "Touche 7",
                                                    "Touche 8", "Touche 9", "Décroché"};
    QTest::newRow("transmitter condition") << "GENER1.DBF" << QStringList{"TC_ASS"} << condition;
    QTest::newRow("gsm flags") << "SARBONEL.DBF" << QStringList{"SECOURS", "NUM_INCOR", "NUM_SUBST"} << flag;
    QTest::newRow("gsm length") << "SARBONEL.DBF" << QStringList{"NUM_LG"}
                                << QStringList{"10", "11", "12", "13", "14", "15", "16"};
    QTest::newRow("gsm prefix") << "SARBONEL.DBF" << QStringList{"NUM_PREF"} << QStringList{"0", "1", "2", "3", "4"};
    QTest::newRow("network flags") << "RESEAU.DBF" << QStringList{"GESTION_IP", "PARAMETRAG", "MAJ_TIME"} << flag;
    QTest::newRow("network address mode") << "RESEAU.DBF" << QStringList{"DHCP"} << QStringList{"N", "O", "D"};
    QTest::newRow("network wifi") << "RESEAU.DBF" << QStringList{"MODE_WIFI"} << QStringList{"A", "I", "J", "K"};
    QTest::newRow("ip destinations") << "DEST_IP.DBF" << QStringList{"MODE_TLS"} << QStringList{"S", "D", "F"};
    QTest::newRow("pc link") << "ADR_IP.DBF" << QStringList{"CONNEXION"} << QStringList{"L", "W", "G"};
    QTest::newRow("messaging") << "CANAL_IP.DBF" << QStringList{"DEST_1", "DEST_2"} << ouiNon;
    QTest::newRow("belcastrone") << "BELCRONE.DBF" << QStringList{"VALIDE", "ALARME", "ACCES_DIST"} << flag;
    // Every automaton step is unused in all four columns.
    QTest::newRow("automaton") << "AUTOMATE.DBF" << QStringList{"EVENEMENT", "CONDITION", "ACTION", "MODE"}
                               << QStringList{"Inutilisé"};
}

void TestTableCatalogue::listValuesAreOnesTheEditorsOffer()
{
    QFETCH(QString, file);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, offered);

    const CatalogueTable *table = FindCatalogueTable(file);
    QVERIFY(table);
    for (const QString &column : columns) {
        for (int row = 0; row < table->rows().size(); ++row) {
            // A value outside the offered list fails, naming the column and the value.
            const QString value = table->value(row, column).toString();
            QVERIFY2(offered.contains(value), qPrintable(column + " = " + value));
        }
    }
}

void TestTableCatalogue::selectorColumns()
{
    // ENTREE.DBF: MOD among the first 18 columns, ZS and ZV last; MOD is the
    // module of the key.
    const CatalogueTable *entree = FindCatalogueTable(QStringLiteral("ENTREE.DBF"));
    // MOD lies within the first 18 columns, so the oldest 18-column layout still has it.
    QVERIFY(entree->columnIndex(QStringLiteral("MOD")) < 18);
    QCOMPARE(entree->columnIndex(QStringLiteral("ZS")), 18);
    QCOMPARE(entree->columnIndex(QStringLiteral("ZV")), 19);
    for (const QString &file : {QStringLiteral("ENTREE.DBF"), QStringLiteral("COD_ENT.DBF")}) {
        const CatalogueTable *t = FindCatalogueTable(file);
        QVERIFY(t->column(QStringLiteral("MOD")).hidden);
        for (int row = 0; row < t->rows().size(); ++row)
            QCOMPARE(t->value(row, QStringLiteral("MOD")).toInt(), t->keys()[row].left(2).toInt());
    }

    // SORTIE.DBF: the central's outputs are block 100; module n's outputs 1-4
    // block 100 + n and 5-8 (its relay card) block 200 + n.
    const CatalogueTable *sortie = FindCatalogueTable(QStringLiteral("SORTIE.DBF"));
    // Finds the row whose key matches and reads its MOD block.
    const auto block = [&](const QString &key) {
        return sortie->value(int(sortie->keys().indexOf(key)), QStringLiteral("MOD")).toInt();
    };
    QCOMPARE(block("001"), 100);
    QCOMPARE(block("006"), 100);
    QCOMPARE(block("011"), 101);
    QCOMPARE(block("014"), 101);
    QCOMPARE(block("015"), 201);
    // 154 is module 15's fourth output, block 100 + 15. 158 is its eighth, on the relay card,
    // block 200 + 15.
    QCOMPARE(block("154"), 115);
    QCOMPARE(block("158"), 215);

    // TYPE 0 on the rows of the small models, another value elsewhere.
    const struct {
        const char *file;
        int smallRows;
    } typed[] = {{"SECTEUR.DBF", 4}, {"MESAUTO.DBF", 4}, {"FAMILLE.DBF", 5}};
    for (const auto &t : typed) {
        const CatalogueTable *table = FindCatalogueTable(QLatin1String(t.file));
        QVERIFY(table->column(QStringLiteral("TYPE")).hidden);
        for (int row = 0; row < table->rows().size(); ++row)
            QCOMPARE(table->value(row, QStringLiteral("TYPE")).toInt() == 0, row < t.smallRows);
    }

    // Keypad and reader selectors: the digit of the key. LECT is an ordinary field.
    const CatalogueTable *clavier = FindCatalogueTable(QStringLiteral("CLAVIER.DBF"));
    const CatalogueTable *prox = FindCatalogueTable(QStringLiteral("PROX.DBF"));
    QVERIFY(clavier->column(QStringLiteral("CLAV")).hidden);
    QVERIFY(!prox->column(QStringLiteral("LECT")).hidden);
    for (int row = 0; row < 8; ++row) {
        // CLAV and LECT both equal the key's last digit, so "Clavier 3" gives 3.
        QCOMPARE(clavier->value(row, QStringLiteral("CLAV")).toInt(), clavier->keys()[row].right(1).toInt());
        QCOMPARE(prox->value(row, QStringLiteral("LECT")).toInt(), prox->keys()[row].right(1).toInt());
    }

    // GENER.DBF keeps PRF_DIST and TC_ASS in the file but not as fields.
    const CatalogueTable *gener = FindCatalogueTable(QStringLiteral("GENER.DBF"));
    // Both stay among GENER's 38 columns but are left out of its 36 fields.
    QVERIFY(!gener->fieldNames().contains(QStringLiteral("PRF_DIST")));
    QVERIFY(!gener->fieldNames().contains(QStringLiteral("TC_ASS")));
}

void TestTableCatalogue::centralEventRows()
{
    const CatalogueTable *codCent = FindCatalogueTable(QStringLiteral("COD_CENT.DBF"));
    const struct {
        const char *num, *descriptif, *prot;
    } added[] = {{"14", "DEF. RES. GSM", "DIGIT 204"},
                 {"15", "TEST T.C. GSM", "DIGIT 204"},
                 {"16", "DEF. RES. RTC", "DIGIT 204"},
                 {"17", "DEF. RES. LAN", "DIGIT 206"}};
    for (int i = 0; i < 4; ++i) {
        // The rows numbered 14 to 17 sit at zero-based rows 13 to 16.
        const int row = 13 + i;
        QCOMPARE(codCent->value(row, QStringLiteral("NUM")).toString(), QLatin1String(added[i].num));
        QCOMPARE(codCent->value(row, QStringLiteral("DESCRIPTIF")).toString(), QLatin1String(added[i].descriptif));
        QCOMPARE(codCent->value(row, QStringLiteral("PROT")).toString(), QLatin1String(added[i].prot));
    }
    // PROT on every row is one of five values; the plain "DIGITAL" is among them.
    const QStringList families{"PHONIQUE", "DIGITAL", "DIGITAL 7", "DIGIT 204", "DIGIT 206"};
    for (int row = 0; row < codCent->rows().size(); ++row) {
        QVERIFY(families.contains(codCent->value(row, QStringLiteral("PROT")).toString()));
        // On all 17 rows, the four destination flags are NON and the four COD_F columns are empty.
        for (int n = 1; n <= 4; ++n) {
            QCOMPARE(codCent->value(row, QStringLiteral("COD_D%1").arg(n)).toString(), QStringLiteral("NON"));
            QCOMPARE(codCent->value(row, QStringLiteral("COD_F%1").arg(n)).toString(), QString());
        }
    }
}

void TestTableCatalogue::recordNumbers_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("expected"); // -1: no record number

    QTest::newRow("first input") << "ENTREE.DBF"
                                 << "001" << 0;
    // Central inputs 001 to 008 take records 0 to 7, and module inputs start at 011 with record 8.
    // So 158 maps to 127, the last of 128 rows, and 009 has no record.
    QTest::newRow("last central input") << "ENTREE.DBF"
                                        << "008" << 7;
    QTest::newRow("first module input") << "ENTREE.DBF"
                                        << "011" << 8;
    QTest::newRow("last input") << "ENTREE.DBF"
                                << "158" << 127;
    QTest::newRow("input 9 of the central") << "ENTREE.DBF"
                                            << "009" << -1;
    QTest::newRow("input codes") << "cod_ent.dbf"
                                 << "158" << 127;
    QTest::newRow("first output") << "SORTIE.DBF"
                                  << "001" << 0;
    // The central has outputs 001 to 006 in records 0 to 5, so module 1's 011 is record 6, 007 has
    // none, and 158 is record 125.
    QTest::newRow("first module output") << "SORTIE.DBF"
                                         << "011" << 6;
    QTest::newRow("last output") << "SORTIE.DBF"
                                 << "158" << 125;
    QTest::newRow("output 7 of the central") << "SORTIE.DBF"
                                             << "007" << -1;
    QTest::newRow("first code") << "CODE_20.DBF"
                                << "001" << 0;
    // Codes and badges map key n to record n − 1, and a key past the table's size has no record.
    QTest::newRow("last code of 20") << "CODE_20.DBF"
                                     << "020" << 19;
    QTest::newRow("code 21 of 20") << "CODE_20.DBF"
                                   << "021" << -1;
    QTest::newRow("last code of 100") << "CODE_100.DBF"
                                      << "100" << 99;
    QTest::newRow("last badge of 20") << "BADG_20.DBF"
                                      << "020" << 19;
    QTest::newRow("last badge of 100") << "BADG_100.DBF"
                                       << "100" << 99;
    QTest::newRow("first sector") << "SECTEUR.DBF"
                                  << "SECTEUR 1" << 0;
    QTest::newRow("last sector") << "SECTEUR.DBF"
                                 << "SECTEUR 8" << 7;
    QTest::newRow("sector 0") << "SECTEUR.DBF"
                              << "SECTEUR 0" << -1;
    // Keys are matched with case, so "secteur 1" finds nothing, while the file name "cod_ent.dbf"
    // above is matched without case.
    QTest::newRow("sector in lower case") << "SECTEUR.DBF"
                                          << "secteur 1" << -1;
    QTest::newRow("first family") << "FAMILLE.DBF"
                                  << "Famille 1" << 0;
    QTest::newRow("last family") << "FAMILLE.DBF"
                                 << "Famille 9" << 8;
    QTest::newRow("first arming") << "MESAUTO.DBF"
                                  << "MES automatique S1" << 0;
    QTest::newRow("last arming") << "MESAUTO.DBF"
                                 << "MES automatique S8" << 7;
    QTest::newRow("first clock") << "HORLOGE.DBF"
                                 << "Horloge 1" << 0;
    QTest::newRow("last clock") << "HORLOGE.DBF"
                                << "Horloge 2" << 1;
    // Keypads and readers number from 0, so "Clavier 0" is record 0 and "Clavier 8" has no record.
    QTest::newRow("first keypad") << "CLAVIER.DBF"
                                  << "Clavier 0" << 0;
    QTest::newRow("last keypad") << "CLAVIER.DBF"
                                 << "Clavier 7" << 7;
    QTest::newRow("keypad 8") << "CLAVIER.DBF"
                              << "Clavier 8" << -1;
    QTest::newRow("first reader") << "PROX.DBF"
                                  << "Lecteur proximité 0" << 0;
    QTest::newRow("last reader") << "PROX.DBF"
                                 << "Lecteur proximité 7" << 7;
    QTest::newRow("first step") << "AUTOMATE.DBF"
                                << "Pas 01" << 0;
    QTest::newRow("last step") << "AUTOMATE.DBF"
                               << "Pas 32" << 31;
    // An empty key, a table without keys and an unknown table all give no record number.
    QTest::newRow("empty key") << "ENTREE.DBF"
                               << "" << -1;
    QTest::newRow("table without keys") << "GENER.DBF"
                                        << "001" << -1;
    QTest::newRow("unknown table") << "NOPE.DBF"
                                   << "001" << -1;
}

void TestTableCatalogue::recordNumbers()
{
    QFETCH(QString, file);
    QFETCH(QString, key);
    QFETCH(int, expected);

    const std::optional<int> number = CentralRecordNumber(file, key);
    // No value is mapped to -1 to compare with the data column.
    QCOMPARE(number.value_or(-1), expected);
}

// The template generator changes copies of the catalogue's tables (an older
// layout keeps fewer rows, the index gets a row per site): the catalogue
// itself, and every other copy, keep theirs.
void TestTableCatalogue::copiesChangeTheirOwnRows()
{
    const CatalogueTable &events = *FindCatalogueTable(QStringLiteral("COD_CENT.DBF"));
    // A copy taken before any change, to check later that it kept the catalogue's rows.
    const CatalogueTable untouched = events;
    CatalogueTable older = events;
    // rows() gives writable access on a non-const copy; mid(0, 13) keeps the first 13 rows.
    older.rows() = older.rows().mid(0, 13);
    older.rows()[0][older.columnIndex(QStringLiteral("DESCRIPTIF"))] = QStringLiteral("CHANGE");
    QCOMPARE(older.rows().size(), 13);
    QCOMPARE(older.value(0, QStringLiteral("DESCRIPTIF")).toString(), QStringLiteral("CHANGE"));
    // The catalogue's table and the earlier copy still have 17 rows and AUTOPROTECTION in the
    // first row, so the changes reached only the older copy.
    for (const CatalogueTable *table : {&events, &untouched}) {
        QCOMPARE(table->rows().size(), 17);
        QCOMPARE(table->value(0, QStringLiteral("DESCRIPTIF")).toString(), QStringLiteral("AUTOPROTECTION"));
    }
}

// The tests need no application object, so the Qt Test main creates none.
QTEST_APPLESS_MAIN(TestTableCatalogue)
#include "test_table_catalogue.moc"
