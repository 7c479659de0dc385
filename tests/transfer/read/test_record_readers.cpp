// The record blocks read back from a central: the requests as exact bytes,
// the reply items as exact bytes against the row values they give, and the
// malformed replies, which leave the row as it was and say why.

#include "site/central_models.h"
#include "site/selection_lists.h"
#include "site/table_catalogue.h"
#include "transfer/read/access_readers.h"
#include "transfer/read/automaton_clock_readers.h"
#include "transfer/read/input_output_readers.h"
#include "transfer/read/sector_keypad_readers.h"
#include "transfer/read/user_readers.h"
#include "transfer/send/block_rows.h"
#include "read_tables.h"

#include <QTest>

namespace {

// Pairs a block's request builder with a function that gives its table file for a model code.
// Fixed-name blocks pass captureless lambdas, which convert to this plain function pointer. Codes
// and badges pass wrappers whose file depends on the model.
struct Reader {
    // Turns a reading site and the current tables into every request of the block, in row order.
    ReadRequestBuilder build;
    // Takes the model code because the code and badge table files differ by model. Every other
    // block ignores it.
    QString (*file)(int modelCode);
};

// Adapts CodeTableFile to the int-to-QString pointer shape of Reader::file, so it can sit in the
// same map as the lambdas.
QString codeFile(int model)
{
    return CodeTableFile(model);
}
// Same adapter for the badge table file, which also depends on the model.
QString badgeFile(int model)
{
    return BadgeTableFile(model);
}

// The blocks by their list names.
const Reader &readerOf(const QString &block)
{
    // Built once, on the first call. The keys are the accented list names exactly as the test rows
    // spell them. The video zones read ENTREE.DBF, the same file as the inputs, so both blocks are
    // tested against the input rows.
    static const QHash<QString, Reader> readers{
        {"Entrées", {EntreeReadRequests, [](int) { return QStringLiteral("ENTREE.DBF"); }}},
        {"Sorties", {SortieReadRequests, [](int) { return QStringLiteral("SORTIE.DBF"); }}},
        {"Secteurs", {SecteurReadRequests, [](int) { return QStringLiteral("SECTEUR.DBF"); }}},
        {"Claviers", {ClavierReadRequests, [](int) { return QStringLiteral("CLAVIER.DBF"); }}},
        {"Paramétres", {ParametreReadRequests, [](int) { return QStringLiteral("PARAMETR.DBF"); }}},
        {"Codes", {CodeReadRequests, codeFile}},
        {"Familles", {FamilleReadRequests, [](int) { return QStringLiteral("FAMILLE.DBF"); }}},
        {"M.E.S automatique", {MesAutoReadRequests, [](int) { return QStringLiteral("MESAUTO.DBF"); }}},
        {"Badges", {BadgeReadRequests, badgeFile}},
        {"Lecteur Prox.", {ProxReadRequests, [](int) { return QStringLiteral("PROX.DBF"); }}},
        {"Zones vidéo", {ZoneVideoReadRequests, [](int) { return QStringLiteral("ENTREE.DBF"); }}},
        {"Automate", {AutomateReadRequests, [](int) { return QStringLiteral("AUTOMATE.DBF"); }}},
        {"Horloges", {HorlogeReadRequests, [](int) { return QStringLiteral("HORLOGE.DBF"); }}},
    };
    // constFind rather than value(): a missing name would otherwise yield a default Reader whose
    // two function pointers are null.
    const auto it = readers.constFind(block);
    // A misspelt block name in a data row throws here, so the row fails at once instead of calling
    // through a null pointer.
    if (it == readers.constEnd())
        throw std::logic_error("no block " + block.toStdString());
    // The reference points into the static map, so it stays valid after the call returns.
    return *it;
}

// The table of a block as read before it: the template rows up to the one
// keyed `key` (a key in none of them is given to the first row), or its
// first `position` rows where the rows have no key.
ReadTables tablesUpTo(const QString &file, const QString &key)
{
    // The file must name a catalogue table, because the pointer is used without a check.
    const CatalogueTable *catalogue = FindCatalogueTable(file);
    // The table starts with its file name and everything else empty. Only rows is filled here,
    // while the cut notes and value notes stay empty for decode to fill.
    ReadTable table{file, {}, {}, {}, {}};
    // indexOf gives -1 when the key is absent, which also happens for a key no catalogue row
    // carries.
    const qsizetype keyed = catalogue->keys().indexOf(key);
    // A key at position 2 gives last = 2, so template rows 0, 1 and 2 are built and the keyed row
    // is last. A missing key gives a single row.
    const int last = keyed >= 0 ? int(keyed) : 0;
    // Every row up to the keyed one is built, because requestOf counts requests from the start and
    // expects one group per row before it.
    for (int r = 0; r <= last; ++r) {
        const BlockRow row = TemplateRow(file, r);
        ReadRow read;
        // Copied column by column because the template gives a BlockRow while the reader tables
        // hold ReadRow values.
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            read.insert(it.key(), it.value());
        table.rows << read;
    }
    // Only when the key was not found and the table has a key column. The key is then written onto
    // the lone row, so a request is still built for it, as the "999" input row needs. A table
    // without a key column keeps its template row untouched.
    if (keyed < 0 && !catalogue->keyColumn.isEmpty())
        table.rows.first().insert(catalogue->keyColumn, key);
    // The result holds only this one file, so requestOf's tables.first() is this table.
    return {{file, table}};
}

// The request of the keyed row: the last row's `frame`th request (from 0).
ReadRequest requestOf(const QString &block, int model, const ReadTables &tables, int frame)
{
    // Builds the requests of all rows, for a site with the row's model, "307/xxx" and an empty
    // last member, then picks one of them out.
    const QList<ReadRequest> requests = readerOf(block).build({model, "307/xxx", {}}, tables);
    // Families and automatic arming give two requests per row, the settings first (frame 0) and
    // then the schedule (frame 1). Every other block gives one.
    const int perRow = block == u"Familles" || block == u"M.E.S automatique" ? 2 : 1;
    const int rows = int(tables.first().rows.size());
    // The keyed row is the last, so its group starts after (rows - 1) groups. For example, three
    // family rows and frame 1 give (3 - 1) * 2 + 1 = 5. This assumes the builder made a request
    // for every earlier row.
    return requests.at((rows - 1) * perRow + frame);
}

QByteArray hex(const char *text)
{
    // QByteArray::fromHex skips characters that are not hex digits, so the spaces in the expected
    // payloads and items are only for reading.
    return QByteArray::fromHex(text);
}

// Reply items written as hex, one item per string.
QByteArrayList items(std::initializer_list<const char *> hexItems)
{
    // Each string becomes one reply item, so an item boundary is where a string ends, never where
    // a space falls. An empty string gives an empty item, which the "empty item" rows rely on.
    QByteArrayList list;
    for (const char *item : hexItems)
        list << hex(item);
    return list;
}

// A schedule item: index and letter (or index alone), the given slots, the
// others empty (F0 FF FF).
QByteArray scheduleItem(const char *head, const QByteArray &slotBytes)
{
    // The slot part always counts from after the head, whatever the head's length.
    QByteArray item = hex(head) + slotBytes;
    // Pads 3 bytes at a time until the slot part holds 60 bytes. For example, head "1368" (2
    // bytes) plus one 3-byte slot is 5 bytes, and 19 fillers bring it to 62. Slot bytes that are
    // not a multiple of 3 would overshoot the 60.
    while (item.size() < hex(head).size() + 60)
        item += hex("f0ffff");
    return item;
}

// "COLUMN=value" for every column the reply changes.
QStringList changesOf(const ReadRow &before, const ReadRow &after)
{
    // Walks only the columns of the row after decode. A column whose value stays equal, or a new
    // column whose value is empty, is not listed, because before.value() gives an empty string for
    // an absent column.
    QStringList changes;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (before.value(it.key()) != it.value())
            changes << it.key() + "=" + it.value();
    return changes;
}

} // namespace

// requests checks the bytes sent for one row. replies feeds reply items back into the same request
// and checks the row and notes. rowsWithoutRequest checks the rows that give no request at all.
class TestRecordReaders : public QObject {
    Q_OBJECT

private slots:
    // QTest pairs each x_data slot with the slot x and runs x once per row it adds.
    void requests_data();
    void requests();
    void replies_data();
    void replies();
    void rowsWithoutRequest();
};

void TestRecordReaders::requests_data()
{
    // The list name of the block, as readerOf knows it.
    QTest::addColumn<QString>("block");
    // The model code passed to the site and to the file lookup.
    QTest::addColumn<int>("model");
    // The key of the row to ask. It becomes the last row of the built table.
    QTest::addColumn<QString>("key");
    // Which request of that row to check, counted from 0.
    QTest::addColumn<int>("frame");
    // The whole payload expected for that request.
    QTest::addColumn<QByteArray>("payload");

    QTest::newRow("input 013") << "Entrées" << 2 << "013" << 0
                               << hex("0a751a66 0a751a64 0a751a63 0a751a65 0a751a70 0a751a73 0a751a67 0a751a74 "
                                      "0a751a72");
    // The key is in no catalogue row, so it is written onto the first template row. The request
    // must still come out, and its record must be "999".
    QTest::newRow("input in no code") << "Entrées" << 2 << "999" << 0
                                      << hex("0a759066 0a759064 0a759063 0a759065 0a759070 0a759073 0a759067 "
                                             "0a759074 0a759072");
    QTest::newRow("output 158") << "Sorties" << 3 << "158" << 0
                                << hex("0a768d66 0a768d6d 0a768d74 0a768d70 0a768d73 0a768d63");
    // The 7411 is sent an 'r' item that is not asked back.
    QTest::newRow("output 001 on a 7411") << "Sorties" << 4 << "001" << 0
                                          << hex("0a761066 0a76106d 0a761074 0a761070 0a761073 0a761063");
    QTest::newRow("sector 3") << "Secteurs" << 2 << "SECTEUR 3" << 0
                              << hex("0a7a1276 0a7a1264 0a7a1265 0a7a1273 0a7a1263");
    QTest::newRow("keypad 7 on a 7420") << "Claviers" << 2 << "Clavier 7" << 0
                                        << hex("0a7b1762 0a7b1765 0a7b1761 0a7b1773");
    // Asked with an empty key, so the record compared at the end of requests() is empty too.
    QTest::newRow("parameters") << "Paramétres" << 2 << "" << 0 << hex("0a7c62 0a7c74");
    QTest::newRow("code 001") << "Codes" << 2 << "001" << 0
                              << hex("0a771063 0a771064 0a771066 0a771074 0a77106d");
    QTest::newRow("code 100") << "Codes" << 3 << "100" << 0
                              << hex("0a777363 0a777364 0a777366 0a777374 0a77736d");
    // This row and the next ask the same family row. Frame 0 is its settings request and frame 1
    // its schedule request.
    QTest::newRow("family 4, settings") << "Familles" << 3 << "Famille 4" << 0
                                        << hex("0a781364 0a781374 0a781372 0a781363 0a781373 0a781376");
    QTest::newRow("family 4, schedule") << "Familles" << 3 << "Famille 4" << 1 << hex("0a781368");
    QTest::newRow("automatic arming 2, settings") << "M.E.S automatique" << 2 << "MES automatique S2" << 0
                                                  << hex("0a791176 0a791161 0a791170 0a791164");
    QTest::newRow("automatic arming 2, schedule") << "M.E.S automatique" << 2 << "MES automatique S2" << 1
                                                  << hex("0a791168");
    QTest::newRow("badge 001") << "Badges" << 2 << "001" << 0 << hex("0a811064 0a811062 0a811066 0a811065");
    QTest::newRow("reader 3") << "Lecteur Prox." << 3 << "Lecteur proximité 3" << 0
                              << hex("0a821370 0a821372 0a82136c 0a821373 0a821362 0a821367 0a821361 0a821374");
    QTest::newRow("video zone of input 072") << "Zones vidéo" << 3 << "072" << 0 << hex("0a83497a");
    // The first and last steps, so both ends of the step range are built.
    QTest::newRow("automaton step 1") << "Automate" << 2 << "Pas 01" << 0 << hex("0a8810");
    QTest::newRow("automaton step 32") << "Automate" << 2 << "Pas 32" << 0 << hex("0a882f");
    QTest::newRow("clock 2") << "Horloges" << 2 << "Horloge 2" << 0 << hex("0a8911");
}

void TestRecordReaders::requests()
{
    QFETCH(QString, block);
    QFETCH(int, model);
    QFETCH(QString, key);
    QFETCH(int, frame);
    QFETCH(QByteArray, payload);
    // The file is resolved per row, because for codes and badges it follows the model.
    const ReadTables tables = tablesUpTo(readerOf(block).file(model), key);
    const ReadRequest request = requestOf(block, model, tables, frame);
    // Compared as spaced hex so that a failure prints readable bytes on both sides.
    QCOMPARE(request.payload.toHex(' '), payload.toHex(' '));
    // The request carries the key of the row it was built from.
    QCOMPARE(request.record, key);
}

void TestRecordReaders::replies_data()
{
    // The same first four columns as the request rows, so each reply goes through the same
    // tablesUpTo and requestOf path.
    QTest::addColumn<QString>("block");
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("frame");
    // The reply as a list of items, each item one byte array.
    QTest::addColumn<QByteArrayList>("reply");
    // The columns the reply changes, "COLUMN=value", the texts cut to their
    // column, "cut: " and the note, and the values outside the program's
    // tables and ranges: "kept: " and the note, "changed: ", the note and
    // the byte sent back, "not kept: " or "value refused: ", the note and
    // the bytes received; or, for a refused reply,
    // "refused: " and a part of the reason.
    QTest::addColumn<QStringList>("outcome");

    // Converts the UTF-8 literals so the accented block names match the readerOf keys. Frame
    // defaults to 0, so settings rows need not give it.
    const auto row = [](const char *name, const char *block, int model, const char *key, const QByteArrayList &reply,
                        const QStringList &outcome, int frame = 0) {
        QTest::newRow(name) << QString::fromUtf8(block) << model << QString::fromUtf8(key) << frame << reply
                            << outcome;
    };
    // Makes the single-entry outcome that replies() takes as an expected refusal.
    const auto refused = [](const char *reason) { return QStringList{QStringLiteral("refused: ") + reason}; };
    // Passed through qPrintable, whose buffer lasts to the end of the full expression. That is
    // long enough, because refused copies it into a QString at once.
    const QString shortItem = "est incomplet";
    // Part of the refusal text for an item whose index is not the asked row's.
    const char *otherRecord = "porte sur un autre enregistrement";

    // Inputs (index 0x1A for "013").
    row("input, whole reply", "Entrées", 2, "013",
        items({"1a66 14", "1a64 456e7472e965", "1a63 4f", "1a65 4e", "1a70 4e", "1a73 3312", "1a67 4f4e4f4e",
               "1a74 14", "1a72 30303330"}),
        {"FONCTION=04 24/24H", "DESCRIPTIF=Entrée", "CARIL=O", "EXCL=N", "PART=N", "SP=3", "ZS=2", "S1=O", "S3=O",
         "ETAT=NO", "RET=0030"});
    // Two items with the same letter: the later overwrites the earlier, so only one FONCTION
    // change is expected.
    row("input function first and last", "Entrées", 2, "013", items({"1a66 11", "1a66 23"}),
        {"FONCTION=19 INUTILISEE"});
    row("input sector without zone", "Entrées", 2, "013", items({"1a73 32"}), {"SP=2"});
    row("input sectors of a 7440", "Entrées", 3, "013", items({"1a67 4e4e4e4e4f4f4f4f"}),
        {"S5=O", "S6=O", "S7=O", "S8=O"});
    // An empty reply is accepted and changes nothing.
    row("input, no item of the block", "Entrées", 2, "013", {}, {});
    // An item with an unknown letter is skipped without refusing the reply, and the item after it
    // still applies.
    row("input, unknown letter passed over", "Entrées", 2, "013", items({"1a7a 11", "1a74 12"}), {"ETAT=EO"});
    row("input description cut to its column", "Entrées", 2, "013",
        items({"1a64 414243444546474849505152535455565758", "1a74 12"}),
        {"DESCRIPTIF=ABCDEFGHIPQRSTUV", "ETAT=EO", "cut: Descriptif (013)"});
    // A byte outside a field's table is kept as the central holds it, and noted.
    row("input function below its table", "Entrées", 2, "013", items({"1a66 10"}),
        {"FONCTION=#10", "kept: FONCTION (013)"});
    // Kept, but a send refuses a byte below 0x10.
    row("input function 0x0F", "Entrées", 2, "013", items({"1a66 0f"}), {"FONCTION=#0F", "changed: FONCTION (013) -> "});
    row("input function past its table", "Entrées", 2, "013", items({"1a66 24"}),
        {"FONCTION=#24", "kept: FONCTION (013)"});
    // A later good value replaces the kept one, and the note of the earlier value goes with it.
    row("input function past its table, then answered again", "Entrées", 2, "013", items({"1a66 24", "1a66 12"}),
        {"FONCTION=02 TEMPORISEE"});
    // The value byte is the first; a byte after it is not read.
    row("input function of two bytes", "Entrées", 2, "013", items({"1a66 1412"}), {"FONCTION=04 24/24H"});
    // A letter with no value byte after it refuses the whole reply.
    row("input function without byte", "Entrées", 2, "013", items({"1a66"}), refused(qPrintable(shortItem)));
    // A column of two characters keeps the byte as its character.
    row("input wiring past its table", "Entrées", 2, "013", items({"1a66 11", "1a74 15"}),
        {QStringLiteral("ETAT=\x15"), "kept: ETAT (013)"});
    // A blank is kept as an empty column, which goes as any text outside the
    // table.
    row("input wiring blank", "Entrées", 2, "013", items({"1a74 20"}), {"ETAT= ", "changed: ETAT (013) -> 15"});
    // A central of more sectors than the model's: the model's flags come first.
    row("input sectors of a 7420, eight bytes", "Entrées", 2, "013", items({"1a67 4f4e4f4e4f4f4f4f"}),
        {"S1=O", "S3=O"});
    row("input sectors of a 7440, four bytes", "Entrées", 3, "013", items({"1a67 4f4f4f4f"}),
        refused("le champ « S1..S8 » est incomplet"));
    // The byte after sector and zone is not read, and it causes no refusal.
    row("input sector item of three bytes", "Entrées", 2, "013", items({"1a73 341213"}), {"SP=4", "ZS=2"});
    // Below its range, as the central holds it; a zone of three characters
    // does not fit its column, which keeps its own.
    row("input zone below its range", "Entrées", 2, "013", items({"1a73 310f"}), {"ZS=-1", "kept: ZS (013)"});
    row("input zone -9", "Entrées", 2, "013", items({"1a73 3107"}), {"ZS=-9", "kept: ZS (013)"});
    // The column keeps its template value and the received byte is noted in hex.
    row("input zone -11", "Entrées", 2, "013", items({"1a73 3105"}), {"not kept: ZS (013) 05"});
    row("input zone wider than its column", "Entrées", 2, "013", items({"1a73 31ff"}),
        {"not kept: ZS (013) ff"});
    // A control byte is stored as the central holds it.
    row("input description with a control byte", "Entrées", 2, "013", items({"1a64 41014243"}),
        {"DESCRIPTIF=A\x01" "BC"});
    row("input flag that is a control byte", "Entrées", 2, "013", items({"1a63 1f"}), {"CARIL=\x1f"});
    // The first item is valid, yet one item of another record refuses the whole reply, so its
    // change is not applied either.
    row("input item of another record", "Entrées", 2, "013", items({"1a66 11", "1b74 11"}), refused(otherRecord));
    row("input unknown letter of another record", "Entrées", 2, "013", items({"1b7a 11"}), refused(otherRecord));
    // An item shorter than index plus letter is refused.
    row("input item holding only its index", "Entrées", 2, "013", items({"1a"}), refused("incomplet"));
    // The empty item comes from the empty hex string and is refused in the same way.
    row("input empty item", "Entrées", 2, "013", items({""}), refused("incomplet"));

    // Outputs (index 0x10 for "001").
    row("output, whole reply", "Sorties", 2, "001",
        items({"1066 3b", "106d 4d", "1074 10", "1070 10", "1073 4e4f4e4f", "1063 49111210"}),
        {"FONCTION=43 INUTILISEE", "MODE=Mémorisée", "ETAT=NEG", "S1=N", "S3=N", "C2=M", "C3=A", "C4="});
    row("output mode of another letter", "Sorties", 2, "001", items({"106d 54", "1070 11"}), {"MODE=Temporisée"});
    row("output delay", "Sorties", 2, "001", items({"1074 ff"}), {"TEMP=240"});
    row("output conditions of a 7440", "Sorties", 3, "001", items({"1063 1311121049494949"}),
        {"C2=M", "C3=A", "C4="});
    row("output function past its table", "Sorties", 2, "001", items({"1066 3c"}),
        {"FONCTION=#3C", "kept: FONCTION (001)"});
    row("output condition past its table", "Sorties", 2, "001", items({"1063 49111214"}),
        {"C2=M", "C3=A", QStringLiteral("C4=\x14"), "kept: C4 (001)"});
    // Kept as its character, which the send takes for a condition.
    row("output condition letter M", "Sorties", 2, "001", items({"1063 4d114910"}),
        {"C1=M", "C2=M", "C4=", "changed: C1 (001) -> 11"});
    row("output conditions of a 7440, four bytes", "Sorties", 3, "001", items({"1063 49111210"}),
        refused("le champ « Condition par Secteur » est incomplet"));
    row("output sectors and conditions of a 7420, eight bytes", "Sorties", 2, "001",
        items({"1073 4e4f4e4f4f4f4f4f", "1063 49111210 11111111"}), {"S1=N", "S3=N", "C2=M", "C3=A", "C4="});
    row("output delay below its range", "Sorties", 2, "001", items({"1074 0e"}), {"TEMP=-1", "kept: TEMP (001)"});
    // A byte of the frame's own: kept, but no send gives it back.
    row("output delay lowest", "Sorties", 2, "001", items({"1074 01"}), {"TEMP=-14", "changed: TEMP (001) -> "});

    // Sectors (index 0x11 for "SECTEUR 2").
    row("sector, whole reply", "Secteurs", 2, "SECTEUR 2",
        items({"1176 4f", "1164 4a6f7572", "1165 10", "1173 0f", "1163 11124913"}),
        {"VAL_SECT=O", "NOM=Jour", "TEMPO_ENT=1", "TEMPO_SORT=0", "C1=Marche", "C2=Arrêt"});
    // Only C1 to C4 change here, so the reader writes no more conditions than the model has.
    row("sector conditions of a 7420 leave C5..C8", "Secteurs", 2, "SECTEUR 2", items({"1163 10101010"}),
        {"C1=", "C2=", "C3=", "C4="});
    row("sector name cut to its column", "Secteurs", 2, "SECTEUR 2",
        items({"1164 3132333435363738393031323334353637383930"}), {"NOM=1234567890123456", "cut: Nom (SECTEUR 2)"});
    // A second byte after the validity is passed over, and the next item still applies.
    row("sector validity of two bytes", "Secteurs", 2, "SECTEUR 2", items({"1176 4f4e", "1164 4a6f7572"}),
        {"VAL_SECT=O", "NOM=Jour"});
    // A letter this block does not read is skipped like an unknown one.
    row("sector, a letter the block does not read", "Secteurs", 2, "SECTEUR 2", items({"1176 4f", "1178 4f4e"}),
        {"VAL_SECT=O"});
    row("sector condition past its table", "Secteurs", 2, "SECTEUR 2", items({"1163 11124914"}),
        {"C1=Marche", "C2=Arrêt", "C4=#14", "kept: C4 (SECTEUR 2)"});
    row("sector conditions of a 7440, four bytes", "Secteurs", 3, "SECTEUR 2", items({"1163 11124913"}),
        refused("le champ « Condition par Secteur » est incomplet"));
    row("sector conditions of a 7420, eight bytes", "Secteurs", 2, "SECTEUR 2", items({"1163 11124913 11111111"}),
        {"C1=Marche", "C2=Arrêt"});
    row("sector delay below its range", "Secteurs", 2, "SECTEUR 2", items({"1165 0e", "1173 01"}),
        {"TEMPO_ENT=-1", "TEMPO_SORT=-14", "kept: TEMPO_ENT (SECTEUR 2)", "changed: TEMPO_SORT (SECTEUR 2) -> "});

    // Keypads (index 0x17 for "Clavier 7").
    row("keypad, whole reply", "Claviers", 3, "Clavier 7",
        items({"1762 4e", "1765 11", "1761 4f", "1773 4e4e4e4e4f4f4f4f"}),
        {"BUZZER=NON", "ECLAIRAGE=NON", "S1=N", "S5=O", "S6=O", "S7=O", "S8=O"});
    // The row of Clavier 1 is asked here, so a different index from the Clavier 7 rows.
    row("keypad sectors of a 7420, eight bytes", "Claviers", 2, "Clavier 1", items({"1173 4e4e4e4e4f4f4f4f"}),
        {"S1=N"});
    row("keypad sectors of a 7440, four bytes", "Claviers", 3, "Clavier 1", items({"1173 4e4e4e4e"}),
        refused("le champ « Secteurs » est incomplet"));

    // Parameters: no record index.
    row("parameters", "Paramétres", 2, "", items({"62 47415244452047454e4552414c45204e4f5244", "74 30363030"}),
        {"BANNIERE=GARDE GENERALE N", "TP_EDF=0600", "cut: Libellé bannière"});
    row("parameters banner with a control byte", "Paramétres", 2, "", items({"62 4102"}), {"BANNIERE=A\x02"});
    // The empty item is refused here too, even though this block has no record index.
    row("parameters empty item", "Paramétres", 2, "", items({""}), refused("incomplet"));

    // Codes (index 0x10 for "001"). A refusal never names a code.
    row("code, whole reply", "Codes", 2, "001",
        items({"1063 313233343536", "1064 4d617274696e", "1066 32", "1074 4f", "106d 4d"}),
        {"CODE=123456", "NOM=Martin", "FAMILLE=2", "CONT=O", "DROIT=M"});
    // The control byte stays inside the stored code as received.
    row("code with a control byte", "Codes", 2, "001", items({"1063 3132330734"}), {"CODE=123\x07" "4"});
    row("code family of two bytes", "Codes", 2, "001", items({"1066 3231"}), {"FAMILLE=2"});

    // Families (index 0x13 for "Famille 4"), then their schedule.
    row("family settings", "Familles", 3, "Famille 4",
        items({"1364 4e756974", "1374 13", "1372 13", "1363 4f", "1373 4f4f4f4f4e4e4e4e", "1376 11"}),
        {"NOM=Nuit", "DROIT=Modification", "REST_MES=A.temp", "CHOIX_SECT=O", "S2=O", "S3=O", "S4=O",
         "VAL_HORL=O"});
    // The expected outcome is empty: after both items the row equals the template row, and no
    // value is noted.
    row("family restriction of another byte", "Familles", 2, "Famille 4", items({"1372 11", "1372 10"}),
        {});
    row("family right past its table", "Familles", 2, "Famille 4", items({"1374 14"}),
        {"DROIT=#14", "kept: DROIT (Famille 4)"});
    // Any byte: the character of byte + 0x3E.
    row("family time restriction past Q", "Familles", 2, "Famille 4", items({"1376 14"}), {"VAL_HORL=R"});
    row("family time restriction below N", "Familles", 2, "Famille 4", items({"1376 0f"}), {"VAL_HORL=M"});
    row("family sectors of a 7420, eight bytes", "Familles", 2, "Famille 4", items({"1373 4e4f4f4f4f4f4f4f"}),
        {"S1=N", "S2=O", "S3=O", "S4=O"});
    // The schedule rows give frame 1 explicitly, because the reply goes to the row's second
    // request.
    QTest::newRow("family schedule")
        << "Familles" << 3 << "Famille 4" << 1 << QByteArrayList{scheduleItem("1368", hex("1280c5 f3ffff"))}
        << QStringList{"J1=Lundi", "E1=OUI", "H1=00h45"};
    // A day nibble naming no day is kept as it; a time stops at its first
    // nibble 0xF; any other nibble is a digit.
    QTest::newRow("family schedule with day 0")
        << "Familles" << 3 << "Famille 4" << 1 << QByteArrayList{scheduleItem("1368", hex("1280c5 01ffff"))}
        << QStringList{"J1=Lundi", "E1=OUI", "H1=00h45", "J2=#00", "E2=NON", "changed: J2 (Famille 4) -> "};
    QTest::newRow("family schedule with day 8")
        << "Familles" << 3 << "Famille 4" << 1 << QByteArrayList{scheduleItem("1368", hex("1280c5 82ffff 0fffff"))}
        << QStringList{"J1=Lundi", "E1=OUI", "H1=00h45", "J2=#08", "E2=OUI", "J3=#00", "kept: J2 (Famille 4)",
                       "kept: J3 (Famille 4)"};
    QTest::newRow("family schedule with a time cut short")
        << "Familles" << 3 << "Famille 4" << 1 << QByteArrayList{scheduleItem("1368", hex("1288fa"))}
        << QStringList{"J1=Lundi", "E1=OUI", "H1=08h"};
    QTest::newRow("family schedule past 23h59")
        << "Familles" << 3 << "Famille 4" << 1 << QByteArrayList{scheduleItem("1368", hex("12a4e0"))}
        << QStringList{"J1=Lundi", "E1=OUI", "H1=24h60"};
    // One byte past the 60 slot bytes is accepted and not read.
    QTest::newRow("family schedule of 61 bytes")
        << "Familles" << 3 << "Famille 4" << 1 << QByteArrayList{scheduleItem("1368", hex("1280c5")) + hex("12")}
        << QStringList{"J1=Lundi", "E1=OUI", "H1=00h45"};
    // The slot part is one byte short of 60, and the reply is refused.
    QTest::newRow("family schedule of 59 bytes")
        << "Familles" << 3 << "Famille 4" << 1 << QByteArrayList{scheduleItem("1368", {}).chopped(1)}
        << refused(qPrintable(shortItem));

    // Automatic arming (index 0x11 for "MES automatique S2").
    row("automatic arming settings", "M.E.S automatique", 2, "MES automatique S2",
        items({"1176 4f", "1161 4f", "1170 17", "1164 10"}),
        {"VAL_HOR=O", "MES_FORC=O", "PREAVIS=7", "DIFFERE=1"});
    // The first item sets a value equal to the template's, so only DIFFERE is listed.
    row("automatic arming delay 0x15", "M.E.S automatique", 2, "MES automatique S2", items({"1170 15", "1164 15"}),
        {"DIFFERE=5"});
    row("automatic arming delay below its range", "M.E.S automatique", 2, "MES automatique S2",
        items({"1170 0f", "1164 01"}),
        {"PREAVIS=-1", "DIFFERE=-15", "kept: PREAVIS (MES automatique S2)", "changed: DIFFERE (MES automatique S2) -> "});
    QTest::newRow("automatic arming schedule")
        << "M.E.S automatique" << 2 << "MES automatique S2" << 1
        << QByteArrayList{scheduleItem("1168", hex("1280c5"))} << QStringList{"J1=Lundi", "E1=Arrêt", "H1=00h45"};

    // Badges (index 0x10 for "001").
    row("badge, whole reply", "Badges", 2, "001",
        items({"1064 4475706f6e74", "1062 3030303132333435", "1066 33", "1065 333131323234"}),
        {"NOM=Dupont", "BADGE=00012345", "FAMILLE=3", "EXPIRE=20241231"});
    // No date: refused, the expiry left as it was, the rest of the record read.
    row("badge expiry 31 February", "Badges", 2, "001", items({"1064 4475706f6e74", "1065 333130323234"}),
        {"NOM=Dupont", "value refused: EXPIRE (001) 333130323234"});
    row("badge expiry of five digits", "Badges", 2, "001", items({"1065 3331313232"}),
        {"value refused: EXPIRE (001) 3331313232"});

    // Proximity readers (index 0x13 for "Lecteur proximité 3").
    row("reader, whole reply", "Lecteur Prox.", 2, "Lecteur proximité 3",
        items({"1370 1e1a4f4e", "1372 12", "136c 10", "1373 13", "1362 41", "1367 1a", "1361 4f", "1374 4e4f4f4f"}),
        {"CP_RET=15", "CP_AL=10", "FORCE=OUI", "RELAIS=2", "SECOURS=Badge mémorisé", "BADGE=A", "LG=10",
         "SAS=OUI", "S1=N", "S2=O", "S3=O", "S4=O"});
    // Four items and no change expected: the row ends as the template left it, with no note.
    row("reader free access and fallback of other bytes", "Lecteur Prox.", 2, "Lecteur proximité 3",
        items({"136c 12", "1373 12", "136c 17", "1373 10"}), {});
    row("reader passage of three bytes", "Lecteur Prox.", 2, "Lecteur proximité 3", items({"1370 1e1a4f"}),
        refused("le champ « Contact de porte, Autorisation passage » est incomplet"));
    row("reader sectors of a 7440, four bytes", "Lecteur Prox.", 3, "Lecteur proximité 3", items({"1374 4e4f4f4f"}),
        refused("le champ « Secteurs » est incomplet"));
    row("reader sectors of a 7420, eight bytes", "Lecteur Prox.", 2, "Lecteur proximité 3",
        items({"1374 4e4f4f4f 4e4e4e4e"}), {"S1=N", "S2=O", "S3=O", "S4=O"});

    // Video zones (index 0x49 for input "072").
    row("video zone", "Zones vidéo", 3, "072", items({"497a 15"}), {"ZV=5"});
    row("video zone wider than its column", "Zones vidéo", 3, "072", items({"497a 74"}), {"not kept: ZV (072) 74"});
    row("video zone below its range", "Zones vidéo", 3, "072", items({"497a 0e"}), {"ZV=-2", "kept: ZV (072)"});
    // A field written again by a later item: only what the row holds is noted.
    row("video zone not kept, then answered again", "Zones vidéo", 3, "072", items({"497a 74", "497a 15"}), {"ZV=5"});
    // The reverse order: the row keeps the first value, and the later refused byte is the one
    // noted.
    row("video zone answered again, then not kept", "Zones vidéo", 3, "072", items({"497a 0e", "497a 74"}),
        {"ZV=-2", "not kept: ZV (072) 74"});
    // An index of another input refuses the reply.
    row("video zone of another input", "Zones vidéo", 3, "072", items({"487a 15"}), refused(otherRecord));

    // Automaton steps (index 0x10 for the first row): no letter.
    row("automaton step", "Automate", 2, "Pas 01", items({"10 112a121117 11 303330"}),
        {"EVENEMENT=Entrée", "NUM_EV=032", "CONDITION=OFF", "ACTION=Sortie", "NUM_ACT=011", "MODE=ON", "TEMPO=030"});
    row("automaton user code number", "Automate", 2, "Pas 01", items({"10 131c10101010 303030"}),
        {"EVENEMENT=Code utilisat.", "NUM_EV=012"});
    row("automaton number 0 leaves the stored one", "Automate", 2, "Pas 01", items({"10 131010101010 303030"}),
        {"EVENEMENT=Code utilisat."});
    row("automaton numbers below their range", "Automate", 2, "Pas 01", items({"10 130f10100110 303030"}),
        {"EVENEMENT=Code utilisat.", "NUM_EV=-01", "NUM_ACT=-15", "kept: NUM_EV (Pas 01)",
         "changed: NUM_ACT (Pas 01) -> "});
    row("automaton input excluded", "Automate", 2, "Pas 01", items({"10 101010141110 303030"}),
        {"ACTION=Exclus. entrée", "NUM_ACT=001"});
    row("automaton event past its table", "Automate", 2, "Pas 01", items({"10 181010101010 303030"}),
        {"EVENEMENT=#18", "kept: EVENEMENT (Pas 01)"});
    row("automaton input past its table", "Automate", 2, "Pas 01", items({"10 119110101010 303030"}),
        {"EVENEMENT=Entrée", "NUM_EV=#91", "kept: NUM_EV (Pas 01)"});
    row("automaton mode past its table", "Automate", 2, "Pas 01", items({"10 101010101013 303030"}),
        {"MODE=#13", "kept: MODE (Pas 01)"});
    // A step cut before its last field refuses the reply, naming the field group.
    row("automaton step of five bytes", "Automate", 2, "Pas 01", items({"10 1010101010"}),
        refused("le champ « EVENEMENT..MODE » est incomplet"));
    // The same bytes under the next row's index are refused as another record.
    row("automaton step of another row", "Automate", 2, "Pas 01", items({"11 101010101010 303030"}),
        refused(otherRecord));

    // Clocks (index 0x11 for the second row).
    QTest::newRow("clock") << "Horloges" << 2 << "Horloge 2" << 0
                           << QByteArrayList{scheduleItem("11 4f", hex("1188b0 f0ffff 729280"))}
                           << QStringList{"VAL_HOR=O", "J1=Lundi", "E1=ON", "H1=08h30", "J3=Dimanche", "E3=OFF",
                                          "H3=12h00"};
    // The item is one byte short after the index and validity, and it is refused.
    QTest::newRow("clock of 60 bytes") << "Horloges" << 2 << "Horloge 2" << 0
                                       << QByteArrayList{scheduleItem("11 4f", {}).chopped(1)}
                                       << refused(qPrintable(shortItem));
    QTest::newRow("clock with a day 9 and an hour 0xEF")
        << "Horloges" << 2 << "Horloge 2" << 0 << QByteArrayList{scheduleItem("11 4f", hex("91efb0"))}
        << QStringList{"VAL_HOR=O", "J1=#09", "E1=ON", "H1=6", "kept: J1 (Horloge 2)"};
    // An item holding only the index is refused on the first field after it.
    QTest::newRow("clock without bytes") << "Horloges" << 2 << "Horloge 2" << 0 << items({"11"})
                                         << refused("le champ « Valide horloge » est incomplet");
}

void TestRecordReaders::replies()
{
    QFETCH(QString, block);
    QFETCH(int, model);
    QFETCH(QString, key);
    QFETCH(int, frame);
    QFETCH(QByteArrayList, reply);
    QFETCH(QStringList, outcome);

    // The file follows the model for codes and badges, so it is resolved before the tables are
    // built.
    const QString file = readerOf(block).file(model);
    ReadTables tables = tablesUpTo(file, key);
    // A copy taken before decode, which writes into tables in place. Every comparison below is
    // against this copy.
    const ReadTables before = tables;
    const ReadRequest request = requestOf(block, model, tables, frame);
    // An empty optional means the reply was taken. Otherwise it says why the reply was not taken.
    const std::optional<ReplyRefusal> refusal = request.decode(reply, tables);

    // A refusal is expected only when the outcome is a single "refused: " entry.
    if (outcome.size() == 1 && outcome.first().startsWith("refused: ")) {
        QVERIFY2(refusal, "the reply was taken");
        // mid(9) drops the 9 characters of "refused: " and keeps the expected part of the reason.
        QVERIFY2(refusal->reason.contains(outcome.first().mid(9)), qPrintable(refusal->reason));
        // Every reason begins with the block's list name.
        QVERIFY2(refusal->reason.startsWith(block), qPrintable(refusal->reason));
        // The asked key is quoted in the reason unless it is empty, as for the parameters.
        if (!key.isEmpty())
            QVERIFY2(refusal->reason.contains(QStringLiteral("« %1 »").arg(key)), qPrintable(refusal->reason));
        // No secret, nor any other received text, in the reason.
        QVERIFY2(!refusal->reason.contains("123"), qPrintable(refusal->reason));
        // A refused reply leaves every row of the table as it was, not just the asked one.
        QCOMPARE(tables.value(file).rows, before.value(file).rows);
        return;
    }
    // On an unexpected refusal, the failure message shows its reason.
    QVERIFY2(!refusal, refusal ? qPrintable(refusal->reason) : "");
    // Only the asked row, the last one, is diffed here.
    QStringList changes = changesOf(before.value(file).rows.last(), tables.value(file).rows.last());
    // Each cut note is expected with the "cut: " prefix.
    for (const QString &note : tables.value(file).cut)
        changes << QStringLiteral("cut: ") + note;
    // NoteOf gives each noted value in the same form the outcome column lists.
    for (const ReadValue &value : tables.value(file).values)
        changes << NoteOf(value);
    // Both lists are sorted, so neither column order nor note order matters.
    changes.sort();
    outcome.sort();
    QCOMPARE(changes, outcome);
    // The rows before it are not touched.
    QCOMPARE(tables.value(file).rows.mid(0, tables.value(file).rows.size() - 1),
             before.value(file).rows.mid(0, before.value(file).rows.size() - 1));
}

// A keypad or reader table that the step did not open has no row to ask;
// code and badge rows whose number makes no index byte are not asked.
void TestRecordReaders::rowsWithoutRequest()
{
    // The same model and site text as the data rows, with an empty last member.
    const ReadingSite site{2, "307/xxx", {}};
    // Empty tables give no keypad, reader or parameter rows, so no request.
    QVERIFY(ClavierReadRequests(site, {}).isEmpty());
    QVERIFY(ProxReadRequests(site, {}).isEmpty());
    QVERIFY(ParametreReadRequests(site, {}).isEmpty());

    // Three rows, keys "001" up to "003", from the model-2-style code file.
    ReadTables codes = tablesUpTo("CODE_20.DBF", "003");
    // Rows 1 and 2 get numbers that give no index byte, one out of range and one not a number.
    codes["CODE_20.DBF"].rows[1].insert("NUM", "241");
    codes["CODE_20.DBF"].rows[2].insert("NUM", "x");
    const QList<ReadRequest> requests = CodeReadRequests(site, codes);
    // Only row 0 remains asked, so the two bad rows are dropped rather than refused.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().record, QStringLiteral("001"));
}

// A main with no GUI, which runs the three slots. The moc include is needed because Q_OBJECT is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestRecordReaders)
#include "test_record_readers.moc"
