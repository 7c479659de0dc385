// The block encoders on rows of the site tables: the worked frames, the
// edge cases of each block, and the values that are refused or left out.

#include "block_rows.h"
#include "link/frame_recorder.h"
#include "transfer/send/access_blocks.h"
#include "transfer/send/automaton_clock_blocks.h"
#include "transfer/send/config_block.h"
#include "transfer/send/config_frame.h"
#include "transfer/send/input_output_blocks.h"
#include "transfer/send/sector_keypad_blocks.h"
#include "transfer/send/transmitter_block.h"
#include "transfer/send/user_blocks.h"

#include <QTest>

#include <functional>

namespace {

// These sites differ only in their first value, the model. The cases below show kFourSectors
// encoding four sector flags, kEightSectors and kModel6 eight, and kModel5 four. kModel4 ends
// outputs with an 'r' item, and kModel2 takes four readers.
const SendingSite kFourSectors{1, QStringLiteral("307/xxx")};  // 7410
const SendingSite kEightSectors{3, QStringLiteral("307/xxx")}; // 7440
const SendingSite kModel4{4, QStringLiteral("307/xxx")};       // 7411, 7412
const SendingSite kModel5{5, QStringLiteral("307/xxx")};       // 7421
const SendingSite kModel6{6, QStringLiteral("307/xxx")};       // 7441
const SendingSite kModel2{2, QStringLiteral("307/xxx")};       // 7420

QByteArray hex(const char *text)
{
    // fromHex skips any character that is not a hexadecimal digit, so the expected frames below
    // can be spaced out by item.
    return QByteArray::fromHex(text);
}

QByteArray repeated(const QByteArray &bytes, int times)
{
    return bytes.repeated(times);
}

// Sets the day Jn, state En and time Hn of slot n. The row is taken by value and moved into With,
// so calls can nest, as in familySchedule.
BlockRow schedule(BlockRow row, int slot, const QString &day, const QString &state, const QString &time)
{
    return With(std::move(row), {{QStringLiteral("J%1").arg(slot), day},
                                 {QStringLiteral("E%1").arg(slot), state},
                                 {QStringLiteral("H%1").arg(slot), time}});
}

void addPayloadColumns()
{
    // Both columns hold bytes: the encoder's payload or refusal text, and the expected frame.
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("expected");
}

void addRow(const char *name, const std::function<QByteArray()> &encode, const QByteArray &expected)
{
    // PayloadOrRefusal runs encode while the row is built, so a refusal shows up in the payload
    // column, and the comparison then prints it.
    QTest::newRow(name) << PayloadOrRefusal(encode) << expected;
}

// The transmitter's tables as the template holds them, with one module of
// inputs; `gener` and `destination` for the general row and the first
// destination.
TransmitterTables transmitterTables(const BlockRow &gener, const BlockRow &destination)
{
    // The first general row is `gener`, and the second comes from GENER1. The destinations start
    // with `destination`, and both code lists start empty.
    TransmitterTables tables{Reader(gener), Reader(TemplateRow("GENER1.DBF")), {Reader(destination)}, {}, {}};
    // Template destinations 1 to 3 follow, giving four destinations in all.
    for (int n = 1; n < 4; ++n)
        tables.destinations << Reader(TemplateRow("DEST.DBF", n));
    // Every row of the catalogue's central-codes table is added.
    for (int n = 0; n < FindCatalogueTable("COD_CENT.DBF")->rows().size(); ++n)
        tables.centralCodes << Reader(TemplateRow("COD_CENT.DBF", n));
    for (int n = 0; n < 8; ++n)
        tables.inputCodes << Reader(TemplateRow("COD_ENT.DBF", n));
    return tables;
}

// The value bytes `count` from `offset` of the payload's first item of
// `letter` (0: the first item), after its record index where the block's
// items carry one; or the refusal.
QByteArray ValueBytes(const QByteArray &payload, char letter, bool indexed, int offset, int count)
{
    // Refusals collapse to "refused", so an expected value can name a refusal in one word.
    if (payload.startsWith("refused: "))
        return "refused";
    // Splitting at 0x0A leaves an empty piece before the first item, which mid(1) skips. Each item
    // then starts with its command byte, then the record index where there is one, then the
    // letter. For item 11 19 66 12 with 'f' and indexed, head is 2 and the value starts at byte 3,
    // giving 12.
    for (const QByteArray &item : payload.split('\n').mid(1)) {
        const qsizetype head = 1 + (indexed ? 1 : 0);
        // With letter 0 the first item is taken and no letter byte is skipped, which suits the
        // automaton's single item.
        if (letter && (item.size() <= head || item.at(head) != letter))
            continue;
        return item.mid(head + (letter ? 1 : 0) + offset, count);
    }
    // A payload with no item of that letter gives "no item", which no expected value equals.
    return "no item";
}

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name without the suffix.
class TestBlockEncoders : public QObject {
    Q_OBJECT

private slots:
    void blockTable();
    void workedFrames_data();
    void workedFrames();
    void initialiseCentraleFrames();
    void edgeCases_data();
    void edgeCases();
    void refusals_data();
    void refusals();
    void refusalMessages();
    void textsInListColumns_data();
    void textsInListColumns();
};

void TestBlockEncoders::blockTable()
{
    const QList<ConfigBlock> &blocks = ConfigBlocks();
    // The nineteen blocks are listed in send order, and their step numbers run from 1 to 19 with
    // their position.
    QCOMPARE(blocks.size(), 19);
    QStringList names;
    QList<int> commands;
    for (int i = 0; i < blocks.size(); ++i) {
        QCOMPARE(int(blocks[i].step), i + 1);
        names << blocks[i].listName;
        commands << blocks[i].writeCommand;
        // Each read command is its write command plus 0x64; for example, Horloges writes with 0x25
        // and reads back with 0x89. Initialise centrale has no read command.
        if (blocks[i].step != BlockStep::InitialiseCentrale)
            QCOMPARE(blocks[i].readCommand, std::optional<quint8>(blocks[i].writeCommand + 0x64));
    }
    QCOMPARE(names, QStringList({"Secteurs", "Codes", "Familles", "M.E.S automatique", "Entrées", "Sorties", "Claviers",
                                 "Paramétres", "Transmetteur", "Imprimante", "Belcastrone", "Interface GSM", "Badges",
                                 "Lecteur Prox.", "Zones vidéo", "Réseaux LAN/WAN", "Automate", "Horloges",
                                 "Initialise centrale"}));
    QCOMPARE(commands, QList<int>({0x16, 0x13, 0x14, 0x15, 0x11, 0x12, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E,
                                   0x1F, 0x22, 0x24, 0x25, 0xFE}));
    QCOMPARE(ConfigBlockOf(BlockStep::InitialiseCentrale).readCommand, std::nullopt);
    QCOMPARE(ConfigBlockOf(BlockStep::Horloges).readCommand, std::optional<quint8>(0x89));
    // Names must match exactly, so the lowercase name finds nothing.
    QCOMPARE(FindConfigBlock("Zones vidéo"), &ConfigBlockOf(BlockStep::ZonesVideo));
    QCOMPARE(FindConfigBlock("zones vidéo"), nullptr);
    // The blocks without record index.
    for (BlockStep step : {BlockStep::Parametres, BlockStep::Imprimante, BlockStep::Belcastrone,
                           BlockStep::InterfaceGsm, BlockStep::InitialiseCentrale})
        QVERIFY(!ConfigBlockOf(step).recordIndex);
}

void TestBlockEncoders::workedFrames_data()
{
    addPayloadColumns();

    // Input "012" is record 1×8+2−1 = 9, sent as index 0x19. Each item is 0A, command 0x11, that
    // index, a letter and then its value.
    const BlockRow input = With(KeyedRow("ENTREE.DBF", "012"), {{"FONCTION", "02 TEMPORISEE"},
                                                                {"DESCRIPTIF", "GARDE"},
                                                                {"CARIL", "N"},
                                                                {"EXCL", "O"},
                                                                {"PART", "O"},
                                                                {"SP", "1"},
                                                                {"ZS", "0"},
                                                                {"RET", "30"},
                                                                {"S1", "O"},
                                                                {"S2", "N"},
                                                                {"S3", "N"},
                                                                {"S4", "N"},
                                                                {"ETAT", "NF"}});
    // The values trace as follows: function "02" as byte 0x12, "GARDE", the sector letter and zone
    // as 31 10, the delay as "0030", the four flags "ONNN", and wiring NF as byte 0x13.
    addRow(
        "input 012", [&] { return EncodeEntreeFrame(Reader(input), kFourSectors); },
        hex("0a11196612"
            "0a11196447415244 45"
            "0a1119634e"
            "0a1119654f"
            "0a1119704f"
            "0a1119733110"
            "0a11197230303330"
            "0a1119674f4e4e4e"
            "0a11197413"));

    const BlockRow sector = With(KeyedRow("SECTEUR.DBF", "SECTEUR 2"), {{"VAL_SECT", "OUI"},
                                                                        {"NOM", ""},
                                                                        {"TEMPO_ENT", "30"},
                                                                        {"TEMPO_SORT", "45"},
                                                                        {"C1", "Indifférent"},
                                                                        {"C2", "Marche"},
                                                                        {"C3", "Arrêt"},
                                                                        {"C4", "Indifférent"}});
    // Sector 2 is index 0x11, and the empty name sends item 'd' with no value. The delays 30 and
    // 45 go as 0x2D and 0x3C (offset 0x0F), and the conditions as 49 11 12 49.
    addRow(
        "sector 2", [&] { return EncodeSecteurFrame(Reader(sector), kFourSectors); },
        hex("0a1611764f 0a161164 0a1611652d 0a1611733c 0a16116349111249"));

    const BlockRow parameters = With(TemplateRow("PARAMETR.DBF"), {{"BANNIERE", "VARNELIS"}, {"TP_EDF", "60"}});
    // Parameters carry no index, so each item is 0A 18 and then the letter. TP_EDF "60" becomes
    // "0060".
    addRow(
        "parameters", [&] { return EncodeParametreFrame(Reader(parameters)); },
        hex("0a1862") + "VARNELIS" + hex("0a187430303630"));

    // Code "003" is index 0x12, and the empty name sends a bare 'd' item. DROIT "U" goes as its
    // letter in item 'm'.
    const BlockRow code = With(KeyedRow("CODE_20.DBF", "003"),
                               {{"CODE", "1234"}, {"NOM", ""}, {"FAMILLE", "1"}, {"CONT", "N"}, {"DROIT", "U"}});
    addRow(
        "code 003", [&] { return EncodeCodeFrame(Reader(code), kFourSectors); },
        hex("0a13126331323334 0a131264 0a13126631 0a1312744e 0a13126d55"));

    // Frame A holds the flags, with pre-warning 5 as 0x15 and delay 30 as 0x2E. Frame B holds the
    // twenty slots: slot 1, Lundi Marche 07h30, as 11 87 B0, and the nineteen unused slots as FF
    // FF FF.
    const BlockRow arming =
        schedule(With(KeyedRow("MESAUTO.DBF", "MES automatique S1"),
                      {{"VAL_HOR", "OUI"}, {"MES_FORC", "NON"}, {"PREAVIS", "5"}, {"DIFFERE", "30"}}),
                 1, "Lundi", "Marche", "07h30");
    addRow(
        "automatic arming S1, frame A", [&] { return EncodeMesAutoFrame(Reader(arming), kFourSectors, FramePart::A); },
        hex("0a1510764f 0a1510614e 0a15107015 0a1510642e"));
    addRow(
        "automatic arming S1, frame B", [&] { return EncodeMesAutoFrame(Reader(arming), kFourSectors, FramePart::B); },
        hex("0a1510681187b0") + repeated(hex("ffffff"), 19));

    // The payload is just 0A FE, with no index and no item.
    addRow(
        "initialise centrale", [] { return InitialiseCentralePayload(); }, hex("0afe"));
}

void TestBlockEncoders::workedFrames()
{
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, expected);
    // Comparing hexadecimal with spaces makes a mismatch readable byte by byte.
    QCOMPARE(payload.toHex(' '), expected.toHex(' '));
}

void TestBlockEncoders::initialiseCentraleFrames()
{
    // The same payload is sent through builders for the local and the modem address. The two
    // recorded frames differ only in their third byte and their second-to-last byte, and both
    // carry 0A FE between 02 and 03.
    FrameRecorder sent;
    FrameBuilder local(LocalFrameAddress);
    SendConfigFrame(local, sent, InitialiseCentralePayload());
    FrameBuilder modem(ModemFrameAddress);
    SendConfigFrame(modem, sent, InitialiseCentralePayload());
    QCOMPARE(sent.frames, QByteArrayList({hex("010510020afe031804"), hex("01059e020afe03ec04")}));
}

void TestBlockEncoders::edgeCases_data()
{
    addPayloadColumns();

    // Inputs.
    const BlockRow input158 = KeyedRow("ENTREE.DBF", "158");
    // Input 158 is record 15×8+8−1 = 127, index 0x8F. Bytes 38 to 49 are item 'g', with all eight
    // flags.
    addRow(
        "input: eight sector flags on a large model",
        [&] { return EncodeEntreeFrame(Reader(input158), kEightSectors).mid(38, 12); },
        hex("0a118f674e4e4e4e4e4e4e4e"));
    // Bytes 30 to 37 are item 'r', where a delay of 600 fills all four digits.
    addRow(
        "input: delay 600 as four digits", [&] { return EncodeEntreeFrame(Reader(input158), kModel6).mid(30, 8); },
        hex("0a118f72") + "0600");
    const BlockRow noDelay = With(KeyedRow("ENTREE.DBF", "001"), {{"RET", ""}, {"FONCTION", "20 AUTRE"}});
    addRow(
        "input: empty delay, function outside the table",
        [&] {
            // A function outside the table goes as 0x24. The empty delay sends item 'r' with no
            // value, so only its four header bytes are cut out after the first item.
            const QByteArray p = EncodeEntreeFrame(Reader(noDelay), kFourSectors);
            return p.left(5) + p.mid(p.indexOf(hex("0a111072")), 4);
        },
        hex("0a11106624 0a111072"));
    const BlockRow unknownState = With(KeyedRow("ENTREE.DBF", "001"), {{"ETAT", "XX"}});
    // A wiring text outside EF, EO, NF and NO goes as 0x15 in the last item.
    addRow(
        "input: state outside the list", [&] { return EncodeEntreeFrame(Reader(unknownState), kFourSectors).right(5); },
        hex("0a11107415"));

    // Outputs.
    const BlockRow output011 = KeyedRow("SORTIE.DBF", "011");
    // Output 011 is record 6, because modules after module 0 start at record 6; it is sent as
    // index 0x16. Items f, m, t, p, s and c follow, for four sectors.
    addRow(
        "output 011: whole frame, four sectors", [&] { return EncodeSortieFrame(Reader(output011), kFourSectors); },
        hex("0a12166611 0a12166d41 0a12167410 0a12167011 0a1216734f4f4f4f 0a12166349494949"));
    // Output 158 is 6+14×8+8−1 = 125, index 0x8D.
    addRow(
        "output 158: index 125",
        [&] { return EncodeSortieFrame(Reader(KeyedRow("SORTIE.DBF", "158")), kModel2).left(3); }, hex("0a128d"));
    // right(5) is the whole last item, which shows that model 4 adds an 'r' item after the
    // conditions.
    addRow(
        "output: model 4 ends with item r", [&] { return EncodeSortieFrame(Reader(output011), kModel4).right(5); },
        hex("0a12167210"));
    // Output 006 is record 5. Function 44 is past the list and goes as 0x3C, "Temporisée" as 'T',
    // TEMP 240 as 0xFF (offset 0x0F) and NEG as 0x10. C1 M, C2 A and C8 M give 11, 12 and 11, and
    // the untouched C3 to C7 give 49.
    const BlockRow output = With(KeyedRow("SORTIE.DBF", "006"), {{"ETAT", "NEG"},
                                                                 {"FONCTION", "44 AUTRE"},
                                                                 {"MODE", "Temporisée"},
                                                                 {"TEMP", "240"},
                                                                 {"C1", "M"},
                                                                 {"C2", "A"},
                                                                 {"C8", "M"}});
    addRow(
        "output: eight conditions, NEG, timed 240 s", [&] { return EncodeSortieFrame(Reader(output), kModel6); },
        hex("0a1215663c 0a12156d54 0a121574ff 0a12157010 0a1215734f4f4f4f4f4f4f4f 0a1215631112494949494911"));

    // Sectors, keypads, parameters.
    const BlockRow sector8 = With(KeyedRow("SECTEUR.DBF", "SECTEUR 8"), {{"TEMPO_ENT", "0"}, {"TEMPO_SORT", "240"}});
    // mid(9) drops the 'v' item (5 bytes) and the empty 'd' item (4 bytes). Delay 0 is byte 0x0F
    // and 240 is 0xFF, the two ends of the range, and eight conditions follow.
    addRow(
        "sector 8 on a large model: delays 0 and 240, eight conditions",
        [&] { return EncodeSecteurFrame(Reader(sector8), kModel6).mid(9); },
        hex("0a1617650f 0a161773ff 0a16176349494949494949 49"));
    // Keypad 7 is index 0x17, and its eight sector flags read O followed by seven N.
    addRow(
        "keypad 7 on a large model: eight sector flags",
        [&] { return EncodeClavierFrame(Reader(KeyedRow("CLAVIER.DBF", "Clavier 7")), kEightSectors); },
        hex("0a171762 4f 0a171765 4f 0a171761 4f 0a171773 4f4e4e4e4e4e4e4e"));
    addRow(
        "parameters: delay 3600, empty banner",
        [&] {
            // An empty banner still sends its 'b' item, and "3600" already has four digits.
            return EncodeParametreFrame(Reader(With(TemplateRow("PARAMETR.DBF"), {{"TP_EDF", "3600"}})));
        },
        hex("0a1862 0a1874") + "3600");
    addRow(
        "parameters: delay 5",
        [&] {
            // mid(3) skips the empty banner item, and "5" is padded to "0005".
            return EncodeParametreFrame(Reader(With(TemplateRow("PARAMETR.DBF"), {{"TP_EDF", "5"}}))).mid(3);
        },
        hex("0a1874") + "0005");

    // Codes, families, automatic arming.
    addRow(
        "code 100 on a large model",
        [&] { return EncodeCodeFrame(Reader(KeyedRow("CODE_100.DBF", "100")), kModel6).left(3); }, hex("0a1373"));
    // Famille 9 is index 0x18. "Modification" and "A.temp" are both index 3, byte 0x13. VAL_HORL
    // "Q" is 'Q'−'N'+0x10 = 0x13, and model 5 sends four sector flags.
    const BlockRow family = With(
        KeyedRow("FAMILLE.DBF", "Famille 9"),
        {{"NOM", "NUIT"}, {"DROIT", "Modification"}, {"REST_MES", "A.temp"}, {"CHOIX_SECT", "O"}, {"VAL_HORL", "Q"}});
    addRow(
        "family 9 on model 5: four sector flags",
        [&] { return EncodeFamilleFrame(Reader(family), kModel5, FramePart::A); },
        hex("0a141864") + "NUIT" + hex("0a14187413 0a14187213 0a1418634f 0a1418734f4e4e4e 0a14187613"));
    const BlockRow restricted = With(KeyedRow("FAMILLE.DBF", "Famille 1"), {{"REST_MES", "M/A"}, {"DROIT", "Autre"}});
    // mid(4, 10) skips the 'd' item of the unnamed family. "M/A" is the first restriction, 0x10,
    // and a right outside the list goes as 0x14.
    addRow(
        "family: M/A restriction 0x10, right outside the list 0x14",
        [&] { return EncodeFamilleFrame(Reader(restricted), kFourSectors, FramePart::A).mid(4, 10); },
        hex("0a14107414 0a14107210"));
    // Slot 1, Mardi OUI 08h30, is 22 88 B0, since for families NON is state 1 and OUI is state 2.
    // Slot 20, Lundi NON with no time, is 11 FF FF, and the eighteen slots between are empty.
    const BlockRow familySchedule =
        schedule(schedule(KeyedRow("FAMILLE.DBF", "Famille 2"), 1, "Mardi", "OUI", "08h30"), 20, "Lundi", "NON", "");
    addRow(
        "family frame B: first and last slots",
        [&] { return EncodeFamilleFrame(Reader(familySchedule), kFourSectors, FramePart::B); },
        hex("0a141168 2288b0") + repeated(hex("ffffff"), 18) + hex("11ffff"));

    // Badges, readers, video zones.
    const BlockRow badge =
        With(KeyedRow("BADG_100.DBF", "100"), {{"NOM", "DUPONT"}, {"BADGE", "12345678"}, {"EXPIRE", "31/12/2012"}});
    addRow(
        "badge 100 expiring 31 December 2012", [&] { return EncodeBadgeFrame(Reader(badge), kEightSectors); },
        hex("0a1d7364") + "DUPONT" + hex("0a1d7362") + "12345678" + hex("0a1d736631 0a1d7365") + "311212");
    // Without an expiry the 'e' item has no value, and neither do the empty name and badge items.
    addRow(
        "badge 001 without expiry",
        [&] { return EncodeBadgeFrame(Reader(KeyedRow("BADG_20.DBF", "001")), kFourSectors); },
        hex("0a1d1064 0a1d1062 0a1d106631 0a1d1065"));
    // Reader 5 is index 0x15. CP_RET 240 and CP_AL 0 lead item 'p' as FF 10, followed by the
    // letters. "Horloge 2" and "Accés bloqué" both go as 0x12, and LG 16 as 0x20.
    const BlockRow reader5 =
        With(KeyedRow("PROX.DBF", QStringLiteral("Lecteur proximité 5")), {{"CP_RET", "240"},
                                                                           {"CP_AL", "0"},
                                                                           {"FORCE", "OUI"},
                                                                           {"LIBRE", "Horloge 2"},
                                                                           {"SECOURS", "Accés bloqué"},
                                                                           {"BADGE", "99"},
                                                                           {"LG", "16"}});
    addRow(
        "reader 5 on a large model", [&] { return EncodeProxFrame(Reader(reader5), kEightSectors); },
        hex("0a1e1570ff104f4e 0a1e157215 0a1e156c12 0a1e157312 0a1e1562") + "99" +
            hex("0a1e156720 0a1e15614e 0a1e15744f4e4e4e4e4e4e4e"));
    // Reader 0 is index 0x10, and CP_RET 1 is byte 0x10 (offset 0x0F). "Autre" goes as 0x10 and
    // "Badge mémorisé" as 0x13, and model 5 keeps four sector flags.
    const BlockRow reader0 = With(KeyedRow("PROX.DBF", QStringLiteral("Lecteur proximité 0")),
                                  {{"CP_RET", "1"}, {"LIBRE", "Autre"}, {"SECOURS", "Badge mémorisé"}});
    addRow(
        "reader 0 on model 5: four sector flags", [&] { return EncodeProxFrame(Reader(reader0), kModel5); },
        hex("0a1e1070102e4e4e 0a1e107215 0a1e106c10 0a1e107313 0a1e1062 0a1e106718 0a1e10614e 0a1e10744f4e4e4e"));
    // A video-zone frame has the single item 'z', and zone 32 is 0x30.
    addRow(
        "video zone of input 158, zone 32",
        [&] {
            return EncodeZoneVideoFrame(Reader(With(KeyedRow("ENTREE.DBF", "158"), {{"ZV", "32"}})));
        },
        hex("0a1f8f7a30"));
    // Input 011 is record 8, index 0x18, and the template's zone goes as 0x10.
    addRow(
        "video zone of input 011", [&] { return EncodeZoneVideoFrame(Reader(KeyedRow("ENTREE.DBF", "011"))); },
        hex("0a1f187a10"));

    // Automaton and clocks.
    const BlockRow unused = TemplateRow("AUTOMATE.DBF", 2);
    addRow(
        "automaton: third row, everything unused", [&] { return EncodeAutomateFrame(Reader(unused), 3); },
        hex("0a2412 101010101010") + "000");
    // Each step sets the event, its number, the action and its number. Condition ON, mode OFF and
    // delay 240 are fixed, and ON and OFF go as 0x11 and 0x12.
    const auto step = [](const QString &event, const QString &number, const QString &action,
                         const QString &actionNumber) {
        return With(TemplateRow("AUTOMATE.DBF"), {{"EVENEMENT", event},
                                                  {"NUM_EV", number},
                                                  {"CONDITION", "ON"},
                                                  {"ACTION", action},
                                                  {"NUM_ACT", actionNumber},
                                                  {"MODE", "OFF"},
                                                  {"TEMPO", "240"}});
    };
    // Entrée is 0x11 and its input 011 is 0x19. Sortie is 0x11 and its output 011 is 0x17. The
    // delay stays the text "240".
    const BlockRow inputStep = step("Entrée", "011", "Sortie", "011");
    addRow(
        "automaton: input 011 switches output 011", [&] { return EncodeAutomateFrame(Reader(inputStep), 1); },
        hex("0a2410 1119 11 1117 12") + "240");
    // Sortie as an event is 0x12, followed by 0x17. "Exclus. entrée" is 0x14, with input 158 as
    // 0x90.
    const BlockRow outputStep = step("Sortie", "011", "Exclus. entrée", "158");
    addRow(
        "automaton: output 011 excludes input 158", [&] { return EncodeAutomateFrame(Reader(outputStep), 1); },
        hex("0a2410 1217 11 1490 12") + "240");
    // The remote-control event is 0x15, with 5 as 0x15. The video-zone action is 0x13, and its
    // number, which is not a number, goes as 0x10.
    const BlockRow remoteStep = step("Télécommande", "005", "Zone vidéo", "video");
    addRow(
        "automaton: remote control 5, video zone not a number",
        [&] { return EncodeAutomateFrame(Reader(remoteStep), 1); }, hex("0a2410 1515 11 1310 12") + "240");
    // Input 159 is past the inputs and goes as 0x91. "Pas automate" is 0x12, with 032 as 0x30.
    const BlockRow outsideStep = step("Entrée", "159", "Pas automate", "032");
    addRow(
        "automaton: input 159 outside the list", [&] { return EncodeAutomateFrame(Reader(outsideStep), 1); },
        hex("0a2410 1191 11 1230 12") + "240");
    // Clock 2 is index 0x11, followed by VAL_HOR N and two empty slots. Slot 3, Mercredi OFF
    // 23h59, is 32 A3 D9 (for clocks ON is state 1 and OFF is state 2), followed by seventeen
    // empty slots.
    const BlockRow clock =
        schedule(With(KeyedRow("HORLOGE.DBF", "Horloge 2"), {{"VAL_HOR", "N"}}), 3, "Mercredi", "OFF", "23h59");
    addRow(
        "clock 2", [&] { return EncodeHorlogeFrame(Reader(clock)); },
        hex("0a25114e") + repeated(hex("ffffff"), 2) + hex("32a3d9") + repeated(hex("ffffff"), 17));
}

void TestBlockEncoders::edgeCases()
{
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, expected);
    QCOMPARE(payload.toHex(' '), expected.toHex(' '));
}

void TestBlockEncoders::refusals_data()
{
    QTest::addColumn<QString>("refusal"); // "" when encoded
    QTest::addColumn<QString>("expected");

    // RefusalOutcome gives "sent", or "left out" or "value" followed by the block, the record and
    // the column joined by '/'.
    const auto add = [](const char *name, const std::function<QByteArray()> &encode, const QString &expected) {
        QTest::newRow(name) << RefusalOutcome(encode) << expected;
    };
    // The base row is input 012, and each case changes it.
    const auto entree = [](const QList<std::pair<QString, QString>> &changes) {
        return With(KeyedRow("ENTREE.DBF", "012"), changes);
    };

    // Records beyond the model's, which the central would take for another.
    const BlockRow sector5 = KeyedRow("SECTEUR.DBF", "SECTEUR 5");
    // Sector 5 is left out on a four-sector model but sent on model 6.
    add(
        "sector 5 on a four-sector site", [&] { return EncodeSecteurFrame(Reader(sector5), kFourSectors); },
        "left out Secteurs/SECTEUR 5/SECTEUR");
    add(
        "sector 5 on an eight-sector site", [&] { return EncodeSecteurFrame(Reader(sector5), kModel6); }, "sent");
    const BlockRow keypad5 = KeyedRow("CLAVIER.DBF", "Clavier 5");
    // Model 5 has four keypads, so "Clavier 5" is beyond them.
    add(
        "keypad 5 on a four-keypad site", [&] { return EncodeClavierFrame(Reader(keypad5), kModel5); },
        "left out Claviers/Clavier 5/CLAVIER");
    const BlockRow arming5 = KeyedRow("MESAUTO.DBF", "MES automatique S5");
    // S5 is beyond model 5's four sectors, so its frame B is left out as well.
    add(
        "automatic arming S5 on a four-sector site",
        [&] { return EncodeMesAutoFrame(Reader(arming5), kModel5, FramePart::B); },
        "left out M.E.S automatique/MES automatique S5/MES_HOR");
    const BlockRow family6 = KeyedRow("FAMILLE.DBF", "Famille 6");
    // Model 4 has five families, so Famille 6 is left out.
    add(
        "family 6 on a five-family site", [&] { return EncodeFamilleFrame(Reader(family6), kModel4, FramePart::A); },
        "left out Familles/Famille 6/FAMILLE");
    const BlockRow reader5 = KeyedRow("PROX.DBF", QStringLiteral("Lecteur proximité 5"));
    add(
        "reader 5 on a four-reader site", [&] { return EncodeProxFrame(Reader(reader5), kModel2); },
        QStringLiteral("left out Lecteur Prox./Lecteur proximité 5/LECTEUR"));
    const BlockRow code21 = KeyedRow("CODE_100.DBF", "021");
    // The four-sector model has twenty codes, so code 021 is left out even though it comes from
    // CODE_100.
    add(
        "code 021 on a twenty-code site", [&] { return EncodeCodeFrame(Reader(code21), kFourSectors); },
        "left out Codes/021/NUM");
    // NUM 000 would be record −1.
    const BlockRow badge0 = With(KeyedRow("BADG_20.DBF", "001"), {{"NUM", "000"}});
    add(
        "badge 000", [&] { return EncodeBadgeFrame(Reader(badge0), kFourSectors); }, "left out Badges/000/NUM");
    // Input 159 is beyond the inputs, even on eight sectors, and both the input block and the
    // video-zone block leave it out.
    const BlockRow input159 = entree({{"ENT", "159"}});
    add(
        "input 159", [&] { return EncodeEntreeFrame(Reader(input159), kEightSectors); },
        QStringLiteral("left out Entrées/159/ENT"));
    add(
        "video zone of input 159", [&] { return EncodeZoneVideoFrame(Reader(input159)); },
        QStringLiteral("left out Zones vidéo/159/ENT"));
    // Output 007 is left out, since records 0 to 5 belong to module 0's outputs 1 to 6.
    const BlockRow output007 = With(KeyedRow("SORTIE.DBF", "001"), {{"SORT", "007"}});
    add(
        "output 007", [&] { return EncodeSortieFrame(Reader(output007), kFourSectors); }, "left out Sorties/007/SORT");
    const BlockRow clock3 = With(KeyedRow("HORLOGE.DBF", "Horloge 1"), {{"HORLOGE", "Horloge 3"}});
    add(
        "clock 3", [&] { return EncodeHorlogeFrame(Reader(clock3)); }, "left out Horloges/Horloge 3/HORLOGE");

    // Values that their rule cannot encode.
    const BlockRow noChime = entree({{"CARIL", ""}});
    add(
        "empty flag, sent as a blank", [&] { return EncodeEntreeFrame(Reader(noChime), kFourSectors); }, "sent");
    const BlockRow otherFlag = entree({{"S3", "X"}});
    add(
        "flag outside O/N, sent as its letter", [&] { return EncodeEntreeFrame(Reader(otherFlag), kFourSectors); },
        "sent");
    const BlockRow badFlag = entree({{"S3", QStringLiteral("\x05")}});
    add(
        "flag below 0x10", [&] { return EncodeEntreeFrame(Reader(badFlag), kFourSectors); },
        QStringLiteral("value Entrées/012/S3"));
    const BlockRow flagBeyond = entree({{"S6", "X"}});
    add(
        "flag beyond the model's sectors is not read",
        [&] { return EncodeEntreeFrame(Reader(flagBeyond), kFourSectors); }, "sent");
    // 240 plus the 0x10 offset passes 0xFF, so ZS 240 is refused, and an empty ZS is refused too.
    const BlockRow zone = entree({{"ZS", "240"}});
    add(
        "surveillance zone past a byte", [&] { return EncodeEntreeFrame(Reader(zone), kFourSectors); },
        QStringLiteral("value Entrées/012/ZS"));
    const BlockRow noZone = entree({{"ZS", ""}});
    add(
        "empty surveillance zone", [&] { return EncodeEntreeFrame(Reader(noZone), kFourSectors); },
        QStringLiteral("value Entrées/012/ZS"));
    // SP is sent as its letter, so 9 is sent even though there are four sectors.
    const BlockRow sector9 = entree({{"SP", "9"}});
    add(
        "main sector 9", [&] { return EncodeEntreeFrame(Reader(sector9), kFourSectors); }, "sent");
    // Delays have four digits, so five digits are refused.
    const BlockRow longDelay = entree({{"RET", "36000"}});
    add(
        "delay of five digits", [&] { return EncodeEntreeFrame(Reader(longDelay), kFourSectors); },
        QStringLiteral("value Entrées/012/RET"));
    // Descriptions fill sixteen characters, so seventeen are refused, and so is a control byte.
    const BlockRow wide = entree({{"DESCRIPTIF", QString(17, 'A')}});
    add(
        "description wider than its item", [&] { return EncodeEntreeFrame(Reader(wide), kFourSectors); },
        QStringLiteral("value Entrées/012/DESCRIPTIF"));
    const BlockRow control = entree({{"DESCRIPTIF", QStringLiteral("A\x03")}});
    add(
        "description with a control byte", [&] { return EncodeEntreeFrame(Reader(control), kFourSectors); },
        QStringLiteral("value Entrées/012/DESCRIPTIF"));
    const BlockRow choice = With(KeyedRow("SORTIE.DBF", "001"), {{"C2", QStringLiteral("\x05")}});
    add(
        "output condition below 0x10", [&] { return EncodeSortieFrame(Reader(choice), kFourSectors); }, "value Sorties/001/C2");
    // An empty TEMP is refused, while an unknown MODE is sent.
    const BlockRow noTime = With(KeyedRow("SORTIE.DBF", "001"), {{"TEMP", ""}});
    add(
        "empty output time", [&] { return EncodeSortieFrame(Reader(noTime), kFourSectors); }, "value Sorties/001/TEMP");
    const BlockRow mode = With(KeyedRow("SORTIE.DBF", "001"), {{"MODE", "Inconnu"}});
    add(
        "output mode outside A/M/T", [&] { return EncodeSortieFrame(Reader(mode), kFourSectors); }, "sent");
    // Entry delays take offset 0x0F, so 240 is the last that fits in a byte and 241 is refused. An
    // empty condition is still sent.
    const BlockRow entry = With(KeyedRow("SECTEUR.DBF", "SECTEUR 1"), {{"TEMPO_ENT", "241"}});
    add(
        "entry delay 241", [&] { return EncodeSecteurFrame(Reader(entry), kFourSectors); },
        "value Secteurs/SECTEUR 1/TEMPO_ENT");
    const BlockRow condition = With(KeyedRow("SECTEUR.DBF", "SECTEUR 1"), {{"C4", ""}});
    add(
        "empty sector condition", [&] { return EncodeSecteurFrame(Reader(condition), kFourSectors); }, "sent");
    // TP_EDF "60s" is padded and sent. Five digits are refused, and the refusal names an empty
    // record because parameters have one row.
    const BlockRow mains = With(TemplateRow("PARAMETR.DBF"), {{"TP_EDF", "60s"}});
    add(
        "mains delay with a letter, sent padded", [&] { return EncodeParametreFrame(Reader(mains)); }, "sent");
    const BlockRow longMains = With(TemplateRow("PARAMETR.DBF"), {{"TP_EDF", "36000"}});
    add(
        "mains delay of five digits", [&] { return EncodeParametreFrame(Reader(longMains)); },
        "value Paramétres//TP_EDF");
    // VAL_HORL "A" is refused.
    const BlockRow family = With(KeyedRow("FAMILLE.DBF", "Famille 1"), {{"VAL_HORL", "A"}});
    add(
        "time restriction A", [&] { return EncodeFamilleFrame(Reader(family), kFourSectors, FramePart::A); },
        "value Familles/Famille 1/VAL_HORL");
    // 25h00 is sent, but 8h30, with a one-digit hour, is refused. Frame A does not read the times
    // at all.
    const BlockRow lateTime = schedule(KeyedRow("FAMILLE.DBF", "Famille 1"), 7, "Lundi", "OUI", "25h00");
    add(
        "schedule time 25h00", [&] { return EncodeFamilleFrame(Reader(lateTime), kFourSectors, FramePart::B); },
        "sent");
    const BlockRow badTime = schedule(KeyedRow("FAMILLE.DBF", "Famille 1"), 7, "Lundi", "OUI", "8h30");
    add(
        "schedule time 8h30", [&] { return EncodeFamilleFrame(Reader(badTime), kFourSectors, FramePart::B); },
        "value Familles/Famille 1/H7");
    add(
        "schedule time is not read in frame A",
        [&] { return EncodeFamilleFrame(Reader(badTime), kFourSectors, FramePart::A); }, "sent");
    // An empty pre-warning is refused.
    const BlockRow notice = With(KeyedRow("MESAUTO.DBF", "MES automatique S2"), {{"PREAVIS", ""}});
    add(
        "empty pre-warning", [&] { return EncodeMesAutoFrame(Reader(notice), kFourSectors, FramePart::A); },
        "value M.E.S automatique/MES automatique S2/PREAVIS");
    // DROIT "X" is sent as its letter.
    const BlockRow right = With(KeyedRow("CODE_20.DBF", "001"), {{"DROIT", "X"}});
    add(
        "code right X", [&] { return EncodeCodeFrame(Reader(right), kFourSectors); }, "sent");
    // CP_RET shares the 0x0F offset, so 241 is refused.
    const BlockRow passage = With(KeyedRow("PROX.DBF", QStringLiteral("Lecteur proximité 1")), {{"CP_RET", "241"}});
    add(
        "passage time 241", [&] { return EncodeProxFrame(Reader(passage), kFourSectors); },
        QStringLiteral("value Lecteur Prox./Lecteur proximité 1/CP_RET"));
    const BlockRow zoneText = With(KeyedRow("ENTREE.DBF", "001"), {{"ZV", "A"}});
    add(
        "video zone not a number", [&] { return EncodeZoneVideoFrame(Reader(zoneText)); },
        QStringLiteral("value Zones vidéo/001/ZV"));
    // TEMPO "24" is sent as stored, while "2400" is wider than its column. Automaton records are
    // named "Pas 01".
    const BlockRow shortDelay = With(TemplateRow("AUTOMATE.DBF"), {{"TEMPO", "24"}});
    add(
        "automaton delay of two digits, sent as stored", [&] { return EncodeAutomateFrame(Reader(shortDelay), 1); },
        "sent");
    const BlockRow wideDelay = With(TemplateRow("AUTOMATE.DBF"), {{"TEMPO", "2400"}});
    add(
        "automaton delay wider than its column", [&] { return EncodeAutomateFrame(Reader(wideDelay), 1); },
        "value Automate/Pas 01/TEMPO");
    // Code number 999 is refused.
    const BlockRow largeNumber =
        With(TemplateRow("AUTOMATE.DBF"), {{"EVENEMENT", "Code utilisat."}, {"NUM_EV", "999"}});
    add(
        "automaton code number 999", [&] { return EncodeAutomateFrame(Reader(largeNumber), 1); },
        "value Automate/Pas 01/NUM_EV");
    // An empty clock flag is sent.
    const BlockRow noFlag = With(KeyedRow("HORLOGE.DBF", "Horloge 1"), {{"VAL_HOR", ""}});
    add(
        "empty clock flag", [&] { return EncodeHorlogeFrame(Reader(noFlag)); }, "sent");
}

void TestBlockEncoders::refusals()
{
    QFETCH(QString, refusal);
    QFETCH(QString, expected);
    QCOMPARE(refusal, expected);
}

// Each field named by its editor's captions, its record after it where its
// table has several.
void TestBlockEncoders::refusalMessages()
{
    // The column's caption replaces its name, and the record follows in parentheses: CARIL becomes
    // "Carillon (012)".
    const SendRefusal value{SendRefusal::Kind::BadValue, "Entrées", "012", "CARIL", "X", 0, false, "ENTREE.DBF"};
    QCOMPARE(value.message(),
             QStringLiteral("Entrées, Carillon (012) : la valeur « X » ne peut pas être transmise à la centrale."));
    // A record outside the model is named in the message, which says it is not sent.
    const SendRefusal outside{SendRefusal::Kind::RecordOutsideModel, "Secteurs", "SECTEUR 5", "SECTEUR", "SECTEUR 5"};
    QCOMPARE(outside.message(), QStringLiteral("Secteurs : l'enregistrement « SECTEUR 5 » n'existe pas sur ce modèle "
                                               "de centrale ; il n'est pas transmis."));
    // An empty record adds no parentheses.
    const SendRefusal parameters{SendRefusal::Kind::BadValue, "Paramétres", "", "TP_EDF", "60s", 0, false,
                                 "PARAMETR.DBF"};
    QCOMPARE(parameters.message(), QStringLiteral("Paramétres, Tempo. défaut secteur : la valeur « 60s » ne peut pas "
                                                  "être transmise à la centrale."));
    // An empty value takes its own wording, and a caption may carry its group, as in "Format
    // numéro téléphone RTC, Longueur numéro".
    const SendRefusal empty{SendRefusal::Kind::BadValue, "Interface GSM", "", "NUM_LG", "", 0, false, "SARBONEL.DBF"};
    QCOMPARE(empty.message(), QStringLiteral("Interface GSM, Format numéro téléphone RTC, Longueur numéro : une valeur "
                                             "vide ne peut pas être transmise à la centrale."));
}

// A list column holds its entries, or a byte the read kept outside the list:
// "#" and its two hexadecimal digits where the column is wider than two
// characters, the character itself in a column of one or two. Any other
// text, a character in a wide column too, goes as the list's rule says.
void TestBlockEncoders::textsInListColumns_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("expected"); // or "refused"

    // ValueBytes reads as many bytes as `expected` holds, so each case compares only the value
    // under test.
    const auto row = [](const char *name, const std::function<QByteArray()> &encode, char letter, bool indexed,
                        int offset, const QByteArray &expected) {
        QTest::newRow(name) << ValueBytes(PayloadOrRefusal(encode), letter, indexed, offset, expected.size())
                            << expected;
    };
    // Each helper edits one column of a template row and encodes it for model 6. `[=]` copies the
    // literal pointers, so the closure outlives the helper call.
    const auto input = [](const char *column, const char *text) {
        return [=] { return EncodeEntreeFrame(Reader(With(TemplateRow("ENTREE.DBF"), {{column, text}})), kModel6); };
    };
    const auto output = [](const char *column, const char *text) {
        return [=] { return EncodeSortieFrame(Reader(With(TemplateRow("SORTIE.DBF"), {{column, text}})), kModel6); };
    };
    const auto sector = [](const char *text) {
        return [=] { return EncodeSecteurFrame(Reader(With(TemplateRow("SECTEUR.DBF"), {{"C1", text}})), kModel6); };
    };
    const auto family = [](const char *column, const char *text) {
        return [=] {
            return EncodeFamilleFrame(Reader(With(TemplateRow("FAMILLE.DBF"), {{column, text}})), kModel6, FramePart::A);
        };
    };
    const auto reader = [](const char *column, const char *text) {
        return [=] { return EncodeProxFrame(Reader(With(TemplateRow("PROX.DBF"), {{column, text}})), kModel6); };
    };
    const auto step = [](const QList<std::pair<QString, QString>> &changes) {
        return [=] { return EncodeAutomateFrame(Reader(With(TemplateRow("AUTOMATE.DBF"), changes)), 1); };
    };
    // `general` edits ACQUIT and encodes transmitter frame 1. `destination` edits the first
    // destination and encodes frame 2.
    const auto general = [](const char *text) {
        return [=] {
            return EncodeTransmetteurFrame(
                transmitterTables(With(TemplateRow("GENER.DBF"), {{"ACQUIT", text}}), TemplateRow("DEST.DBF")), kModel6, 1);
        };
    };
    const auto destination = [](const QList<std::pair<QString, QString>> &changes) {
        return [=] {
            return EncodeTransmetteurFrame(
                transmitterTables(TemplateRow("GENER.DBF"), With(TemplateRow("DEST.DBF"), changes)), kModel6, 2);
        };
    };

    // Input function, 16 characters: past the list 0x24.
    row("input function 5", input("FONCTION", "5"), 'f', true, 0, hex("24"));
    row("input function X", input("FONCTION", "X"), 'f', true, 0, hex("24"));
    row("input function #", input("FONCTION", "#"), 'f', true, 0, hex("24"));
    row("input function #24", input("FONCTION", "#24"), 'f', true, 0, hex("24"));
    row("input function #58", input("FONCTION", "#58"), 'f', true, 0, hex("58"));
    row("input function #0F", input("FONCTION", "#0F"), 'f', true, 0, "refused");
    // Input wiring, 2 characters: a character is the byte kept.
    row("input wiring X", input("ETAT", "X"), 't', true, 0, "X");
    row("input wiring 5", input("ETAT", "5"), 't', true, 0, "5");
    row("input wiring #", input("ETAT", "#"), 't', true, 0, "#");
    row("input wiring XY", input("ETAT", "XY"), 't', true, 0, hex("15"));
    // Output function, 16 characters: past the list 0x3C.
    row("output function 5", output("FONCTION", "5"), 'f', true, 0, hex("3c"));
    row("output function #3C", output("FONCTION", "#3C"), 'f', true, 0, hex("3c"));
    row("output function #41", output("FONCTION", "#41"), 'f', true, 0, hex("41"));
    // Output condition, 1 character.
    row("output condition X", output("C1", "X"), 'c', true, 0, "X");
    row("output condition #", output("C1", "#"), 'c', true, 0, "#");
    row("output condition M", output("C1", "M"), 'c', true, 0, hex("11"));
    // Sector condition, a word: a character of no condition sends no byte.
    row("sector condition X", sector("X"), 'c', true, 0, "refused");
    row("sector condition 5", sector("5"), 'c', true, 0, "refused");
    row("sector condition #14", sector("#14"), 'c', true, 0, hex("14"));
    row("sector condition M", sector("M"), 'c', true, 0, hex("11"));
    // Family right, 12 characters: past the list 0x14; restriction, 6
    // characters: any other text is the first entry.
    row("family right 5", family("DROIT", "5"), 't', true, 0, hex("14"));
    row("family right #14", family("DROIT", "#14"), 't', true, 0, hex("14"));
    row("family right #41", family("DROIT", "#41"), 't', true, 0, hex("41"));
    row("family restriction 5", family("REST_MES", "5"), 'r', true, 0, hex("10"));
    row("family restriction #41", family("REST_MES", "#41"), 'r', true, 0, hex("41"));
    // Reader's free access and opening mode: any other text is the first entry.
    row("reader free access 5", reader("LIBRE", "5"), 'l', true, 0, hex("10"));
    row("reader free access #13", reader("LIBRE", "#13"), 'l', true, 0, hex("13"));
    row("reader opening mode X", reader("SECOURS", "X"), 's', true, 0, hex("10"));
    row("reader opening mode #14", reader("SECOURS", "#14"), 's', true, 0, hex("14"));
    // Automaton step: event, its number, condition, action, its number, mode.
    row("automaton event 5", step({{"EVENEMENT", "5"}}), 0, true, 0, hex("10"));
    row("automaton event #18", step({{"EVENEMENT", "#18"}}), 0, true, 0, hex("18"));
    // Input "5" goes as 0x91, the same byte that input 159 took, while "#91" and "#35" send their
    // byte.
    row("automaton input 5", step({{"EVENEMENT", "Entrée"}, {"NUM_EV", "5"}}), 0, true, 1, hex("91"));
    row("automaton input #91", step({{"EVENEMENT", "Entrée"}, {"NUM_EV", "#91"}}), 0, true, 1, hex("91"));
    row("automaton input #35", step({{"EVENEMENT", "Entrée"}, {"NUM_EV", "#35"}}), 0, true, 1, hex("35"));
    row("automaton condition 5", step({{"CONDITION", "5"}}), 0, true, 2, hex("10"));
    row("automaton condition #14", step({{"CONDITION", "#14"}}), 0, true, 2, hex("14"));
    row("automaton action X", step({{"ACTION", "X"}}), 0, true, 3, hex("10"));
    // Output "5" goes as 0x8F, and "#90" sends 0x90.
    row("automaton output 5", step({{"ACTION", "Sortie"}, {"NUM_ACT", "5"}}), 0, true, 4, hex("8f"));
    row("automaton output #90", step({{"ACTION", "Sortie"}, {"NUM_ACT", "#90"}}), 0, true, 4, hex("90"));
    row("automaton mode 5", step({{"MODE", "5"}}), 0, true, 5, hex("10"));
    row("automaton mode #13", step({{"MODE", "#13"}}), 0, true, 5, hex("13"));
    // The key that answers a call: a key outside the table has no byte.
    row("answering key 5", general("5"), 'g', false, 2, "refused");
    row("answering key #41", general("#41"), 'g', false, 2, "A");
    row("answering key Touche 5", general("Touche 5"), 'g', false, 2, "5");
    // A destination's protocol, and its greeting for a voice call (after
    // its number, line and telephone).
    row("protocol 5", destination({{"PROTOCOLE", "5"}}), 'd', false, 18, "refused");
    row("protocol #16", destination({{"PROTOCOLE", "#16"}}), 'd', false, 18, hex("1610"));
    // With PHONIQUE, byte 20 is the greeting taken from NU_CLIENT: "5" goes as 0x13 and "#14" as
    // 0x14.
    row("greeting 5", destination({{"PROTOCOLE", "PHONIQUE"}, {"NU_CLIENT", "5"}}), 'd', false, 20, hex("13"));
    row("greeting #14", destination({{"PROTOCOLE", "PHONIQUE"}, {"NU_CLIENT", "#14"}}), 'd', false, 20, hex("14"));
}

void TestBlockEncoders::textsInListColumns()
{
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, expected);
    QCOMPARE(sent.toHex(' '), expected.toHex(' '));
}

// Runs the tests without a GUI application object. The moc include below supplies the Q_OBJECT
// code for the class defined in this file.
QTEST_GUILESS_MAIN(TestBlockEncoders)
#include "test_block_encoders.moc"
