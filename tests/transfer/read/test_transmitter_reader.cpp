// The transmitter block read back: its requests for the modules present,
// the general, destination and code items as bytes -> row values, and the
// replies it refuses.

#include "site/voice_words.h"
#include "transfer/read/read_tables.h"
#include "transfer/read/transmitter_reader.h"

#include <QTest>

namespace {

using Changes = QList<std::pair<QString, QString>>;

// File names of the five tables the transmitter block reads and writes, used as keys into
// ReadTables.
const QString kGener = QStringLiteral("GENER.DBF");
const QString kGener1 = QStringLiteral("GENER1.DBF");
const QString kDest = QStringLiteral("DEST.DBF");
const QString kCodCent = QStringLiteral("COD_CENT.DBF");
const QString kCodEnt = QStringLiteral("COD_ENT.DBF");

// Template rows for the general, destination and central code tables, plus COD_ENT rows for each
// listed module. The default is module 0 alone, the central's own inputs.
ReadTables transmitterTables(const QList<int> &modules = {0})
{
    ReadTables tables = TemplateReadTables({kGener, kGener1, kDest, kCodCent});
    tables.insert(kCodEnt, InputCodeRows(modules));
    return tables;
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Bytes of 0x10 pad the unused part of a fixed-width field: ten telephone digits plus fill(6) make
// REAPPEL's sixteen bytes.
QByteArray fill(int count)
{
    return QByteArray(count, char(0x10));
}

// The general item of a central with eight sectors, or four, with the
// call-back settings at its end when `callBack`.
QByteArray generalItem(int sectors, bool callBack)
{
    // The item letter g, then TG "O", PG "N" and the acknowledge key "#" at position 3.
    // general_data reads these back as TG O, PG N and ACQUIT "Touche #".
    QByteArray item = "gON#";
    item += "0612345678" + fill(6);                                   // REAPPEL
    // Counts are carried as 0x10 plus the value, so 0x18 reads as REP_SON "08" and 0x1C as "12".
    item += hex("18") + "O";                                          // REP_SON, REP_2AP
    // One byte per sector, where 0x11, 0x12 and 0x49 read as Marche, Arrêt and Indifférent. Four
    // sectors shorten the item by four bytes, which moves every later field.
    item += sectors == 8 ? hex("1112491112491112") : hex("11124911"); // REP_ASS
    item += "0" + fill(3);                                            // PREFIXE
    // The period byte, then the hour count and the start time. A period byte of 0x17 reads as
    // seven days (TC_CHXJH J, TC_DUR_J 07), while 0x10 reads as a period in hours with TC_DUR_J
    // 00.
    item += hex("17") + "0000" + "0830";                              // cyclic test
    item += "0600";                                                   // RET_RTC
    // 0xEF reads as "Non transmis" in both EV_ASS and MA_ASS.
    item += sectors == 8 ? hex("EF111249EF111249") : hex("EF111249"); // EV_ASS
    item += sectors == 8 ? hex("1112EF491112EF49") : hex("1112EF49"); // MA_ASS
    // Two more bytes, TC_ASS 0x12 ("Arrêt") and PRF_DIST "O". Only versions that carry call-back
    // settings read them; for 202/xxx they are left unread.
    if (callBack)
        item += hex("12") + "O"; // TC_ASS, PRF_DIST
    return item;
}

// The positions of the eight-sector general item.
constexpr int kAcquitAt = 3;
constexpr int kReappelAt = 4;
constexpr int kRepSonAt = 20;
// Each position follows from the field widths before it: 4 + 16 REAPPEL bytes gives 20, then + 2
// ring and second-call bytes + 8 sector bytes + 4 prefix bytes gives 34. These positions hold only
// for the eight-sector item.
constexpr int kCyclicTestAt = 34;

// Overwrites bytes.size() bytes starting at position, so the item keeps its length. The item is
// taken by value, so the caller's copy is unchanged.
QByteArray with(QByteArray item, int position, const QByteArray &bytes)
{
    return item.replace(position, bytes.size(), bytes);
}

// Byte 1 is 0x10 plus the destination and byte 2 is the line kind (0x11 reads as "Public
// AUTOCOM"). Then come the sixteen-byte telephone, the two protocol bytes, the ten-byte client
// slot, and the trailing bytes that give ACQ_TEL1 to ECOUTE.
QByteArray destinationItem(int destination, const QByteArray &protocol, const QByteArray &client)
{
    return "d" + QByteArray(1, char(destination + 0x10)) + hex("11") + "0123456789" + fill(6) + protocol + client +
           hex("311034") + "ON";
}

// A code item "c" for one destination: its first pair, then pairs that
// report nothing up to the 30 the central holds.
QByteArray centralCodesItem(int destination, const QByteArray &firstPair)
{
    // Byte 1 is 0x10 plus the destination, and 30 pairs follow, so the item is 2 + 60 = 62 bytes.
    // Each 0xFF 0xFF pair reads as NON with an empty end code.
    QByteArray item = "c" + QByteArray(1, char(destination + 0x10)) + firstPair;
    while (item.size() < 2 + 60)
        item += hex("FFFF");
    return item;
}

// Throws when no request has that record name, so a misspelt name stops the test instead of
// decoding with the wrong request.
ReadRequest requestNamed(const QList<ReadRequest> &requests, const QString &record)
{
    for (const ReadRequest &request : requests) {
        if (request.record == record)
            return request;
    }
    throw std::logic_error("no request " + record.toStdString());
}

// insert replaces a column's value when the column is already in the row.
void setAll(ReadRow &row, const Changes &changes)
{
    for (const auto &[column, text] : changes)
        row.insert(column, text);
}

// Only the listed columns are checked; on failure the message shows the column and the value read.
void compareRow(const ReadRow &row, const Changes &expected)
{
    for (const auto &[column, text] : expected)
        QVERIFY2(row.value(column) == text, qPrintable(column + QStringLiteral(": ") + row.value(column)));
}

// Model code and version of the site being read. The default version, 307/xxx, carries the
// call-back settings in its general item.
ReadingSite site(int modelCode, const QString &version = QStringLiteral("307/xxx"))
{
    return {modelCode, version, {}};
}

} // namespace

class TestTransmitterReader : public QObject {
    Q_OBJECT

private slots:
    void requests_data();
    void requests();
    void general_data();
    void general();
    void destination_data();
    void destination();
    void centralCodes_data();
    void centralCodes();
    void centralCodesStopAtTheSitesEvents_data();
    void centralCodesStopAtTheSitesEvents();
    void inputCodesGoToTheRowsOfTheirKeys();
    void otherItemsAndEmptyReplies();
    void malformed_data();
    void malformed();
    void valuesOutsideTheirRange_data();
    void valuesOutsideTheirRange();
};

// The module byte is 0x10 plus the module's address, so module 3 is 0x13 and module 15 is 0x1f.
// Destination requests use 0x64 and code requests 0x63, each with 0x11 to 0x14 for destinations 1
// to 4.
void TestTransmitterReader::requests_data()
{
    QTest::addColumn<QList<int>>("modules");
    QTest::addColumn<QStringList>("frames");

    // The general settings, destinations 1-4, their event codes, then one
    // request per module present, the central's own inputs (module 0) first.
    QTest::newRow("no module") << QList<int>{0} << QStringList{
        "01 05 10 02 0a 7d 67 03 fe 04",
        "01 05 10 02 0a 7d 64 11 03 1c 04",
        "01 05 10 02 0a 7d 64 12 03 1d 04",
        "01 05 10 02 0a 7d 64 13 03 1e 04",
        "01 05 10 02 0a 7d 64 14 03 1f 04",
        "01 05 10 02 0a 7d 63 11 03 1b 04",
        "01 05 10 02 0a 7d 63 12 03 1c 04",
        "01 05 10 02 0a 7d 63 13 03 1d 04",
        "01 05 10 02 0a 7d 63 14 03 1e 04",
        "01 05 10 02 0a 7d 65 10 03 1c 04",
    };
    // With modules 0, 1 and 3, the nine fixed requests plus three module requests make twelve
    // frames; module 2 is absent and gets none.
    QTest::newRow("modules 1 and 3") << QList<int>{0, 1, 3} << QStringList{
        "01 05 10 02 0a 7d 67 03 fe 04",
        "01 05 10 02 0a 7d 64 11 03 1c 04",
        "01 05 10 02 0a 7d 64 12 03 1d 04",
        "01 05 10 02 0a 7d 64 13 03 1e 04",
        "01 05 10 02 0a 7d 64 14 03 1f 04",
        "01 05 10 02 0a 7d 63 11 03 1b 04",
        "01 05 10 02 0a 7d 63 12 03 1c 04",
        "01 05 10 02 0a 7d 63 13 03 1d 04",
        "01 05 10 02 0a 7d 63 14 03 1e 04",
        "01 05 10 02 0a 7d 65 10 03 1c 04",
        "01 05 10 02 0a 7d 65 11 03 1d 04",
        "01 05 10 02 0a 7d 65 13 03 1f 04",
    };
    // Modules 0 to 15 give 9 + 16 = 25 frames.
    QTest::newRow("all fifteen modules") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15} << QStringList{
        "01 05 10 02 0a 7d 67 03 fe 04",
        "01 05 10 02 0a 7d 64 11 03 1c 04",
        "01 05 10 02 0a 7d 64 12 03 1d 04",
        "01 05 10 02 0a 7d 64 13 03 1e 04",
        "01 05 10 02 0a 7d 64 14 03 1f 04",
        "01 05 10 02 0a 7d 63 11 03 1b 04",
        "01 05 10 02 0a 7d 63 12 03 1c 04",
        "01 05 10 02 0a 7d 63 13 03 1d 04",
        "01 05 10 02 0a 7d 63 14 03 1e 04",
        "01 05 10 02 0a 7d 65 10 03 1c 04",
        "01 05 10 02 0a 7d 65 11 03 1d 04",
        "01 05 10 02 0a 7d 65 12 03 1e 04",
        "01 05 10 02 0a 7d 65 13 03 1f 04",
        "01 05 10 02 0a 7d 65 14 03 10 04",
        "01 05 10 02 0a 7d 65 15 03 11 04",
        "01 05 10 02 0a 7d 65 16 03 12 04",
        "01 05 10 02 0a 7d 65 17 03 13 04",
        "01 05 10 02 0a 7d 65 18 03 14 04",
        "01 05 10 02 0a 7d 65 19 03 15 04",
        "01 05 10 02 0a 7d 65 1a 03 16 04",
        "01 05 10 02 0a 7d 65 1b 03 17 04",
        "01 05 10 02 0a 7d 65 1c 03 18 04",
        "01 05 10 02 0a 7d 65 1d 03 19 04",
        "01 05 10 02 0a 7d 65 1e 03 1a 04",
        "01 05 10 02 0a 7d 65 1f 03 1b 04",
    };
}

void TestTransmitterReader::requests()
{
    QFETCH(QList<int>, modules);
    QFETCH(QStringList, frames);
    const QList<ReadRequest> requests = TransmetteurReadRequests(site(3), transmitterTables(modules));
    QStringList sent;
    // RequestFrame wraps each payload into the frame bytes the central receives, and these are
    // compared as spaced hex.
    for (const ReadRequest &request : requests)
        sent << QString::fromLatin1(RequestFrame(request.payload).toHex(' '));
    QCOMPARE(sent, frames);
    // progress counts requests from 1 in send order, so the last request's progress equals the
    // number of requests.
    for (int n = 0; n < requests.size(); ++n)
        QCOMPARE(requests.at(n).progress, n + 1);
}

void TestTransmitterReader::general_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<Changes>("gener");
    QTest::addColumn<Changes>("gener1");

    // The eight-sector item with call-back bytes. It is the base that each one-field row below
    // changes through with().
    const QByteArray large = generalItem(8, true);
    QTest::newRow("7440, 307/xxx: every field")
        << 3 << "307/xxx" << large
        << Changes{{"TG", "O"},
                   {"PG", "N"},
                   {"ACQUIT", "Touche #"},
                   {"REAPPEL", "0612345678"},
                   {"REP_SON", "08"},
                   {"REP_2AP", "O"},
                   {"REP_ASS1", "Marche"},
                   {"REP_ASS2", "Arrêt"},
                   {"REP_ASS3", "Indifférent"},
                   {"REP_ASS7", "Marche"},
                   {"REP_ASS8", "Arrêt"},
                   {"PREFIXE", "0"},
                   {"TC_CHXJH", "J"},
                   {"TC_DUR_J", "07"},
                   {"TC_DUR_H", "0000"},
                   {"TC_DEBUT", "0830"},
                   {"RET_RTC", "0600"},
                   {"EV_ASS1", "Non transmis"},
                   {"EV_ASS2", "Marche"},
                   {"EV_ASS3", "Arrêt"},
                   {"EV_ASS4", "Indifférent"},
                   {"EV_ASS5", "Non transmis"},
                   {"MA_ASS3", "Non transmis"},
                   {"MA_ASS8", "Indifférent"}}
        << Changes{{"TC_ASS", "Arrêt"}, {"PRF_DIST", "O"}};
    // Four sectors: the prefix follows REP_ASS4; sectors 5-8 keep their values.
    QTest::newRow("7420: four sectors")
        << 2 << "307/xxx" << generalItem(4, true)
        << Changes{{"REP_ASS4", "Marche"},
                   {"REP_ASS5", "Vide"},
                   {"REP_ASS8", "Vide"},
                   {"PREFIXE", "0"},
                   {"TC_DUR_J", "07"},
                   {"RET_RTC", "0600"},
                   {"EV_ASS4", "Indifférent"},
                   {"EV_ASS5", "Vide"},
                   {"MA_ASS3", "Non transmis"},
                   {"MA_ASS5", "Vide"}}
        << Changes{{"TC_ASS", "Arrêt"}, {"PRF_DIST", "O"}};
    // Version 202/xxx reads no call-back bytes, so the GENER1 values that general() presets stay
    // "Vide" and "V".
    QTest::newRow("202/xxx: no call-back settings")
        << 3 << "202/xxx" << generalItem(8, false) << Changes{{"MA_ASS8", "Indifférent"}}
        << Changes{{"TC_ASS", "Vide"}, {"PRF_DIST", "V"}};
    // Key bytes: a digit or "*" reads as "Touche" plus the key, 0x12 as "Décroché" and 0x11 as
    // "Raccroché". A byte outside the table, such as "A" (0x41), is kept as "#41".
    QTest::newRow("key 5") << 3 << "307/xxx" << with(large, kAcquitAt, "5") << Changes{{"ACQUIT", "Touche 5"}}
                           << Changes{};
    QTest::newRow("key *") << 3 << "307/xxx" << with(large, kAcquitAt, "*") << Changes{{"ACQUIT", "Touche *"}}
                           << Changes{};
    QTest::newRow("off hook") << 3 << "307/xxx" << with(large, kAcquitAt, hex("12"))
                              << Changes{{"ACQUIT", "Décroché"}} << Changes{};
    QTest::newRow("on hook") << 3 << "307/xxx" << with(large, kAcquitAt, hex("11"))
                             << Changes{{"ACQUIT", "Raccroché"}} << Changes{};
    // A key past 9 is outside the table: kept as the central holds it.
    QTest::newRow("key past 9") << 3 << "307/xxx" << with(large, kAcquitAt, "A") << Changes{{"ACQUIT", "#41"}}
                                << Changes{};
    // The 0x10 padding after the digits is dropped, so "1234" plus twelve fill bytes reads as
    // REAPPEL "1234".
    QTest::newRow("four digits of call-back") << 3 << "307/xxx" << with(large, kReappelAt, "1234" + fill(12))
                                              << Changes{{"REAPPEL", "1234"}} << Changes{};
    QTest::newRow("rings 12") << 3 << "307/xxx" << with(large, kRepSonAt, hex("1C")) << Changes{{"REP_SON", "12"}}
                              << Changes{};
    // A period byte of 0x10 switches to hours: TC_CHXJH becomes "H" and TC_DUR_J "00", and the
    // hour count and start read as "1200" and "0800".
    QTest::newRow("test period in hours")
        << 3 << "307/xxx" << with(large, kCyclicTestAt, hex("10") + "1200" + "0800")
        << Changes{{"TC_CHXJH", "H"}, {"TC_DUR_J", "00"}, {"TC_DUR_H", "1200"}, {"TC_DEBUT", "0800"}} << Changes{};
    // A longer item than the layout: the bytes past it are not read.
    QTest::newRow("bytes past the layout") << 2 << "202/xxx" << generalItem(4, true) + "XYZ"
                                           << Changes{{"MA_ASS4", "Indifférent"}, {"REP_ASS5", "Vide"}}
                                           << Changes{{"TC_ASS", "Vide"}};
}

void TestTransmitterReader::general()
{
    QFETCH(int, model);
    QFETCH(QString, version);
    QFETCH(QByteArray, item);
    QFETCH(Changes, gener);
    QFETCH(Changes, gener1);

    ReadTables tables = transmitterTables();
    // Values no reply of these carries, to show what is left alone.
    for (int n = 5; n <= 8; ++n) {
        setAll(tables[kGener].rows[0], {{QStringLiteral("REP_ASS%1").arg(n), "Vide"},
                                        {QStringLiteral("EV_ASS%1").arg(n), "Vide"},
                                        {QStringLiteral("MA_ASS%1").arg(n), "Vide"}});
    }
    setAll(tables[kGener1].rows[0], {{"TC_ASS", "Vide"}, {"PRF_DIST", "V"}});

    // The general item answers the first request. The model decides whether four or eight sector
    // bytes are read, and the version decides whether the call-back bytes are read.
    const QList<ReadRequest> requests = TransmetteurReadRequests(site(model, version), tables);
    QCOMPARE(Decode(requests.first(), {item}, tables), QString());
    compareRow(tables[kGener].rows[0], gener);
    compareRow(tables[kGener1].rows[0], gener1);
}

void TestTransmitterReader::destination_data()
{
    QTest::addColumn<int>("destination");
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<Changes>("expected");

    // The protocol bytes 0x12 0x10 read as "DIGITAL 3". The first byte picks the protocol and the
    // second its variant, as 0x14 0x11 and 0x14 0x12 give SIA levels 2 and 3.
    QTest::newRow("digital 3, flags O N O")
        << 3 << destinationItem(3, hex("1210"), "12345678" + fill(2))
        << Changes{{"RESEAU", "Public AUTOCOM"}, {"TELEPHONE", "0123456789"}, {"PROTOCOLE", "DIGITAL 3"},
                   {"NU_CLIENT", "12345678"},    {"ACQ_TEL1", "O"},          {"ACQ_TEL2", "N"},
                   {"ACQ_TEL3", "O"},            {"FIN_EV", "O"},            {"ECOUTE", "N"}};
    QTest::newRow("digital 1 I") << 1 << destinationItem(1, hex("1111"), "0001" + fill(6))
                                 << Changes{{"PROTOCOLE", "DIGITAL 1   I"}, {"NU_CLIENT", "0001"}};
    // A client slot holding only padding reads as an empty NU_CLIENT.
    QTest::newRow("SIA level 2") << 2 << destinationItem(2, hex("1411"), fill(10))
                                 << Changes{{"PROTOCOLE", "DIGIT SIA N2"}, {"NU_CLIENT", ""}};
    QTest::newRow("SIA level 3") << 2 << destinationItem(2, hex("1412"), fill(10))
                                 << Changes{{"PROTOCOLE", "DIGIT SIA N3"}};
    QTest::newRow("Contact ID") << 4 << destinationItem(4, hex("1510"), "1234" + fill(6))
                                << Changes{{"PROTOCOLE", "DIGIT CID"}, {"NU_CLIENT", "1234"}};
    QTest::newRow("digital 7, eight digits") << 1 << destinationItem(1, hex("1310"), "87654321" + fill(2))
                                             << Changes{{"PROTOCOLE", "DIGITAL 7"}, {"NU_CLIENT", "87654321"}};
    // For a voice protocol, the first byte of the client slot is the greeting: 0x13 reads as
    // "Aucun", 0x12 as "Enregistré", and 0x14, which is outside the table, is kept as "#14".
    QTest::newRow("voice, no greeting") << 1 << destinationItem(1, hex("1010"), hex("13") + fill(9))
                                        << Changes{{"PROTOCOLE", "PHONIQUE"}, {"NU_CLIENT", "Aucun"}};
    QTest::newRow("voice, recorded greeting") << 1 << destinationItem(1, hex("1010"), hex("12") + fill(9))
                                              << Changes{{"NU_CLIENT", "Enregistré"}};
    // Position 2 is the line byte: 0x15 reads as "Res. LAN/WAN" and 0x14 as "GSM GPRS".
    QTest::newRow("network line") << 2 << with(destinationItem(2, hex("1110"), fill(10)), 2, hex("15"))
                                  << Changes{{"RESEAU", "Res. LAN/WAN"}};
    QTest::newRow("GSM GPRS line") << 2 << with(destinationItem(2, hex("1110"), fill(10)), 2, hex("14"))
                                   << Changes{{"RESEAU", "GSM GPRS"}};
    // Outside the tables, kept as the central holds them: a protocol's slot
    // is then a client number.
    QTest::newRow("protocol outside the table") << 1 << destinationItem(1, hex("1610"), "42" + fill(8))
                                                << Changes{{"PROTOCOLE", "#16"}, {"NU_CLIENT", "42"}};
    QTest::newRow("greeting outside the table") << 1 << destinationItem(1, hex("1010"), hex("14") + fill(9))
                                                << Changes{{"PROTOCOLE", "PHONIQUE"}, {"NU_CLIENT", "#14"}};
}

void TestTransmitterReader::destination()
{
    QFETCH(int, destination);
    QFETCH(QByteArray, item);
    QFETCH(Changes, expected);

    ReadTables tables = transmitterTables();
    // A copy taken before Decode, so the other three destinations can be checked as unchanged.
    const ReadTables before = tables;
    const QString record = QStringLiteral("Destination %1").arg(destination);
    QCOMPARE(Decode(requestNamed(TransmetteurReadRequests(site(3), tables), record), {item}, tables), QString());
    // Destination n is row n − 1 of DEST.
    compareRow(tables[kDest].rows[destination - 1], expected);
    // The other destinations are as they were.
    for (int row = 0; row < 4; ++row) {
        if (row != destination - 1)
            QCOMPARE(tables[kDest].rows[row], before[kDest].rows[row]);
    }
}

void TestTransmitterReader::centralCodes_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QByteArray>("pair");
    QTest::addColumn<Changes>("expected");

    // Code bytes are 0x10 plus the code, so 0x73 − 0x10 = 0x63 = 99 and 0x10 gives 0. A voice
    // protocol adds the vocabulary word, here "Etoile" and "Zéro".
    QTest::newRow("voice 99 and 0") << "PHONIQUE" << hex("7310")
                                    << Changes{{"COD_D2", "99"}, {"MOT_12", "Etoile"}, {"COD_F2", "0"}, {"MOT_22", "Zéro"}};
    // The same bytes under a digital protocol read as the two-digit codes "99" and "00", with no
    // words.
    QTest::newRow("digital 99 and 00") << "DIGITAL 1" << hex("7310")
                                       << Changes{{"COD_D2", "99"}, {"MOT_12", ""}, {"COD_F2", "00"}, {"MOT_22", ""}};
    QTest::newRow("digital 05") << "DIGITAL 7" << hex("1519")
                                << Changes{{"COD_D2", "05"}, {"COD_F2", "09"}, {"MOT_12", ""}};
    // A start byte of 0xFE reads as "OUI" (transmitted without a code) and 0xFF as "NON"; in both
    // cases the end code and both words are empty.
    QTest::newRow("transmitted without code") << "PHONIQUE" << hex("FEFF")
                                              << Changes{{"COD_D2", "OUI"}, {"MOT_12", ""}, {"COD_F2", ""}, {"MOT_22", ""}};
    QTest::newRow("not transmitted") << "DIGIT CID" << hex("FFFF")
                                     << Changes{{"COD_D2", "NON"}, {"COD_F2", ""}, {"MOT_12", ""}, {"MOT_22", ""}};
    // An end byte of 0xFE reads as an empty end code, not as "OUI".
    QTest::newRow("end code OUI comes back empty") << "DIGITAL 1" << hex("17FE")
                                                   << Changes{{"COD_D2", "07"}, {"COD_F2", ""}};
    // 0x7A − 0x10 = 106 and 0xF5 − 0x10 = 229; both are inside the vocabulary, so both get words.
    QTest::newRow("words 106 and 229") << "PHONIQUE" << hex("7AF5")
                                       << Changes{{"COD_D2", "106"},
                                                  {"MOT_12", "Merci faire néc."},
                                                  {"COD_F2", "229"},
                                                  {"MOT_22", "Enregistrement 9"}};
    QTest::newRow("word 0, no second word") << "PHONIQUE" << hex("10FF")
                                            << Changes{{"COD_D2", "0"}, {"MOT_12", "Zéro"}, {"COD_F2", ""}, {"MOT_22", ""}};
    // Word 230 is the code editor's number for a word it does not know: the
    // numbers past the vocabulary come back without a word.
    QTest::newRow("words 230 and 237") << "PHONIQUE" << hex("F6FD")
                                       << Changes{{"COD_D2", "230"}, {"MOT_12", ""}, {"COD_F2", "237"}, {"MOT_22", ""}};
    // 0xF6 − 0x10 = 230 is past the last word, 229, so only the start code gets a word.
    QTest::newRow("word 229, then word 230") << "PHONIQUE" << hex("F5F6")
                                             << Changes{{"COD_D2", "229"}, {"MOT_12", "Enregistrement 9"},
                                                        {"COD_F2", "230"}, {"MOT_22", ""}};
    // Digital codes from 100 up are written as plain numbers: 0x74 − 0x10 = 100 and 0xFD − 0x10 =
    // 237.
    QTest::newRow("digital 100 and 237") << "DIGITAL 3" << hex("74FD")
                                         << Changes{{"COD_D2", "100"}, {"MOT_12", ""}, {"COD_F2", "237"}, {"MOT_22", ""}};
    QTest::newRow("digital 05, then 230") << "DIGIT SIA N1" << hex("15F6")
                                          << Changes{{"COD_D2", "05"}, {"COD_F2", "230"}};
}

void TestTransmitterReader::centralCodes()
{
    QFETCH(QString, protocol);
    QFETCH(QByteArray, pair);
    QFETCH(Changes, expected);

    ReadTables tables = transmitterTables();
    // Destination 2 is DEST row 1. The protocol set here decides whether the codes get words.
    tables[kDest].rows[1].insert(QStringLiteral("PROTOCOLE"), protocol);
    // Words left from an earlier protocol are cleared.
    setAll(tables[kCodCent].rows[0], {{"MOT_12", "Vol"}, {"MOT_22", "Vol"}});
    // A snapshot of the first event's row, used to check that the columns of destinations 1, 3 and
    // 4 are left untouched.
    const ReadRow otherDestinations = tables[kCodCent].rows[0];
    // The item's first pair belongs to the first COD_CENT row; every later pair is 0xFF 0xFF.
    QCOMPARE(Decode(requestNamed(TransmetteurReadRequests(site(3), tables), "Codes centrale destination 2"),
                    {centralCodesItem(2, pair)}, tables),
             QString());
    compareRow(tables[kCodCent].rows[0], expected);
    for (const QString &column : QStringList{"COD_D1", "COD_F1", "MOT_11", "COD_D3", "MOT_24"})
        QCOMPARE(tables[kCodCent].rows[0].value(column), otherDestinations.value(column));
    // The second event gets the second pair, 0xFF 0xFF, so its destination 2 start reads "NON" and
    // its end is empty.
    compareRow(tables[kCodCent].rows[1], {{"COD_D2", "NON"}, {"COD_F2", ""}});
}

void TestTransmitterReader::centralCodesStopAtTheSitesEvents_data()
{
    QTest::addColumn<int>("events");
    QTest::newRow("13 events of the oldest sites") << 13;
    QTest::newRow("17 events") << 17;
}

void TestTransmitterReader::centralCodesStopAtTheSitesEvents()
{
    QFETCH(int, events);
    ReadTables tables = transmitterTables();
    // Keeps only the first events rows, as a site with fewer events would hold.
    tables[kCodCent].rows = tables[kCodCent].rows.first(events);
    // Destination 3, with thirty 0x15 0x16 pairs, which is more pairs than either event count.
    QByteArray item = "c" + hex("13");
    for (int pair = 0; pair < 30; ++pair)
        item += hex("1516");
    QCOMPARE(Decode(requestNamed(TransmetteurReadRequests(site(3), tables), "Codes centrale destination 3"), {item},
                    tables),
             QString());
    // Pairs past the last event add no rows, and each existing row reads 05 and 06.
    QCOMPARE(tables[kCodCent].rows.size(), events);
    for (const ReadRow &row : tables[kCodCent].rows)
        compareRow(row, {{"COD_D3", "05"}, {"COD_F3", "06"}});
}

void TestTransmitterReader::inputCodesGoToTheRowsOfTheirKeys()
{
    // Modules 0 and 5 give sixteen COD_ENT rows, with module 5's rows as the last eight.
    ReadTables tables = transmitterTables({0, 5});
    tables[kDest].rows[0].insert(QStringLiteral("PROTOCOLE"), QStringLiteral("PHONIQUE"));
    // Module 5's rows in another order than their inputs: each is found by
    // its key.
    std::reverse(tables[kCodEnt].rows.begin() + 8, tables[kCodEnt].rows.end());
    // Module 0's rows are kept, to check that a module 5 reply leaves them alone.
    const QList<ReadRow> centralInputs = tables[kCodEnt].rows.first(8);

    // The module byte 0x15 for module 5, then, for each of the 8 inputs, four pairs, one per
    // destination: 64 bytes in all.
    QByteArray item = "e" + hex("15");
    for (int input = 1; input <= 8; ++input) {
        // The start code is input × 10 + destination, so input 3 with destination 2 sends 0x10 +
        // 32 = 0x30, which is code 32. Each end byte is 0xFF and reads as empty.
        for (int destination = 1; destination <= 4; ++destination)
            item += QByteArray(1, char(0x10 + input * 10 + destination)) + hex("FF");
    }
    const QList<ReadRequest> requests = TransmetteurReadRequests(site(3), tables);
    // Nine fixed requests, plus one for each of modules 0 and 5.
    QCOMPARE(requests.size(), 11);
    QCOMPARE(Decode(requestNamed(requests, "Codes entrées module 05"), {item}, tables), QString());
    QCOMPARE(tables[kCodEnt].rows.first(8), centralInputs);
    for (int input = 1; input <= 8; ++input) {
        // The key column ENT holds "05" plus the input number, for example "053" for input 3.
        const ReadRow *row = tables[kCodEnt].findRow(QStringLiteral("ENT"), QStringLiteral("05%1").arg(input));
        QVERIFY(row);
        // Destination 1 is PHONIQUE, so its code gets its word; destination 2 keeps the template's
        // protocol and its word comes back empty.
        compareRow(*row, Changes{{"COD_D1", QString::number(input * 10 + 1)},
                          {"MOT_11", *VoiceWordText(input * 10 + 1)},
                          {"COD_D2", QString::number(input * 10 + 2)},
                          {"MOT_12", ""},
                          {"COD_F4", ""}});
    }
}

void TestTransmitterReader::otherItemsAndEmptyReplies()
{
    ReadTables tables = transmitterTables();
    const ReadTables before = tables;
    const ReadRequest destination = requestNamed(TransmetteurReadRequests(site(3), tables), "Destination 1");
    // No item, or only items of letters the block does not know: the
    // reply is taken and changes nothing.
    QCOMPARE(Decode(destination, {}, tables), QString());
    // An item whose letter the block does not know and an empty item are both skipped, so the
    // reply is still taken.
    QCOMPARE(Decode(destination, {"p" + hex("10"), QByteArray()}, tables), QString());
    // Neither decode changed any table.
    QCOMPARE(tables, before);
    // An item of another request of the block is not this one's answer.
    QCOMPARE(Decode(destination, {generalItem(8, true)}, tables),
             QStringLiteral("Destination 1 : réponse à une autre demande"));
}

void TestTransmitterReader::malformed_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("reason");

    // The large item is 65 bytes (4 + 16 + 2 + 8 + 4 + 9 + 4 + 8 + 8 + 2), so cutting it at 40
    // ends it inside the cyclic test fields.
    const QByteArray large = generalItem(8, true);
    QTest::newRow("general cut short") << "Paramètres généraux" << large.left(40)
                                       << "Paramètres généraux : réponse incomplète";
    // Byte 1 of the item names destination 3, while the request asks for destination 2.
    QTest::newRow("another destination") << "Destination 2" << destinationItem(3, hex("1110"), fill(10))
                                         << "Destination 2 : la réponse porte sur la destination 3";
    QTest::newRow("destination cut short") << "Destination 1" << destinationItem(1, hex("1110"), fill(10)).left(30)
                                           << "Destination 1 : réponse incomplète";
    QTest::newRow("codes of another destination")
        << "Codes centrale destination 1" << centralCodesItem(3, hex("FFFF"))
        << "Codes centrale destination 1 : la réponse porte sur la destination 3";
    // left(22) keeps the letter, the destination byte and ten pairs, which is fewer pairs than the
    // table holds events.
    QTest::newRow("fewer pairs than events") << "Codes centrale destination 2" << centralCodesItem(2, hex("FFFF")).left(22)
                                             << "Codes centrale destination 2 : réponse incomplète";
    // 0x14 names module 4, not the module 3 that was asked for. The reason gives the module number
    // without a leading zero.
    QTest::newRow("inputs of another module") << "Codes entrées module 03" << "e" + hex("14") + QByteArray(64, char(0xFF))
                                              << "Codes entrées module 03 : la réponse porte sur le module 4";
    // Only 63 of the 64 code bytes a module needs (8 inputs × 4 destinations × 2 bytes).
    QTest::newRow("inputs cut short") << "Codes entrées module 03" << "e" + hex("13") + QByteArray(63, char(0xFF))
                                      << "Codes entrées module 03 : réponse incomplète";
    // Only the item letter, with no module byte.
    QTest::newRow("empty code item") << "Codes entrées module 00" << QByteArray("e")
                                     << "Codes entrées module 00 : réponse incomplète";
}

void TestTransmitterReader::valuesOutsideTheirRange_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("file");
    QTest::addColumn<Changes>("expected");
    QTest::addColumn<QStringList>("notes");

    const QByteArray large = generalItem(8, true);
    // A number as the central holds it, below its range; one its column
    // cannot hold leaves the column as it was; the rest is read on.
    QTest::newRow("rings below 0x10") << "Paramètres généraux" << with(large, kRepSonAt, hex("0F")) << kGener
                                      << Changes{{"REP_SON", "-1"}, {"PREFIXE", "0"}}
                                      << QStringList{"kept: REP_SON (Paramètres généraux)"};
    // A count is the byte minus 0x10. 0x0F gives −1, which REP_SON can hold, so it is kept with a
    // note. 0x74 gives 100, three digits, so REP_SON keeps the template's "08" and the note names
    // the byte. PREFIXE "0" shows the item is still read after that field.
    QTest::newRow("rings past two digits") << "Paramètres généraux" << with(large, kRepSonAt, hex("74")) << kGener
                                           << Changes{{"REP_SON", "08"}, {"PREFIXE", "0"}}
                                           << QStringList{"not kept: REP_SON (Paramètres généraux) 74"};
    // A period byte of 0x0F reads as days, with TC_DUR_J −1, and that value is kept with a note.
    QTest::newRow("test period below 0x10") << "Paramètres généraux" << with(large, kCyclicTestAt, hex("0F")) << kGener
                                            << Changes{{"TC_CHXJH", "J"}, {"TC_DUR_J", "-1"}}
                                            << QStringList{"kept: TC_DUR_J (Paramètres généraux)"};
    // No code: refused, the code and its word left as they were.
    QTest::newRow("code byte below 0x10") << "Codes centrale destination 2" << centralCodesItem(2, hex("0F15"))
                                          << kCodCent << Changes{{"COD_D2", "Vide"}, {"MOT_12", "Mot"}, {"COD_F2", "05"}}
                                          << QStringList{"value refused: COD_D2 (Codes centrale destination 2, "
                                                         "événement 01) 0f"};
}

void TestTransmitterReader::valuesOutsideTheirRange()
{
    QFETCH(QString, record);
    QFETCH(QByteArray, item);
    QFETCH(QString, file);
    QFETCH(Changes, expected);
    QFETCH(QStringList, notes);

    ReadTables tables = transmitterTables({0, 3});
    // Preset so that a refused start code shows as unchanged: COD_D2 stays "Vide" and MOT_12
    // "Mot", while the end byte 0x15 is still read as "05".
    setAll(tables[kCodCent].rows[0], {{"COD_D2", "Vide"}, {"MOT_12", "Mot"}});
    const ReadRequest request = requestNamed(TransmetteurReadRequests(site(3), tables), record);
    QCOMPARE(Decode(request, {item}, tables), QString());
    compareRow(tables[file].rows[0], expected);
    QStringList noted;
    // Every value the decode noted for this table, in order, as rendered by NoteOf.
    for (const ReadValue &value : tables.value(file).values)
        noted << NoteOf(value);
    QCOMPARE(noted, notes);
}

void TestTransmitterReader::malformed()
{
    QFETCH(QString, record);
    QFETCH(QByteArray, item);
    QFETCH(QString, reason);

    ReadTables tables = transmitterTables({0, 3});
    tables[kDest].rows[0].insert(QStringLiteral("PROTOCOLE"), QStringLiteral("PHONIQUE"));
    const ReadRequest request = requestNamed(TransmetteurReadRequests(site(3), tables), record);
    // A refused reply returns its reason, which is the record name followed by what went wrong,
    // instead of an empty string.
    QCOMPARE(Decode(request, {item}, tables), reason);
}

QTEST_GUILESS_MAIN(TestTransmitterReader)
#include "test_transmitter_reader.moc"
