// Whole sites of every central model, with the largest equipment the model
// takes and varied values in every column the blocks carry: each record
// block is encoded by the sending side, its items handed back as the
// central's reply to the reading side's requests, and decoded into rows
// whose read columns were overwritten first. Every value comes back as
// stored, but for the list of values the read cannot give back as they were.

#include "lossy_values.h"

#include "platform/dbase/query.h"
#include "site/table_catalogue.h"
#include "site/central_models.h"
#include "site/site_bd.h"
#include "support/largest_site.h"
#include "transfer/read/access_readers.h"
#include "transfer/read/automaton_clock_readers.h"
#include "transfer/read/input_output_readers.h"
#include "transfer/read/read_plan.h"
#include "transfer/read/sector_keypad_readers.h"
#include "transfer/read/user_readers.h"
#include "transfer/send/access_blocks.h"
#include "transfer/send/automaton_clock_blocks.h"
#include "transfer/send/input_output_blocks.h"
#include "transfer/send/sector_keypad_blocks.h"
#include "transfer/send/user_blocks.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Round-trips every record block for every central model. The largest site a model takes is
// written into a temporary data root under this code. Each block's table is loaded and filled with
// varied samples, and each row is encoded by the sending side. The payload's items are then
// decoded by the read requests into a copy whose read columns first hold a marker. Every column of
// every row is compared afterwards: written columns must match ReadBackValue, or keep the marker
// where it gives nothing, and all others must be unchanged. Block entries tie table, selection,
// encoder, request builder and written columns together.
const QString kSiteCode = QStringLiteral("00000001");
// What the read columns hold before the reply: no decoder writes it.
const QString kUnread = QStringLiteral("#");

// Numbered column names from 1 to count; for example series("S", 3) gives S1, S2, S3. A count of 0
// or less gives an empty list.
QStringList series(const QString &prefix, int count)
{
    QStringList columns;
    for (int n = 1; n <= count; ++n)
        columns << prefix + QString::number(n);
    return columns;
}

// The sixty schedule columns: J1 to J20, then E1 to E20, then H1 to H20. Every block with a
// schedule lists them all as written.
QStringList schedule()
{
    return series("J", 20) + series("E", 20) + series("H", 20);
}

// Sample values of a column, all of which the sending side takes; row r
// gets sample (r + the column's position) modulo their count.
struct Samples {
    // Every column named here draws from the same value list, each at its own position.
    QStringList columns;
    QStringList values;
};

// Gives, for a table file, the column groups vary fills and the values each may take. An unknown
// file gets an empty list, so its rows keep their loaded values. scheduleSamples covers only the J
// and H columns, and each schedule table brings its own E values. Code and badge files are matched
// by prefix, as their names come from the model.
QList<Samples> samplesOf(const QString &file)
{
    const QStringList flags{"O", "N", "OUI", "NON"};
    const QStringList names{"", "Entrée n°1", "Porte €", "ABCDEFGHIJKLMNOP"};
    const QStringList days{"", "Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche", "lundi"};
    const QStringList times{"", "  h  ", "  h", "08h30", "23h59", "00h00", "12h05"};
    const QList<Samples> scheduleSamples{{series("J", 20), days}, {series("H", 20), times}};
    if (file == u"ENTREE.DBF")
        return {{{"FONCTION"}, InputFunctionNames()},
                {{"DESCRIPTIF"}, names},
                {QStringList{"CARIL", "EXCL", "PART"} + series("S", 8), flags},
                {{"SP"}, {"1", "2", "3", "4"}},
                {{"ZS", "ZV"}, {"0", "7", "12", "99", "05"}},
                {{"ETAT"}, InputStateNames()},
                {{"RET"}, {"", "0", "7", "600", "3600"}}};
    if (file == u"SORTIE.DBF")
        return {{{"FONCTION"}, OutputFunctionNames()},
                {{"MODE"}, {"Asservie", "Mémorisée", "Temporisée"}},
                {{"TEMP"}, {"0", "1", "01", "240"}},
                {{"ETAT"}, {"POS", "NEG", ""}},
                {series("S", 8), flags},
                {series("C", 8), {"I", "M", "A"}}};
    if (file == u"SECTEUR.DBF")
        return {{{"VAL_SECT"}, flags},
                {{"NOM"}, names},
                {{"TEMPO_ENT", "TEMPO_SORT"}, {"0", "30", "240"}},
                {series("C", 8), {"Indifférent", "Marche", "Arrêt"}}};
    if (file == u"CLAVIER.DBF")
        return {{{"BUZZER", "ECLAIRAGE", "AFFICH"}, flags}, {series("S", 8), flags}};
    if (file == u"PARAMETR.DBF")
        return {{{"BANNIERE"}, {"VARNELIS Sécu", ""}}, {{"TP_EDF"}, {"", "5", "600", "3600"}}};
    if (file.startsWith(u"CODE_"))
        return {{{"CODE"}, {"", "1234", "987654"}},
                {{"NOM"}, names},
                {{"FAMILLE"}, {"0", "1", "5", "9"}},
                {{"CONT"}, flags},
                {{"DROIT"}, {"M", "U", "A"}}};
    if (file == u"FAMILLE.DBF")
        return QList<Samples>{{{"NOM"}, names},
                              {{"DROIT"}, {"Aucun", "Armement", "Consultation", "Modification"}},
                              {{"REST_MES"}, {"M/A", "Marche", "Arrêt", "A.temp", "autre"}},
                              {QStringList{"CHOIX_SECT"} + series("S", 8), flags},
                              {{"VAL_HORL"}, {"N", "O", "P", "Q"}},
                              {series("E", 20), {"", "OUI", "NON", "X"}}} +
               scheduleSamples;
    if (file == u"MESAUTO.DBF")
        return QList<Samples>{{{"VAL_HOR", "MES_FORC"}, flags},
                              {{"PREAVIS", "DIFFERE"}, {"0", "1", "15", "239"}},
                              {series("E", 20), {"", "Marche", "Arrêt", "NON"}}} +
               scheduleSamples;
    if (file == u"HORLOGE.DBF")
        return QList<Samples>{{{"VAL_HOR"}, flags}, {series("E", 20), {"", "ON", "OFF", "Marche"}}} + scheduleSamples;
    if (file.startsWith(u"BADG_"))
        return {{{"NOM"}, names},
                {{"BADGE"}, {"", "0001234567", "FFFFFFFFFFFFFFFF"}},
                {{"FAMILLE"}, {"1", "9"}},
                {{"EXPIRE"}, {"", "20241231", "19990101", "20960229"}}};
    if (file == u"PROX.DBF")
        return {{{"CP_RET"}, {"1", "10", "240"}},
                {{"CP_AL", "RELAIS", "LG"}, {"0", "8", "30", "239"}},
                {{"FORCE", "BUZ_AL", "SAS"}, flags},
                {{"LIBRE"}, {"Aucune", "Horloge 1", "Horloge 2", "Autre"}},
                {{"SECOURS"}, {"Badges compatibles", "Accés libre", "Accés bloqué", "Badge mémorisé", "?"}},
                {{"BADGE"}, {"", "12345678"}},
                {series("S", 8), flags}};
    if (file == u"AUTOMATE.DBF")
        return {{{"EVENEMENT"}, AutomateEventTable() + QStringList{"Autre"}},
                {{"CONDITION"}, AutomateConditionTable()},
                {{"ACTION"}, AutomateActionTable() + QStringList{"Autre"}},
                {{"MODE"}, AutomateModeTable() + QStringList{"Asservi"}},
                {{"TEMPO"}, {"000", "030", "240"}}};
    return {};
}

// The number of an automaton event or action, fitting what it names.
QString stepNumberSample(const QString &named, int r)
{
    // Numbers for steps that name neither an input nor an output. An input or output step instead
    // takes one of the keys, so its number fits what the event or action names.
    static const QStringList numbers{"", "0", "5", "012", "239"};
    // The multiplier walks consecutive rows through the key list: r = 2 takes input key 74 modulo
    // the number of input keys.
    if (named == u"Entrée" || named == u"Exclus. entrée")
        return InputKeys().at((r * 37) % InputKeys().size());
    if (named == u"Sortie")
        return OutputKeys().at((r * 29) % OutputKeys().size());
    // For example, r = 7 takes numbers[7 % 5], which is "5".
    return numbers.at(r % numbers.size());
}

// Overwrites each row's sample columns in place. The position counter runs across every column of
// every group in order, so the column at overall position p takes values[(r + p) % count]. In
// SECTEUR.DBF, for example, row 0 gets VAL_SECT "O", NOM "Entrée n°1", TEMPO_ENT "240" and
// TEMPO_SORT "0".
void vary(ReadTable &table)
{
    const QList<Samples> samples = samplesOf(table.file);
    for (int r = 0; r < table.rows.size(); ++r) {
        ReadRow &row = table.rows[r];
        int position = 0;
        for (const Samples &s : samples)
            for (const QString &column : s.columns) {
                // A failed QVERIFY2 returns from vary only; everyModel checks currentTestFailed
                // afterwards.
                QVERIFY2(row.contains(column), qPrintable(column));
                row.insert(column, s.values.at((r + position++) % s.values.size()));
            }
        // The step numbers are set after EVENEMENT and ACTION so that they fit the names just
        // stored. The action's pick is shifted by 3 from the event's.
        if (table.file == u"AUTOMATE.DBF") {
            row.insert("NUM_EV", stepNumberSample(row.value("EVENEMENT"), r));
            row.insert("NUM_ACT", stepNumberSample(row.value("ACTION"), r + 3));
        }
    }
}

// A block as both sides see it.
struct Block {
    // The block's name as FindConfigBlock looks it up, also used in failure messages.
    const char *name;
    QString file;
    QString selection; // empty for the whole table
    // Builds the block's read requests from the reading site and tables; everyModel expects
    // framesPerRow requests per row.
    ReadRequestBuilder read;
    // 2 for Familles and M.E.S automatique, whose rows go out as parts A and B; 1 for every other
    // block.
    int framesPerRow;
    // The payload of frame `frame` (from 0) of a row, `rowNumber` from 1.
    std::function<QByteArray(const SiteRowReader &row, int rowNumber, int frame)> send;
    QStringList written; // the columns the read writes
};

// Lists the model's blocks. Selections for inputs, outputs, keypads and readers come from the
// site's selection lists. The S and C columns counted as written follow the model's sector count.
QList<Block> blocksOf(int model, const SelectionLists &lists)
{
    const SendingSite sending{model, {}};
    const int sectors = LimitsOfModel(model).sectors;
    // Adapts an encoder taking a row and its number to the three-argument send, ignoring the frame
    // index; used by the one-frame blocks.
    const auto one = [](auto encode) {
        return [encode](const SiteRowReader &row, int rowNumber, int) { return encode(row, rowNumber); };
    };
    // Zones vidéo reads ENTREE.DBF again with the Entrées selection but writes only ZV. Entrées
    // does not list ZV as written, so there ZV must come back unchanged.
    return {
        {"Secteurs", "SECTEUR.DBF", SecteurSelection(model), SecteurReadRequests, 1,
         one([=](const SiteRowReader &row, int) { return EncodeSecteurFrame(row, sending); }),
         QStringList{"VAL_SECT", "NOM", "TEMPO_ENT", "TEMPO_SORT"} + series("C", sectors)},
        {"Codes", CodeTableFile(model), {}, CodeReadRequests, 1,
         one([=](const SiteRowReader &row, int) { return EncodeCodeFrame(row, sending); }),
         {"CODE", "NOM", "FAMILLE", "CONT", "DROIT"}},
        {"Familles", "FAMILLE.DBF", FamilleSelection(model), FamilleReadRequests, 2,
         [=](const SiteRowReader &row, int, int frame) {
             // Frame 0 is part A and any other frame part B; the same holds below for MESAUTO.DBF.
             return EncodeFamilleFrame(row, sending, frame == 0 ? FramePart::A : FramePart::B);
         },
         QStringList{"NOM", "DROIT", "REST_MES", "CHOIX_SECT", "VAL_HORL"} + series("S", sectors) + schedule()},
        {"M.E.S automatique", "MESAUTO.DBF", MesautoSelection(model), MesAutoReadRequests, 2,
         [=](const SiteRowReader &row, int, int frame) {
             return EncodeMesAutoFrame(row, sending, frame == 0 ? FramePart::A : FramePart::B);
         },
         QStringList{"VAL_HOR", "MES_FORC", "PREAVIS", "DIFFERE"} + schedule()},
        {"Entrées", "ENTREE.DBF", EntreeSelection(lists.inputModules), EntreeReadRequests, 1,
         one([=](const SiteRowReader &row, int) { return EncodeEntreeFrame(row, sending); }),
         QStringList{"FONCTION", "DESCRIPTIF", "CARIL", "EXCL", "PART", "SP", "ZS", "ETAT", "RET"} +
             series("S", sectors)},
        {"Sorties", "SORTIE.DBF", SortieSelection(lists.outputBlocks), SortieReadRequests, 1,
         one([=](const SiteRowReader &row, int) { return EncodeSortieFrame(row, sending); }),
         QStringList{"FONCTION", "MODE", "TEMP", "ETAT"} + series("S", sectors) + series("C", sectors)},
        {"Claviers", "CLAVIER.DBF", ClavierSelection(lists.keypads), ClavierReadRequests, 1,
         one([=](const SiteRowReader &row, int) { return EncodeClavierFrame(row, sending); }),
         QStringList{"BUZZER", "ECLAIRAGE", "AFFICH"} + series("S", sectors)},
        {"Paramétres", "PARAMETR.DBF", {}, ParametreReadRequests, 1,
         one([](const SiteRowReader &row, int) { return EncodeParametreFrame(row); }), {"BANNIERE", "TP_EDF"}},
        {"Badges", BadgeTableFile(model), {}, BadgeReadRequests, 1,
         one([=](const SiteRowReader &row, int) { return EncodeBadgeFrame(row, sending); }),
         {"NOM", "BADGE", "FAMILLE", "EXPIRE"}},
        {"Lecteur Prox.", "PROX.DBF", ProxSelection(lists.readers), ProxReadRequests, 1,
         one([=](const SiteRowReader &row, int) { return EncodeProxFrame(row, sending); }),
         QStringList{"CP_RET", "CP_AL", "FORCE", "BUZ_AL", "RELAIS", "LIBRE", "SECOURS", "BADGE", "LG", "SAS"} +
             series("S", sectors)},
        {"Zones vidéo", "ENTREE.DBF", EntreeSelection(lists.inputModules), ZoneVideoReadRequests, 1,
         one([](const SiteRowReader &row, int) { return EncodeZoneVideoFrame(row); }), {"ZV"}},
        {"Automate", "AUTOMATE.DBF", {}, AutomateReadRequests, 1,
         one([](const SiteRowReader &row, int rowNumber) { return EncodeAutomateFrame(row, rowNumber); }),
         {"EVENEMENT", "NUM_EV", "CONDITION", "ACTION", "NUM_ACT", "MODE", "TEMPO"}},
        {"Horloges", "HORLOGE.DBF", {}, HorlogeReadRequests, 1,
         one([](const SiteRowReader &row, int) { return EncodeHorlogeFrame(row); }),
         QStringList{"VAL_HOR"} + schedule()},
    };
}

// A row as the sending side reads it through a dataset: a date as
// dd/MM/yyyy where the read step holds yyyyMMdd.
SiteRowReader sentRow(const QString &file, const ReadRow &row)
{
    // The returned reader holds a copy of the row. A date column's yyyyMMdd text is turned into
    // dd/MM/yyyy, so "20241231" becomes "31/12/2024"; an empty date stays empty.
    const CatalogueTable *table = FindCatalogueTable(file);
    return [table, row](const QString &column) {
        const QString text = row.value(column);
        if (table->column(column).type != ColumnType::Date || text.isEmpty())
            return text;
        return QDate::fromString(text, "yyyyMMdd").toString("dd/MM/yyyy");
    };
}

// The reply a central holding `payload` gives: its items after the command
// byte.
ReplyItems replyOf(const QByteArray &payload, quint8 writeCommand)
{
    // Drops what comes before the first '\n'. Each later part must start with the block's write
    // command byte, which is cut off: "h\nCab\nCcd" with command C gives ab and cd. An empty part,
    // from two markers in a row or a trailing marker, throws like an item of another command.
    ReplyItems items;
    for (const QByteArray &item : payload.split('\n').mid(1)) {
        if (item.isEmpty() || quint8(item.front()) != writeCommand)
            throw std::logic_error("an item of another command");
        items << item.mid(1);
    }
    return items;
}

} // namespace

class TestReadRoundTrip : public QObject {
    Q_OBJECT

private slots:
    void everyModel_data();
    void everyModel();
};

void TestReadRoundTrip::everyModel_data()
{
    QTest::addColumn<QString>("refCent");
    // One data row per central reference, named after it.
    for (const QString &reference : CentralReferences())
        QTest::newRow(qPrintable(reference)) << reference;
}

void TestReadRoundTrip::everyModel()
{
    QFETCH(QString, refCent);
    QTemporaryDir root;
    // The largest equipment the model takes. The fixed code makes the site's folder sites/00000001
    // under the temporary root.
    SiteFixture site = LargestSite(refCent);
    site.code = kSiteCode;
    WriteFixtureDataRoot(root.path(), {site});
    const int model = ModelCodeFromRefCent(refCent);
    const QString folder = QDir(root.path()).filePath("sites/" + kSiteCode);

    // Reads the site's own row from the sites database to build the selection lists the read side
    // uses. RowReader reads while the query is open, so the lists are built before close.
    dbase::Query siteRow;
    siteRow.setDatabaseName(QDir(root.path()).filePath("sites"));
    siteRow.setSql(SiteRowSelection(kSiteCode));
    siteRow.open();
    const SelectionLists lists = BuildSelectionLists(RowReader(siteRow));
    siteRow.close();
    // The read side sees the model, the fixture's version and the same selection lists as the
    // blocks.
    const ReadingSite reading{model, site.version, lists};

    for (const Block &block : blocksOf(model, lists)) {
        // Only the rows the block's selection keeps; an empty table would leave the block
        // untested.
        ReadTable stored = LoadReadTable(folder, block.file, block.selection);
        QVERIFY2(!stored.rows.isEmpty(), block.name);
        vary(stored);
        // A failure inside vary only returns from vary, so it is caught here.
        if (QTest::currentTestFailed())
            return;

        // The rows as the central would be asked about them, with every read
        // column holding what no decoder writes.
        ReadTables tables{{block.file, stored}};
        // Only the copy in tables gets the marker; stored keeps the sent values that the encoders
        // read and the comparison expects.
        for (ReadRow &row : tables[block.file].rows)
            for (const QString &column : block.written)
                row.insert(column, kUnread);

        // Requests are built from the varied rows, not the marked copy.
        const QList<ReadRequest> requests = block.read(reading, {{block.file, stored}});
        // For example, 10 family rows need 20 requests.
        QCOMPARE(requests.size(), stored.rows.size() * block.framesPerRow);
        const ConfigBlock *config = FindConfigBlock(QString::fromUtf8(block.name));
        for (int k = 0; k < requests.size(); ++k) {
            // Requests run row by row, frame by frame. With two frames per row, k = 5 is row index
            // 2, sent as row number 3, frame 1 (part B).
            const int r = k / block.framesPerRow;
            const ReadRow &row = stored.rows.at(r);
            QByteArray payload;
            try {
                // An encoder refusing a varied row fails the test with its message, as every
                // sample is meant to be one the sending side takes.
                payload = block.send(sentRow(block.file, row), r + 1, k % block.framesPerRow);
            } catch (const BlockRefusal &refusal) {
                QFAIL(qPrintable(refusal.refusal().message()));
            }
            // The decoder gets the payload's items under the write command of the block's
            // ConfigBlock and writes what it decodes into tables; a refusal fails with its reason.
            const std::optional<ReplyRefusal> refusal =
                requests.at(k).decode(replyOf(payload, config->writeCommand), tables);
            QVERIFY2(!refusal, qPrintable(refusal ? refusal->reason : QString()));
        }

        for (int r = 0; r < stored.rows.size(); ++r) {
            const ReadRow &sent = stored.rows.at(r);
            const ReadRow &read = tables.value(block.file).rows.at(r);
            for (auto it = sent.cbegin(); it != sent.cend(); ++it) {
                const QString &column = it.key();
                QString expected = it.value();
                // A written column must read back as ReadBackValue derives it from the sent row.
                // Where it gives nothing, the marker must still be there. Any other column must
                // equal what was sent.
                if (block.written.contains(column))
                    expected = ReadBackValue(block.file, column, it.value(), sent).value_or(kUnread);
                // The message names the block, the row counted from 1, the column, and the sent,
                // read and expected values.
                QVERIFY2(read.value(column) == expected,
                         qPrintable(QStringLiteral("%1 row %2 %3: sent \"%4\", read \"%5\", expected \"%6\"")
                                        .arg(block.name)
                                        .arg(r + 1)
                                        .arg(column, it.value(), read.value(column), expected)));
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestReadRoundTrip)
#include "test_read_round_trip.moc"
