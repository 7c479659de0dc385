// Whole reads of a fixture site of every model from the simulated central,
// which holds what a send of the site left in it, over a pseudo-terminal,
// TCP (plain and enciphered) and a modem session, into the same site whose
// read columns were overwritten first: every table comes back equal to the
// site's, cell by cell, but for the values listed in lossy_values.h.

#include "lossy_values.h"
#include "read_bench.h"
#include "reply_round_trip.h"
#include "support/program_globals.h"
#include "transfer/send/send_sequencer.h"

#include <QRegularExpression>
#include <QSet>

using namespace read_bench;

namespace {

// What the read columns hold before the read; no decoder writes it.
const QString Unread = QStringLiteral("#");
const QString UnreadDate = QStringLiteral("19800101");

// The columns that choose a block's rows (the selections' MOD, TYPE, CLAV,
// LECT and ENT) and those its requests are built from (the row keys): kept
// as they are.
bool DrivesRequests(const CatalogueTable &table, const CatalogueColumn &column)
{
    static const QStringList selectors{"MOD", "TYPE", "CLAV", "LECT", "ENT"};
    return column.hidden || column.name == table.keyColumn || selectors.contains(column.name);
}

// The rows the blocks read, as stored, by file.
ReadTables Snapshot(const ReadBench &bench, const QStringList &blocks)
{
    ReadTables tables;
    const ReadPlan plan = bench.plan(blocks, ReadRequestBuilders());
    for (const ReadStep *step : plan.steps())
        for (const ReadTable &table : plan.prepare(*step).tables)
            tables.insert(table.file, table);
    return tables;
}

// The transmitter's function of an input, as the read of the inputs
// rewrites it from the input's main sector and function.
QString InputFunction(const ReadRow &input)
{
    return (QStringLiteral("S") + input.value(QStringLiteral("SP")) + input.value(QStringLiteral("FONCTION")).mid(2))
        .left(16);
}

// A sector flag, choice or transmission condition of sectors 5 to 8 on a
// central of four sectors: the central has none to give back, and the row
// keeps its own.
bool OutsideTheModel(const QString &column, int modelCode)
{
    static const QRegularExpression upperSectors(QStringLiteral("^([SC]|REP_ASS|EV_ASS|MA_ASS)[5-8]$"));
    return LimitsOfModel(modelCode).sectors == 4 && upperSectors.match(column).hasMatch();
}

// Overwrites the read columns of the rows the blocks read: character
// columns with Unread, dates with UnreadDate, numbers with a blank. Each
// table is written once.
void OverwriteReadColumns(const QString &folder, const ReadTables &tables, int modelCode)
{
    for (const ReadTable &table : tables) {
        QString path;
        dbase::DbfFile file = dbase::DbfFile::loadFromFolder(folder, table.file, path);
        const CatalogueTable &layout = *FindCatalogueTable(table.file);
        for (const CatalogueColumn &column : layout.columns) {
            if (DrivesRequests(layout, column) || OutsideTheModel(column.name, modelCode))
                continue;
            const QString unread = column.type == ColumnType::Character ? Unread
                                   : column.type == ColumnType::Date    ? UnreadDate
                                                                        : QString();
            const int field = file.fieldIndex(column.name);
            for (int row : table.recordNumbers)
                file.setText(row, field, unread);
        }
        file.save(path);
    }
}

// What the read left that it should not have: each cell of the rows read
// against what the central gave back of the site's value; the rows in
// `lacking` (the central has no such record) as they were before the read.
QStringList Differences(const ReadTables &sent, const ReadTables &overwritten, const ReadTables &read,
                        const QSet<std::pair<QString, int>> &lacking = {})
{
    QStringList differences;
    for (const ReadTable &table : sent) {
        // Copies: a const map's [] gives a temporary, which a reference into
        // one of its rows would outlive.
        const QList<ReadRow> rows = read.value(table.file).rows;
        const QList<ReadRow> rowsBefore = overwritten.value(table.file).rows;
        if (rows.size() != table.rows.size()) {
            differences << QStringLiteral("%1: %2 rows, not %3").arg(table.file).arg(rows.size()).arg(table.rows.size());
            continue;
        }
        for (qsizetype row = 0; row < rows.size(); ++row) {
            const ReadRow &stored = table.rows[row];
            const ReadRow &before = rowsBefore.at(row);
            for (auto cell = stored.cbegin(); cell != stored.cend(); ++cell) {
                std::optional<QString> wanted = ReadBackValue(table.file, cell.key(), cell.value(), stored, sent);
                if (!wanted || lacking.contains({table.file, int(row)}))
                    wanted = before.value(cell.key());
                if (table.file == u"COD_ENT.DBF" && cell.key() == u"FONCTION")
                    wanted = InputFunction(read[QStringLiteral("ENTREE.DBF")].rows.value(row));
                if (rows[row].value(cell.key()) != *wanted)
                    differences << QStringLiteral("%1 %2 %3: \"%4\", not \"%5\" (sent \"%6\")")
                                       .arg(table.file)
                                       .arg(row + 1)
                                       .arg(cell.key(), rows[row].value(cell.key()), *wanted, cell.value());
            }
        }
    }
    // One line each: the test's own message is cut short.
    for (const QString &difference : std::as_const(differences))
        qWarning("%s", qPrintable(difference));
    return differences;
}

// Values the central keeps as it was given them, which a read must take:
// word 230 (the code editor's number for a word it does not know), digital
// codes from 100 up, and addresses that are not four numbers, as the network
// form takes any digits and dots.
void HoldUnusualValues(const QString &folder)
{
    Overwrite(folder, QStringLiteral("DEST.DBF"), QStringLiteral("PROTOCOLE"),
              [](int place) { return place == 0 ? QStringLiteral("PHONIQUE") : QStringLiteral("DIGITAL 7"); });
    for (const QString &file : {QStringLiteral("COD_CENT.DBF"), QStringLiteral("COD_ENT.DBF")}) {
        Overwrite(folder, file, QStringLiteral("COD_D1"), QStringLiteral("230"));
        Overwrite(folder, file, QStringLiteral("COD_F1"), [](int place) { return QString::number(220 + place % 11); });
        Overwrite(folder, file, QStringLiteral("COD_D2"), [](int place) { return QString::number(95 + place % 136); });
        Overwrite(folder, file, QStringLiteral("COD_F2"), QStringLiteral("230"));
    }
    Overwrite(folder, QStringLiteral("RESEAU.DBF"), QStringLiteral("ADRESSE_IP"), QStringLiteral("192.168.1"));
    Overwrite(folder, QStringLiteral("RESEAU.DBF"), QStringLiteral("DNS"), QStringLiteral("8.8..8"));
}

// Values a central may hold that no editor makes, each the latest item of
// its record as the central keeps it: texts with bytes 0x10 to 0x1F, any
// letter, hours past 23h59 or stopping at a nibble 0xF, an empty condition,
// delays as the central's characters, codes 231 to 237.
QList<QByteArray> UnusualItems()
{
    const auto item = [](quint8 command, int record, const char *letter, const QByteArray &value) {
        QByteArray bytes = '\n' + QByteArray(1, char(command)) + QByteArray(1, char(record + 0x10)) + letter + value;
        return bytes;
    };
    QByteArray schedule = QByteArray::fromHex("11a595" "228ab0" "3187ff" "428fff" "517595");
    while (schedule.size() < 60)
        schedule += QByteArray::fromHex("ffffff");
    QByteArray codes = QByteArray::fromHex("11f7fd");
    for (int pair = 1; pair < 30; ++pair)
        codes += QByteArray::fromHex("ffff");
    return {
        item(0x16, 0, "d", QByteArray::fromHex("41151f42")), // a sector's name
        item(0x16, 1, "v", "X"),                             // a sector in use "X"
        item(0x16, 2, "c", QByteArray::fromHex("1011124910111249")),
        item(0x13, 0, "d", QByteArray::fromHex("1041")), // a code's name
        item(0x13, 1, "m", "X"),                         // a code's right "X"
        item(0x14, 0, "v", QByteArray::fromHex("14")),   // a time restriction "R"
        item(0x14, 1, "v", QByteArray::fromHex("c2")),   // and the NUL that 0xC2 gives
        item(0x14, 2, "h", schedule),
        item(0x15, 0, "h", schedule),
        item(0x11, 0, "r", "12ab"),                            // an input's delay
        item(0x11, 1, "s", "X" + QByteArray::fromHex("15")),   // its main sector
        item(0x12, 0, "c", QByteArray::fromHex("1011124910111249")), // an output's conditions
        '\n' + QByteArray::fromHex("18") + "b" + QByteArray::fromHex("1e56"), // the banner
        '\n' + QByteArray::fromHex("2510") + "O" + schedule,  // a clock
        '\n' + QByteArray::fromHex("19") + "c" + codes,       // the codes of destination 1
    };
}

// The site sent to a second central, as the sending form sends it.
struct SentSite {
    CentralOnCarrier farEnd{Carrier::PseudoTerminal};
    std::unique_ptr<SessionLink> link;
    std::unique_ptr<SendSequencer> sequencer;
    bool finished = false;

    bool send(const SendPlan &plan, const SendingSite &site)
    {
        link = std::make_unique<SessionLink>(farEnd.environment,
                                             ShortWaits(SessionProfiles::Sending(), LinkDelays::ReplyTimeout,
                                                        Pause, LinkDelays::AccessCheck));
        link->AttachSerialReader();
        sequencer = std::make_unique<SendSequencer>(*link);
        QEventLoop loop;
        QObject::connect(sequencer.get(), &SendSequencer::finished, &loop, [&] {
            finished = true;
            loop.quit();
        });
        QObject::connect(link.get(), &SessionLink::accessGranted, sequencer.get(), [&] { sequencer->start(plan); });
        QObject::connect(link.get(), &SessionLink::linkFailed, sequencer.get(), &SendSequencer::linkLost);
        if (!link->Connect({site.version.toLatin1(), site.modelCode, "123456"}))
            return false;
        QTimer::singleShot(Patience, &loop, &QEventLoop::quit);
        loop.exec();
        return finished;
    }
};

// The site as a read left it, sent to a second central: the last value of
// each item it took, by command, record and letter; or why the send failed.
struct SecondCentral {
    QMap<std::tuple<int, int, int>, QByteArray> items;
    QString failure;

    QByteArray value(const SimulatedCentral::Item &held) const
    {
        return items.value({held.command, held.record, held.letter});
    }
};

SecondCentral SentToASecondCentral(const ReadBench &bench, const QStringList &blocks)
{
    const SendingSite sending{bench.site.modelCode, bench.site.version};
    TSite_Bd bd;
    SendPlan plan;
    try {
        plan = BuildSendPlan(bd, bench.folder, sending, bench.site.lists, blocks);
    } catch (const BlockRefusal &refusal) {
        return {{}, refusal.refusal().message()};
    }
    SentSite second;
    if (!second.send(plan, sending))
        return {{}, QStringLiteral("the send did not end")};
    SecondCentral central;
    for (const SimulatedCentral::Item &taken : second.farEnd.central.items())
        central.items.insert({taken.command, taken.record, taken.letter}, taken.value);
    return central;
}

} // namespace

class TestReadWholeSite : public QObject {
    Q_OBJECT
private slots:
    void init() { m_globals.emplace(); }
    void cleanup()
    {
        EndModemCall();
        m_globals.reset();
    }
    void wholeSite_data();
    void wholeSite();
    void centralLackingRecords();
    void unusualValuesSentBack();
    void valuesOutsideTheTablesSentBack();
    void valuesBelowTheirRangeSentBack();

private:
    std::optional<ProgramGlobalsGuard> m_globals;
};

// Each model once, each carrier at least once.
void TestReadWholeSite::wholeSite_data()
{
    QTest::addColumn<QString>("refCent");
    QTest::addColumn<int>("carrier");
    QTest::addColumn<bool>("unusual");
    const QList<std::pair<QString, Carrier>> cases{
        {"7410", Carrier::Modem},         {"7420", Carrier::PseudoTerminal}, {"7440", Carrier::Tcp},
        {"7411", Carrier::EncipheredTcp}, {"7412", Carrier::PseudoTerminal}, {"7421", Carrier::Tcp},
        {"7441", Carrier::EncipheredTcp},
    };
    static const QStringList carrierNames{"pseudo-terminal", "TCP", "enciphered TCP", "modem session"};
    QStringList covered;
    for (const auto &[reference, carrier] : cases) {
        covered << reference;
        QTest::addRow("%s, %s", qPrintable(reference), qPrintable(carrierNames.at(int(carrier))))
            << reference << int(carrier) << false;
    }
    covered.sort();
    QStringList references = CentralReferences();
    references.sort();
    QCOMPARE(covered, references);
    QTest::addRow("7441, pseudo-terminal, unusual codes and addresses")
        << QStringLiteral("7441") << int(Carrier::PseudoTerminal) << true;
}

void TestReadWholeSite::wholeSite()
{
    QFETCH(QString, refCent);
    QFETCH(int, carrier);
    QFETCH(bool, unusual);
    ReadBench bench(refCent, Carrier(carrier));
    if (unusual)
        HoldUnusualValues(bench.folder);
    const QStringList blocks = OfferedReadBlocks(bench.site.version, bench.site.modelCode);
    bench.holdSite(blocks);
    const ReadTables sent = Snapshot(bench, blocks);
    // The blocks without a record to ask for on this site.
    QStringList skipped;
    const ReadPlan whole = bench.plan(blocks, ReadRequestBuilders());
    for (const ReadStep *step : whole.steps())
        if (whole.prepare(*step).requests.isEmpty())
            skipped << step->block->listName;
    OverwriteReadColumns(bench.folder, sent, bench.site.modelCode);
    const ReadTables overwritten = Snapshot(bench, blocks);

    QVERIFY(bench.read(bench.plan(blocks, ReadRequestBuilders())));
    const ReadResult &result = bench.results.first();
    QCOMPARE(result.outcome, ReadOutcome::Completed);
    QCOMPARE(result.skipped, skipped);
    QStringList written;
    for (const ReadStep *step : whole.steps())
        if (!skipped.contains(step->block->listName))
            written << step->block->listName;
    QCOMPARE(result.written, written);

    const QStringList differences = Differences(sent, overwritten, Snapshot(bench, blocks));
    QVERIFY2(differences.isEmpty(), qPrintable(QStringLiteral("%1 differences").arg(differences.size())));
}

// A central that lacks records the site has (half the automaton's steps,
// an output, a badge) answers their requests with a frame without items:
// the read goes on to its end, those rows stay as they were and every
// other row is read, the clocks after the automaton included; the end box
// counts them.
void TestReadWholeSite::centralLackingRecords()
{
    ReadBench bench(QStringLiteral("7421"), Carrier::PseudoTerminal);
    const QStringList blocks{"Sorties", "Badges", "Automate", "Horloges"};
    bench.holdSite(blocks);
    const ReadPlan plan = bench.plan(blocks, ReadRequestBuilders());
    QSet<std::pair<QString, int>> lacking;
    const auto lack = [&](int step, int request) {
        const ReadBlock block = plan.prepare(*plan.steps().at(step));
        const QByteArray payload = block.requests.at(request).payload;
        bench.central.forgetRecord(block.block->writeCommand, quint8(payload[2]) - 0x10);
        lacking.insert({block.tables.firstKey(), request});
    };
    lack(0, 1);
    lack(1, 4);
    for (int step = 16; step < 32; ++step)
        lack(2, step);
    const ReadTables sent = Snapshot(bench, blocks);
    OverwriteReadColumns(bench.folder, sent, bench.site.modelCode);
    const ReadTables overwritten = Snapshot(bench, blocks);

    QVERIFY(bench.read(plan));
    const ReadResult &result = bench.results.first();
    QCOMPARE(result.outcome, ReadOutcome::Completed);
    // The output the central lacks keeps the "#" the test put in its delay,
    // which no send can carry: the box says so now.
    QCOMPARE(ReadEndText(result), QStringLiteral("Fin de transmission\n\nEnregistrements absents de la centrale, "
                                                 "laissés tels quels : Sorties (1 sur 62), Badges (1 sur 100), "
                                                 "Automate (16 sur 32).\n\nValeurs refusées à l'envoi vers la "
                                                 "centrale :\nSorties, Modes, Temporisée (002) : «\u00A0#\u00A0»"));
    QCOMPARE(result.written, blocks);
    const QStringList differences = Differences(sent, overwritten, Snapshot(bench, blocks), lacking);
    QVERIFY2(differences.isEmpty(), qPrintable(QStringLiteral("%1 differences").arg(differences.size())));
    // Each lacking record was asked once: its empty frame was its answer.
    QCOMPARE(bench.requests().size(), plan.prepare(*plan.steps().at(0)).requests.size() +
                                          plan.prepare(*plan.steps().at(1)).requests.size() + 32 + 2);
}

namespace {

// The transmitter's general item as a central may hold it, from the one it
// holds (eight sectors): the cyclic test in hours of "12" starting at "8h",
// each slot padded with 0x10, and the line delay's slot empty.
QByteArray GeneralItemWithShortSlots(const QByteArray &general)
{
    QByteArray value = general;
    constexpr qsizetype period = 3 + 16 + 2 + 8 + 4; // after the flags, call-back, rings, conditions, prefix
    value.replace(period, 13,
                  QByteArray("\x10"
                             "12\x10\x10"
                             "8h\x10\x10"
                             "\x10\x10\x10\x10"));
    return "\n\x19g" + value;
}

// The GSM interface's items as a central may hold them: an empty fault
// delay, and the cyclic test's slots padded with 0x10.
const QList<QByteArray> GsmItemsWithShortSlots{QByteArray("\n\x1c"
                                                          "r"),
                                               QByteArray("\n\x1c"
                                                          "t\x10"
                                                          "12\x10\x10"
                                                          "8h\x10\x10"
                                                          "\x11")};

} // namespace

// A central holding values no editor makes is read into the site, and the
// site sent to another central: the second central takes the bytes the
// first one sent, but for the values the read cannot keep (lossy_values.h).
// The central answers each record with all it holds of it (a family's
// schedule beside its settings): the read takes it as the answer.
void TestReadWholeSite::unusualValuesSentBack()
{
    ReadBench bench(QStringLiteral("7441"), Carrier::PseudoTerminal);
    const QStringList blocks = OfferedReadBlocks(bench.site.version, bench.site.modelCode);
    bench.holdSite(blocks);
    bench.central.holdConfiguration(UnusualItems());
    const QList<QByteArray> shortSlots =
        QList<QByteArray>{GeneralItemWithShortSlots(bench.central.configuration().value({0x19, -1}).value('g'))} +
        GsmItemsWithShortSlots;
    bench.central.holdConfiguration(shortSlots);
    bench.central.setMisbehaviour(SimulatedCentral::Misbehaviour::WholeRecord);
    QVERIFY(bench.read(bench.plan(blocks, ReadRequestBuilders())));
    QCOMPARE(bench.results.first().outcome, ReadOutcome::Completed);
    QCOMPARE(bench.results.first().written, blocks);
    QCOMPARE(ReadEndText(bench.results.first()), QStringLiteral("Fin de transmission"));

    const SendingSite sending{bench.site.modelCode, bench.site.version};
    TSite_Bd bd;
    SendPlan plan;
    try {
        plan = BuildSendPlan(bd, bench.folder, sending, bench.site.lists, blocks);
    } catch (const BlockRefusal &refusal) {
        QFAIL(qPrintable(refusal.refusal().message()));
    }
    SentSite second;
    QVERIFY(second.send(plan, sending));

    // Each record block's items: the second central holds what the first
    // sent, by the lossy list.
    const SimulatedCentral::Configuration first = bench.central.configuration();
    const SimulatedCentral::Configuration sent = second.farEnd.central.configuration();
    QStringList differences;
    int compared = 0;
    for (const reply_round_trip::RecordBlock &block : reply_round_trip::RecordBlocks()) {
        const quint8 command = FindConfigBlock(block.name)->writeCommand;
        for (auto record = first.cbegin(); record != first.cend(); ++record) {
            if (record.key().first != command)
                continue;
            for (auto item = record->cbegin(); item != record->cend(); ++item) {
                const reply_bytes::SentBack expected = reply_bytes::SentBackOf(
                    reply_bytes::RecordItemLayout(block.name, item.key(), sending.modelCode, item.value()), item.value());
                const QByteArray back = sent.value(record.key()).value(item.key());
                bool same = back.size() >= expected.bytes.size();
                for (qsizetype n = 0; same && n < expected.bytes.size(); ++n)
                    same = expected.bytes.at(n) == reply_bytes::Any || expected.bytes.at(n) == quint8(back[n]);
                if (!same)
                    differences << QStringLiteral("%1 record %2 item '%3': first %4, second %5")
                                       .arg(block.name)
                                       .arg(record.key().second)
                                       .arg(QChar(item.key() ? item.key() : '-'))
                                       .arg(QString::fromLatin1(item.value().toHex(' ')),
                                            QString::fromLatin1(back.toHex(' ')));
                ++compared;
            }
        }
    }
    for (const QString &difference : std::as_const(differences))
        qWarning("%s", qPrintable(difference));
    QVERIFY2(differences.isEmpty(), qPrintable(QStringLiteral("%1 differences").arg(differences.size())));
    QVERIFY(compared > 100);

    // The unusual items themselves, byte for byte: none is on the lossy list.
    for (const QByteArray &payload : UnusualItems()) {
        const SimulatedCentral::Item unusual = SimulatedCentral::decodeItems(payload).first();
        if (unusual.command == 0x19) {
            // The transmitter's codes of destination 1, by the items taken.
            QByteArray codes;
            for (const SimulatedCentral::Item &item : second.farEnd.central.items())
                if (item.command == 0x19 && item.letter == 'c' && item.value.startsWith(char(0x11)))
                    codes = item.value;
            QCOMPARE(codes.left(3).toHex(' '), unusual.value.left(3).toHex(' '));
            continue;
        }
        QCOMPARE(sent.value({unusual.command, unusual.record}).value(unusual.letter).toHex(' '),
                 unusual.value.toHex(' '));
    }
    // The short and empty slots and the empty item, byte for byte.
    for (const QByteArray &payload : shortSlots) {
        const SimulatedCentral::Item held = SimulatedCentral::decodeItems(payload).first();
        QVERIFY2(sent.value({held.command, held.record}).contains(held.letter), payload.toHex(' ').constData());
        QCOMPARE(sent.value({held.command, held.record}).value(held.letter).toHex(' '), held.value.toHex(' '));
    }
}

// A central holding values outside the program's tables (a sector's
// condition, an input's and an output's function, a family's right, the key
// that answers a call, an automaton's event) is read to its end, every block
// written, the end box naming each field; the site sent to a second central
// gives it the first one's bytes.
void TestReadWholeSite::valuesOutsideTheTablesSentBack()
{
    ReadBench bench(QStringLiteral("7441"), Carrier::PseudoTerminal);
    const QStringList blocks = OfferedReadBlocks(bench.site.version, bench.site.modelCode);
    bench.holdSite(blocks);
    const auto item = [](quint8 command, int record, const QByteArray &letter, const QByteArray &value) {
        return '\n' + QByteArray(1, char(command)) + QByteArray(1, char(record + 0x10)) + letter + value;
    };
    // The general settings as sent, but for the key 'A' (its third byte).
    QByteArray general;
    for (const SimulatedCentral::Item &held : bench.central.items())
        if (held.command == 0x19 && held.letter == 'g')
            general = held.value;
    QVERIFY(general.size() > 3);
    general[2] = 'A';
    const QList<QByteArray> outside{
        item(0x16, 3, "c", QByteArray::fromHex("1112491410111249")), // sector 4, C4 0x14
        item(0x14, 3, "t", QByteArray::fromHex("14")),               // family 4's right
        item(0x11, 2, "f", QByteArray::fromHex("24")),               // input 003's function
        item(0x12, 2, "f", QByteArray::fromHex("3c")),               // output 003's function
        '\n' + QByteArray::fromHex("19") + "g" + general,
        item(0x24, 2, {}, QByteArray::fromHex("181511101311") + "030"), // step 3's event
    };
    bench.central.holdConfiguration(outside);
    QVERIFY(bench.read(bench.plan(blocks, ReadRequestBuilders())));
    const ReadResult &result = bench.results.first();
    QCOMPARE(ReadEndText(result),
             QStringLiteral("Fin de transmission\n\nValeurs hors des tables du programme, gardées telles quelles :\n"
                            "Secteurs, Condition par Secteur, C4 (SECTEUR 4) : «\u00A0#14\u00A0»\n"
                            "Familles, Droits (Famille 4) : «\u00A0#14\u00A0»\n"
                            "Entrées, Fonctions (003) : «\u00A0#24\u00A0»\n"
                            "Sorties, Fonctions (003) : «\u00A0#3C\u00A0»\n"
                            "Transmetteur, page Généraux, Mode Acquit : «\u00A0#41\u00A0»\n"
                            "Automate, EVENEMENT, Type (Pas 03) : «\u00A0#18\u00A0»"));
    QCOMPARE(result.written.size(), blocks.size() - result.skipped.size());

    const SecondCentral second = SentToASecondCentral(bench, blocks);
    QVERIFY2(second.failure.isEmpty(), qPrintable(second.failure));
    // Each item held outside the tables, byte for byte.
    for (const QByteArray &payload : outside) {
        const SimulatedCentral::Item held = SimulatedCentral::decodeItems(payload).first();
        QCOMPARE(second.value(held).toHex(' '), held.value.toHex(' '));
    }
}

// A central holding, in each number and delay field, a byte below the
// range (and a video zone of 100, and a GSM prefix of 10, which their
// columns cannot hold), and in each schedule slots whose day nibble names no
// day, is read to its end, every block written; the site sent to a second
// central gives it the first one's bytes, but for the two values not kept,
// for which it gives the site's own.
void TestReadWholeSite::valuesBelowTheirRangeSentBack()
{
    ReadBench bench(QStringLiteral("7441"), Carrier::PseudoTerminal);
    const QStringList blocks = OfferedReadBlocks(bench.site.version, bench.site.modelCode);
    bench.holdSite(blocks);
    // The `nth` item the central holds of a block (write command) and letter.
    const auto heldItem = [&bench](quint8 command, char letter, int nth = 0) {
        for (const SimulatedCentral::Item &held : bench.central.items())
            if (held.command == command && held.letter == letter && nth-- == 0)
                return held;
        throw std::logic_error("no item held");
    };
    struct Change {
        quint8 command;
        char letter;
        int nth;          // which record of the block
        int at;           // the first value byte changed
        QByteArray bytes; // the bytes put there
        QList<int> notKept = {}; // the positions whose value the site cannot hold
    };
    const auto h = [](const char *text) { return QByteArray::fromHex(text); };
    // Four slots whose day names none: 0, 8, 9, 14, each with a state and a time.
    const QByteArray oddDays = h("0f88b0 82a3d9 91ffff e2ffff");
    const QList<Change> changes{
        {0x16, 'e', 1, 0, h("0e")},                 // sector entry delay -1
        {0x16, 's', 1, 0, h("05")},                 // sector exit delay -10
        {0x11, 's', 2, 1, h("0f")},                 // input zone -1
        {0x12, 't', 2, 0, h("0e")},                 // output time -1
        {0x15, 'p', 1, 0, h("0f")},                 // pre-warning -1
        {0x15, 'd', 1, 0, h("0b")},                 // deferral -5
        {0x1E, 'p', 0, 0, h("0e0f")},               // reader passage time -1, door alarm -1
        {0x1E, 'r', 0, 0, h("0f")},                 // relay -1
        {0x1E, 'g', 0, 0, h("07")},                 // length -9
        {0x1F, 'z', 1, 0, h("0f")},                 // video zone -1
        {0x1F, 'z', 2, 0, h("74"), {0}},            // video zone 100: not kept
        {0x1C, 'f', 0, 0, h("0f1a"), {1}},          // number length -1, prefix 10: not kept
        {0x1C, 't', 0, 0, h("0f") + "0000"},        // GSM test every -1 days
        {0x19, 'g', 0, 19, h("0f")},                // rings -1
        {0x19, 'g', 0, 33, h("0f") + "0000"},       // cyclic test every -1 days
        {0x24, 0, 1, 0, h("130f10120511")},         // user code -1, step -11
        {0x14, 'h', 3, 0, oddDays},                 // family 4's schedule
        {0x15, 'h', 2, 3, oddDays},                 // automatic arming 3's schedule, from slot 2
        {0x25, 0, 1, 1, oddDays},                   // clock 2's schedule
    };
    QMap<std::tuple<int, int, int>, std::pair<QByteArray, QByteArray>> items; // held, changed
    for (const Change &change : changes) {
        const SimulatedCentral::Item held = heldItem(change.command, change.letter, change.nth);
        auto &[original, changed] = items[{held.command, held.record, held.letter}];
        if (original.isEmpty())
            original = changed = held.value;
        QVERIFY(change.at + change.bytes.size() <= changed.size());
        changed.replace(change.at, change.bytes.size(), change.bytes);
    }
    QList<QByteArray> payloads;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        const auto &[command, record, letter] = it.key();
        payloads << '\n' + QByteArray(1, char(command)) + (record >= 0 ? QByteArray(1, char(record + 0x10)) : "") +
                        (letter ? QByteArray(1, char(letter)) : "") + it.value().second;
    }
    bench.central.holdConfiguration(payloads);
    QVERIFY(bench.read(bench.plan(blocks, ReadRequestBuilders())));
    const ReadResult &result = bench.results.first();
    QVERIFY2(result.outcome == ReadOutcome::Completed, qPrintable(ReadEndText(result)));
    QVERIFY(ReadEndText(result).startsWith(QStringLiteral("Fin de transmission")));
    QCOMPARE(result.written.size(), blocks.size() - result.skipped.size());
    QStringList notKept;
    int kept = 0;
    for (const ReadValue &value : result.values) {
        if (value.kind == ReadValue::Kind::NotKept)
            notKept << QStringLiteral("%1 %2 %3").arg(value.block, value.column, value.received.toHex());
        kept += value.kind == ReadValue::Kind::Kept;
    }
    QCOMPARE(notKept, (QStringList{"Interface GSM NUM_PREF 1a", "Zones vidéo ZV 74"}));
    // Every number below its range, and the four days of each schedule.
    QCOMPARE(kept, 17 + 3 * 4);

    const SecondCentral second = SentToASecondCentral(bench, blocks);
    QVERIFY2(second.failure.isEmpty(), qPrintable(second.failure));
    // Each item as the first central held it, byte for byte, a value not
    // kept as the site held it.
    for (const Change &change : changes) {
        const SimulatedCentral::Item held = heldItem(change.command, change.letter, change.nth);
        QByteArray expected = items.value({held.command, held.record, held.letter}).second;
        for (const int at : change.notKept)
            expected[change.at + at] = items.value({held.command, held.record, held.letter}).first.at(change.at + at);
        QCOMPARE(second.value(held).toHex(' '), expected.toHex(' '));
    }
}

QTEST_GUILESS_MAIN(TestReadWholeSite)
#include "test_read_whole_site.moc"
