// Replies of a central read into the site and the site sent back: the send
// gives the central the bytes it sent, but for the values lossy_values.h
// lists, each with its reason. First single replies of the values a central
// may hold that no editor makes, then every reply the record decoders take
// among their fuzz corpus and random replies.

#include "reply_round_trip.h"

#include "read_tables.h"
#include "support/build_trees.h"
#include "transfer/read/transmitter_reader.h"
#include "transfer/send/transmitter_block.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTest>

using namespace reply_round_trip;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A schedule item's 60 bytes: the slots given, then empty ones.
QByteArray scheduleOf(const QByteArray &given)
{
    QByteArray bytes = given;
    while (bytes.size() < 60)
        bytes += hex("ffffff");
    return bytes;
}

// Value bytes as a central may hold them: those the send makes, the ones no
// editor makes, and any byte.
quint8 valueByte(QRandomGenerator &random)
{
    static const QByteArray usual = QByteArray::fromHex("101112131415 1a1f 20 49 4f4e4d 30313233343536373839 3a3e "
                                                        "7075 8088 8a 9299 a3a4a5 b0c5 c2 d9da e2 f0f3f7 fd fe ff 81 9d 7f 05 0e e9");
    // Bytes just outside the fields' tables: past a condition, a wiring, a
    // family right, an automaton's event, condition, action and mode; past
    // the input and output functions and an automaton's inputs and outputs;
    // the letters a one-character column takes for an entry.
    static const QByteArray outside = QByteArray::fromHex("14 15 16 17 18 24 25 3b 3c 3d 8f 90 91 92 41 4d 23 20");
    switch (random.bounded(8)) {
    case 0:
        return quint8(random.bounded(256));
    case 1:
        return quint8(outside.at(random.bounded(outside.size())));
    default:
        return quint8(usual.at(random.bounded(usual.size())));
    }
}

// A reply made of the request's own items with random value bytes.
ReplyItems randomReply(QRandomGenerator &random, int block, int modelCode, int request)
{
    const QByteArrayList asked = PreparedOf(block, modelCode).requests.at(request).payload.split('\n').mid(1);
    ReplyItems items;
    for (const QByteArray &question : asked) {
        if (random.bounded(8) == 0)
            continue;
        QByteArray item = question.mid(1);
        const int length = random.bounded(4) == 0 ? random.bounded(80) : random.bounded(1, 10);
        // A schedule takes its 60 bytes, an automaton step its 9.
        const int wanted = item.endsWith('h') || !RecordBlocks().at(block).lettered ? 61 : length;
        for (int n = 0; n < wanted; ++n) {
            quint8 byte = valueByte(random);
            while (byte == 0x00 || byte == 0x03 || byte == 0x0A)
                byte = valueByte(random);
            item.append(char(byte));
        }
        items << item;
    }
    return items;
}

// The transmitter's tables as the send reads them, from the tables a read
// filled.
TransmitterTables SentTransmitterTables(const ReadTables &tables)
{
    const auto readers = [&tables](const QString &file) {
        QList<SiteRowReader> rows;
        for (const ReadRow &r : tables.value(file).rows)
            rows << [r](const QString &column) { return r.value(column); };
        return rows;
    };
    return {readers("GENER.DBF").first(), readers("GENER1.DBF").first(), readers("DEST.DBF"), readers("COD_CENT.DBF"),
            readers("COD_ENT.DBF")};
}

} // namespace

class TestReplyRoundTrip : public QObject {
    Q_OBJECT

private slots:
    void repliesSentBack_data();
    void repliesSentBack();
    void transmitterCodesSentBack_data();
    void transmitterCodesSentBack();
    void randomTransmitterCodes();
    void decoderCorpus();
    void randomReplies();
};

void TestReplyRoundTrip::repliesSentBack_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<int>("modelCode");
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QByteArray>("item"); // after the read command
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QByteArray>("sentBack"); // the value bytes of the item sent back

    const auto row = [](const char *name, const char *block, const char *record, int frame, const QByteArray &item,
                        const QStringList &columns, const QStringList &stored, const QByteArray &sentBack) {
        QTest::newRow(name) << QString::fromUtf8(block) << 2 << QString::fromUtf8(record) << frame << item << columns
                            << stored << sentBack;
    };
    // Texts holding bytes 0x10 to 0x1F.
    row("sector name with 0x15 and 0x1F", "Secteurs", "SECTEUR 1", 0, hex("10") + "d" + hex("41151f42"), {"NOM"},
        {QStringLiteral("A\x15\x1f" "B")}, hex("41151f42"));
    row("code name opening with 0x10", "Codes", "001", 0, hex("10") + "d" + hex("1041"), {"NOM"},
        {QStringLiteral("\x10" "A")}, hex("1041"));
    row("banner with 0x1E", "Paramétres", "", 0, "b" + hex("1e56"), {"BANNIERE"}, {QStringLiteral("\x1e" "V")},
        hex("1e56"));
    // One-letter choices and flags as any letter.
    row("sector in use X", "Secteurs", "SECTEUR 1", 0, hex("10") + "v" + "X", {"VAL_SECT"}, {"X"}, "X");
    row("time restriction R", "Familles", "Famille 1", 0, hex("10") + "v" + hex("14"), {"VAL_HORL"}, {"R"}, hex("14"));
    row("time restriction X", "Familles", "Famille 1", 0, hex("10") + "v" + hex("1a"), {"VAL_HORL"}, {"X"}, hex("1a"));
    // The NUL that 0xC2 gives is kept as an empty column, whose NUL goes back.
    row("time restriction NUL", "Familles", "Famille 1", 0, hex("10") + "v" + hex("c2"), {"VAL_HORL"}, {""},
        hex("c2"));
    row("main sector X", "Entrées", "001", 0, hex("10") + "s" + "X" + hex("15"), {"SP", "ZS"}, {"X", "5"},
        "X" + hex("15"));
    row("code right X", "Codes", "001", 0, hex("10") + "m" + "X", {"DROIT"}, {"X"}, "X");
    row("clock in use 0x1F", "Horloges", "Horloge 1", 0, hex("10") + hex("1f") + scheduleOf({}), {"VAL_HOR"},
        {QStringLiteral("\x1f")}, hex("1f") + scheduleOf({}));
    // Hours a central holds past 23h59, and a time that stops at a nibble 0xF.
    row("hours 25h15 and 0:h30", "Familles", "Famille 1", 1, hex("10") + "h" + scheduleOf(hex("11a595" "228ab0")),
        {"H1", "H2"}, {"25h15", "0:h30"}, scheduleOf(hex("11a595" "228ab0")));
    row("time without minutes", "M.E.S automatique", "MES automatique S1", 1,
        hex("10") + "h" + scheduleOf(hex("1187ff" "228f" "ff")), {"H1", "H2"}, {"07h", "0"},
        scheduleOf(hex("1187ff" "228fff")));
    // Lossy: the minute's units after its tens 0xF are not read.
    row("time stopping at a nibble 0xF", "M.E.S automatique", "MES automatique S1", 1,
        hex("10") + "h" + scheduleOf(hex("1187f3")), {"H1"}, {"07h"}, scheduleOf(hex("1187ff")));
    row("hours tens 7", "Horloges", "Horloge 1", 0, hex("10") + "O" + scheduleOf(hex("117595")), {"H1"}, {"75h15"},
        "O" + scheduleOf(hex("117595")));
    // Empty conditions.
    row("output condition 0x10", "Sorties", "001", 0, hex("10") + "c" + hex("10111249"), {"C1", "C2", "C3", "C4"},
        {"", "M", "A", "I"}, hex("10111249"));
    row("sector condition 0x10", "Secteurs", "SECTEUR 1", 0, hex("10") + "c" + hex("10111249"),
        {"C1", "C2", "C3", "C4"}, {"", "Marche", QStringLiteral("Arrêt"), QStringLiteral("Indifférent")},
        hex("10111249"));
    // Four-character and automaton delays as the central holds them.
    row("input delay 12ab", "Entrées", "001", 0, hex("10") + "r" + "12ab", {"RET"}, {"12ab"}, "12ab");
    row("automaton delay 24", "Automate", "Pas 01", 0, hex("10") + hex("101010101010") + "24", {"TEMPO"}, {"24"},
        hex("101010101010") + "24");
}

void TestReplyRoundTrip::repliesSentBack()
{
    QFETCH(QString, block);
    QFETCH(int, modelCode);
    QFETCH(QString, record);
    QFETCH(int, frame);
    QFETCH(QByteArray, item);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, stored);
    QFETCH(QByteArray, sentBack);
    const int index = BlockIndex(block);
    const RoundTrip trip = RoundTripOf(index, modelCode, RequestOf(index, modelCode, record, frame), {item});
    QCOMPARE(trip.readRefusal, QString());
    QStringList kept;
    for (const QString &column : columns)
        kept << trip.stored.value(column);
    QCOMPARE(kept, stored);
    QCOMPARE(trip.sendRefusal, QString());
    QVERIFY(!trip.outsideModel);
    const char letter = LetterOf(RecordBlocks().at(index), item);
    QCOMPARE(trip.sent.value(letter).toHex(' '), sentBack.toHex(' '));
}

void TestReplyRoundTrip::transmitterCodesSentBack_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QByteArray>("pair");
    QTest::addColumn<QStringList>("stored"); // COD_D1, COD_F1
    QTest::addColumn<QByteArray>("sentBack");
    // Codes 231 to 237, past the vocabulary, below the reserved bytes.
    QTest::newRow("voice 231 237") << "PHONIQUE" << hex("f7fd") << QStringList{"231", "237"} << hex("f7fd");
    QTest::newRow("digital 233 236") << "DIGITAL 7" << hex("f9fc") << QStringList{"233", "236"} << hex("f9fc");
    QTest::newRow("voice 230 0") << "PHONIQUE" << hex("f610") << QStringList{"230", "0"} << hex("f610");
    // Lossy: an end code 0xFE reads as no code and goes back as 0xFF.
    QTest::newRow("transmitted without code") << "DIGITAL 7" << hex("fefe") << QStringList{"OUI", ""} << hex("feff");
}

void TestReplyRoundTrip::transmitterCodesSentBack()
{
    QFETCH(QString, protocol);
    QFETCH(QByteArray, pair);
    QFETCH(QStringList, stored);
    QFETCH(QByteArray, sentBack);
    const int modelCode = 2;
    const ReadingSite site{modelCode, "307/xxx", {}};
    ReadTables tables = TemplateReadTables({"GENER.DBF", "GENER1.DBF", "DEST.DBF", "COD_CENT.DBF"});
    tables.insert("COD_ENT.DBF", InputCodeRows({0}));
    tables["DEST.DBF"].rows[0]["PROTOCOLE"] = protocol;
    const int events = int(tables["COD_CENT.DBF"].rows.size());
    // Item "c" of destination 1: the pair given for the first event, no code
    // for the others, then the reserved pairs.
    QByteArray item = "c" + hex("11") + pair;
    for (int n = 1; n < 30; ++n)
        item += hex("ffff");
    const QList<ReadRequest> requests = TransmetteurReadRequests(site, tables);
    // Requests: "g", four "d", then the four "c".
    QCOMPARE(Decode(requests.at(5), {item}, tables), QString());
    const ReadRow &row = tables["COD_CENT.DBF"].rows.first();
    QCOMPARE((QStringList{row.value("COD_D1"), row.value("COD_F1")}), stored);

    const TransmitterTables transmitter = SentTransmitterTables(tables);
    const QByteArray payload = EncodeTransmetteurFrame(transmitter, {modelCode, "307/xxx"}, 6);
    QCOMPARE(payload.mid(4, 2).toHex(' '), sentBack.toHex(' '));
    QCOMPARE(payload.size(), 4 + 2 * events + 26);
}

// The transmitter's code items of random pairs, for destinations of every
// kind: they go back as read, but for the lossy list.
void TestReplyRoundTrip::randomTransmitterCodes()
{
    QRandomGenerator random(4545);
    const QStringList protocols{"PHONIQUE", "DIGITAL 7", "DIGIT SIA N2"};
    const auto codeByte = [&random] {
        const int n = random.bounded(0x10, 0x100 + 8);
        return char(n > 0xFF ? (n % 2 ? 0xFE : 0xFF) : n);
    };
    const ReadingSite site{2, "307/xxx", {}};
    for (int run = 0; run < 100; ++run) {
        ReadTables tables = TemplateReadTables({"GENER.DBF", "GENER1.DBF", "DEST.DBF", "COD_CENT.DBF"});
        tables.insert("COD_ENT.DBF", InputCodeRows({0}));
        for (ReadRow &destination : tables["DEST.DBF"].rows)
            destination["PROTOCOLE"] = protocols.at(random.bounded(protocols.size()));
        const int events = int(tables["COD_CENT.DBF"].rows.size());
        // Requests: "g", four "d", four "c", then the "e" of module 0.
        const QList<ReadRequest> requests = TransmetteurReadRequests(site, tables);
        QByteArrayList replies;
        for (int destination = 1; destination <= 5; ++destination) {
            const bool inputs = destination == 5;
            QByteArray item = QByteArray(inputs ? "e" : "c") + char(inputs ? 0x10 : 0x10 + destination);
            for (int n = 0; n < (inputs ? 64 : 60); ++n)
                item += codeByte();
            QCOMPARE(Decode(requests.at(4 + destination), {item}, tables), QString());
            replies << item;
        }
        const TransmitterTables transmitter = SentTransmitterTables(tables);
        for (int k = 0; k < 5; ++k) {
            const QByteArray payload = EncodeTransmetteurFrame(transmitter, {2, "307/xxx"}, 6 + k);
            const QByteArrayView read = QByteArrayView(replies.at(k)).sliced(1);
            const reply_bytes::SentBack expected =
                reply_bytes::SentBackOf({reply_bytes::exact(), reply_bytes::codePairs(k == 4 ? 32 : events)}, read);
            QVERIFY2(Matches(expected, QByteArrayView(payload).sliced(3)),
                     qPrintable(QStringLiteral("read %1, sent back %2, expected %3")
                                    .arg(QString::fromLatin1(read.toByteArray().toHex(' ')),
                                         QString::fromLatin1(payload.mid(3).toHex(' ')), Shown(expected))));
        }
    }
}

// Every input of the record decoders' fuzz corpus that the read takes.
void TestReplyRoundTrip::decoderCorpus()
{
    const QDir corpus(SourceTree() + QStringLiteral("/tests/transfer/read/fuzz_decoder_corpus"));
    int taken = 0;
    const QStringList files = corpus.entryList(QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString &name : files) {
        QFile file(corpus.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::optional<CorpusInput> input = InputOf(file.readAll());
        if (!input)
            continue;
        // The seed as it is, and for every model.
        for (int modelCode = 1; modelCode <= 6; ++modelCode) {
            bool took = false;
            const QString differences = CheckRoundTrip(input->block, modelCode, modelCode == input->modelCode ? input->request : 0,
                                                       input->items, &took);
            QVERIFY2(differences.isEmpty(), qPrintable(name + ": " + differences));
            taken += took;
        }
    }
    qInfo("%d corpus replies taken", taken);
    QVERIFY2(taken >= files.size(), qPrintable(QString::number(taken)));
}

// Random replies to every request of every block and model: those the read
// takes go back as read, but for the lossy list.
void TestReplyRoundTrip::randomReplies()
{
    QRandomGenerator random(45);
    int taken = 0;
    int runs = 0;
    for (int block = 0; block < RecordBlocks().size(); ++block) {
        for (int modelCode = 1; modelCode <= 6; ++modelCode) {
            const int requests = int(PreparedOf(block, modelCode).requests.size());
            for (int run = 0; run < 150 && requests > 0; ++run) {
                const int request = random.bounded(requests);
                const ReplyItems items = randomReply(random, block, modelCode, request);
                bool took = false;
                const QString differences = CheckRoundTrip(block, modelCode, request, items, &took);
                QVERIFY2(differences.isEmpty(), qPrintable(differences));
                taken += took;
                ++runs;
            }
        }
    }
    // Most replies are taken (a byte below 0x10 in a number, or an item too
    // short, refuses the reply): the test is not passed by refusals.
    qInfo("%d of %d random replies taken", taken, runs);
    QVERIFY2(taken > runs / 2, qPrintable(QStringLiteral("%1 of %2").arg(taken).arg(runs)));
}

QTEST_GUILESS_MAIN(TestReplyRoundTrip)
#include "test_reply_round_trip.moc"
