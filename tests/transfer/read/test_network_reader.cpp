// The network block read back: its 18 requests, the records as bytes ->
// row values, the rows it may write, and the replies refused.

#include "transfer/read/network_reader.h"
#include "transfer/read/read_tables.h"

#include <QTest>

namespace {

using Changes = QList<std::pair<QString, QString>>;

// The three tables the network block writes. The tests below expect RESEAU.DBF to hold one row,
// DEST_IP.DBF two rows (one per IP destination) and CANAL_IP.DBF sixteen rows (one per channel).
const QString kReseau = QStringLiteral("RESEAU.DBF");
const QString kDestIp = QStringLiteral("DEST_IP.DBF");
const QString kCanalIp = QStringLiteral("CANAL_IP.DBF");

// Gives a fresh set of template tables for each test, so a test's changes never leak into the next
// one.
ReadTables networkTables()
{
    return TemplateReadTables({kReseau, kDestIp, kCanalIp});
}

// A record's item: its number byte, then its texts joined by 0x10.
QByteArray record(int number, const QByteArrayList &texts)
{
    // The first byte is the record number plus 0x10, then the texts joined by 0x10. For example,
    // record(3, {"a", "b"}) gives 0x13 'a' 0x10 'b', while record(3, {"a", ""}) ends in a
    // separator that stands for an empty second text.
    return QByteArray(1, char(number + 0x10)) + texts.join(char(0x10));
}

// Builds the whole request list for site 3 and picks the request whose record is named
// "Enregistrement N". It throws when the tables leave that record out, so a test can only decode
// records its tables still ask for.
ReadRequest requestFor(const ReadTables &tables, int number)
{
    // Requests are matched by this name, not by their position in the list.
    const QString name = QStringLiteral("Enregistrement %1").arg(number);
    for (const ReadRequest &request : ReseauReadRequests({3, QStringLiteral("307/xxx"), {}}, tables)) {
        if (request.record == name)
            return request;
    }
    throw std::logic_error("no request " + name.toStdString());
}

// Returns Decode's refusal text, which is empty when the reply is accepted. The tables are changed
// in place.
QString decodeRecord(ReadTables &tables, int number, const ReplyItems &items)
{
    return Decode(requestFor(tables, number), items, tables);
}

// Checks only the listed columns and leaves the rest of the row unchecked. A failure prints the
// column with the value the row actually held.
void compareRow(const ReadRow &row, const Changes &expected)
{
    for (const auto &[column, text] : expected)
        QVERIFY2(row.value(column) == text, qPrintable(column + QStringLiteral(": ") + row.value(column)));
}

} // namespace

class TestNetworkReader : public QObject {
    Q_OBJECT

private slots:
    void requests();
    void records_data();
    void records();
    void ipDestinationsByTheirRecords();
    void channels_data();
    void channels();
    void onlyTheFirstItemIsRead();
    void rowsTheSiteLacksAreNeverWritten();
    void textsCutToTheirColumn_data();
    void textsCutToTheirColumn();
    void malformed_data();
    void malformed();
};

void TestNetworkReader::requests()
{
    // Site 3 with all rows present gives one request per record, 18 in all.
    const QList<ReadRequest> requests = ReseauReadRequests({3, QStringLiteral("307/xxx"), {}}, networkTables());
    QStringList frames;
    for (const ReadRequest &request : requests)
        frames << QString::fromLatin1(RequestFrame(request.payload).toHex(' '));
    // The frames differ only in the record byte, 0x11 for record 1 up to 0x22 for record 18
    // (number + 0x10, as in record()), and in the byte after 03, which rises with it.
    QCOMPARE(frames, QStringList({
        "01 05 10 02 0a 86 11 03 b1 04",
        "01 05 10 02 0a 86 12 03 b2 04",
        "01 05 10 02 0a 86 13 03 b3 04",
        "01 05 10 02 0a 86 14 03 b4 04",
        "01 05 10 02 0a 86 15 03 b5 04",
        "01 05 10 02 0a 86 16 03 b6 04",
        "01 05 10 02 0a 86 17 03 b7 04",
        "01 05 10 02 0a 86 18 03 b8 04",
        "01 05 10 02 0a 86 19 03 b9 04",
        "01 05 10 02 0a 86 1a 03 ba 04",
        "01 05 10 02 0a 86 1b 03 bb 04",
        "01 05 10 02 0a 86 1c 03 bc 04",
        "01 05 10 02 0a 86 1d 03 bd 04",
        "01 05 10 02 0a 86 1e 03 be 04",
        "01 05 10 02 0a 86 1f 03 bf 04",
        "01 05 10 02 0a 86 20 03 c0 04",
        "01 05 10 02 0a 86 21 03 c1 04",
        "01 05 10 02 0a 86 22 03 c2 04",
    }));
    // Progress counts 1 to 18 in the order the requests are sent.
    for (int n = 0; n < requests.size(); ++n)
        QCOMPARE(requests.at(n).progress, n + 1);
}

void TestNetworkReader::records_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<Changes>("expected");

    // Record 1's texts fill DHCP, ADRESSE_IP, MASQUE_IP, PORT_IP, GESTION_IP and MODE_WIFI in that
    // order.
    QTest::newRow("1: six texts") << 1 << record(1, {"N", "192.168.1.20", "255.255.255.0", "1500", "O", "J"})
                                  << Changes{{"DHCP", "N"},      {"ADRESSE_IP", "192.168.1.20"}, {"MASQUE_IP", "255.255.255.0"},
                                             {"PORT_IP", "1500"}, {"GESTION_IP", "O"},           {"MODE_WIFI", "J"}};
    // Empty texts write empty columns; they do not keep the earlier values.
    QTest::newRow("1: empty addresses") << 1 << record(1, {"D", "", "", "", "N", "K"})
                                        << Changes{{"DHCP", "D"}, {"ADRESSE_IP", ""}, {"MASQUE_IP", ""}};
    // Record 2's five texts fill PASSERELLE, DNS, FIREWALL, PORT_GPRS and PARAMETRAG in order.
    QTest::newRow("2: gateway, DNS, firewall") << 2 << record(2, {"10.0.0.1", "8.8.8.8", "0.0.0.0", "1501", "O"})
                                               << Changes{{"PASSERELLE", "10.0.0.1"}, {"DNS", "8.8.8.8"},
                                                          {"FIREWALL", "0.0.0.0"},    {"PORT_GPRS", "1501"},
                                                          {"PARAMETRAG", "O"}};
    // Fewer texts than fields: the others keep their values.
    QTest::newRow("3: one text") << 3 << record(3, {"dyndns.org"})
                                 << Changes{{"DDNS", "dyndns.org"}, {"NOM_DDNS", "ancien.dyndns.org"}};
    // The trailing separator makes an empty second text, which clears NOM_DDNS. In the row above,
    // with no separator, NOM_DDNS keeps the value seeded by records().
    QTest::newRow("3: one text and a separator") << 3 << record(3, {"dyndns.org", ""})
                                                 << Changes{{"DDNS", "dyndns.org"}, {"NOM_DDNS", ""}};
    // Record 4's three texts fill UTIL_DDNS, PASS_DDNS and MAJ_TIME in order.
    QTest::newRow("4: password") << 4 << record(4, {"installateur", "mot-de-passe", "O"})
                                 << Changes{{"UTIL_DDNS", "installateur"}, {"PASS_DDNS", "mot-de-passe"}, {"MAJ_TIME", "O"}};
    // Record 12's three texts fill PASS_MAIL, UTIL_GPRS and PASS_GPRS in order.
    QTest::newRow("12: passwords") << 12 << record(12, {"m1", "gprs", "g2"})
                                   << Changes{{"PASS_MAIL", "m1"}, {"UTIL_GPRS", "gprs"}, {"PASS_GPRS", "g2"}};
    // 65 characters fit RES_WIFI whole. textsCutToTheirColumn shows that 66 are cut for CLE_WIFI.
    QTest::newRow("17: Wi-Fi name as wide as its column") << 17 << record(17, {QByteArray(65, 'w'), "cle"})
                                                          << Changes{{"RES_WIFI", QString(65, 'w')}, {"CLE_WIFI", "cle"}};
    // Record 18's two texts fill APN_GPRS and ENCRYPT in order.
    QTest::newRow("18: access point and pass phrase") << 18 << record(18, {"internet.apn", "phrase de passe"})
                                                      << Changes{{"APN_GPRS", "internet.apn"}, {"ENCRYPT", "phrase de passe"}};
    // The byte 0xE9 is read as Latin-1, giving é in the stored text.
    QTest::newRow("13: accented text") << 13 << record(13, {"r\xE9" "ception@site.fr", "b@c.fr"})
                                       << Changes{{"DEST1_MAIL", "réception@site.fr"}, {"DEST2_MAIL", "b@c.fr"}};
    // Addresses as the network form may hold them: any digits and dots.
    QTest::newRow("1: address of three numbers") << 1 << record(1, {"N", "192.168.1", "255.255.256.0"})
                                                 << Changes{{"ADRESSE_IP", "192.168.1"}, {"MASQUE_IP", "255.255.256.0"}};
    // The texts are not checked as addresses: a name, "8.8" and "..." are all stored as they came.
    QTest::newRow("2: name for a gateway, dots for a firewall") << 2 << record(2, {"passerelle", "8.8", "..."})
                                                                 << Changes{{"PASSERELLE", "passerelle"}, {"DNS", "8.8"},
                                                                            {"FIREWALL", "..."}};
    // A one-letter field keeps the first letter of its text.
    QTest::newRow("1: choices of several letters") << 1 << record(1, {"NO", "", "", "", "OUI", "KA"})
                                                   << Changes{{"DHCP", "N"}, {"GESTION_IP", "O"}, {"MODE_WIFI", "K"}};
    // Texts past the record's fields are dropped; the fields keep theirs.
    QTest::newRow("11: three texts for two fields") << 11 << record(11, {"smtp.fr", "moi", "encore"})
                                                    << Changes{{"SERV_MAIL", "smtp.fr"}, {"UTIL_MAIL", "moi"}};
}

// Each row decodes one item for its record and checks the RESEAU row. The two other tables must
// come out unchanged.
void TestNetworkReader::records()
{
    QFETCH(int, number);
    QFETCH(QByteArray, item);
    QFETCH(Changes, expected);
    ReadTables tables = networkTables();
    // Seeding NOM_DDNS lets a row show the difference between a field left alone and a field
    // cleared.
    tables[kReseau].rows[0].insert(QStringLiteral("NOM_DDNS"), QStringLiteral("ancien.dyndns.org"));
    // A copy taken before decoding, so the test can prove that DEST_IP and CANAL_IP were not
    // touched.
    const ReadTables before = tables;
    // An empty result means the item was accepted.
    QCOMPARE(decodeRecord(tables, number, {item}), QString());
    compareRow(tables[kReseau].rows[0], expected);
    QCOMPARE(tables[kDestIp], before[kDestIp]);
    QCOMPARE(tables[kCanalIp], before[kCanalIp]);
}

// Records 5 to 7 fill DEST_IP row 0 and records 8 to 10 fill row 1, as the two compareRow calls
// show.
void TestNetworkReader::ipDestinationsByTheirRecords()
{
    ReadTables tables = networkTables();
    const QList<std::pair<int, QByteArrayList>> replies{
        {5, {"alarme.example.fr", "5000", "site1"}},
        {6, {"secret1", "S", "O", "test.example.fr"}},
        {7, {"10.1.1.1", "1234", "5001"}},
        {8, {"gprs.example.fr", "6000", "site2"}},
        {9, {"secret2", "F", "N", "gprs-test.fr"}},
        {10, {"C&5000&0001", "4321", "6001"}},
    };
    // Answered out of order: each record goes to its own destination.
    for (int index : {3, 0, 4, 1, 5, 2}) {
        // Indexes 3, 0, 4, 1, 5, 2 decode records 8, 5, 9, 6, 10, 7. The destinations are
        // interleaved, so a decoder that filled rows in the order replies arrive would fail here.
        const auto &[number, texts] = replies.at(index);
        QCOMPARE(decodeRecord(tables, number, {record(number, texts)}), QString());
    }
    compareRow(tables[kDestIp].rows[0], {{"ADR_IP_TLS", "alarme.example.fr"}, {"PORT_TLS", "5000"}, {"UTIL_TLS", "site1"},
                                         {"PASS_TLS", "secret1"}, {"MODE_TLS", "S"}, {"CMDE_T_TLS", "O"},
                                         {"ADR_T_TLS", "test.example.fr"}, {"MONITORING", "10.1.1.1"},
                                         {"CODE_T_TLS", "1234"}, {"PORT_T_TLS", "5001"}});
    compareRow(tables[kDestIp].rows[1], {{"ADR_IP_TLS", "gprs.example.fr"}, {"PORT_TLS", "6000"}, {"UTIL_TLS", "site2"},
                                         {"PASS_TLS", "secret2"}, {"MODE_TLS", "F"}, {"CMDE_T_TLS", "N"},
                                         {"ADR_T_TLS", "gprs-test.fr"}, {"MONITORING", "C&5000&0001"},
                                         {"CODE_T_TLS", "4321"}, {"PORT_T_TLS", "6001"}});
    // Decoding fills the two existing rows and never adds one.
    QCOMPARE(tables[kDestIp].rows.size(), 2);
}

// Record 16's first text goes to OBJET_MAIL. The second text gives one letter per channel row for
// DEST_1, and the third does the same for DEST_2.
void TestNetworkReader::channels_data()
{
    QTest::addColumn<QByteArrayList>("texts");
    // One letter per channel row: "O" OUI, "N" NON, "-" left as it was.
    QTest::addColumn<QString>("dest1");
    QTest::addColumn<QString>("dest2");

    // Recipient 1 gets "OUI" on channels 1 and 2; recipient 2 gets "OUI" on channel 16 only.
    QTest::newRow("sixteen letters each") << QByteArrayList{"Alarme site", "OO" + QByteArray(14, 'N'), QByteArray(15, 'N') + "O"}
                                          << "OONNNNNNNNNNNNNN" << "NNNNNNNNNNNNNNNO";
    // A shorter run leaves the channels it does not reach; a longer one is
    // read up to the sixteenth letter.
    QTest::newRow("fifteen letters") << QByteArrayList{"", QByteArray(15, 'O'), "ON"} << "OOOOOOOOOOOOOOO-"
                                     << "ON--------------";
    // The seventeenth letter is ignored: each run is read up to the sixteenth letter.
    QTest::newRow("seventeen letters") << QByteArrayList{"", QByteArray(16, 'N') + "O", QByteArray(17, 'O')}
                                       << "NNNNNNNNNNNNNNNN" << "OOOOOOOOOOOOOOOO";
    // A fourth text has no field: recipient 2 keeps the third.
    QTest::newRow("a fourth text") << QByteArrayList{"", QByteArray(16, 'N'), QByteArray(16, 'N'), QByteArray(16, 'O')}
                                   << "NNNNNNNNNNNNNNNN" << "NNNNNNNNNNNNNNNN";
}

// Seeds every channel with "?" and decodes record 16. A channel the letters do not reach must
// still read "?".
void TestNetworkReader::channels()
{
    QFETCH(QByteArrayList, texts);
    QFETCH(QString, dest1);
    QFETCH(QString, dest2);
    ReadTables tables = networkTables();
    // The "?" marks let the test tell channels that were left alone from channels that were
    // written.
    for (ReadRow &row : tables[kCanalIp].rows) {
        row.insert("DEST_1", "?");
        row.insert("DEST_2", "?");
    }
    QCOMPARE(decodeRecord(tables, 16, {record(16, texts)}), QString());
    // The first text is compared as Latin-1, the same reading as the accented record-13 case.
    QCOMPARE(tables[kReseau].rows[0].value("OBJET_MAIL"), QString::fromLatin1(texts.first()));
    const QList<ReadRow> &rows = tables[kCanalIp].rows;
    QCOMPARE(rows.size(), 16);
    // Turns an expected letter into the stored value: 'O' to "OUI", 'N' to "NON", and anything
    // else (the '-' in the data) to the untouched "?".
    const auto flag = [](QChar letter) {
        return letter == u'O' ? QStringLiteral("OUI") : letter == u'N' ? QStringLiteral("NON") : QStringLiteral("?");
    };
    for (int n = 0; n < 16; ++n) {
        QCOMPARE(rows[n].value("DEST_1"), flag(dest1.at(n)));
        QCOMPARE(rows[n].value("DEST_2"), flag(dest2.at(n)));
    }
}

// Only the first item of a reply is decoded. A second record-3 item and a record-4 item in the
// same reply are ignored, so DDNS keeps "premier" and UTIL_DDNS stays empty.
void TestNetworkReader::onlyTheFirstItemIsRead()
{
    ReadTables tables = networkTables();
    QCOMPARE(decodeRecord(tables, 3, {record(3, {"premier"}), record(3, {"second"}), record(4, {"x", "y", "z"})}),
             QString());
    QCOMPARE(tables[kReseau].rows[0].value("DDNS"), QStringLiteral("premier"));
    QCOMPARE(tables[kReseau].rows[0].value("UTIL_DDNS"), QString());
    // A reply without an item of the block changes nothing.
    const ReadTables before = tables;
    // A reply with no items is neither refused nor applied: the tables stay equal to the copy.
    QCOMPARE(decodeRecord(tables, 3, {}), QString());
    QCOMPARE(tables, before);
}

// Cuts DEST_IP to one row and CANAL_IP to ten, so the site lacks destination 2 and channels 11 to
// 16.
void TestNetworkReader::rowsTheSiteLacksAreNeverWritten()
{
    ReadTables tables = networkTables();
    tables[kDestIp].rows = tables[kDestIp].rows.first(1);
    tables[kCanalIp].rows = tables[kCanalIp].rows.first(10);
    const QList<ReadRequest> requests = ReseauReadRequests({3, QStringLiteral("307/xxx"), {}}, tables);
    QStringList asked;
    for (const ReadRequest &request : requests)
        asked << request.record;
    // IP destination 2 is not asked for.
    QCOMPARE(asked.size(), 15);
    QVERIFY(!asked.contains("Enregistrement 8") && !asked.contains("Enregistrement 10"));
    // Record 16 is still asked for, and its sixteen letters fill only the ten rows that exist.
    QCOMPARE(decodeRecord(tables, 16, {record(16, {"", QByteArray(16, 'O'), QByteArray(16, 'O')})}), QString());
    // The letters for channels 11 to 16 add no rows.
    QCOMPARE(tables[kCanalIp].rows.size(), 10);
    for (const ReadRow &row : tables[kCanalIp].rows)
        QCOMPARE(row.value("DEST_2"), QStringLiteral("OUI"));

    // Without the RESEAU table, only three requests remain. This test checks their number only,
    // not which records they are.
    tables.remove(kReseau);
    QCOMPARE(ReseauReadRequests({3, QStringLiteral("307/xxx"), {}}, tables).size(), 3);
}

void TestNetworkReader::textsCutToTheirColumn_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<Changes>("expected");
    QTest::addColumn<QStringList>("cut");

    // The 38-character host name is stored as its first 32 characters. The cut is noted by its
    // page and field label.
    QTest::newRow("DDNS name of 38") << 3 << record(3, {"dyndns.org", "centrale-magasin-nord.exemple-ddns.org"})
                                     << Changes{{"DDNS", "dyndns.org"}, {"NOM_DDNS", "centrale-magasin-nord.exemple-dd"}}
                                     << QStringList{"page Portail quilor, Service adresses IP dynamiques, Nom d'hôte ou de site"};
    // "150000" is stored as "15000", its first five characters. The reply has no sixth text, so
    // MODE_WIFI is not read.
    QTest::newRow("port of six digits") << 1 << record(1, {"N", "10.0.0.2", "", "150000", "O"})
                                        << Changes{{"DHCP", "N"}, {"PORT_IP", "15000"}, {"GESTION_IP", "O"}}
                                        << QStringList{"page Réseaux, Connexion paramétrage LAN/WAN, Port de connexion"};
    // 66 characters are stored as 65. The row above with 65 'w' shows that 65 fit.
    QTest::newRow("Wi-Fi key past its column") << 17 << record(17, {"wifi", QByteArray(66, 'k')})
                                               << Changes{{"RES_WIFI", "wifi"}, {"CLE_WIFI", QString(65, 'k')}}
                                               << QStringList{"page Sécurité & Wi-Fi, Réseau sans fil (Wi-Fi 802.11b/g), Clé de sécurisé WPA"};
    // Both 17-character passwords are stored as 16, and UTIL_GPRS between them is still read. The
    // cut list holds one entry per cut, in the order read; the second is the bare column name.
    QTest::newRow("two passwords past their column") << 12 << record(12, {"secret-de-17-car.", "gprs", "secret-gprs-de-17"})
                                                     << Changes{{"PASS_MAIL", "secret-de-17-car"}, {"UTIL_GPRS", "gprs"},
                                                                {"PASS_GPRS", "secret-gprs-de-1"}}
                                                     << QStringList{"page Emails / SMS, Messagerie Email, réseau LAN/WAN, Mot de passe",
                                                                    "PASS_GPRS"};
}

// A text longer than its column is stored cut to it, the record's other
// texts are read on, and the cut is noted for the end of the read.
void TestNetworkReader::textsCutToTheirColumn()
{
    // Decodes one item, checks the stored texts and the list of cuts noted on the RESEAU table.
    QFETCH(int, number);
    QFETCH(QByteArray, item);
    QFETCH(Changes, expected);
    QFETCH(QStringList, cut);
    ReadTables tables = networkTables();
    // A cut text does not refuse the reply: the result stays empty.
    QCOMPARE(decodeRecord(tables, number, {item}), QString());
    compareRow(tables[kReseau].rows[0], expected);
    QCOMPARE(tables[kReseau].cut, cut);
}

// Replies that Decode refuses, with the exact refusal text expected.
void TestNetworkReader::malformed_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("reason");

    // An item for record 6 sent in answer to request 5 is refused, and the message names both
    // numbers.
    QTest::newRow("another record") << 5 << record(6, {"secret", "S", "O", ""})
                                    << "Enregistrement 5 : la réponse porte sur l'enregistrement 6";
    // An empty item, with no record byte at all, is refused as incomplete.
    QTest::newRow("no record number") << 1 << QByteArray() << "Enregistrement 1 : réponse incomplète";
}

// Checks the refusal text and that it quotes none of the reply's texts. Record 6's item carries a
// password-like "secret".
void TestNetworkReader::malformed()
{
    QFETCH(int, number);
    QFETCH(QByteArray, item);
    QFETCH(QString, reason);
    ReadTables tables = networkTables();
    const QString refusal = decodeRecord(tables, number, {item});
    QCOMPARE(refusal, reason);
    // No value of the reply is shown, passwords and keys among them.
    for (const QByteArray &text : item.sliced(qMin<qsizetype>(1, item.size())).split(char(0x10))) {
        if (text.size() > 3)
            QVERIFY2(!refusal.contains(QString::fromLatin1(text)), text.constData());
    }
}

QTEST_GUILESS_MAIN(TestNetworkReader)
#include "test_network_reader.moc"
