// The transmission blocks on rows of the site tables: the printer, the
// remote-monitoring service, the GSM interface, the network module and the
// transmitter, as exact payload bytes and as refusals.

#include "block_rows.h"
#include "transfer/send/network_block.h"
#include "transfer/send/option_blocks.h"
#include "transfer/send/transmitter_block.h"

#include <QTest>

namespace {

// Test data spells payload bytes in hex; QByteArray::fromHex skips the spaces that group them, so
// "0a1a 764f" and "0a1a764f" give the same four bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The payload column holds whatever PayloadOrRefusal returns for one run of encode; frames and
// transmitterFrames compare it with the expected bytes as spaced hex, so a mismatch shows byte by
// byte.
void addRow(const char *name, const std::function<QByteArray()> &encode, const QByteArray &expected)
{
    QTest::newRow(name) << PayloadOrRefusal(encode) << expected;
}

// The outcome column is a text that the refusal rows compare with either "sent" or a refusal kind
// followed by the block, the place and the column, split by slashes.
void addOutcome(const char *name, const std::function<QByteArray()> &encode, const QString &expected)
{
    QTest::newRow(name) << RefusalOutcome(encode) << expected;
}

// One network frame as the central reads it: the item head, then the
// fields joined by 0x10.
QByteArray networkItem(int frameNumber, const QByteArrayList &fields)
{
    // Worked example: frame 11 with the fields "smtp.exemple.fr" and "alarme" gives 0a 22 1b, the
    // 0x1b being 11 + 0x10, then the two texts with one 0x10 between them. Empty fields still add
    // their separator, so two empty fields give 0a 22 1b 10.
    return hex("0a22") + char(frameNumber + 0x10) + fields.join('\x10');
}

// One reader for each row, kept in the same order, because the encoders address rows of DEST_IP,
// CANAL_IP, DEST, COD_CENT and COD_ENT by position.
QList<SiteRowReader> readers(const QList<BlockRow> &rows)
{
    QList<SiteRowReader> result;
    for (const BlockRow &row : rows)
        result << Reader(row);
    return result;
}

// One template row for each row of the catalogue table, so a fixture starts with exactly as many
// rows as the table defines; refusal cases then drop rows to go below that count.
QList<BlockRow> templateRows(const QString &tableFile)
{
    QList<BlockRow> rows;
    for (int n = 0; n < FindCatalogueTable(tableFile)->rows().size(); ++n)
        rows << TemplateRow(tableFile, n);
    return rows;
}

// The network settings of a site on a LAN with a GPRS backup.
struct NetworkFixture {
    // These values are traced field by field in networkFrames: items 1 to 4 and 11 to 18 come from
    // this row, and columns set to "" here, such as FIREWALL and NOM_DDNS, appear there as empty
    // fields between separators.
    BlockRow reseau = With(TemplateRow("RESEAU.DBF"), {{"DHCP", "N"},
                                                       {"ADRESSE_IP", "192.168.1.20"},
                                                       {"MASQUE_IP", "255.255.255.0"},
                                                       {"PORT_IP", "4001"},
                                                       {"GESTION_IP", "O"},
                                                       {"MODE_WIFI", "K"},
                                                       {"PASSERELLE", "192.168.1.1"},
                                                       {"DNS", "192.168.1.2"},
                                                       {"FIREWALL", ""},
                                                       {"PORT_GPRS", "4002"},
                                                       {"PARAMETRAG", "N"},
                                                       {"DDNS", "Aucun"},
                                                       {"NOM_DDNS", ""},
                                                       {"UTIL_DDNS", ""},
                                                       {"PASS_DDNS", ""},
                                                       {"MAJ_TIME", "O"},
                                                       {"SERV_MAIL", "smtp.exemple.fr"},
                                                       {"UTIL_MAIL", "alarme"},
                                                       {"PASS_MAIL", "s3cret"},
                                                       {"UTIL_GPRS", "gprs"},
                                                       {"PASS_GPRS", "gp"},
                                                       {"DEST1_MAIL", "veille@exemple.fr"},
                                                       {"DEST2_MAIL", ""},
                                                       {"CENTRE_SMS", "+33609001000"},
                                                       {"UTIL_SMS", ""},
                                                       {"PASS_SMS", ""},
                                                       {"DEST1_SMS", "0611223344"},
                                                       {"DEST2_SMS", ""},
                                                       {"OBJET_MAIL", "Alarme atelier"},
                                                       {"RES_WIFI", "Atelier"},
                                                       {"CLE_WIFI", "cle-wpa-atelier"},
                                                       {"APN_GPRS", "websfr"},
                                                       {"ENCRYPT", "une phrase secrete"}});
    // The second destination sets only some columns; the ones left at their template values appear
    // in items 8 to 10 as the empty fields and the "N" of the command flag.
    QList<BlockRow> destinations{With(TemplateRow("DEST_IP.DBF", 0), {{"ADR_IP_TLS", "10.0.0.5"},
                                                                      {"PORT_TLS", "3000"},
                                                                      {"UTIL_TLS", "u1"},
                                                                      {"PASS_TLS", "p1"},
                                                                      {"MODE_TLS", "S"},
                                                                      {"CMDE_T_TLS", "O"},
                                                                      {"ADR_T_TLS", "10.0.0.6"},
                                                                      {"CODE_T_TLS", "1234"},
                                                                      {"PORT_T_TLS", "3001"},
                                                                      {"MONITORING", "10.0.0.7"}}),
                                 With(TemplateRow("DEST_IP.DBF", 1), {{"ADR_IP_TLS", "gprs.exemple.fr"},
                                                                      {"PORT_TLS", "3100"},
                                                                      {"MODE_TLS", "F"},
                                                                      {"CODE_T_TLS", "0042"},
                                                                      {"MONITORING", "G&3200&1111"}})};
    // The constructor and the refusal cases use indexes 0, 2 and 15, so the CANAL_IP table must
    // hold at least sixteen rows.
    QList<BlockRow> channels = templateRows("CANAL_IP.DBF");

    NetworkFixture()
    {
        // Channels 1 and 3 go to recipient 1 and channel 16 to recipient 2; in item 16 of
        // networkFrames they become "ONONNNNNNNNNNNNN" and "NNNNNNNNNNNNNNNO", one letter per
        // channel.
        channels[0]["DEST_1"] = "OUI";
        channels[2]["DEST_1"] = "OUI";
        channels[15]["DEST_2"] = "OUI";
    }

    // Builds frame frameNumber from the current rows on each call, so a test can change reseau,
    // destinations or channels between calls and see the change in the next frame.
    QByteArray frame(int frameNumber) const
    {
        return EncodeReseauFrame({Reader(reseau), readers(destinations), readers(channels)}, frameNumber);
    }
};

// The transmitter settings of a site with the central's inputs and modules
// 3 and 5.
struct TransmitterFixture {
    BlockRow gener = TemplateRow("GENER.DBF");
    BlockRow gener1 = TemplateRow("GENER1.DBF");
    // The refusal case that drops one row reports missing DEST rows, and the fixture reaches
    // destinations[3], so the encoder expects the four rows of the table.
    QList<BlockRow> destinations = templateRows("DEST.DBF");
    QList<BlockRow> central = templateRows("COD_CENT.DBF");
    QList<BlockRow> inputs;
    // Model 1 and version "307/xxx" go to EncodeTransmetteurFrame with the tables;
    // generalItemLength shows that both change the length of frame 1.
    SendingSite site{1, QStringLiteral("307/xxx")};

    TransmitterFixture()
    {
        // Eight inputs for each of modules 00, 03 and 05, keyed module then input, for example
        // "031". Indexes 0 to 7 are module 00, 8 to 15 module 03 and 16 to 23 module 05, which the
        // refusal cases rely on.
        for (const QString &module : {QStringLiteral("00"), QStringLiteral("03"), QStringLiteral("05")}) {
            for (int n = 1; n <= 8; ++n)
                inputs << KeyedRow("COD_ENT.DBF", module + QString::number(n));
        }
    }

    TransmitterTables tables() const
    {
        // Passes the five tables in the order TransmitterTables declares them: both general rows,
        // the destinations, the central events, then the inputs.
        return {Reader(gener), Reader(gener1), readers(destinations), readers(central), readers(inputs)};
    }
    QByteArray frame(int frameNumber) const { return EncodeTransmetteurFrame(tables(), site, frameNumber); }
};

} // namespace

class TestTransmissionBlocks : public QObject {
    Q_OBJECT

private slots:
    void frames_data();
    void frames();
    void refusals_data();
    void refusals();
    void networkFrames();
    void networkEdgeCases();
    void secretsStayOutOfRefusals();
    void transmitterFrames_data();
    void transmitterFrames();
    void transmitterFrameCount_data();
    void transmitterFrameCount();
    void generalItemLength_data();
    void generalItemLength();
};

void TestTransmissionBlocks::frames_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("expected");

    const BlockRow printer =
        With(TemplateRow("IMPRIME.DBF"), {{"VALIDE", "O"}, {"BUZZER", "N"}, {"INTERLIG", "3"}, {"FORMAT", "8"}});
    // FORMAT 8 ends the frame with the byte 0x50, 80, and FORMAT 4 with 0x28, 40, so the width
    // byte is ten times the digit; INTERLIG "3" goes as the digit itself, 0x33.
    addRow(
        "printer, 80 columns", [&] { return EncodeImprimanteFrame(Reader(printer)); },
        hex("0a1a764f 0a1a624e 0a1a6933 0a1a6650"));
    const BlockRow narrowPrinter = With(printer, {{"FORMAT", "4"}});
    // Only the last four-byte item is kept, because the 40-column row differs from the 80-column
    // row in its width alone.
    addRow(
        "printer, 40 columns", [&] { return EncodeImprimanteFrame(Reader(narrowPrinter)).right(4); },
        hex("0a1a6628"));

    const BlockRow monitoring =
        With(TemplateRow("BELCRONE.DBF"), {{"VALIDE", "O"}, {"NUM_CLIENT", "0123456789"}, {"ALARME", "O"},
                                           {"ACCES_DIST", "O"}});
    // The client number goes as plain text between its item head and the next one, followed by
    // thirty flag letters.
    addRow(
        "remote monitoring", [&] { return EncodeBelcastroneFrame(Reader(monitoring)); },
        hex("0a1b764f 0a1b63") + "0123456789" + hex("0a1b61") + "ONNNNNNNNNNO" + QByteArray(18, 'N'));
    const BlockRow noClient = With(monitoring, {{"NUM_CLIENT", ""}});
    // With an empty client number its item head is followed straight by the next head; the first
    // ten bytes show that nothing is put in its place.
    addRow(
        "remote monitoring without client number",
        [&] { return EncodeBelcastroneFrame(Reader(noClient)).left(10); }, hex("0a1b764f 0a1b63 0a1b61"));

    const BlockRow gsm = With(TemplateRow("SARBONEL.DBF"), {{"SECOURS", "O"},
                                                            {"RET_GSM", "5"},
                                                            {"TC_CHXJH", "J"},
                                                            {"TC_DUR_J", "01"},
                                                            {"TC_DUR_H", "1200"},
                                                            {"TC_DEBUT", "0830"},
                                                            {"TC_ASS", "Indifférent"},
                                                            {"NUM_LG", "16"},
                                                            {"NUM_PREF", "0"},
                                                            {"NUM_INCOR", "N"},
                                                            {"NUM_SUBST", "O"},
                                                            {"NUM_TEL", "0612345678"}});
    // RET_GSM "5" is sent as "0005", filled with zeros to four digits. In days mode the period
    // byte is 0x11 and the hours slot goes as "0000" before the start "0830".
    addRow(
        "GSM interface, test every day", [&] { return EncodeGsmFrame(Reader(gsm)); },
        hex("0a1c734f 0a1c72") + "0005" + hex("0a1c74 11") + "00000830" + hex("49 0a1c66 2010 0a1c6e 4e4f") +
            "0612345678");
    const BlockRow gsmHours = With(gsm, {{"RET_GSM", "3600"}, {"TC_CHXJH", "H"}, {"TC_ASS", "Marche"}});
    addRow(
        "GSM interface, test every 12 hours",
        [&] {
            // Bytes 4 to 23 skip the first item and hold the delay, the period and the hours and
            // start slots; in hours mode the period byte is 0x10 and TC_DUR_H "1200" is sent in
            // place of the zeros.
            const QByteArray p = EncodeGsmFrame(Reader(gsmHours));
            return p.mid(4, 20);
        },
        hex("0a1c72") + "3600" + hex("0a1c74 10") + "12000830" + hex("11"));
    // Values a central may hold, read back as they came: an empty delay item,
    // the test's hours and start shorter than their slots, padded with 0x10.
    const BlockRow gsmAsRead = With(gsm, {{"RET_GSM", ""}, {"TC_CHXJH", "H"}, {"TC_DUR_H", "12"}, {"TC_DEBUT", "8h"}});
    // Here an empty delay leaves its item head with no digits at all, while "12" and "8h" each get
    // two 0x10 bytes to fill their four-byte slots.
    addRow(
        "GSM interface, values as a central may hold them",
        [&] { return EncodeGsmFrame(Reader(gsmAsRead)).mid(4, 16); },
        hex("0a1c72 0a1c74 10") + "12" + hex("1010") + "8h" + hex("1010 49"));
}

void TestTransmissionBlocks::frames()
{
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, expected);
    // Both sides are compared as spaced hex, so a failing row prints readable bytes instead of raw
    // control characters.
    QCOMPARE(payload.toHex(' '), expected.toHex(' '));
}

void TestTransmissionBlocks::refusals_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("expected");

    // A value that its rule cannot send is refused, never skipped: the
    // central reads these items by position.
    const auto printer = [](const QString &column, const QString &text) {
        return With(TemplateRow("IMPRIME.DBF"), {{column, text}});
    };
    // Widths 4 and 8 are sent in frames_data; 6 is refused. INTERLIG 3 is sent while 0 and 10 are
    // refused.
    const BlockRow width6 = printer("FORMAT", "6");
    addOutcome(
        "printer width 6", [&] { return EncodeImprimanteFrame(Reader(width6)); }, "value Imprimante//FORMAT");
    const BlockRow spacing0 = printer("INTERLIG", "0");
    addOutcome(
        "printer spacing 0", [&] { return EncodeImprimanteFrame(Reader(spacing0)); }, "value Imprimante//INTERLIG");
    const BlockRow spacing10 = printer("INTERLIG", "10");
    addOutcome(
        "printer spacing 10", [&] { return EncodeImprimanteFrame(Reader(spacing10)); }, "value Imprimante//INTERLIG");
    // An empty flag still goes out as a blank, but a control character below 0x10 is refused,
    // because 0x10 and the bytes under it are never sent as text.
    const BlockRow emptyFlag = With(TemplateRow("BELCRONE.DBF"), {{"INCENDIE", ""}});
    addOutcome(
        "remote monitoring flag empty, sent as a blank", [&] { return EncodeBelcastroneFrame(Reader(emptyFlag)); },
        "sent");
    const BlockRow controlFlag = With(TemplateRow("BELCRONE.DBF"), {{"INCENDIE", QStringLiteral("\x01")}});
    addOutcome(
        "remote monitoring flag below 0x10", [&] { return EncodeBelcastroneFrame(Reader(controlFlag)); },
        "value Belcastrone//INCENDIE");

    const auto gsm = [](const QList<std::pair<QString, QString>> &changes) {
        return With(TemplateRow("SARBONEL.DBF"), changes);
    };
    // Each case breaks one GSM column: a delay of 36000, where 3600 is accepted in frames_data, an
    // unknown period letter, empty days, the pad byte 0x10 inside the start, a control byte in the
    // hours, an empty number length and a control byte in the substitution flag.
    const QList<std::tuple<const char *, BlockRow, const char *>> gsmCases{
        {"GSM delay 36000", gsm({{"RET_GSM", "36000"}}), "RET_GSM"},
        {"GSM test period unknown", gsm({{"TC_CHXJH", "X"}}), "TC_CHXJH"},
        {"GSM test days empty", gsm({{"TC_CHXJH", "J"}, {"TC_DUR_J", ""}}), "TC_DUR_J"},
        {"GSM test start holding the pad byte",
         gsm({{"TC_DEBUT", QStringLiteral("8\x10"
                                          "30")}}),
         "TC_DEBUT"},
        {"GSM test hours below 0x10", gsm({{"TC_CHXJH", "H"}, {"TC_DUR_H", QStringLiteral("12\x05")}}), "TC_DUR_H"},
        {"GSM number length empty", gsm({{"NUM_LG", ""}}), "NUM_LG"},
        {"GSM substitution below 0x10", gsm({{"NUM_SUBST", QStringLiteral("\x0e")}}), "NUM_SUBST"},
    };
    for (const auto &[name, gsmRow, field] : gsmCases) {
        const auto &row = gsmRow; // clang 14 cannot capture a structured binding in a lambda
        addOutcome(
            name, [&] { return EncodeGsmFrame(Reader(row)); },
            QStringLiteral("value Interface GSM//") + QLatin1String(field));
    }
    // A slot as a central may hold it goes as it came.
    const BlockRow threeDigitHours = gsm({{"TC_CHXJH", "H"}, {"TC_DUR_H", "120"}});
    addOutcome(
        "GSM test hours of three digits", [&] { return EncodeGsmFrame(Reader(threeDigitHours)); }, "sent");
    const BlockRow startAsText = gsm({{"TC_DEBUT", "8h30"}});
    addOutcome(
        "GSM test start 8h30", [&] { return EncodeGsmFrame(Reader(startAsText)); }, "sent");
    // Hours are not read when the test counts in days.
    const BlockRow daysOnly = gsm({{"TC_CHXJH", "J"}, {"TC_DUR_H", ""}});
    addOutcome(
        "GSM test in days, hours empty", [&] { return EncodeGsmFrame(Reader(daysOnly)); }, "sent");

    // The network block: texts the central cannot take are refused whole,
    // never cut; a table short of the rows the block sends refuses it.
    const auto network = [](const std::function<void(NetworkFixture &)> &change, int frameNumber) {
        NetworkFixture site;
        change(site);
        // The returned encoder holds its own copy of the changed fixture, because site is local to
        // this helper and would be gone by the time the outcome is computed.
        return [site, frameNumber] { return site.frame(frameNumber); };
    };
    // Frame 17 carries the Wi-Fi name and key and frame 18 the pass phrase; networkEdgeCases shows
    // that 32 characters of name and key are sent, while these longer texts are refused without
    // being cut.
    addOutcome("network Wi-Fi name of 33 characters",
               network([](NetworkFixture &s) { s.reseau["RES_WIFI"] = QString(33, 'n'); }, 17),
               "text too long Réseaux LAN/WAN//RES_WIFI");
    addOutcome("network Wi-Fi key of 65 characters",
               network([](NetworkFixture &s) { s.reseau["CLE_WIFI"] = QString(65, 'k'); }, 17),
               "text too long Réseaux LAN/WAN//CLE_WIFI");
    addOutcome("network pass phrase of 33 characters",
               network([](NetworkFixture &s) { s.reseau["ENCRYPT"] = QString(33, 'p'); }, 18),
               "text too long Réseaux LAN/WAN//ENCRYPT");
    // A one-letter field goes as the letter the central may hold, or empty.
    addOutcome("network DHCP empty", network([](NetworkFixture &s) { s.reseau["DHCP"] = ""; }, 1), "sent");
    addOutcome("network Wi-Fi mode X", network([](NetworkFixture &s) { s.reseau["MODE_WIFI"] = "X"; }, 1), "sent");
    addOutcome("network destination 2 mode X",
               network([](NetworkFixture &s) { s.destinations[1]["MODE_TLS"] = "X"; }, 9), "sent");
    // The field separator 0x10 would split the field.
    addOutcome("network Wi-Fi mode 0x10",
               network([](NetworkFixture &s) { s.reseau["MODE_WIFI"] = QStringLiteral("\x10"); }, 1),
               "value Réseaux LAN/WAN//MODE_WIFI");
    addOutcome("network address holding 0x10",
               network([](NetworkFixture &s) { s.reseau["DNS"] = QStringLiteral("8.8\x10" "8.8"); }, 2),
               "value Réseaux LAN/WAN//DNS");
    addOutcome("network address holding 0x11",
               network([](NetworkFixture &s) { s.reseau["DNS"] = QStringLiteral("8.8\x11" "8.8"); }, 2), "sent");
    // Channel rows are named by their number with two digits: channels[2] is "03". The empty
    // DEST_2 is refused in frame 16, which carries the flags.
    addOutcome("network channel 03 flag empty",
               network([](NetworkFixture &s) { s.channels[2]["DEST_2"] = ""; }, 16),
               "value Réseaux LAN/WAN/03/DEST_2");
    // Dropping one CANAL_IP row or one DEST_IP row refuses the frame, even frames 16 and 8 that
    // read them, instead of sending fewer flags or destinations.
    addOutcome("network fifteen channels", network([](NetworkFixture &s) { s.channels.removeLast(); }, 16),
               "rows missing Réseaux LAN/WAN/CANAL_IP.DBF/");
    addOutcome("network one IP destination",
               network([](NetworkFixture &s) { s.destinations.removeLast(); }, 8),
               "rows missing Réseaux LAN/WAN/DEST_IP.DBF/");

    // The transmitter.
    const auto transmitter = [](const std::function<void(TransmitterFixture &)> &change, int frameNumber) {
        TransmitterFixture site;
        change(site);
        return [site, frameNumber] { return site.frame(frameNumber); };
    };
    // Removing one input leaves 23 rows, so module 05 has only seven inputs and the whole block is
    // refused with frame 1.
    addOutcome("transmitter inputs not in whole groups of eight",
               transmitter([](TransmitterFixture &s) { s.inputs.removeLast(); }, 1),
               "rows missing Transmetteur/COD_ENT.DBF/");
    // inputs[10] is input 3 of module 03; keying it "051" puts a module-05 input in the 03 group,
    // refused in frame 11, the frame of module 03, under the name "051".
    addOutcome("transmitter group of two modules",
               transmitter([](TransmitterFixture &s) { s.inputs[10]["ENT"] = "051"; }, 11),
               "value Transmetteur/051/ENT");
    addOutcome("transmitter three destinations",
               transmitter([](TransmitterFixture &s) { s.destinations.removeLast(); }, 2),
               "rows missing Transmetteur/DEST.DBF/");
    addOutcome("transmitter acknowledgement key outside the list",
               transmitter([](TransmitterFixture &s) { s.gener["ACQUIT"] = "Touche A"; }, 1),
               "value Transmetteur//ACQUIT");
    // Destination rows are named "Destination n" from 1, so destinations[1] is "Destination 2",
    // whose settings go in frame 3.
    addOutcome("transmitter protocol outside the list",
               transmitter([](TransmitterFixture &s) { s.destinations[1]["PROTOCOLE"] = "DIGITAL 9"; }, 3),
               "value Transmetteur/Destination 2/PROTOCOLE");
    addOutcome("transmitter acknowledgement flag empty",
               transmitter([](TransmitterFixture &s) { s.destinations[0]["ACQ_TEL2"] = ""; }, 2),
               "value Transmetteur/Destination 1/ACQ_TEL2");
    addOutcome("transmitter test start below 0x10",
               transmitter([](TransmitterFixture &s) { s.gener["TC_DEBUT"] = QStringLiteral("12\x0f"); }, 1),
               "value Transmetteur//TC_DEBUT");
    addOutcome("transmitter rings empty", transmitter([](TransmitterFixture &s) { s.gener["REP_SON"] = ""; }, 1),
               "value Transmetteur//REP_SON");
    // REAPPEL takes up to sixteen digits, as generalItemLength uses; seventeen are refused rather
    // than cut.
    addOutcome("transmitter call-back number of 17 digits",
               transmitter([](TransmitterFixture &s) { s.gener["REAPPEL"] = QString(17, '1'); }, 1),
               "value Transmetteur//REAPPEL");
    addOutcome("transmitter call-back prefix empty, sent as a blank",
               transmitter([](TransmitterFixture &s) { s.gener1["PRF_DIST"] = ""; }, 1), "sent");
    addOutcome("transmitter call-back prefix below 0x10",
               transmitter([](TransmitterFixture &s) { s.gener1["PRF_DIST"] = QStringLiteral("\x0f"); }, 1),
               "value Transmetteur//PRF_DIST");
    // Central rows are named by their number with two digits, so central[2] is "03". Code columns
    // COD_Dn and COD_Fn go to destination n, whose codes are in frame 5 + n: COD_D1 is in frame 6
    // and COD_F4 in frame 9.
    addOutcome("transmitter event code not a number",
               transmitter([](TransmitterFixture &s) { s.central[2]["COD_D1"] = "A1"; }, 6),
               "value Transmetteur/03/COD_D1");
    // Of the codes tried here, 229, 230, 231 and 237 are sent and 238 is refused.
    addOutcome("transmitter code 231", transmitter([](TransmitterFixture &s) { s.central[0]["COD_F4"] = "231"; }, 9),
               "sent");
    addOutcome("transmitter code 237", transmitter([](TransmitterFixture &s) { s.central[0]["COD_F4"] = "237"; }, 9),
               "sent");
    addOutcome("transmitter code 238", transmitter([](TransmitterFixture &s) { s.central[0]["COD_F4"] = "238"; }, 9),
               "value Transmetteur/01/COD_F4");
    addOutcome("transmitter word number 230, a word the code editor does not know",
               transmitter([](TransmitterFixture &s) { s.central[0]["COD_F4"] = "230"; }, 9), "sent");
    addOutcome("transmitter word number 229",
               transmitter([](TransmitterFixture &s) { s.central[0]["COD_F4"] = "229"; }, 9), "sent");
    // inputs[9] is input 2 of module 03, hence the place "032"; "-1" is refused as a code that is
    // not a number.
    addOutcome("transmitter input code not a number",
               transmitter([](TransmitterFixture &s) { s.inputs[9]["COD_F3"] = "-1"; }, 11),
               "value Transmetteur/032/COD_F3");
    // Keeping the first twelve central events is refused as missing COD_CENT rows, even though
    // frame 1 does not carry event codes.
    addOutcome("transmitter twelve central events",
               transmitter([](TransmitterFixture &s) { s.central = s.central.mid(0, 12); }, 1),
               "rows missing Transmetteur/COD_CENT.DBF/");
}

void TestTransmissionBlocks::refusals()
{
    QFETCH(QString, outcome);
    QFETCH(QString, expected);
    // The outcome is computed while the data rows are built; this slot only compares the two
    // texts.
    QCOMPARE(outcome, expected);
}

void TestTransmissionBlocks::networkFrames()
{
    const NetworkFixture site;
    const QList<QByteArray> expected{
        networkItem(1, {"N", "192.168.1.20", "255.255.255.0", "4001", "O", "K"}),
        networkItem(2, {"192.168.1.1", "192.168.1.2", "", "4002", "N"}),
        networkItem(3, {"Aucun", ""}),
        networkItem(4, {"", "", "O"}),
        networkItem(5, {"10.0.0.5", "3000", "u1"}),
        networkItem(6, {"p1", "S", "O", "10.0.0.6"}),
        networkItem(7, {"10.0.0.7", "1234", "3001"}),
        networkItem(8, {"gprs.exemple.fr", "3100", ""}),
        networkItem(9, {"", "F", "N", ""}),
        networkItem(10, {"G&3200&1111", "0042", ""}),
        networkItem(11, {"smtp.exemple.fr", "alarme"}),
        networkItem(12, {"s3cret", "gprs", "gp"}),
        networkItem(13, {"veille@exemple.fr", ""}),
        networkItem(14, {"+33609001000", ""}),
        networkItem(15, {"", "0611223344", ""}),
        networkItem(16, {"Alarme atelier", "ONONNNNNNNNNNNNN", "NNNNNNNNNNNNNNNO"}),
        networkItem(17, {"Atelier", "cle-wpa-atelier"}),
        networkItem(18, {"websfr", "une phrase secrete"}),
    };
    // The count is checked first so the loop below walks exactly the eighteen expected items.
    QCOMPARE(ReseauFrameCount, 18);
    for (int k = 1; k <= ReseauFrameCount; ++k)
        QCOMPARE(PayloadOrRefusal([&] { return site.frame(k); }).toHex(' '), expected.at(k - 1).toHex(' '));
}

void TestTransmissionBlocks::networkEdgeCases()
{
    NetworkFixture site;
    for (const char *column : {"SERV_MAIL", "UTIL_MAIL", "PASS_SMS", "DEST1_SMS", "DEST2_SMS"})
        site.reseau[column] = "";
    site.reseau["DHCP"] = "D";
    site.reseau["ADRESSE_IP"] = "";
    site.reseau["MASQUE_IP"] = "";
    site.reseau["PORT_IP"] = "";
    // Emptying the mail server, mail user, SMS password and both SMS destinations leaves items 11
    // and 15 as separators only: 0x1b then one 0x10 for two fields, and 0x1f then two 0x10 for
    // three fields.
    QCOMPARE(site.frame(11).toHex(' '), hex("0a221b10").toHex(' '));
    QCOMPARE(site.frame(15).toHex(' '), hex("0a221f1010").toHex(' '));
    // With DHCP "D" and an empty address, mask and port, the six fields D, "", "", "", O and K
    // join to D, four 0x10 bytes, O, 0x10, K.
    QCOMPARE(site.frame(1).toHex(' '), (hex("0a2211") + "D" + hex("10101010") + "O" + hex("10") + "K").toHex(' '));

    // Every event to recipient 1, none to recipient 2; the runs always
    // start at the first channel.
    for (BlockRow &channel : site.channels) {
        channel["DEST_1"] = "OUI";
        channel["DEST_2"] = "NON";
    }
    site.reseau["OBJET_MAIL"] = "";
    // Item 16 is then 0x20 (16 + 0x10), the empty subject, a separator, sixteen "O" for recipient
    // 1, a separator and sixteen "N" for recipient 2; "OUI" gives "O" and "NON" gives "N".
    QCOMPARE(site.frame(16), hex("0a2220 10") + QByteArray(16, 'O') + hex("10") + QByteArray(16, 'N'));
    // A channel past the sixteenth is not sent.
    site.channels << With(site.channels.first(), {{"NUM", "17"}, {"DEST_1", "X"}});
    // The seventeenth row would be refused for its "X" if it were read, so the unchanged frame
    // shows that only the first sixteen channels are encoded.
    QCOMPARE(site.frame(16), hex("0a2220 10") + QByteArray(16, 'O') + hex("10") + QByteArray(16, 'N'));

    // The Wi-Fi name and key at the 32 characters the central takes fill
    // the longest frame.
    site.reseau["RES_WIFI"] = QString(32, 'n');
    site.reseau["CLE_WIFI"] = QString(32, 'k');
    // 3 head bytes, 32 name bytes, one separator and 32 key bytes make 68.
    QCOMPARE(site.frame(17).size(), 68);
}

// A key or password that cannot be sent is named by its field only.
void TestTransmissionBlocks::secretsStayOutOfRefusals()
{
    NetworkFixture site;
    site.reseau["CLE_WIFI"] = "wpa-Kx7" + QString(40, 'k');
    site.reseau["PASS_MAIL"] = "mot\tZq9";
    // Returns the refusal that frame frameNumber raises; a frame that is sent throws logic_error
    // instead, so the test fails rather than checking a default refusal.
    const auto refusalOf = [&site](int frameNumber) {
        try {
            site.frame(frameNumber);
        } catch (const BlockRefusal &refusal) {
            return refusal;
        }
        throw std::logic_error("sent");
    };
    // The 47-character key is refused in frame 17, and the mail password holding a tab, a byte
    // below 0x10, is refused in frame 12, whose first field is PASS_MAIL.
    const BlockRefusal longKey = refusalOf(17);
    const BlockRefusal badPassword = refusalOf(12);
    for (const BlockRefusal &refusal : {longKey, badPassword}) {
        // Neither the refusal's value nor its what() text may carry the secret; the marker
        // substrings are found only in the secrets, so any piece of them would show.
        QVERIFY(refusal.refusal().value.isEmpty());
        QVERIFY(!QString::fromUtf8(refusal.what()).contains(u"Kx7"));
        QVERIFY(!QString::fromUtf8(refusal.what()).contains(u"Zq9"));
    }
    // The message names the block, the page, the group and the field label, then the reason,
    // without the rejected text.
    QCOMPARE(longKey.refusal().message(),
             QStringLiteral("Réseaux LAN/WAN, page Sécurité & Wi-Fi, Réseau sans fil (Wi-Fi 802.11b/g), Clé de "
                            "sécurisé WPA : le texte dépasse les 32 caractères que la centrale accepte."));
    QCOMPARE(badPassword.refusal().message(),
             QStringLiteral("Réseaux LAN/WAN, page Emails / SMS, Messagerie Email, réseau LAN/WAN, Mot de passe : la "
                            "valeur ne peut pas être transmise à la centrale."));
}

void TestTransmissionBlocks::transmitterFrames_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("expected");

    TransmitterFixture site;
    site.gener = With(site.gener, {{"TG", "O"},
                                   {"PG", "N"},
                                   {"ACQUIT", "Touche 5"},
                                   {"REAPPEL", "0140"},
                                   {"REP_SON", "08"},
                                   {"REP_2AP", "N"},
                                   {"REP_ASS1", "Marche"},
                                   {"REP_ASS2", "Arrêt"},
                                   {"PREFIXE", "0"},
                                   {"TC_CHXJH", "J"},
                                   {"TC_DUR_J", "07"},
                                   {"TC_DUR_H", "99"},
                                   {"TC_DEBUT", "1200"},
                                   {"RET_RTC", "5"},
                                   {"EV_ASS1", "Non transmis"},
                                   {"MA_ASS4", "Marche"}});
    site.gener1 = With(site.gener1, {{"TC_ASS", "Arrêt"}, {"PRF_DIST", "O"}});
    site.destinations[0] = With(site.destinations[0], {{"RESEAU", "Public RTC"},
                                                       {"TELEPHONE", "0140000000"},
                                                       {"PROTOCOLE", "DIGIT CID"},
                                                       {"NU_CLIENT", "123456"},
                                                       {"FIN_EV", "O"}});
    site.destinations[2] = With(site.destinations[2], {{"RESEAU", "Res. LAN/WAN"},
                                                       {"TELEPHONE", "0123456789"},
                                                       {"PROTOCOLE", "PHONIQUE"},
                                                       {"NU_CLIENT", "Aucun"},
                                                       {"ACQ_TEL1", "O"},
                                                       {"ACQ_TEL2", "N"},
                                                       {"ACQ_TEL3", "O"},
                                                       {"ECOUTE", "O"}});
    site.destinations[3] = With(site.destinations[3], {{"RESEAU", "GSM GPRS"},
                                                       {"PROTOCOLE", "DIGITAL 1   I"},
                                                       {"NU_CLIENT", "Enregistré"}});
    site.central[0] = With(site.central[0], {{"COD_D2", "05"}, {"COD_F2", "99"}});
    site.central[1] = With(site.central[1], {{"COD_D2", "OUI"}});
    site.inputs[8] = With(site.inputs[8], {{"COD_D1", "12"}, {"COD_F4", "0"}});
    const auto pad = [](int count) { return QByteArray(count, char(0x10)); };
    const auto ff = [](int count) { return QByteArray(count, char(0xFF)); };

    // REAPPEL "0140" is followed by twelve 0x10 bytes to fill its sixteen places, and PREFIXE "0"
    // by three to fill four. RET_RTC "5" is sent as "0005", as the GSM delay is.
    QTest::newRow("general settings") << PayloadOrRefusal([&] { return site.frame(1); })
                                      << hex("0a1967 4f4e35") + "0140" + pad(12) +
                                             hex("184e 11124949") + "0" + pad(3) + hex("17") + "0000" + "1200" +
                                             "0005" + hex("ef494949 49494911 124f");
    // A copy of the full site with only the cyclic test and the line delay changed, so bytes 32 to
    // 44 of frame 1 differ from the row above only where those values are.
    TransmitterFixture asRead = site;
    asRead.gener = With(site.gener, {{"TC_CHXJH", "H"}, {"TC_DUR_H", "12"}, {"TC_DEBUT", "8h"}, {"RET_RTC", ""}});
    // The cyclic test and the line delay as a central may hold them: slots
    // shorter than four, or empty, go back with their 0x10 padding.
    QTest::newRow("general settings as a central may hold them")
        << PayloadOrRefusal([&] { return asRead.frame(1).mid(32, 13); })
        << hex("10") + "12" + pad(2) + "8h" + pad(2) + pad(4);
    // Destination frames carry 0x11 to 0x14 for destinations 1 to 4 after their head, then the
    // line byte: "Public RTC" is 0x10. The telephone number is padded with 0x10 to sixteen places
    // and the client number to ten.
    QTest::newRow("destination 1, digital")
        << PayloadOrRefusal([&] { return site.frame(2); })
        << hex("0a1964 11 10") + "0140000000" + pad(6) + hex("1510") + "123456" + pad(4) + "234" + "ON";
    QTest::newRow("destination 3, voice")
        << PayloadOrRefusal([&] { return site.frame(4); })
        << hex("0a1964 13 15") + "0123456789" + pad(6) + hex("1010 13") + pad(9) + "1" + pad(1) + "4" + "NO";
    // Destination 4 has no telephone, so all sixteen places are 0x10; the ten-character client
    // number "Enregistré" is sent in Latin-1, with é as 0xE9, and fills its slot with no padding.
    QTest::newRow("destination 4, digital with its client number")
        << PayloadOrRefusal([&] { return site.frame(5); })
        << hex("0a1964 14 14") + pad(16) + hex("1111") + "Enregistr\xe9" + pad(0) + "123" + "NN";
    // Frame 7 holds destination 2's codes: COD_D2 "05" and COD_F2 "99" of central row 1 go as 0x15
    // and 0x73, each number plus 0x10, and every code left at its template value comes out as
    // 0xFF.
    QTest::newRow("central-event codes of destination 2")
        << PayloadOrRefusal([&] { return site.frame(7); }) << hex("0a1963 12 1573 feff") + ff(30 + 26);
    // In frame 11, after 0x13 for module 03, each input takes eight bytes: inputs[8] sends COD_D1
    // "12" as 0x1c and COD_F4 "0" as 0x10. 4 + 8 × 8 makes the 68 bytes that transmitterFrameCount
    // checks.
    QTest::newRow("input codes of module 3")
        << PayloadOrRefusal([&] { return site.frame(11); }) << hex("0a1965 13 1cff ffffffffff10") + ff(56);
    QTest::newRow("input codes of module 5")
        << PayloadOrRefusal([&] { return site.frame(12).left(4); }) << hex("0a196515");
    // The key that answers a voice call, and the kind of line.
    const QList<std::pair<const char *, const char *>> keys{
        {"Touche 0", "30"}, {"Touche 9", "39"}, {"Touche *", "2a"}, {"Touche #", "23"}, {"Raccroché", "11"},
        {"Décroché", "12"}};
    for (const auto &[key, byte] : keys) {
        TransmitterFixture keyed;
        // Byte 5 of frame 1 is the acknowledgement key, after the three head bytes and the TG and
        // PG letters; "Touche 5" gives 0x35 in the general settings row.
        keyed.gener["ACQUIT"] = QString::fromUtf8(key);
        QTest::addRow("acknowledgement key %s", key)
            << PayloadOrRefusal([&] { return keyed.frame(1).mid(5, 1); }) << hex(byte);
    }
    const QList<std::pair<const char *, const char *>> lines{
        {"Public RTC", "10"}, {"Public AUTOCOM", "11"}, {"Prive AUTOCOM", "12"},
        {"GSM VOIX", "13"},   {"GSM GPRS", "14"},       {"Res. LAN/WAN", "15"}};
    for (const auto &[line, byte] : lines) {
        TransmitterFixture routed;
        routed.destinations[1]["RESEAU"] = QString::fromLatin1(line);
        // Byte 4 of frame 3 is the line byte of destination 2, right after its 0x12 destination
        // byte.
        QTest::addRow("line %s", line) << PayloadOrRefusal([&] { return routed.frame(3).mid(4, 1); }) << hex(byte);
    }

    QByteArray tails;
    // The four tail frames differ only in their last byte, 0x10 to 0x13, so TransmetteurTailFrames
    // is four here.
    for (int n = 0; n < TransmetteurTailFrames; ++n)
        tails += EncodeTransmetteurTail(n);
    QTest::newRow("tail frames") << tails << hex("0a197010 0a197011 0a197012 0a197013");
}

void TestTransmissionBlocks::transmitterFrames()
{
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, expected);
    QCOMPARE(payload.toHex(' '), expected.toHex(' '));
}

void TestTransmissionBlocks::transmitterFrameCount_data()
{
    QTest::addColumn<QList<int>>("modules");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QByteArray>("moduleBytes");
    QTest::newRow("central alone") << QList<int>{0} << 10 << hex("10");
    QTest::newRow("modules 3 and 5") << QList<int>{0, 3, 5} << 12 << hex("101315");
    QList<int> all;
    QByteArray allBytes;
    for (int module = 0; module <= 15; ++module) {
        all << module;
        allBytes += char(module + 0x10);
    }
    QTest::newRow("fifteen modules") << all << 25 << allBytes;
}

void TestTransmissionBlocks::transmitterFrameCount()
{
    QFETCH(QList<int>, modules);
    QFETCH(int, frames);
    QFETCH(QByteArray, moduleBytes);
    TransmitterFixture site;
    // The inputs are rebuilt so that each row has exactly eight inputs per listed module and no
    // others.
    site.inputs.clear();
    for (int module : modules) {
        for (int n = 1; n <= 8; ++n)
            site.inputs << KeyedRow("COD_ENT.DBF", QStringLiteral("%1%2").arg(module, 2, 10, QLatin1Char('0')).arg(n));
    }
    // The count is nine plus the number of modules: 1 general frame, 4 destination frames, 4
    // central-event frames and 1 input frame per module, so 10, 12 and 25 for 1, 3 and 16 modules.
    QCOMPARE(TransmetteurFrameCount(site.tables()), frames);
    QByteArray letters;
    QByteArray found;
    for (int k = 1; k <= frames; ++k) {
        const QByteArray payload = site.frame(k);
        letters += payload.at(2);
        // Input frames start at 10 and take the modules in list order; their fourth byte is the
        // module plus 0x10, so 0, 3, 5 give 10 13 15.
        if (k >= 10) {
            QCOMPARE(payload.size(), 68);
            found += payload.at(3);
        }
    }
    // Byte 2 of each payload is the item letter: "g" for the general frame, "d" for the four
    // destinations, "c" for their four event tables and "e" for each module.
    QCOMPARE(letters, "gddddcccc" + QByteArray(frames - 9, 'e'));
    QCOMPARE(found.toHex(' '), moduleBytes.toHex(' '));
    // Asking for a frame past the count throws out_of_range rather than returning an empty
    // payload.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, site.frame(frames + 1));
}

void TestTransmissionBlocks::generalItemLength_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("length");
    QTest::newRow("7420, 307") << 2 << "307/xxx" << 55;
    QTest::newRow("7441, 307") << 6 << "307/xxx" << 67;
    QTest::newRow("7440, 203") << 3 << "203/xxx" << 67;
    QTest::newRow("7440, 202") << 3 << "202/xxx" << 65;
    QTest::newRow("7410, 202") << 1 << "202/xxx" << 53;
    QTest::newRow("7410, 103") << 1 << "103/xxx" << 53;
}

void TestTransmissionBlocks::generalItemLength()
{
    QFETCH(int, model);
    QFETCH(QString, version);
    QFETCH(int, length);
    TransmitterFixture site;
    // Sixteen digits of call-back number and a four-digit prefix fill their slots, so the size
    // depends only on the model and version set below.
    site.gener = With(site.gener, {{"REAPPEL", QString(16, '9')}, {"PREFIXE", "0000"}});
    site.site = {model, version};
    // Lengths found: model 1 with 103 or 202 gives 53, model 2 with 307 gives 55, model 3 with 202
    // gives 65 and with 203 gives 67, and model 6 with 307 gives 67.
    QCOMPARE(site.frame(1).size(), length);
}

QTEST_GUILESS_MAIN(TestTransmissionBlocks)
#include "test_transmission_blocks.moc"
