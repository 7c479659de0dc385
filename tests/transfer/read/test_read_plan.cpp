// The read plan: the blocks offered for a site, the steps in their fixed
// order, the tables each step reads with its selection, and the writing of
// a block back to the site in one change.

#include "read_bench.h"
#include "support/file_helpers.h"
#include "support/program_globals.h"
#include "support/read_only_folder.h"

#include <QScopeGuard>

using namespace read_bench;

namespace {

// A builder that asks nothing of the central and keeps what it was given.
struct RecordingBuilder {
    // Held behind a pointer so that each copy of the builder's lambda writes to the same tables.
    // The test then reads, through this member, what the plan passed in, even though builders() is
    // const and the lambda outlives the call.
    std::shared_ptr<ReadTables> seen = std::make_shared<ReadTables>();

    // Gives one builder, for the one step named. It keeps the tables it is handed and returns a
    // single request of progress 7. stepTables expects that single request and a gauge maximum of
    // 7 from it.
    ReadBuilders builders(BlockStep step) const
    {
        // The lambda copies the pointer rather than capturing this, so it still works after the
        // RecordingBuilder is copied or gone.
        const auto seenTables = seen;
        return {{step, [seenTables](const ReadingSite &, const ReadTables &tables) {
                     *seenTables = tables;
                     ReadRequest request;
                     request.payload = "\n\x7A\x10v";
                     request.progress = 7;
                     return QList<ReadRequest>{request};
                 }}};
    }
};

// Step values count from 1 and ReadSteps() from 0: the step whose value is 1 is ReadSteps().at(0).
const ReadStep &StepOf(BlockStep block)
{
    return ReadSteps().at(int(block) - 1);
}

// Counts the tables a write commits.
struct CommitCounter {
    // Upper-cased file names, in the order their commits were reported; a table committed twice
    // would show twice.
    QStringList committed;
    CommitCounter()
    {
        // The observer is set on the class, not on one file, so it sees every save made while the
        // counter lives. Only the TableCommitted step is counted.
        dbase::DbfFile::setSaveObserver([this](const QString &path, dbase::DbfFile::SaveStep step) {
            if (step == dbase::DbfFile::SaveStep::TableCommitted)
                committed << QFileInfo(path).fileName().toUpper();
        });
    }
    // Cleared on the way out so that later saves don't call into a counter already destroyed.
    ~CommitCounter() { dbase::DbfFile::setSaveObserver({}); }
};

// The block's tables as written, saved to the site at once.
void WriteBlock(ReadPlan &plan, const ReadBlock &block)
{
    // writtenTables only builds the change: laterStepsReadTheTablesAsWritten finds the folder
    // unchanged after it. saveNow then writes it, and a refused value surfaces as a UserError
    // thrown out of this function.
    dbase::SaveQueue::Group tables = plan.writtenTables(block);
    dbase::SaveQueue::saveNow(tables);
}

} // namespace

// Each test function, and each of its data rows, runs with fresh program globals made in init and
// dropped in cleanup.
class TestReadPlan : public QObject {
    Q_OBJECT
private slots:
    void init() { m_globals.emplace(); }
    void cleanup() { m_globals.reset(); }
    void offeredBlocks_data();
    void offeredBlocks();
    void stepsInStepOrder();
    void stepTables_data();
    void stepTables();
    void blockWithoutRowHasNoRequest();
    void unreadableTableGivesTheStepMessage();
    void writeIsOneChange();
    void valueThatDoesNotFitWritesNoTable();
    void valueThatDoesNotFitNamesItsField_data();
    void valueThatDoesNotFitNamesItsField();
    void rowsChangedUnderTheReadAreRefused();
    void writeIntoAReadOnlyFolderNamesTheTable();
    void inputsGiveTheTransmitterFunctions();
    void laterStepsReadTheTablesAsWritten();

private:
    // Optional so that the guard can be built and destroyed around each test, not once for the
    // whole object.
    std::optional<ProgramGlobalsGuard> m_globals;
};

// Each row gives a version, a model code and the blocks offered, in the order they must come.
void TestReadPlan::offeredBlocks_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("modelCode");
    QTest::addColumn<QStringList>("offered");
    const QStringList initial{"Secteurs", "Codes",    "Familles",   "M.E.S automatique", "Entrées",
                              "Sorties",  "Claviers", "Paramétres", "Transmetteur",      "Imprimante"};
    // 103 and 201 give the same ten blocks. From 204 blocks are added at the end: two with 204,
    // five with 205, six with 306 on model 3 and eight with 307 on model 6.
    QTest::newRow("103") << "103/xxx" << 1 << initial;
    QTest::newRow("201") << "201/xxx" << 2 << initial;
    QTest::newRow("204") << "204/xxx" << 2 << initial + QStringList{"Belcastrone", "Interface GSM"};
    QTest::newRow("205") << "205/xxx" << 3
                         << initial +
                                QStringList{"Belcastrone", "Interface GSM", "Badges", "Lecteur Prox.", "Zones vidéo"};
    QTest::newRow("306, model 3") << "306/xxx" << 3
                                  << initial + QStringList{"Belcastrone",   "Interface GSM", "Badges",
                                                           "Lecteur Prox.", "Zones vidéo",   "Réseaux LAN/WAN"};
    // On model 4 the list is not the ten plus extras. M.E.S automatique, Imprimante, Belcastrone,
    // Badges and Lecteur Prox. are missing, and the rest keep their relative order.
    QTest::newRow("307, model 4") << "307/xxx" << 4
                                  << QStringList{"Secteurs",      "Codes",       "Familles",        "Entrées",
                                                 "Sorties",       "Claviers",    "Paramétres",      "Transmetteur",
                                                 "Interface GSM", "Zones vidéo", "Réseaux LAN/WAN", "Automate",
                                                 "Horloges"};
    // Same model as the row above but version 305: Réseaux LAN/WAN, Automate and Horloges drop
    // out, so the version still counts under model 4.
    QTest::newRow("305, model 4") << "305/xxx" << 4
                                  << QStringList{"Secteurs",      "Codes",      "Familles",   "Entrées",
                                                 "Sorties",       "Claviers",   "Paramétres", "Transmetteur",
                                                 "Interface GSM", "Zones vidéo"};
    QTest::newRow("307, model 6") << "307/xxx" << 6
                                  << initial + QStringList{"Belcastrone",   "Interface GSM", "Badges",
                                                           "Lecteur Prox.", "Zones vidéo",   "Réseaux LAN/WAN",
                                                           "Automate",      "Horloges"};
}

// The keypad and reader blocks stay offered whatever is fitted; no
// "Initialise centrale" on this side.
void TestReadPlan::offeredBlocks()
{
    QFETCH(QString, version);
    QFETCH(int, modelCode);
    QFETCH(QStringList, offered);
    // QCOMPARE on lists checks order as well as content, so a block offered in the wrong place
    // fails here.
    QCOMPARE(OfferedReadBlocks(version, modelCode), offered);
}

void TestReadPlan::stepsInStepOrder()
{
    // Every block known to the read has its step here: 18 in all.
    QCOMPARE(ReadSteps().size(), 18);
    // Six names in no order, among them "Inconnu" and "Initialise centrale", which are not read
    // steps. The plan keeps the four known ones and puts Horloges, given first, last.
    const ReadPlan plan(QString(), {},
                        {"Horloges", "Initialise centrale", "Secteurs", "Inconnu", "Transmetteur", "Familles"});
    QStringList names;
    for (const ReadStep *step : plan.steps())
        names << step->block->listName;
    // The extra parentheses keep the braced list's commas from splitting the macro's arguments.
    QCOMPARE(names, (QStringList{"Secteurs", "Familles", "Transmetteur", "Horloges"}));
    // The texts that differ from the sending side's.
    QCOMPARE(StepOf(BlockStep::Automate).progressLabel, QStringLiteral("Transfert des pas automate."));
    QCOMPARE(StepOf(BlockStep::LecteursProx).openFailureMessage,
             QStringLiteral("Erreur ouverture fichier lect. prox."));
    QCOMPARE(StepOf(BlockStep::ZonesVideo).openFailureMessage, QStringLiteral("Erreur ouverture fichier zones vidéo"));
}

void TestReadPlan::stepTables_data()
{
    QTest::addColumn<QString>("refCent");
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("selection"); // of the first table
    QTest::addColumn<int>("rows");          // of the first table
    using S = BlockStep;
    // A 7420 selects the rows of TYPE 0 and gets 4; a 7440 takes the whole table, 8 rows.
    QTest::newRow("sectors of a small central")
        << "7420" << int(S::Secteurs) << QStringList{"SECTEUR.DBF"} << "SELECT * FROM SECTEUR.DBF WHERE TYPE = 0" << 4;
    QTest::newRow("sectors of a large central")
        << "7440" << int(S::Secteurs) << QStringList{"SECTEUR.DBF"} << "SELECT * FROM SECTEUR.DBF" << 8;
    // The code table's file depends on the central: CODE_100.DBF with 100 rows for a 7421,
    // CODE_20.DBF with 20 for a 7410. Both come with an empty selection.
    QTest::newRow("codes of a middle central") << "7421" << int(S::Codes) << QStringList{"CODE_100.DBF"} << "" << 100;
    QTest::newRow("codes of a small central") << "7410" << int(S::Codes) << QStringList{"CODE_20.DBF"} << "" << 20;
    QTest::newRow("families of a small central")
        << "7410" << int(S::Familles) << QStringList{"FAMILLE.DBF"} << "SELECT * FROM FAMILLE.DBF WHERE TYPE = 0" << 5;
    // Modules 0 to 15, all sixteen, listed in the selection; 128 rows read.
    QTest::newRow("inputs of every module")
        << "7440" << int(S::Entrees) << QStringList{"ENTREE.DBF"}
        << "SELECT * FROM ENTREE.DBF WHERE MOD IN (0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15)" << 128;
    QTest::newRow("keypads") << "7410" << int(S::Claviers) << QStringList{"CLAVIER.DBF"}
                             << "SELECT * FROM CLAVIER.DBF WHERE CLAV IN (0,1,2,3)" << 4;
    // A row count of -1 leaves the count unchecked (see the test below). Only the first table's
    // selection and rows are checked, here COD_CENT.DBF.
    QTest::newRow("transmitter") << "7410" << int(S::Transmetteur)
                                 << QStringList{"COD_CENT.DBF", "COD_ENT.DBF", "DEST.DBF", "GENER.DBF", "GENER1.DBF"}
                                 << "SELECT * FROM COD_CENT.DBF" << -1;
    QTest::newRow("network") << "7441" << int(S::Reseaux) << QStringList{"CANAL_IP.DBF", "DEST_IP.DBF", "RESEAU.DBF"}
                             << "" << -1;
}

// Each step's tables with its selection: every column, the rows in file
// order with their file rows.
void TestReadPlan::stepTables()
{
    QFETCH(QString, refCent);
    QFETCH(int, step);
    QFETCH(QStringList, files);
    QFETCH(QString, selection);
    QFETCH(int, rows);
    const ReadSite fixture(refCent);
    RecordingBuilder recording;
    // Only this step's block is chosen, with the recording builder for it, so the builder sees
    // exactly what prepare reads.
    const ReadPlan plan(fixture.folder, fixture.site, {StepOf(BlockStep(step)).block->listName},
                        recording.builders(BlockStep(step)));
    const ReadBlock block = plan.prepare(StepOf(BlockStep(step)));
    QCOMPARE(block.tables.keys(), files);
    // The builder is handed the tables prepare built, not a second reading of them.
    QCOMPARE(recording.seen->first().rows, block.tables.first().rows);
    QCOMPARE(recording.seen->keys(), files);
    // One request, from the recording builder, and the gauge maximum equals its progress of 7.
    QCOMPARE(block.requests.size(), 1);
    QCOMPARE(block.gaugeMaximum, 7);
    const ReadTable &first = block.tables.first();
    QCOMPARE(first.selection, selection);
    if (rows >= 0)
        QCOMPARE(first.rows.size(), rows);
    // Each row carries its record number in the file. With a WHERE selection these can skip
    // records, so row i is compared with the file's record recordNumbers[i], not with record i.
    QCOMPARE(first.recordNumbers.size(), first.rows.size());
    const QList<QMap<QString, QString>> cells = Cells(fixture.folder, first.file);
    for (qsizetype i = 0; i < first.rows.size(); ++i)
        QCOMPARE(first.rows[i], cells[first.recordNumbers[i]]);
}

// No keypad fitted, or a table without a row: the block comes without
// requests, and is skipped.
void TestReadPlan::blockWithoutRowHasNoRequest()
{
    QHash<QString, QString> noKeypad;
    // All eight keypad fields set to "N": no keypad fitted.
    for (int k = 0; k < 8; ++k)
        noKeypad.insert(KeypadField(k), QStringLiteral("N"));
    const ReadSite fixture(QStringLiteral("7441"), noKeypad);
    RecordingBuilder recording;
    const ReadPlan keypads(fixture.folder, fixture.site, {"Claviers"}, recording.builders(BlockStep::Claviers));
    const ReadBlock none = keypads.prepare(StepOf(BlockStep::Claviers));
    // No keypad gives no table at all, and so no request.
    QVERIFY(none.tables.isEmpty());
    QVERIFY(none.requests.isEmpty());

    QString path;
    dbase::DbfFile automaton = dbase::DbfFile::loadFromFolder(fixture.folder, QStringLiteral("AUTOMATE.DBF"), path);
    // Every record deleted: the automaton table is still read, with 0 rows. That is why the block
    // below keeps AUTOMATE.DBF but has no request.
    for (int row = 0; row < automaton.recordCount(); ++row)
        automaton.setDeleted(row, true);
    automaton.save(path);
    const ReadPlan steps(fixture.folder, fixture.site, {"Automate"}, recording.builders(BlockStep::Automate));
    const ReadBlock empty = steps.prepare(StepOf(BlockStep::Automate));
    QCOMPARE(empty.tables.value(QStringLiteral("AUTOMATE.DBF")).rows.size(), 0);
    QVERIFY(empty.requests.isEmpty());
}

void TestReadPlan::unreadableTableGivesTheStepMessage()
{
    const ReadSite fixture(QStringLiteral("7441"));
    // Without PROX.DBF the step can't open its table. prepare throws ReadPlanError with the step's
    // openFailureMessage, the same text stepsInStepOrder checks.
    QVERIFY(QFile::remove(QDir(fixture.folder).filePath(QStringLiteral("PROX.DBF"))));
    const ReadPlan plan(fixture.folder, fixture.site, {"Lecteur Prox."});
    try {
        plan.prepare(StepOf(BlockStep::LecteursProx));
        // Reached only if prepare returns; QFAIL ends the test there.
        QFAIL("the step was prepared");
    } catch (const ReadPlanError &error) {
        QCOMPARE(error.message(), QStringLiteral("Erreur ouverture fichier lect. prox."));
    }
}

// The tables a block changed are written, once each, and only those.
void TestReadPlan::writeIsOneChange()
{
    const ReadSite fixture(QStringLiteral("7441"));
    ReadPlan plan(fixture.folder, fixture.site, {"Réseaux LAN/WAN"});
    ReadBlock block = plan.prepare(StepOf(BlockStep::Reseaux));
    // Two of the block's three tables changed; DEST_IP.DBF is left as read, so it must not be
    // committed.
    block.tables[QStringLiteral("RESEAU.DBF")].rows[0][QStringLiteral("NOM_DDNS")] = QStringLiteral("centrale.example");
    block.tables[QStringLiteral("CANAL_IP.DBF")].rows[1][QStringLiteral("DEST_1")] = QStringLiteral("OUI");
    CommitCounter counter;
    WriteBlock(plan, block);
    // Each changed table once, in this order; RESEAU.DBF committed a single time though only one
    // of its cells changed.
    QCOMPARE(counter.committed, (QStringList{"CANAL_IP.DBF", "RESEAU.DBF"}));
    QCOMPARE(Cells(fixture.folder, QStringLiteral("RESEAU.DBF"))[0].value(QStringLiteral("NOM_DDNS")),
             QStringLiteral("centrale.example"));
    const ReadTable &channels = block.tables[QStringLiteral("CANAL_IP.DBF")];
    // Row 1 of the block is found in the file at its record number, which need not be record 1.
    QCOMPARE(Cells(fixture.folder, QStringLiteral("CANAL_IP.DBF"))[channels.recordNumbers[1]].value(
                 QStringLiteral("DEST_1")),
             QStringLiteral("OUI"));
}

// One value too wide for its column: no table of the block is written, and
// the reason names table, row and column.
void TestReadPlan::valueThatDoesNotFitWritesNoTable()
{
    const ReadSite fixture(QStringLiteral("7441"));
    ReadPlan plan(fixture.folder, fixture.site, {"Réseaux LAN/WAN"});
    ReadBlock block = plan.prepare(StepOf(BlockStep::Reseaux));
    // Kept to show that CANAL_IP.DBF, though given a value that fits, is not written when another
    // table of the block fails.
    const QList<QMap<QString, QString>> before = Cells(fixture.folder, QStringLiteral("CANAL_IP.DBF"));
    block.tables[QStringLiteral("CANAL_IP.DBF")].rows[0][QStringLiteral("DEST_1")] = QStringLiteral("OUI");
    block.tables[QStringLiteral("RESEAU.DBF")].rows[0][QStringLiteral("DHCP")] = QStringLiteral("NON");
    CommitCounter counter;
    try {
        WriteBlock(plan, block);
        QFAIL("the block was written");
    } catch (const UserError &error) {
        // Rows are counted from 1 in the text: row 0 shows as "ligne 1".
        QVERIFY2(error.message().startsWith(QStringLiteral("RESEAU.DBF, ligne 1, page Réseaux, Général : ")),
                 qPrintable(error.message()));
    }
    // Nothing committed and the other table's bytes unchanged: the block is written whole or not
    // at all.
    QCOMPARE(counter.committed, QStringList());
    QCOMPARE(Cells(fixture.folder, QStringLiteral("CANAL_IP.DBF")), before);
}

void TestReadPlan::valueThatDoesNotFitNamesItsField_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("start");
    // The text names the page and caption under which the field's editor shows it; rows show from
    // 1, so row 1 is "ligne 2".
    QTest::newRow("network field") << "RESEAU.DBF" << 0 << "DHCP"
                                   << "RESEAU.DBF, ligne 1, page Réseaux, Général : ";
    QTest::newRow("second IP destination")
        << "DEST_IP.DBF" << 1 << "MODE_TLS"
        << "DEST_IP.DBF, ligne 2, page Destinataires, Destinataire 2, Mode de transmission : ";
    QTest::newRow("GPRS link test") << "DEST_IP.DBF" << 1 << "PORT_T_TLS"
                                    << "DEST_IP.DBF, ligne 2, page Test liaison, Réseau GPRS, Port connexion : ";
    // A column no editor shows is named by its column name alone.
    QTest::newRow("no editor shows it") << "RESEAU.DBF" << 0 << "PASS_SMS"
                                        << "RESEAU.DBF, ligne 1, PASS_SMS : ";
}

// The text names the field as its editor shows it.
void TestReadPlan::valueThatDoesNotFitNamesItsField()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(QString, column);
    QFETCH(QString, start);
    const ReadSite fixture(QStringLiteral("7441"));
    ReadPlan plan(fixture.folder, fixture.site, {"Réseaux LAN/WAN"});
    ReadBlock block = plan.prepare(StepOf(BlockStep::Reseaux));
    // Twenty characters, too wide for each column in these rows.
    block.tables[file].rows[row][column] = QStringLiteral("12345678901234567890");
    try {
        WriteBlock(plan, block);
        QFAIL("the block was written");
    } catch (const UserError &error) {
        QVERIFY2(error.message().startsWith(start), qPrintable(error.message()));
    }
}

void TestReadPlan::rowsChangedUnderTheReadAreRefused()
{
    const ReadSite fixture(QStringLiteral("7410"));
    ReadPlan plan(fixture.folder, fixture.site, {"Secteurs"});
    ReadBlock added = plan.prepare(StepOf(BlockStep::Secteurs));
    // A row added to the block no longer matches the rows read, and the write is refused.
    added.tables[QStringLiteral("SECTEUR.DBF")].rows << ReadRow{};
    QVERIFY_THROWS_EXCEPTION(UserError, WriteBlock(plan, added));

    // Prepared again, so this block matches the file until the record below is deleted.
    const ReadBlock block = plan.prepare(StepOf(BlockStep::Secteurs));
    QString path;
    dbase::DbfFile sectors = dbase::DbfFile::loadFromFolder(fixture.folder, QStringLiteral("SECTEUR.DBF"), path);
    // The record of the last row read is deleted behind the plan's back; the write must refuse
    // rather than write to it.
    sectors.setDeleted(block.tables.first().recordNumbers.last(), true);
    sectors.save(path);
    QVERIFY_THROWS_EXCEPTION(UserError, WriteBlock(plan, block));
}

// The installer is told which table could not be written, and why.
void TestReadPlan::writeIntoAReadOnlyFolderNamesTheTable()
{
    const ReadSite fixture(QStringLiteral("7410"));
    ReadPlan plan(fixture.folder, fixture.site, {"Secteurs"});
    ReadBlock block = plan.prepare(StepOf(BlockStep::Secteurs));
    block.tables[QStringLiteral("SECTEUR.DBF")].rows[0][QStringLiteral("SECTEUR")] = QStringLiteral("RESERVE");
    // Kept to show that a refused write leaves every file of the folder as it was, byte for byte.
    const QMap<QString, QByteArray> before = folderBytes(fixture.folder);
    QCOMPARE(FailureInReadOnlyFolder(fixture.folder, [&] { WriteBlock(plan, block); }),
             QStringLiteral("Écriture impossible : SECTEUR.DBF (dossier protégé en écriture)"));
    QCOMPARE(folderBytes(fixture.folder), before);
}

// "01 IMMEDIATE" in main sector 2 gives the transmitter's function
// "S2 IMMEDIATE"; the text keeps its first 16 characters.
void TestReadPlan::inputsGiveTheTransmitterFunctions()
{
    const ReadSite fixture(QStringLiteral("7410"));
    ReadPlan plan(fixture.folder, fixture.site, {"Entrées"});
    ReadBlock block = plan.prepare(StepOf(BlockStep::Entrees));
    QList<ReadRow> &inputs = block.tables[QStringLiteral("ENTREE.DBF")].rows;
    // Traced: "01 IMMEDIATE" in sector 2 loses its number, takes "S2" and gives "S2 IMMEDIATE".
    // "13 EDC BARRIERES" in 8 gives "S8 EDC BARRIERES", exactly 16 characters. An empty sector
    // gives "S INUTILISEE".
    inputs[0][QStringLiteral("FONCTION")] = QStringLiteral("01 IMMEDIATE");
    inputs[0][QStringLiteral("SP")] = QStringLiteral("2");
    inputs[1][QStringLiteral("FONCTION")] = QStringLiteral("13 EDC BARRIERES");
    inputs[1][QStringLiteral("SP")] = QStringLiteral("8");
    inputs[2][QStringLiteral("FONCTION")] = QStringLiteral("19 INUTILISEE");
    inputs[2][QStringLiteral("SP")] = QString();
    CommitCounter counter;
    WriteBlock(plan, block);
    // Writing the inputs also writes the transmitter's function table, after ENTREE.DBF.
    QCOMPARE(counter.committed, (QStringList{"ENTREE.DBF", "COD_ENT.DBF"}));
    const QList<QMap<QString, QString>> codes = Cells(fixture.folder, QStringLiteral("COD_ENT.DBF"));
    QCOMPARE(codes[0].value(QStringLiteral("FONCTION")), QStringLiteral("S2 IMMEDIATE"));
    QCOMPARE(codes[1].value(QStringLiteral("FONCTION")), QStringLiteral("S8 EDC BARRIERES"));
    QCOMPARE(codes[2].value(QStringLiteral("FONCTION")), QStringLiteral("S INUTILISEE"));
}

// The transmitter, read after the inputs, is prepared from the functions
// the inputs gave it, while the site folder still holds the old ones (the
// inputs' change not yet saved); the change saved later is the same.
void TestReadPlan::laterStepsReadTheTablesAsWritten()
{
    const ReadSite fixture(QStringLiteral("7410"));
    RecordingBuilder recording;
    // Both blocks chosen in one plan, but only the transmitter has the recording builder.
    ReadPlan plan(fixture.folder, fixture.site, {"Entrées", "Transmetteur"},
                  recording.builders(BlockStep::Transmetteur));
    ReadBlock inputs = plan.prepare(StepOf(BlockStep::Entrees));
    inputs.tables[QStringLiteral("ENTREE.DBF")].rows[0][QStringLiteral("FONCTION")] = QStringLiteral("01 IMMEDIATE");
    inputs.tables[QStringLiteral("ENTREE.DBF")].rows[0][QStringLiteral("SP")] = QStringLiteral("2");
    const QMap<QString, QByteArray> before = folderBytes(fixture.folder);
    // The inputs' change is built but not saved; the folder's bytes show nothing written yet.
    dbase::SaveQueue::Group written = plan.writtenTables(inputs);
    QCOMPARE(folderBytes(fixture.folder), before);

    // Prepared after the inputs' change was built, the transmitter reads COD_ENT.DBF as that
    // change would leave it, not as the folder holds it.
    const ReadBlock transmitter = plan.prepare(StepOf(BlockStep::Transmetteur));
    const ReadTable &functions = transmitter.tables[QStringLiteral("COD_ENT.DBF")];
    QCOMPARE(recording.seen->value(QStringLiteral("COD_ENT.DBF")).rows, functions.rows);
    // The file's rows at the transmitter's record numbers, read fresh on each call so they can be
    // compared before and after saving.
    const auto onDisk = [&] {
        const QList<QMap<QString, QString>> cells = Cells(fixture.folder, QStringLiteral("COD_ENT.DBF"));
        QList<ReadRow> rows;
        for (int row : functions.recordNumbers)
            rows << cells[row];
        return rows;
    };
    // Before the save the folder still holds the old functions, so what the transmitter read
    // differs from it.
    QVERIFY(functions.rows != onDisk());
    QVERIFY(std::any_of(functions.rows.cbegin(), functions.rows.cend(), [](const ReadRow &row) {
        return row.value(QStringLiteral("FONCTION")) == QStringLiteral("S2 IMMEDIATE");
    }));

    // Once the inputs' change is saved, the file holds exactly the rows the transmitter was
    // prepared from.
    dbase::SaveQueue::saveNow(written);
    QCOMPARE(onDisk(), functions.rows);
}

// A test main without a GUI application: no window is shown here.
QTEST_GUILESS_MAIN(TestReadPlan)
#include "test_read_plan.moc"
