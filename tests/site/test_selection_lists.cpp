/*
 * Checks the selection lists built from a site row's fitted-equipment flags, the SELECT statements
 * made from those lists, and the per-model choice of sector, arming and family selections and of
 * code and badge files. Each data row of lists_data feeds a flag map through rowOf into
 * BuildSelectionLists, and the test compares the four parenthesised lists it returns. modelChoices
 * opens no site folder: selectedRows counts how many catalogue template rows a model's statement
 * would keep.
 */
#include "site/selection_lists.h"
#include "site/table_catalogue.h"

#include <QHash>
#include <QTest>

using Flags = QHash<QString, QString>;
Q_DECLARE_METATYPE(Flags)

namespace {

// A site row holding the given flags; every other column reads empty.
SiteRowReader rowOf(const Flags &flags)
{
    // Captures the map by value, so the reader outlives the caller's map. A column absent from it
    // reads as an empty string through QHash::value, and the expected lists treat that as not
    // fitted.
    return [flags](const QString &column) { return flags.value(column); };
}

QString address(int n)
{
    // Gives two-digit, zero-padded decimal, so 5 gives "05" and 12 gives "12", matching flag
    // column names such as ES_ADR05.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Counts the template rows that a selection on TYPE keeps.
int selectedRows(const QString &file, const QString &statement)
{
    // Only the exact TYPE = 0 suffix filters. Any other statement counts every template row, so a
    // model whose statement keeps the whole table gets the table's full row count.
    const CatalogueTable *table = FindCatalogueTable(file);
    if (!statement.endsWith(QLatin1String(" WHERE TYPE = 0")))
        return int(table->rows().size());
    int count = 0;
    for (int row = 0; row < table->rows().size(); ++row)
        count += table->value(row, QStringLiteral("TYPE")).toInt() == 0;
    return count;
}

} // namespace

class TestSelectionLists : public QObject {
    Q_OBJECT

private slots:
    void lists_data();
    void lists();
    void statements();
    void modelChoices_data();
    void modelChoices();
};

void TestSelectionLists::lists_data()
{
    QTest::addColumn<Flags>("flags");
    QTest::addColumn<QString>("inputs");
    QTest::addColumn<QString>("outputs");
    QTest::addColumn<QString>("keypads");
    QTest::addColumn<QString>("readers");

    // Input 0 and output block 100 appear even with nothing fitted, while keypads and readers come
    // out as an empty pair of parentheses.
    QTest::newRow("nothing fitted") << Flags{{"ES_ADR00", "O"}} << "(0)"
                                    << "(100)"
                                    << "()"
                                    << "()";

    // Each fitted module n adds n to the inputs and 100 + n to the outputs. 200 + n follows only
    // when its relay flag is exactly 8, so module 01 with 4 gives 101 alone, while 03 with 8 gives
    // 103 and 203.
    QTest::newRow("modules 01 and 03, 03 with eight relays, keypads 0 and 2")
        << Flags{{"ES_ADR01", "O"}, {"ES_ADR03", "O"}, {"RL_ADR01", "4"}, {"RL_ADR03", "8"},
                 {"CL_ADR00", "O"}, {"CL_ADR02", "O"}, {"LP_ADR07", "O"}}
        << "(0,1,3)"
        << "(100,101,103,203)"
        << "(0,2)"
        << "(7)";

    Flags all;
    // Built as 100, then 100 + n and 200 + n for each n from 1 to 15, the interleaved order the
    // expected lists use.
    QString allOutputs = QStringLiteral("(100");
    for (int n = 0; n <= 15; ++n) {
        all[QStringLiteral("ES_ADR") + address(n)] = QStringLiteral("O");
        all[QStringLiteral("RL_ADR") + address(n)] = QStringLiteral("8");
        if (n > 0)
            allOutputs += QStringLiteral(",%1,%2").arg(100 + n).arg(200 + n);
    }
    for (int n = 0; n <= 7; ++n) {
        all[QStringLiteral("CL_ADR") + address(n)] = QStringLiteral("O");
        all[QStringLiteral("LP_ADR") + address(n)] = QStringLiteral("O");
    }
    QTest::newRow("everything fitted") << all << "(0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15)" << allOutputs + ")"
                                       << "(0,1,2,3,4,5,6,7)"
                                       << "(0,1,2,3,4,5,6,7)";

    // Block 205 is listed though module 05 is flagged N, so the relay flag is read apart from the
    // module flag.
    QTest::newRow("relay card on an absent module") << Flags{{"ES_ADR05", "N"}, {"RL_ADR05", "8"}} << "(0)"
                                                    << "(100,205)"
                                                    << "()"
                                                    << "()";

    // Lower case, a blank, a longer word, trailing space or another letter all fail the exact
    // match, for module, relay, keypad and reader flags alike.
    QTest::newRow("only an exact O or 8 counts")
        << Flags{{"ES_ADR01", "o"}, {"ES_ADR02", " "}, {"ES_ADR03", "OUI"}, {"RL_ADR02", "8 "},
                 {"CL_ADR01", "o"}, {"CL_ADR03", ""},  {"LP_ADR00", "Y"}}
        << "(0)"
        << "(100)"
        << "()"
        << "()";

    // Module 0 is listed although flagged N, and its relay flag 8 adds no 200.
    QTest::newRow("address 00 flags are not consulted") << Flags{{"ES_ADR00", "N"}, {"RL_ADR00", "8"}} << "(0)"
                                                        << "(100)"
                                                        << "()"
                                                        << "()";
}

void TestSelectionLists::lists()
{
    QFETCH(Flags, flags);
    QFETCH(QString, inputs);
    QFETCH(QString, outputs);
    QFETCH(QString, keypads);
    QFETCH(QString, readers);

    const SelectionLists lists = BuildSelectionLists(rowOf(flags));
    QCOMPARE(lists.inputModules, inputs);
    QCOMPARE(lists.outputBlocks, outputs);
    QCOMPARE(lists.keypads, keypads);
    QCOMPARE(lists.readers, readers);
    // IsEmptyInList is expected to be true exactly when the list is the empty pair of parentheses.
    QCOMPARE(IsEmptyInList(lists.keypads), keypads == QLatin1String("()"));
    QCOMPARE(IsEmptyInList(lists.readers), readers == QLatin1String("()"));
    // Input module 0 is in every expected list, so the input list is never empty.
    QVERIFY(!IsEmptyInList(lists.inputModules));
    // The list holds 100 plus fifteen 10x and fifteen 20x blocks: 1 + 15 + 15 = 31 entries, hence
    // 30 commas.
    if (QTest::currentDataTag() == QLatin1String("everything fitted"))
        QCOMPARE(lists.outputBlocks.count(QLatin1Char(',')) + 1, 31);
}

void TestSelectionLists::statements()
{
    // The list is pasted after IN unchanged. The selector column is MOD for inputs, input codes
    // and outputs, CLAV for keypads and LECT for readers.
    QCOMPARE(EntreeSelection("(0,1)"), QStringLiteral("SELECT * FROM ENTREE.DBF WHERE MOD IN (0,1)"));
    QCOMPARE(CodEntSelection("(0)"), QStringLiteral("SELECT * FROM COD_ENT.DBF WHERE MOD IN (0)"));
    QCOMPARE(SortieSelection("(100,203)"), QStringLiteral("SELECT * FROM SORTIE.DBF WHERE MOD IN (100,203)"));
    QCOMPARE(ClavierSelection("(0,2)"), QStringLiteral("SELECT * FROM CLAVIER.DBF WHERE CLAV IN (0,2)"));
    QCOMPARE(ProxSelection("(7)"), QStringLiteral("SELECT * FROM PROX.DBF WHERE LECT IN (7)"));
}

void TestSelectionLists::modelChoices_data()
{
    QTest::addColumn<int>("modelCode");
    QTest::addColumn<int>("sectors");
    QTest::addColumn<int>("armings");
    QTest::addColumn<int>("families");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("badges");

    // After the tag come the model code, the expected sector, arming and family row counts, then
    // the code and badge file names. Codes 3, 5 and 6 take the 100-row files; the others take the
    // 20-row ones.
    QTest::newRow("7410") << 1 << 4 << 4 << 5 << "CODE_20.DBF"
                          << "BADG_20.DBF";
    QTest::newRow("7420") << 2 << 4 << 4 << 5 << "CODE_20.DBF"
                          << "BADG_20.DBF";
    QTest::newRow("7440") << 3 << 8 << 8 << 9 << "CODE_100.DBF"
                          << "BADG_100.DBF";
    QTest::newRow("7411, 7412") << 4 << 4 << 4 << 5 << "CODE_20.DBF"
                                << "BADG_20.DBF";
    QTest::newRow("7421") << 5 << 4 << 4 << 9 << "CODE_100.DBF"
                          << "BADG_100.DBF";
    QTest::newRow("7441") << 6 << 8 << 8 << 9 << "CODE_100.DBF"
                          << "BADG_100.DBF";
}

void TestSelectionLists::modelChoices()
{
    QFETCH(int, modelCode);
    QFETCH(int, sectors);
    QFETCH(int, armings);
    QFETCH(int, families);
    QFETCH(QString, codes);
    QFETCH(QString, badges);

    const QString secteur = SecteurSelection(modelCode);
    const QString mesauto = MesautoSelection(modelCode);
    const QString famille = FamilleSelection(modelCode);
    // The sector statement may keep the whole table or add the TYPE = 0 filter that selectedRows
    // recognises. Both forms are accepted, and the row count decides.
    QVERIFY(secteur == QLatin1String("SELECT * FROM SECTEUR.DBF") ||
            secteur == QLatin1String("SELECT * FROM SECTEUR.DBF WHERE TYPE = 0"));
    QVERIFY(mesauto.startsWith(QLatin1String("SELECT * FROM MESAUTO.DBF")));
    QVERIFY(famille.startsWith(QLatin1String("SELECT * FROM FAMILLE.DBF")));
    QCOMPARE(selectedRows(QStringLiteral("SECTEUR.DBF"), secteur), sectors);
    QCOMPARE(selectedRows(QStringLiteral("MESAUTO.DBF"), mesauto), armings);
    QCOMPARE(selectedRows(QStringLiteral("FAMILLE.DBF"), famille), families);
    QCOMPARE(CodeTableFile(modelCode), codes);
    QCOMPARE(BadgeTableFile(modelCode), badges);
    // Ties the chosen code file to its size: CODE_100.DBF must hold 100 template rows, and any
    // other file 20.
    QCOMPARE(FindCatalogueTable(codes)->rows().size(), codes == QLatin1String("CODE_100.DBF") ? 100 : 20);
}

QTEST_APPLESS_MAIN(TestSelectionLists)
#include "test_selection_lists.moc"
