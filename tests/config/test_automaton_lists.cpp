/*
 * Tests the automaton editor's number-list builders against fixture sites made by DetectionSite.
 * Each builder fills a NumberList from the data module reached through Site_Bd, and a later call
 * can select the stored step number or show the selected entry's name. The tests that read tables
 * build their own site first, because Site_Bd and SiteDir are set only while that object lives.
 * Helpers write into the site's tables before a builder runs, and most checks end by asserting
 * that the builders left every source but the step table closed.
 */
#include "config/transmission/automaton_lists.h"
#include "support/detection_site.h"

#include <QTest>

using Equipment = QHash<QString, QString>;
// Registered so that builder functions can fill a data column; the Equipment alias above serves
// the same macros, whose arguments cannot hold the comma in QHash<QString, QString>.
Q_DECLARE_METATYPE(NumberListBuilder)

namespace {

// Zero-padded decimal texts from first to last inclusive, e.g. Range(1, 8, 3) gives "001" to "008"
// and Range(0, 5, 1) gives "0" to "5"; the result is empty when first > last, and a number wider
// than digits is not cut.
QStringList Range(int first, int last, int digits)
{
    QStringList texts;
    for (int n = first; n <= last; ++n)
        texts << QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0'));
    return texts;
}

// Puts a stored event and action number on the first step.
void StoreStep(const QString &event, const QString &action)
{
    // The step table is opened on the site's folder and left open, which is why EverySourceClosed
    // exempts it; only the first row is changed.
    dbase::Table &steps = Site_Bd->Table_automate;
    steps.setDatabaseName(SiteDir);
    steps.open();
    steps.first();
    steps.edit();
    steps.fieldByName("NUM_EV").setAsString(event);
    steps.fieldByName("NUM_ACT").setAsString(action);
    steps.post();
}

// Writes one field at one row of the named file, then closes the table so that the builder under
// test opens it afresh and EverySourceClosed still holds.
void StoreName(dbase::Table &table, const QString &file, int row, const QString &field, const QString &value)
{
    table.setTableName(file);
    table.setDatabaseName(SiteDir);
    table.open();
    table.moveTo(row);
    table.edit();
    table.fieldByName(field).setAsString(value);
    table.post();
    table.close();
}

// True when every dataset of the module other than Table_automate is inactive, that is, when the
// builder closed each source it opened.
bool EverySourceClosed()
{
    for (dbase::Dataset *dataset : Site_Bd->datasets())
        if (dataset != &Site_Bd->Table_automate && dataset->isActive())
            return false;
    return true;
}

} // namespace

// The number lists of the automaton editor over fixture sites.
class TestAutomatonLists : public QObject {
    Q_OBJECT
private slots:
    void entries_data();
    void entries();
    void firstEntryIsSelectedOnChoice();
    void storedNumbers_data();
    void storedNumbers();
    void names();
    void unusedClearsTheList();
    void buildersByType();
};

// Each row pairs a model reference and equipment with a builder and the full list FillOnly must
// give. For example, "outputs, module 2 and a lone relay card" expects "000", then 001–006, then
// 021–024 for module 2, then 035–038 for the RL_ADR03 card.
void TestAutomatonLists::entries_data()
{
    QTest::addColumn<QString>("refCent");
    QTest::addColumn<Equipment>("equipment");
    QTest::addColumn<NumberListBuilder>("builder");
    QTest::addColumn<QStringList>("expected");
    const QHash<QString, QString> none;
    // Module 2 present, and the relay card of an absent module 3.
    const QHash<QString, QString> modules{{"ES_ADR02", "O"}, {"RL_ADR03", "8"}};
    QTest::newRow("inputs, no module") << "7410" << none << NumberListBuilder(BuildEvInputList)
                                       << QStringList{"000"} + Range(1, 8, 3);
    QTest::newRow("inputs, module 2") << "7410" << modules << NumberListBuilder(BuildActInputList)
                                      << QStringList{"000"} + Range(1, 8, 3) + Range(21, 28, 3);
    QTest::newRow("outputs, no module") << "7410" << none << NumberListBuilder(BuildEvOutputList)
                                        << QStringList{"000"} + Range(1, 6, 3);
    QTest::newRow("outputs, module 2 and a lone relay card")
        << "7410" << modules << NumberListBuilder(BuildActOutputList)
        << QStringList{"000"} + Range(1, 6, 3) + Range(21, 24, 3) + Range(35, 38, 3);
    QTest::newRow("codes, 20") << "7410" << none << NumberListBuilder(BuildEvCodeList) << Range(0, 18, 2);
    QTest::newRow("codes, 100") << "7440" << none << NumberListBuilder(BuildEvCodeList) << Range(0, 98, 2);
    QTest::newRow("families, 5") << "7410" << none << NumberListBuilder(BuildEvFamilyList) << Range(0, 5, 1);
    QTest::newRow("families, 9") << "7421" << none << NumberListBuilder(BuildEvFamilyList) << Range(0, 9, 1);
    QTest::newRow("remotes") << "7410" << none << NumberListBuilder(BuildEvRemoteList) << Range(0, 9, 1);
    QTest::newRow("clocks") << "7410" << none << NumberListBuilder(BuildEvClockList) << Range(0, 2, 1);
    QTest::newRow("steps") << "7410" << none << NumberListBuilder(BuildActStepList) << Range(0, 32, 2);
    QTest::newRow("video zones") << "7441" << none << NumberListBuilder(BuildActVideoZoneList) << Range(0, 32, 2);
}

void TestAutomatonLists::entries()
{
    QFETCH(QString, refCent);
    QFETCH(Equipment, equipment);
    QFETCH(NumberListBuilder, builder);
    QFETCH(QStringList, expected);
    // The version is passed only because equipment is the third parameter; it matches the default.
    DetectionSite site(refCent, QStringLiteral("206/xxx"), equipment);
    NumberList list;
    builder(list, ListRequest::FillOnly, *Site_Bd);
    QCOMPARE(list.entries, expected);
    // FillOnly selects nothing but still leaves the list visible.
    QCOMPARE(list.selected, -1);
    QVERIFY(list.visible);
    QVERIFY(EverySourceClosed());
}

void TestAutomatonLists::firstEntryIsSelectedOnChoice()
{
    DetectionSite site;
    NumberList list;
    list.name = QStringLiteral("ancien");
    // FillSelectFirst picks index 0 and clears the name left from before ("ancien"); the default
    // site model 7440 gives 101 badge entries, "00" first.
    BuildEvBadgeList(list, ListRequest::FillSelectFirst, *Site_Bd);
    QCOMPARE(list.selected, 0);
    QCOMPARE(list.selectedText(), QStringLiteral("00"));
    QCOMPARE(list.marker, QStringLiteral("Badge utilisat."));
    QVERIFY(list.name.isEmpty());
    QCOMPARE(list.entries.size(), 101);
}

void TestAutomatonLists::storedNumbers_data()
{
    QTest::addColumn<NumberListBuilder>("builder");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("selected"); // empty: no selection
    QTest::newRow("remote 7") << NumberListBuilder(BuildEvRemoteList) << "7"
                              << ""
                              << "7";
    QTest::newRow("remote 12") << NumberListBuilder(BuildEvRemoteList) << "12"
                               << ""
                               << "";
    QTest::newRow("clock not a number") << NumberListBuilder(BuildEvClockList) << "x"
                                        << ""
                                        << "0";
    QTest::newRow("step 05") << NumberListBuilder(BuildActStepList) << ""
                             << "05"
                             << "05";
    QTest::newRow("video zone 33") << NumberListBuilder(BuildActVideoZoneList) << ""
                                   << "33"
                                   << "";
    QTest::newRow("input listed") << NumberListBuilder(BuildEvInputList) << "003"
                                  << ""
                                  << "003";
    // With no module 2 on 7410, a stored "021" is not listed and the input builder falls back to
    // "000", whereas "remote 12" and "video zone 33" expect no selection at all.
    QTest::newRow("input of an absent module") << NumberListBuilder(BuildEvInputList) << "021"
                                               << ""
                                               << "000";
    // The action input builder reads NUM_ACT ("007"), not NUM_EV ("004").
    QTest::newRow("exclusion reads the action") << NumberListBuilder(BuildActInputList) << "004"
                                                << "007"
                                                << "007";
    QTest::newRow("output listed") << NumberListBuilder(BuildActOutputList) << ""
                                   << "002"
                                   << "002";
    QTest::newRow("code 07") << NumberListBuilder(BuildEvCodeList) << "07"
                             << ""
                             << "07";
    QTest::newRow("code left out of the list") << NumberListBuilder(BuildEvCodeList) << "19"
                                               << ""
                                               << "00";
    QTest::newRow("family 0") << NumberListBuilder(BuildEvFamilyList) << "0"
                              << ""
                              << "0";
    QTest::newRow("family 3") << NumberListBuilder(BuildEvFamilyList) << "3"
                              << ""
                              << "3";
    QTest::newRow("family without its row") << NumberListBuilder(BuildEvFamilyList) << "7"
                                            << ""
                                            << "";
}

// Uses model 7410 with default equipment, so the input list stops at 008.
void TestAutomatonLists::storedNumbers()
{
    QFETCH(NumberListBuilder, builder);
    QFETCH(QString, event);
    QFETCH(QString, action);
    QFETCH(QString, selected);
    DetectionSite site(QStringLiteral("7410"));
    StoreStep(event, action);
    NumberList list;
    builder(list, ListRequest::FillOnly, *Site_Bd);
    // SelectStored runs after FillOnly because it picks among the entries the first call placed.
    builder(list, ListRequest::SelectStored, *Site_Bd);
    QCOMPARE(list.selectedText(), selected);
    QCOMPARE(list.selected < 0, selected.isEmpty());
    QVERIFY(EverySourceClosed());
}

void TestAutomatonLists::names()
{
    DetectionSite site(QStringLiteral("7410"));
    // Row 7 of the code table is named and the step stores "07", so SelectStored must take the
    // name from that row.
    StoreName(Site_Bd->Table_code, "CODE_20.DBF", 7, "NOM", "Gardien");
    StoreStep(QStringLiteral("07"), QString());
    NumberList list;
    BuildEvCodeList(list, ListRequest::FillOnly, *Site_Bd);
    BuildEvCodeList(list, ListRequest::SelectStored, *Site_Bd);
    QCOMPARE(list.name, QStringLiteral("Gardien"));

    // Closes the step table left open by StoreStep, then names row 3 of FAMILLE.DBF through the
    // module's family query and closes it again, so that the builder reads it anew.
    Site_Bd->Table_automate.close();
    dbase::Query &familyRows = Site_Bd->Table_famille;
    familyRows.setDatabaseName(SiteDir);
    familyRows.setSql(QStringLiteral("SELECT * FROM FAMILLE.DBF"));
    familyRows.open();
    familyRows.moveTo(3);
    familyRows.edit();
    familyRows.fieldByName("NOM").setAsString("Personnel");
    familyRows.post();
    familyRows.close();
    NumberList families;
    BuildEvFamilyList(families, ListRequest::FillSelectFirst, *Site_Bd);
    BuildEvFamilyList(families, ListRequest::ShowName, *Site_Bd);
    QVERIFY(families.name.isEmpty()); // "0" names no family
    // ShowName looks up the entry at the current selection; index 3 is "3", the row just named
    // "Personnel".
    families.selected = 3;
    BuildEvFamilyList(families, ListRequest::ShowName, *Site_Bd);
    QCOMPARE(families.name, QStringLiteral("Personnel"));

    NumberList inputs;
    BuildEvInputList(inputs, ListRequest::FillSelectFirst, *Site_Bd);
    BuildEvInputList(inputs, ListRequest::ShowName, *Site_Bd);
    QVERIFY(inputs.name.isEmpty()); // "000" names no input
    // Index 1 is "001", whose name in the fixture is "01 IMMEDIATE".
    inputs.selected = 1;
    BuildEvInputList(inputs, ListRequest::ShowName, *Site_Bd);
    QCOMPARE(inputs.name, QStringLiteral("01 IMMEDIATE"));
    QVERIFY(EverySourceClosed());
}

void TestAutomatonLists::unusedClearsTheList()
{
    // Fields in order: entries, selected, name, visible, marker.
    NumberList list{{"0", "1"}, 1, QStringLiteral("nom"), true, QStringLiteral("Horloge")};
    ClearActNumberList(list);
    QVERIFY(list.entries.isEmpty());
    QCOMPARE(list.selected, -1);
    QVERIFY(!list.visible);
    QVERIFY(list.name.isEmpty());
    QCOMPARE(list.marker, QStringLiteral("Inutilisé"));
}

// The type texts map to builder functions, and a text a map does not know gives a null builder;
// "Entrée" maps as an event type but not as an action type.
void TestAutomatonLists::buildersByType()
{
    QVERIFY(EventListBuilder("Entrée") == BuildEvInputList);
    QVERIFY(EventListBuilder("Famille") == BuildEvFamilyList);
    QVERIFY(ActionListBuilder("Exclus. entrée") == BuildActInputList);
    QVERIFY(ActionListBuilder("Zone vidéo") == BuildActVideoZoneList);
    QVERIFY(!EventListBuilder("Inutilisé") && !ActionListBuilder("Inutilisé"));
    QVERIFY(!EventListBuilder("Pas automate") && !ActionListBuilder("Entrée"));
}

// A GUI-less main is enough because these builders fill plain NumberList values and no widget is
// shown; the moc include is needed for the Q_OBJECT class in this file.
QTEST_GUILESS_MAIN(TestAutomatonLists)
#include "test_automaton_lists.moc"
