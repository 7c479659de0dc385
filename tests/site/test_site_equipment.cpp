/*
 * Checks how choosing a central's reference or version clears equipment flags on a site row and
 * sets which equipment boxes the form enables. Each test builds a row with fullyEquipped() and
 * passes it, with an EquipmentBoxes, to ApplyModelEquipmentNewSite, ApplyModelEquipmentEditor or
 * ApplyVersionEquipment. It then reads the row back with present() and the boxes with enabled(),
 * so each expectation is one flat space-separated string. These calls change the row and the boxes
 * in place, and the new-site and editor calls also return a ModelChoice with a model code and the
 * versions offered. Some tests call twice on the same row and boxes, so the second call acts on
 * what the first one left.
 */
#include "site/site_equipment.h"
#include "site/site_store.h"

#include <QTest>

namespace {

// A row with every equipment flag present, so that each rule shows what it clears.
SiteRecord fullyEquipped(const QString &refCent, const QString &version)
{
    SiteRecord row;
    row.setValue(QStringLiteral("REF_CENT"), refCent);
    row.setValue(QStringLiteral("VERSION"), version);
    // NFA2P starts at N and GSM at O, so a test that reads NFA2P as O shows that a rule derived
    // it, and one that still reads GSM as O shows that the flag was left alone.
    row.setValue(QStringLiteral("NFA2P"), QStringLiteral("N"));
    row.setValue(QStringLiteral("GSM"), QStringLiteral("O"));
    // Modules and relays take addresses 0 to 15, keypads and readers 0 to 7. Address 0 is set here
    // too, although present() never reports a module or relay at 0.
    for (int address = 0; address <= 15; ++address) {
        row.setValue(ModuleField(address), QStringLiteral("O"));
        // A relay reads 8 when set; smallerModelClearsFlags shows that a cleared relay reads 4
        // rather than N.
        row.setValue(RelayField(address), QStringLiteral("8"));
    }
    for (int address = 0; address <= 7; ++address) {
        row.setValue(KeypadField(address), QStringLiteral("O"));
        row.setValue(ReaderField(address), QStringLiteral("O"));
    }
    return row;
}

// The addresses whose flag is still set, as "ES01 ES02 RL01 ..." for short comparisons.
QString present(const SiteRecord &row)
{
    QStringList set;
    // Modules and relays are read from address 1, and for each address the module comes before the
    // relay, giving ES1 RL1 ES2 RL2 and so on.
    for (int address = 1; address <= 15; ++address) {
        if (row.value(ModuleField(address)) == QLatin1String("O"))
            set << QStringLiteral("ES%1").arg(address);
        if (row.value(RelayField(address)) == QLatin1String("8"))
            set << QStringLiteral("RL%1").arg(address);
    }
    for (int address = 0; address <= 7; ++address) {
        if (row.value(KeypadField(address)) == QLatin1String("O"))
            set << QStringLiteral("CL%1").arg(address);
        if (row.value(ReaderField(address)) == QLatin1String("O"))
            set << QStringLiteral("LP%1").arg(address);
    }
    return set.join(QLatin1Char(' '));
}

// Lists the boxes that are switched on, in the same order and spelling as present(). It starts
// modules and relays at address 0 and ends with IMP for the printer and EXT for extensions. No
// expected string holds ES0 or RL0, so every test requires those two boxes to be off. The GSM box
// is not listed and is checked on its own.
QString enabled(const EquipmentBoxes &boxes)
{
    QStringList on;
    for (int address = 0; address <= 15; ++address) {
        if (boxes.modules[address])
            on << QStringLiteral("ES%1").arg(address);
        if (boxes.relays[address])
            on << QStringLiteral("RL%1").arg(address);
    }
    for (int address = 0; address <= 7; ++address) {
        if (boxes.keypads[address])
            on << QStringLiteral("CL%1").arg(address);
        if (boxes.readers[address])
            on << QStringLiteral("LP%1").arg(address);
    }
    if (boxes.printer)
        on << QStringLiteral("IMP");
    if (boxes.extensions)
        on << QStringLiteral("EXT");
    return on.join(QLatin1Char(' '));
}

// Every address of the largest central, as present() and enabled() list them.
QString everyAddress(bool readers)
{
    QStringList addresses;
    for (int address = 1; address <= 15; ++address)
        addresses << QStringLiteral("ES%1 RL%1").arg(address);
    for (int address = 0; address <= 7; ++address)
        addresses << (readers ? QStringLiteral("CL%1 LP%1") : QStringLiteral("CL%1")).arg(address);
    return addresses.join(QLatin1Char(' '));
}

// Keypads and readers 0 to 3 only, kept by several of the smaller models; SmallKeypads is the same
// list without readers, as for a 7412 at 307/xxx.
const QString SmallKeypadsReaders = QStringLiteral("CL0 LP0 CL1 LP1 CL2 LP2 CL3 LP3");
const QString SmallKeypads = QStringLiteral("CL0 CL1 CL2 CL3");

} // namespace

// Each private slot is a test function run by QTest; a slot ending in _data fills the table that
// its namesake reads with QFETCH, one run per row.
class TestSiteEquipment : public QObject {
    Q_OBJECT

private slots:
    // A reference chosen in the new-site form, on a row where everything was ticked.
    void newSiteModel_data()
    {
        // modelCode and versions are what the returned ModelChoice must hold; nfa2p, kept and
        // boxes are the NFA2P column, present(row) and enabled(state) after the call.
        QTest::addColumn<QString>("refCent");
        QTest::addColumn<int>("modelCode");
        QTest::addColumn<QStringList>("versions");
        QTest::addColumn<QString>("nfa2p");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("boxes");
        // A 7410 gets model code 1 and six versions. VERSION becomes the first of them, 206/xxx,
        // and NFA2P stays N. Every module and relay flag is cleared, and only keypads and readers
        // 0 to 3 remain, with the printer and extension boxes on.
        QTest::newRow("7410") << "7410" << 1
                              << QStringList{"206/xxx", "205/xxx", "204/xxx", "203/xxx", "202/xxx", "201/xxx"} << "N"
                              << SmallKeypadsReaders << "CL0 LP0 CL1 LP1 CL2 LP2 CL3 LP3 IMP EXT";
        QTest::newRow("7420") << "7420" << 2
                              << QStringList{"206/xxx", "205/xxx", "204/xxx", "203/xxx", "202/xxx", "201/xxx"} << "O"
                              << "ES1 RL1 ES2 RL2 " + SmallKeypadsReaders
                              << "ES1 RL1 ES2 RL2 CL0 LP0 CL1 LP1 CL2 LP2 CL3 LP3 IMP EXT";
        // A 7411 is offered only 306 and 305, loses the printer box and gets NFA2P set to O.
        QTest::newRow("7411") << "7411" << 4 << QStringList{"306/xxx", "305/xxx"} << "O"
                              << "ES1 RL1 ES2 RL2 " + SmallKeypadsReaders
                              << "ES1 RL1 ES2 RL2 CL0 LP0 CL1 LP1 CL2 LP2 CL3 LP3 EXT";
        // "307/xxx" gives a 7412 no reader.
        QTest::newRow("7412") << "7412" << 4 << QStringList{"307/xxx"} << "N"
                              << "ES1 RL1 ES2 RL2 " + SmallKeypads << "ES1 RL1 ES2 RL2 CL0 CL1 CL2 CL3 EXT";
        // A 7421 keeps seven modules and their relays while NFA2P stays N.
        QTest::newRow("7421")
            << "7421" << 5 << QStringList{"307/xxx", "306/xxx"} << "N"
            << "ES1 RL1 ES2 RL2 ES3 RL3 ES4 RL4 ES5 RL5 ES6 RL6 ES7 RL7 " + SmallKeypadsReaders
            << "ES1 RL1 ES2 RL2 ES3 RL3 ES4 RL4 ES5 RL5 ES6 RL6 ES7 RL7 CL0 LP0 CL1 LP1 CL2 LP2 CL3 LP3 IMP EXT";
    }
    void newSiteModel()
    {
        QFETCH(QString, refCent);
        QFETCH(int, modelCode);
        QFETCH(QStringList, versions);
        QFETCH(QString, nfa2p);
        QFETCH(QString, kept);
        QFETCH(QString, boxes);
        // Every row of the table starts from the same 7441 at 307/xxx with everything set, so each
        // row shows only what its own reference removes.
        SiteRecord row = fullyEquipped(QStringLiteral("7441"), QStringLiteral("307/xxx"));
        EquipmentBoxes state;
        // VERSION must equal the first version offered afterwards; for a 7410 that turns 307/xxx
        // into 206/xxx.
        const ModelChoice choice = ApplyModelEquipmentNewSite(row, state, refCent);
        QCOMPARE(choice.modelCode, modelCode);
        QCOMPARE(choice.versions, versions);
        QCOMPARE(row.value(QStringLiteral("VERSION")), versions.first());
        QCOMPARE(row.value(QStringLiteral("NFA2P")), nfa2p);
        QCOMPARE(present(row), kept);
        QCOMPARE(enabled(state), boxes);
    }

    // A large model keeps everything; moving to a smaller one then clears
    // what it cannot have, also on addresses whose boxes it only disables.
    void smallerModelClearsFlags()
    {
        // The same row and boxes go through both calls, so the second call must clear flags that
        // the first one left set.
        SiteRecord row = fullyEquipped(QStringLiteral("7440"), QStringLiteral("206/xxx"));
        EquipmentBoxes boxes;
        ApplyModelEquipmentNewSite(row, boxes, QStringLiteral("7440"));
        QCOMPARE(row.value(ModuleField(10)), QStringLiteral("O"));
        QCOMPARE(row.value(ReaderField(7)), QStringLiteral("O"));
        // Module 10, keypad 5 and reader 7 are beyond a 7411, so they are cleared even though its
        // boxes for them are only disabled.
        ApplyModelEquipmentNewSite(row, boxes, QStringLiteral("7411"));
        QCOMPARE(row.value(ModuleField(10)), QStringLiteral("N"));
        QCOMPARE(row.value(RelayField(10)), QStringLiteral("4"));
        QCOMPARE(row.value(KeypadField(5)), QStringLiteral("N"));
        QCOMPARE(row.value(ReaderField(7)), QStringLiteral("N"));
    }

    void editorOpening_data()
    {
        QTest::addColumn<QString>("refCent");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("nfa2p");
        QTest::addColumn<QString>("kept");
        // extensions and gsm are the boxes after opening; the stored GSM column is checked
        // separately in the test body.
        QTest::addColumn<bool>("extensions");
        QTest::addColumn<bool>("gsm"); // the box, as the stored version allows
        QTest::newRow("7421 keeps its NFA2P")
            << "7421"
            << "307/xxx"
            << "N"
            << "ES1 RL1 ES2 RL2 ES3 RL3 ES4 RL4 ES5 RL5 ES6 RL6 ES7 RL7 " + SmallKeypadsReaders << true << true;
        QTest::newRow("7420 keeps its NFA2P") << "7420"
                                              << "206/xxx"
                                              << "N"
                                              << "ES1 RL1 ES2 RL2 " + SmallKeypadsReaders << true << true;
        // A 7440 at 206/xxx loses nothing, so kept is computed from a fresh fully equipped row,
        // and NFA2P turns from N to O.
        QTest::newRow("7440 derives it") << "7440"
                                         << "206/xxx"
                                         << "O"
                                         << present(fullyEquipped(QStringLiteral("7440"), QStringLiteral("206/xxx")))
                                         << true << true;
        // A 7410 at 201/xxx keeps keypads 0 to 3 without readers and leaves the extension and GSM
        // boxes off.
        QTest::newRow("7410 without extensions nor GSM") << "7410"
                                                         << "201/xxx"
                                                         << "N" << SmallKeypads << false << false;
        // The same 7440 at 203/xxx loses its readers and its GSM box, while every module, relay
        // and keypad remains.
        QTest::newRow("7440 before the GSM interface") << "7440"
                                                       << "203/xxx"
                                                       << "O" << everyAddress(false) << true << false;
    }
    void editorOpening()
    {
        QFETCH(QString, refCent);
        QFETCH(QString, version);
        QFETCH(QString, nfa2p);
        QFETCH(QString, kept);
        QFETCH(bool, extensions);
        QFETCH(bool, gsm);
        SiteRecord row = fullyEquipped(refCent, version);
        EquipmentBoxes boxes;
        ApplyModelEquipmentEditor(row, boxes);
        QCOMPARE(row.value(QStringLiteral("VERSION")), version);
        QCOMPARE(row.value(QStringLiteral("NFA2P")), nfa2p);
        QCOMPARE(present(row), kept);
        QCOMPARE(boxes.extensions, extensions);
        QCOMPARE(boxes.gsm, gsm);
        // Opening the editor may switch the GSM box off, but it leaves the stored GSM flag at O,
        // unlike ApplyVersionEquipment below.
        QCOMPARE(row.value(QStringLiteral("GSM")), QStringLiteral("O"));
    }

    // A reference the program does not know opens as the largest central
    // and clears no flag, whatever its version.
    void editorOpeningUnknownReference_data()
    {
        QTest::addColumn<QString>("refCent");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("boxes");
        const QString withReaders = everyAddress(true) + " IMP EXT";
        const QString withoutReaders = everyAddress(false) + " IMP EXT";
        // Only the boxes follow the version: 306/xxx enables the readers, while 305/xxx and an
        // empty version do not, yet the row keeps its reader flags in all three cases.
        QTest::newRow("blank, 306") << ""
                                    << "306/xxx" << withReaders;
        QTest::newRow("unknown, 305 without readers") << "7430"
                                                      << "305/xxx" << withoutReaders;
        QTest::newRow("unknown, no version") << "7430"
                                             << "" << withoutReaders;
    }
    void editorOpeningUnknownReference()
    {
        QFETCH(QString, refCent);
        QFETCH(QString, version);
        QFETCH(QString, boxes);
        SiteRecord row = fullyEquipped(refCent, version);
        // NFA2P starts at O here, so any rewrite of it by the call would show in the
        // column-by-column check.
        row.setValue(QStringLiteral("NFA2P"), QStringLiteral("O"));
        // A copy kept to compare every column after the call, which must change none of them.
        const SiteRecord stored = row;
        EquipmentBoxes state;
        const ModelChoice choice = ApplyModelEquipmentEditor(row, state);
        // A blank or unknown reference gives model code 6, with 307 and 306 offered.
        QCOMPARE(choice.modelCode, 6);
        QCOMPARE(choice.versions, (QStringList{"307/xxx", "306/xxx"}));
        for (const QString &column : stored.columns())
            QCOMPARE(row.value(column), stored.value(column));
        QCOMPARE(enabled(state), boxes);
    }

    void versionChange()
    {
        SiteRecord row = fullyEquipped(QStringLiteral("7440"), QStringLiteral("206/xxx"));
        EquipmentBoxes boxes;
        // Opened at 206/xxx, the editor enables the GSM box; ApplyVersionEquipment is then called
        // twice on the same row and boxes, with 3 as its third argument both times.
        ApplyModelEquipmentEditor(row, boxes);
        QVERIFY(boxes.gsm);
        // Going down to 103/xxx clears NFA2P, the GSM flag and every reader flag, and switches
        // their boxes off.
        ApplyVersionEquipment(row, boxes, 3, QStringLiteral("103/xxx"));
        QCOMPARE(row.value(QStringLiteral("NFA2P")), QStringLiteral("N"));
        QCOMPARE(row.value(QStringLiteral("GSM")), QStringLiteral("N"));
        QVERIFY(!boxes.gsm);
        for (int address = 0; address <= 7; ++address) {
            QVERIFY(!boxes.readers[address]);
            QCOMPARE(row.value(ReaderField(address)), QStringLiteral("N"));
        }
        // Going back up to 205/xxx turns the GSM and reader boxes on again and sets NFA2P to O,
        // but the GSM flag stays N: a box that returns does not restore its cleared flag.
        ApplyVersionEquipment(row, boxes, 3, QStringLiteral("205/xxx"));
        QVERIFY(boxes.gsm);
        QVERIFY(boxes.readers[7]);
        QCOMPARE(row.value(QStringLiteral("NFA2P")), QStringLiteral("O"));
        QCOMPARE(row.value(QStringLiteral("GSM")), QStringLiteral("N"));
    }
};

// QTEST_GUILESS_MAIN supplies a main() with a QCoreApplication, and the .moc include adds the
// Q_OBJECT code for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSiteEquipment)
#include "test_site_equipment.moc"
