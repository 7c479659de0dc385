// The transmitter, option and network blocks of whole sites of every model,
// encoded as the sending side sends them and decoded as their replies: the
// tables come back as stored, but for the values listed in lossy_values.h.

#include "platform/dbase/query.h"
#include "platform/dbase/table.h"
#include "site/central_models.h"
#include "support/largest_site.h"
#include "transfer/read/lossy_values.h"
#include "transfer/read/network_reader.h"
#include "transfer/read/option_readers.h"
#include "transfer/read/read_tables.h"
#include "transfer/read/transmitter_reader.h"
#include "transfer/send/network_block.h"
#include "transfer/send/option_blocks.h"
#include "transfer/send/transmitter_block.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Changes = QList<std::pair<QString, QString>>;
// Changes to the rows of a table, by row.
using TableChanges = QMap<QString, QMap<int, Changes>>;

// Every row of an open dataset, every column, trailing blanks removed.
QList<ReadRow> readRows(dbase::Dataset &dataset)
{
    // Rows come out in dataset order, one entry per field, so each row holds every column of the
    // table, including those whose value is empty.
    QList<ReadRow> rows;
    for (dataset.first(); !dataset.eof(); dataset.next()) {
        ReadRow row;
        for (int i = 0; i < dataset.fieldCount(); ++i) {
            const QString name = dataset.field(i).name();
            QString text = dataset.fieldByName(name).asString();
            // Only spaces at the end are removed: a field of blanks only becomes an empty string,
            // and leading blanks stay.
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
            row.insert(name, text);
        }
        rows << row;
    }
    return rows;
}

// The tables of the blocks as a read of the site starts with them.
ReadTables siteTables(const QString &folder, const QString &inputModules)
{
    // Nine tables are read whole through a table object, and COD_CENT and COD_ENT go through a
    // query instead; each entry is keyed by its file name.
    ReadTables tables;
    for (const char *file : {"GENER.DBF", "GENER1.DBF", "DEST.DBF", "IMPRIME.DBF", "BELCRONE.DBF", "SARBONEL.DBF",
                             "RESEAU.DBF", "DEST_IP.DBF", "CANAL_IP.DBF"}) {
        dbase::Table table;
        table.setDatabaseName(folder);
        table.setTableName(QString::fromLatin1(file));
        table.open();
        ReadTable read;
        read.file = QString::fromLatin1(file);
        read.rows = readRows(table);
        tables.insert(read.file, read);
        table.close();
    }
    // COD_ENT is limited by CodEntSelection to the modules in inputModules, and the SQL is kept in
    // selection beside the rows it returned.
    for (const auto &[file, sql] : {std::pair{QStringLiteral("COD_CENT.DBF"), QStringLiteral("SELECT * FROM COD_CENT.DBF")},
                                    std::pair{QStringLiteral("COD_ENT.DBF"), CodEntSelection(inputModules)}}) {
        dbase::Query query;
        query.setDatabaseName(folder);
        query.setSql(sql);
        query.open();
        ReadTable read;
        read.file = file;
        read.selection = sql;
        read.rows = readRows(query);
        tables.insert(file, read);
        query.close();
    }
    return tables;
}

// The lambda captures the row by copy, so the reader keeps answering after the table it came from
// is changed or destroyed.
SiteRowReader reader(const ReadRow &row)
{
    return [row](const QString &column) { return row.value(column); };
}

// One reader per row, in the table's row order; the encoders receive these as their lists of
// destinations, codes and channels.
QList<SiteRowReader> readers(const ReadTables &tables, const QString &file)
{
    QList<SiteRowReader> rows;
    for (const ReadRow &row : tables.value(file).rows)
        rows << reader(row);
    return rows;
}

// Decodes each payload with its request, in order, as the central's reply
// carrying the same items under the read command.
void decodeAll(const QList<ReadRequest> &requests, const QByteArrayList &payloads, BlockStep step, ReadTables &tables)
{
    // Requests and payloads are paired by position. On a count mismatch, QCOMPARE fails the test
    // and returns from this helper before any decode runs.
    QCOMPARE(requests.size(), payloads.size());
    for (int n = 0; n < requests.size(); ++n) {
        // ItemsOf splits the sent frame at the block's write command, which turns what the send
        // emits into the item list a reply would carry.
        const ReplyItems items = ItemsOf(payloads.at(n), ConfigBlockOf(step).writeCommand);
        // An empty string means the decoder took the reply and wrote the decoded values into
        // tables in place.
        QCOMPARE(Decode(requests.at(n), items, tables), QString());
    }
}

// Reads back every block of these decoders from the stored tables.
ReadTables readBack(const ReadTables &stored, const ReadingSite &site)
{
    // The read starts as a full copy of the stored tables, so any column that no decoder writes
    // keeps its stored value; compareReadBack relies on this.
    ReadTables read = stored;
    const TransmitterTables transmitter{reader(stored["GENER.DBF"].rows.first()), reader(stored["GENER1.DBF"].rows.first()),
                                        readers(stored, "DEST.DBF"), readers(stored, "COD_CENT.DBF"),
                                        readers(stored, "COD_ENT.DBF")};
    QByteArrayList payloads;
    const SendingSite sending{site.modelCode, site.version};
    // Frames are numbered from 1, and payload k goes with the k-th read request, so the order of
    // TransmetteurReadRequests has to match the frame order.
    for (int k = 1; k <= TransmetteurFrameCount(transmitter); ++k)
        payloads << EncodeTransmetteurFrame(transmitter, sending, k);
    decodeAll(TransmetteurReadRequests(site, stored), payloads, BlockStep::Transmetteur, read);

    // Each option block sends one frame built from the first row of its table, so decodeAll
    // expects exactly one request for each.
    decodeAll(ImprimanteReadRequests(site, stored), {EncodeImprimanteFrame(reader(stored["IMPRIME.DBF"].rows.first()))},
              BlockStep::Imprimante, read);
    decodeAll(BelcastroneReadRequests(site, stored),
              {EncodeBelcastroneFrame(reader(stored["BELCRONE.DBF"].rows.first()))}, BlockStep::Belcastrone, read);
    decodeAll(GsmReadRequests(site, stored), {EncodeGsmFrame(reader(stored["SARBONEL.DBF"].rows.first()))},
              BlockStep::InterfaceGsm, read);

    // The network block is built from the single RESEAU row plus every DEST_IP and CANAL_IP row,
    // and is sent as ReseauFrameCount frames numbered from 1.
    const NetworkTables network{reader(stored["RESEAU.DBF"].rows.first()), readers(stored, "DEST_IP.DBF"),
                                readers(stored, "CANAL_IP.DBF")};
    payloads.clear();
    for (int k = 1; k <= ReseauFrameCount; ++k)
        payloads << EncodeReseauFrame(network, k);
    decodeAll(ReseauReadRequests(site, stored), payloads, BlockStep::Reseaux, read);
    return read;
}

void compareReadBack(const ReadTables &stored, const ReadTables &read, int modelCode, const QString &version)
{
    // The model's sector count, used below to leave alone the GENER columns that the model does
    // not send.
    const int sectors = LimitsOfModel(modelCode).sectors;
    // Before any value is compared, both sides must hold the same tables, the same row counts and,
    // row by row, the same column names.
    QCOMPARE(read.keys(), stored.keys());
    for (auto table = stored.cbegin(); table != stored.cend(); ++table) {
        const QList<ReadRow> &readRows = read[table.key()].rows;
        QCOMPARE(readRows.size(), table->rows.size());
        for (int row = 0; row < readRows.size(); ++row) {
            const ReadRow &storedRow = table->rows.at(row);
            QCOMPARE(readRows.at(row).keys(), storedRow.keys());
            for (const QString &column : storedRow.keys()) {
                // ReadBackValue gives the value the lossy list says comes back for this column,
                // given the stored row and tables; when it has no entry, the stored value itself
                // is expected.
                QString expected =
                    ReadBackValue(table.key(), column, storedRow.value(column), storedRow, stored).value_or(storedRow.value(column));
                // What the model or version does not carry is left as stored.
                const bool beyondSectors =
                    table.key() == u"GENER.DBF" && column.size() == 7 && column.back().digitValue() > sectors;
                // For any version not in this list, every GENER1 column is expected exactly as
                // stored, because the general item then carries no call-back bytes.
                const bool callBack = table.key() == u"GENER1.DBF" &&
                                      !QStringList{"203/xxx", "204/xxx", "205/xxx", "305/xxx", "206/xxx", "306/xxx", "307/xxx"}
                                           .contains(version);
                // These cases override the lossy value too, since a value that is not sent cannot
                // have changed.
                if (beyondSectors || callBack)
                    expected = storedRow.value(column);
                QVERIFY2(readRows.at(row).value(column) == expected,
                         qPrintable(QStringLiteral("%1 row %2 %3: read \"%4\", expected \"%5\"")
                                        .arg(table.key())
                                        .arg(row + 1)
                                        .arg(column, readRows.at(row).value(column), expected)));
            }
        }
    }
}

// Values other than the template's, in every kind the blocks carry.
void applyVariedValues(ReadTables &tables)
{
    // Keyed by table, then row index, then column. The COD_CENT and COD_ENT entries reach rows
    // past the first and include the edge codes 229, 230 and "OUI".
    const TableChanges changes{
        {"GENER.DBF",
         {{0,
           {{"TG", "O"},          {"PG", "OUI"},           {"ACQUIT", "Touche *"},       {"REAPPEL", "0102030405"},
            {"REP_SON", "5"},     {"REP_2AP", "O"},        {"REP_ASS1", "Marche"},       {"REP_ASS2", "Arrêt"},
            {"REP_ASS8", "Marche"}, {"PREFIXE", "0"},      {"TC_CHXJH", "H"},            {"TC_DUR_J", "03"},
            {"TC_DUR_H", "0130"}, {"TC_DEBUT", "0815"},    {"RET_RTC", "120"},           {"EV_ASS1", "Non transmis"},
            {"EV_ASS3", "Arrêt"}, {"MA_ASS2", "Marche"},   {"MA_ASS7", "Non transmis"}}}}},
        {"GENER1.DBF", {{0, {{"TC_ASS", "Arrêt"}, {"PRF_DIST", "O"}}}}},
        {"DEST.DBF",
         {{0, {{"PROTOCOLE", "PHONIQUE"}, {"NU_CLIENT", "Par défaut"}, {"TELEPHONE", "0612345678"}, {"RESEAU", "GSM VOIX"}, {"ACQ_TEL2", "N"}}},
          {1, {{"PROTOCOLE", "DIGITAL 7"}, {"NU_CLIENT", "12345678"}, {"RESEAU", "Autre ligne"}, {"FIN_EV", "O"}}},
          {2, {{"PROTOCOLE", "DIGIT SIA N2"}, {"NU_CLIENT", "0042"}, {"ECOUTE", "OUI"}}},
          {3, {{"PROTOCOLE", "DIGITAL 1   I"}, {"NU_CLIENT", "9"}}}}},
        {"COD_CENT.DBF",
         {{0, {{"COD_D1", "5"}, {"COD_F1", "106"}, {"MOT_11", "Cinq"}, {"MOT_21", "Mrci faire néc."}, {"COD_D2", "7"}, {"COD_F2", "09"}, {"COD_D3", "OUI"}, {"COD_D4", ""}}},
          {12, {{"COD_D1", "OUI"}, {"COD_F1", "NON"}, {"COD_D2", "99"}, {"COD_F2", "01"}, {"MOT_12", "Vol"}}},
          // Word 230, the code editor's number for a word it does not know,
          // and digital codes from 100 up.
          {3, {{"COD_D1", "230"}, {"MOT_11", "ZEPHORT"}, {"COD_F1", "229"}, {"COD_D2", "100"}, {"COD_F2", "230"}}}}},
        {"COD_ENT.DBF",
         {{0, {{"COD_D1", "229"}, {"MOT_11", "Enregistrement 9"}, {"COD_D4", "12"}, {"COD_F4", "OUI"}}},
          {7, {{"COD_D1", "0"}, {"COD_F1", "66"}, {"COD_D3", "OUI"}}},
          {3, {{"COD_F1", "230"}, {"MOT_21", "ZEPHORT"}, {"COD_D2", "230"}, {"COD_F2", "199"}}}}},
        {"IMPRIME.DBF", {{0, {{"VALIDE", "O"}, {"BUZZER", "O"}, {"INTERLIG", "3"}, {"FORMAT", "8"}}}}},
        {"BELCRONE.DBF", {{0, {{"VALIDE", "O"}, {"NUM_CLIENT", "0123456789"}, {"ALARME", "O"}, {"ACCES_DIST", "OUI"}}}}},
        {"SARBONEL.DBF",
         {{0, {{"SECOURS", "O"}, {"RET_GSM", "30"}, {"TC_CHXJH", "J"}, {"TC_DUR_J", "7"}, {"TC_DUR_H", "1200"},
               {"TC_DEBUT", "0830"}, {"TC_ASS", "Marche"}, {"NUM_LG", "10"}, {"NUM_PREF", "2"}, {"NUM_INCOR", "O"},
               {"NUM_SUBST", "N"}, {"NUM_TEL", "0698765432"}}}}},
        // Addresses as the network form takes them: any digits and dots.
        {"RESEAU.DBF",
         {{0, {{"DHCP", "N"}, {"ADRESSE_IP", "192.168.1"}, {"MASQUE_IP", "255.255.255.0"}, {"PORT_IP", "1500"},
               {"GESTION_IP", "O"}, {"MODE_WIFI", "J"}, {"PASSERELLE", "192.168.1.1"}, {"DNS", "8.8..8"},
               {"FIREWALL", "300.1.2.3"},
               {"PASS_DDNS", "ddns-secret"}, {"PASS_MAIL", "mail-secret"}, {"PASS_GPRS", "gprs"}, {"PASS_SMS", "sms"},
               {"OBJET_MAIL", "Alarme Varnelis"}, {"RES_WIFI", QString(32, 'w')}, {"CLE_WIFI", QString(32, 'k')},
               {"APN_GPRS", "internet"}, {"ENCRYPT", "phrase de passe"}, {"DEST1_MAIL", "a@b.fr"}}}}},
        {"DEST_IP.DBF",
         {{0, {{"ADR_IP_TLS", "alarme.example.fr"}, {"PORT_TLS", "5000"}, {"PASS_TLS", "tls1"}, {"MODE_TLS", "S"}, {"CMDE_T_TLS", "O"}}},
          {1, {{"ADR_IP_TLS", "10.0.0.2"}, {"PASS_TLS", "tls2"}, {"MONITORING", "C&5000&0001"}, {"CODE_T_TLS", "1234"}}}}},
        {"CANAL_IP.DBF", {{0, {{"DEST_1", "OUI"}}}, {15, {{"DEST_2", "OUI"}}}, {7, {{"DEST_1", "O"}}}}},
    };
    for (auto table = changes.cbegin(); table != changes.cend(); ++table) {
        for (auto row = table->cbegin(); row != table->cend(); ++row) {
            for (const auto &[column, text] : row.value()) {
                // Each changed column must already exist in the row, so a misspelt name fails the
                // test instead of adding a column the encoders never read.
                QVERIFY2(tables[table.key()].rows[row.key()].contains(column), qPrintable(column));
                tables[table.key()].rows[row.key()].insert(column, text);
            }
        }
    }
}

} // namespace

class TestTransmissionRoundTrip : public QObject {
    Q_OBJECT

private slots:
    void everyModel_data();
    void everyModel();
};

// Each central reference gives two rows: the largest site as its template holds it, and the same
// site with applyVariedValues applied.
void TestTransmissionRoundTrip::everyModel_data()
{
    QTest::addColumn<QString>("refCent");
    QTest::addColumn<bool>("varied");
    for (const QString &reference : CentralReferences()) {
        QTest::newRow(qPrintable(reference + " template")) << reference << false;
        QTest::newRow(qPrintable(reference + " varied")) << reference << true;
    }
}

void TestTransmissionRoundTrip::everyModel()
{
    QFETCH(QString, refCent);
    QFETCH(bool, varied);

    // The temporary directory, and the site written into it, are removed when root goes out of
    // scope at the end of the test.
    QTemporaryDir root;
    SiteFixture fixture = LargestSite(refCent);
    WriteFixtureDataRoot(root.path(), {fixture});
    // WriteFixtureDataRoot lays the site out under sites/<code> in root, and folder points there.
    const QString folder = QDir(root.path()).filePath(QStringLiteral("sites/") + fixture.code);
    const int modelCode = ModelCodeFromRefCent(refCent);
    const ReadingSite site{modelCode, fixture.version, {}};

    // Builds the module list for the COD_ENT selection. For a last module address of 3 it is
    // "(0,1,2,3)", where module 0 is the central's own inputs.
    QString inputModules = QStringLiteral("(0");
    for (int n = 1; n <= LimitsOfModel(modelCode).lastModuleAddress; ++n)
        inputModules += QStringLiteral(",%1").arg(n);
    inputModules += QLatin1Char(')');
    ReadTables stored = siteTables(folder, inputModules);
    // There are eight COD_ENT rows per selected module, module 0 included, so a last address of 3
    // gives 8 × 4 = 32 rows.
    QCOMPARE(stored["COD_ENT.DBF"].rows.size(), 8 * (LimitsOfModel(modelCode).lastModuleAddress + 1));
    // The varied values go in after the row count check and before readBack, so the encoders send
    // them and compareReadBack expects them.
    if (varied)
        applyVariedValues(stored);

    // Every block is encoded from stored and decoded into a copy, which is then compared column by
    // column against stored.
    const ReadTables read = readBack(stored, site);
    compareReadBack(stored, read, modelCode, fixture.version);
}

QTEST_GUILESS_MAIN(TestTransmissionRoundTrip)
#include "test_transmission_round_trip.moc"
