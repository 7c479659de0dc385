// Coverage-guided fuzzing of the transmitter, option and network decoders
// (HACKING.md, Fuzzing). The first byte chooses the block and the model, the
// second the request; the rest is the reply, cut into items at each 0x0A as
// the read sequencer hands them over. Whatever the reply, a decoder either
// refuses it with a reason or writes only the rows and columns the block
// already has, each text within its column, and the same reply decoded
// twice gives the same tables. The code items and the network records are
// also read apart, from their layouts: a reply those rules take must be
// taken, and must store what they give.

#include "site/table_catalogue.h"
#include "site/voice_words.h"
#include "transfer/send/field_names.h"
#include "transfer/read/network_reader.h"
#include "transfer/read/option_readers.h"
#include "transfer/read/transmitter_reader.h"
#include "transfer/send/network_block.h"

#include <QList>
#include <QMap>

#include <cstdlib>

namespace {

ReadTable templateTable(const QString &file, const std::function<bool(const QVariantList &row)> &keep = {})
{
    const CatalogueTable *catalogue = FindCatalogueTable(file);
    ReadTable table{file, {}, {}, {}};
    for (const CatalogueRow &values : catalogue->rows()) {
        if (keep && !keep(values))
            continue;
        ReadRow row;
        for (int i = 0; i < catalogue->columns.size(); ++i)
            row.insert(catalogue->columns.at(i).name, values.at(i).toString().trimmed());
        table.rows << row;
    }
    return table;
}

ReadTables tablesOf(const QStringList &files)
{
    ReadTables tables;
    for (const QString &file : files)
        tables.insert(file, templateTable(file));
    return tables;
}

// The transmitter's tables with three input modules, one destination speaking.
ReadTables transmitterTables()
{
    ReadTables tables = tablesOf({"GENER.DBF", "GENER1.DBF", "DEST.DBF", "COD_CENT.DBF"});
    const int mod = FindCatalogueTable("COD_ENT.DBF")->columnIndex("MOD");
    tables.insert("COD_ENT.DBF", templateTable("COD_ENT.DBF", [mod](const QVariantList &row) {
                      const int module = row.at(mod).toInt();
                      return module == 0 || module == 3 || module == 15;
                  }));
    tables["DEST.DBF"].rows[1].insert("PROTOCOLE", "PHONIQUE");
    tables["DEST.DBF"].rows[2].insert("PROTOCOLE", "DIGITAL 7");
    return tables;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Same tables, same rows, same columns, every text within its column.
void checkShape(const ReadTables &before, const ReadTables &after)
{
    check(before.keys() == after.keys());
    for (auto table = after.cbegin(); table != after.cend(); ++table) {
        const ReadTable &original = before[table.key()];
        check(table->rows.size() == original.rows.size());
        const CatalogueTable *catalogue = FindCatalogueTable(table.key());
        for (int n = 0; n < table->rows.size(); ++n) {
            if (table->rows.at(n) == original.rows.at(n))
                continue;
            check(table->rows.at(n).keys() == original.rows.at(n).keys());
            for (const CatalogueColumn &column : catalogue->columns) {
                if (column.type == ColumnType::Character)
                    check(table->rows.at(n).value(column.name).size() <= column.width);
            }
        }
    }
}

// The code and word a code byte gives: 0xFF not transmitted, 0xFE
// transmitted without a code, any other byte from 0x10 its number, a word
// number for a voice destination (with its word, none past the vocabulary),
// a code of at least two digits for the others. A byte below 0x10 is no
// code: the row keeps its code and word.
std::optional<std::pair<QString, QString>> expectedCode(quint8 byte, bool voice, bool begin)
{
    if (byte < 0x10)
        return std::nullopt;
    if (byte >= 0xFE)
        return std::pair<QString, QString>{begin ? (byte == 0xFF ? "NON" : "OUI") : "", ""};
    const int number = byte - 0x10;
    if (voice)
        return std::pair{QString::number(number), VoiceWordText(number).value_or(QString())};
    return std::pair<QString, QString>{number < 10 ? "0" + QString::number(number) : QString::number(number), ""};
}

bool isVoice(const ReadTables &tables, int destination)
{
    return tables["DEST.DBF"].rows.at(destination - 1).value("PROTOCOLE") == u"PHONIQUE";
}

// Writes the pairs of one destination into the row as expected: begin and
// end code, first and second word; a code byte below 0x10 leaves its code
// and word as an earlier item, or the row before the reply, had them.
void applyPair(ReadRow &row, int destination, quint8 begin, quint8 end, bool voice)
{
    const QString n = QString::number(destination);
    const auto apply = [&](const QString &code, const QString &word, quint8 byte, bool isBegin) {
        if (const auto expected = expectedCode(byte, voice, isBegin)) {
            row.insert(code, expected->first);
            row.insert(word, expected->second);
        }
    };
    apply("COD_D" + n, "MOT_1" + n, begin, true);
    apply("COD_F" + n, "MOT_2" + n, end, false);
}

// Code items "c" or "e" that answer the request, whole, are taken; the
// pairs of each, in order, go to the rows of the events, or of the module's
// eight inputs, in order.
void checkCodeItems(const ReadRequest &request, const ReplyItems &items, const ReadTables &before,
                    const std::optional<ReplyRefusal> &refusal, const ReadTables &after)
{
    const char letter = request.payload.at(2);
    if (letter != 'c' && letter != 'e')
        return;
    const quint8 index = quint8(request.payload.at(3));
    const qsizetype events = qMin<qsizetype>(30, before["COD_CENT.DBF"].rows.size());
    const qsizetype codeBytes = letter == 'c' ? 2 * events : 64;
    QList<QByteArray> answers;
    for (const QByteArray &item : items) {
        if (item.isEmpty() || !QByteArrayView("gdce").contains(item.front()))
            continue;
        const bool whole = item.front() == letter && item.size() >= 2 + codeBytes && quint8(item.at(1)) == index;
        if (!whole)
            return;
        answers << item;
    }
    check(!refusal);
    ReadTables expected = before;
    for (const QByteArray &answer : std::as_const(answers)) {
        const QByteArray code = answer.sliced(2);
        if (letter == 'c') {
            const int destination = index - 0x10;
            for (int n = 0; n < events; ++n)
                applyPair(expected["COD_CENT.DBF"].rows[n], destination, code.at(2 * n), code.at(2 * n + 1),
                          isVoice(before, destination));
            continue;
        }
        for (int input = 1; input <= 8; ++input) {
            const QString key = QStringLiteral("%1%2").arg(index - 0x10, 2, 10, QLatin1Char('0')).arg(input);
            ReadRow *row = expected["COD_ENT.DBF"].findRow("ENT", key);
            check(row);
            for (int destination = 1; destination <= 4; ++destination) {
                const int at = 8 * (input - 1) + 2 * (destination - 1);
                applyPair(*row, destination, code.at(at), code.at(at + 1), isVoice(before, destination));
            }
        }
    }
    const QString file = letter == 'c' ? "COD_CENT.DBF" : "COD_ENT.DBF";
    check(after.value(file).rows == expected.value(file).rows);
}

bool isOneLetter(ReseauFieldRule rule)
{
    return rule == ReseauFieldRule::Flag || rule == ReseauFieldRule::Dhcp || rule == ReseauFieldRule::WifiMode ||
           rule == ReseauFieldRule::TlsMode;
}

// A network record that names the record asked, whose texts are plain
// characters, is taken: each field gets its text in order (a one-letter
// field its first letter, a text longer than its column its first
// characters, the cut noted with the table), texts past the fields are
// dropped, and each channel letter gives its row's flag, up to sixteen.
void checkNetworkRecord(const ReadRequest &request, const ReplyItems &items, const std::optional<ReplyRefusal> &refusal,
                        const ReadTables &before, const ReadTables &after)
{
    const int number = quint8(request.payload.back()) - 0x10;
    if (items.isEmpty() || items.first().isEmpty() || quint8(items.first().front()) - 0x10 != number)
        return;
    const ReseauRecord &layout = ReseauRecordLayout(number);
    const QList<QByteArray> texts = items.first().sliced(1).split(char(0x10));
    const CatalogueTable *table = FindCatalogueTable(QString::fromLatin1(layout.table));
    for (qsizetype n = 0; n < qMin(texts.size(), layout.fields.size()); ++n) {
        const QByteArray &text = texts.at(n);
        if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
            return;
    }
    check(!refusal);
    const ReadTable &written = after[QString::fromLatin1(layout.table)];
    const ReadRow &row = written.rows.at(layout.row);
    QStringList cut;
    for (qsizetype n = 0; n < qMin(texts.size(), layout.fields.size()); ++n) {
        const ReseauField &field = layout.fields.at(n);
        const QString column = QString::fromLatin1(field.column);
        const QString text = QString::fromLatin1(texts.at(n));
        if (field.rule != ReseauFieldRule::Channels) {
            const int width = table->columns.at(table->columnIndex(column)).width;
            check(row.value(column) == (isOneLetter(field.rule) ? text.left(1) : text.left(width)));
            if (!isOneLetter(field.rule) && text.size() > width)
                cut << EditorFieldName(QString::fromLatin1(layout.table), column,
                                       QStringLiteral("Destination IP %1").arg(layout.row + 1));
            continue;
        }
        const QList<ReadRow> &channels = after["CANAL_IP.DBF"].rows;
        for (int channel = 0; channel < channels.size(); ++channel) {
            const QString flag = channels.at(channel).value(QString::fromLatin1(field.column));
            if (channel < qMin<qsizetype>(16, text.size()))
                check(flag == QString::fromLatin1(text.at(channel) == u'O' ? "OUI" : "NON"));
            else
                check(flag == before["CANAL_IP.DBF"].rows.at(channel).value(QString::fromLatin1(field.column)));
        }
    }
    check(written.cut == cut);
}

// The tables and requests of each block and site, built once.
struct Case {
    ReadTables tables;
    QList<ReadRequest> requests;
};

const Case &caseOf(uint8_t selector)
{
    static QMap<int, Case> cases;
    static const int models[] = {1, 2, 3, 4, 5, 6};
    static const char *const versions[] = {"307/xxx", "202/xxx"};
    const int block = selector % 5;
    const int model = models[(selector >> 3) % 6];
    const int version = (selector >> 6) & 1;
    const int key = block * 100 + model * 10 + version;
    auto found = cases.find(key);
    if (found != cases.end())
        return *found;
    const ReadingSite site{model, QString::fromLatin1(versions[version]), {}};
    Case c;
    switch (block) {
    case 0:
        c.tables = transmitterTables();
        c.requests = TransmetteurReadRequests(site, c.tables);
        break;
    case 1:
        c.tables = tablesOf({"IMPRIME.DBF"});
        c.requests = ImprimanteReadRequests(site, c.tables);
        break;
    case 2:
        c.tables = tablesOf({"BELCRONE.DBF"});
        c.requests = BelcastroneReadRequests(site, c.tables);
        break;
    case 3:
        c.tables = tablesOf({"SARBONEL.DBF"});
        c.requests = GsmReadRequests(site, c.tables);
        break;
    default:
        c.tables = tablesOf({"RESEAU.DBF", "DEST_IP.DBF", "CANAL_IP.DBF"});
        c.requests = ReseauReadRequests(site, c.tables);
        break;
    }
    check(!c.requests.isEmpty());
    return *cases.insert(key, c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const Case &c = caseOf(data[0]);
    const ReadRequest &request = c.requests.at(data[1] % c.requests.size());
    const ReplyItems items =
        QByteArray(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2)).split(char(0x0A));

    ReadTables first = c.tables;
    const std::optional<ReplyRefusal> refusal = request.decode(items, first);
    ReadTables second = c.tables;
    const std::optional<ReplyRefusal> again = request.decode(items, second);
    check(refusal.has_value() == again.has_value());
    const int block = data[0] % 5;
    if (block == 0)
        checkCodeItems(request, items, c.tables, refusal, first);
    else if (block == 4)
        checkNetworkRecord(request, items, refusal, c.tables, first);
    if (refusal) {
        check(!refusal->reason.isEmpty() && refusal->reason == again->reason);
        return 0;
    }
    checkShape(c.tables, first);
    for (auto table = first.cbegin(); table != first.cend(); ++table)
        check(table->rows == second[table.key()].rows && table->cut == second[table.key()].cut &&
              table->values == second[table.key()].values);
    return 0;
}
