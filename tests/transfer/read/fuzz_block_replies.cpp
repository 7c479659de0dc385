// Coverage-guided fuzzing of the transmitter, option and network decoders
// (HACKING.md, Fuzzing). The first byte chooses the block and the model, the
// second the request; the rest is the reply, cut into items at each 0x0A as
// the read sequencer hands them over. Whatever the reply, a decoder either
// refuses it with a reason or writes only the rows and columns the block
// already has, each text within its column, and the same reply decoded
// twice gives the same tables.

#include "site/table_catalogue.h"
#include "transfer/read/network_reader.h"
#include "transfer/read/option_readers.h"
#include "transfer/read/transmitter_reader.h"

#include <QList>
#include <QMap>

#include <cstdlib>

namespace {

ReadTable templateTable(const QString &file, const std::function<bool(const QVariantList &row)> &keep = {})
{
    const CatalogueTable *catalogue = FindCatalogueTable(file);
    ReadTable table{file, {}, {}, {}};
    for (const CatalogueRow &values : catalogue->rows) {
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
    if (refusal) {
        check(!refusal->reason.isEmpty() && refusal->reason == again->reason);
        return 0;
    }
    checkShape(c.tables, first);
    for (auto table = first.cbegin(); table != first.cend(); ++table)
        check(table->rows == second[table.key()].rows);
    return 0;
}
