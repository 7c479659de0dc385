#pragma once

// Any bytes handed to the record decoders as a central's reply: the first
// byte chooses the block, the second the model and the request, the rest are
// the reply's items, split at 0x0A as the reading sequencer splits them. A
// reply is either refused with a reason, leaving every row as it was, or
// taken, changing only the one row asked and writing into it no value wider
// than its column (a control character the central sends is kept as any
// other). Shared by the libFuzzer target and the test that runs it on random
// replies in every build.

#include "site/central_models.h"
#include "site/selection_lists.h"
#include "site/table_catalogue.h"
#include "transfer/read/access_readers.h"
#include "transfer/read/automaton_clock_readers.h"
#include "transfer/read/input_output_readers.h"
#include "transfer/read/sector_keypad_readers.h"
#include "transfer/read/user_readers.h"

#include <QDate>
#include <QHash>

#include <algorithm>

namespace record_decoder_checks {

struct Reader {
    ReadRequestBuilder build;
    QString (*file)(int modelCode);
};

inline const QList<Reader> &readers()
{
    static const QList<Reader> list{
        {EntreeReadRequests, [](int) { return QStringLiteral("ENTREE.DBF"); }},
        {SortieReadRequests, [](int) { return QStringLiteral("SORTIE.DBF"); }},
        {SecteurReadRequests, [](int) { return QStringLiteral("SECTEUR.DBF"); }},
        {ClavierReadRequests, [](int) { return QStringLiteral("CLAVIER.DBF"); }},
        {ParametreReadRequests, [](int) { return QStringLiteral("PARAMETR.DBF"); }},
        {CodeReadRequests, [](int m) { return CodeTableFile(m); }},
        {FamilleReadRequests, [](int) { return QStringLiteral("FAMILLE.DBF"); }},
        {MesAutoReadRequests, [](int) { return QStringLiteral("MESAUTO.DBF"); }},
        {BadgeReadRequests, [](int m) { return BadgeTableFile(m); }},
        {ProxReadRequests, [](int) { return QStringLiteral("PROX.DBF"); }},
        {ZoneVideoReadRequests, [](int) { return QStringLiteral("ENTREE.DBF"); }},
        {AutomateReadRequests, [](int) { return QStringLiteral("AUTOMATE.DBF"); }},
        {HorlogeReadRequests, [](int) { return QStringLiteral("HORLOGE.DBF"); }},
    };
    return list;
}

// Every template row of a table, as a read step holds them (a date as
// yyyyMMdd).
inline ReadTables templateTables(const QString &file)
{
    const CatalogueTable *catalogue = FindCatalogueTable(file);
    ReadTable table{file, {}, {}, {}, {}};
    for (int r = 0; r < catalogue->rows().size(); ++r) {
        ReadRow row;
        for (const CatalogueColumn &column : catalogue->columns) {
            const QVariant value = catalogue->value(r, column.name);
            QString text = value.typeId() == QMetaType::QDate
                               ? (value.toDate().isValid() ? value.toDate().toString("yyyyMMdd") : QString())
                               : (value.isNull() ? QString() : value.toString());
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
            row.insert(column.name, text);
        }
        table.rows << row;
    }
    return {{file, table}};
}

// A value that a decoder may write into `column` of `file`.
inline bool fitsColumn(const QString &file, const QString &column, const QString &value)
{
    const CatalogueTable *table = FindCatalogueTable(file);
    if (!table || table->columnIndex(column) < 0)
        return false;
    const CatalogueColumn &c = table->column(column);
    if (c.type == ColumnType::Date)
        return value.isEmpty() || QDate::fromString(value, "yyyyMMdd").isValid();
    return value.size() <= c.width;
}

// Runs one input; answers false when a decoder broke a rule above.
inline bool DecodersHold(const quint8 *data, size_t size)
{
    if (size < 2)
        return true;
    const int block = data[0] % readers().size();
    const int model = 1 + (data[1] & 0x7) % 6;
    // The tables and requests of each block and model, built once: the
    // decoders change only the copy handed to them.
    struct Prepared {
        QString file;
        ReadTables tables;
        QList<ReadRequest> requests;
    };
    static QHash<int, Prepared> prepared;
    auto it = prepared.find(block * 8 + model);
    if (it == prepared.end()) {
        const Reader &reader = readers().at(block);
        const QString file = reader.file(model);
        const ReadTables tables = templateTables(file);
        it = prepared.insert(block * 8 + model,
                             {file, tables, reader.build({model, QStringLiteral("307/xxx"), {}}, tables)});
    }
    const QString &file = it->file;
    const ReadTables &before = it->tables;
    const QList<ReadRequest> &requests = it->requests;
    if (requests.isEmpty())
        return true;
    const ReadRequest &request = requests.at((data[1] >> 3) % requests.size());

    ReplyItems items;
    if (size > 2)
        items = QByteArray(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2)).split('\n');
    ReadTables tables = before;
    const std::optional<ReplyRefusal> refusal = request.decode(items, tables);
    const QList<ReadRow> &was = before.value(file).rows;
    const QList<ReadRow> &is = tables.value(file).rows;
    if (tables.size() != 1 || is.size() != was.size())
        return false;
    if (refusal)
        return !refusal->reason.isEmpty() && is == was && tables.value(file).values.isEmpty();
    // Each value noted names a column of the table and the bytes received;
    // one kept is a text its column holds.
    for (const ReadValue &value : tables.value(file).values) {
        if (value.file != file || value.received.isEmpty() || !fitsColumn(file, value.column, value.stored))
            return false;
        const bool stored = value.kind == ReadValue::Kind::Kept || value.kind == ReadValue::Kind::Changed;
        if (stored == value.stored.isEmpty())
            return false;
    }
    int changedRows = 0;
    for (int r = 0; r < is.size(); ++r) {
        if (is.at(r) == was.at(r))
            continue;
        ++changedRows;
        if (is.at(r).keys() != was.at(r).keys())
            return false;
        for (auto it = is.at(r).cbegin(); it != is.at(r).cend(); ++it)
            if (it.value() != was.at(r).value(it.key()) && !fitsColumn(file, it.key(), it.value()))
                return false;
    }
    return changedRows <= 1;
}

} // namespace record_decoder_checks
