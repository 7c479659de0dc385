#include "transfer/read/record_reply.h"

#include "link/link_frame.h"
#include "platform/dbase/windows1252.h"
#include "site/table_catalogue.h"
#include "site/weekly_schedule.h"

namespace {

QString faultText(FieldFault fault)
{
    switch (fault) {
    case FieldFault::Length:
        return QStringLiteral("le champ %1 est incomplet");
    case FieldFault::OutOfTable:
        return QStringLiteral("la valeur reçue pour le champ %1 est hors de sa table");
    case FieldFault::NotADate:
        return QStringLiteral("le champ %1 ne reçoit pas une date valide");
    case FieldFault::TooWide:
        return QStringLiteral("la valeur reçue pour le champ %1 dépasse la largeur de sa colonne");
    }
    return {};
}

// "Secteurs, enregistrement « SECTEUR 2 » : <what>." The values are never
// named: a code is a secret, and the installer needs only the field.
ReplyRefusal refusal(const ReadRecord &record, const QString &what)
{
    const QString where = record.name.isEmpty()
                              ? record.block->listName
                              : QStringLiteral("%1, enregistrement « %2 »").arg(record.block->listName, record.name);
    return {QStringLiteral("%1 : %2.").arg(where, what)};
}

// The first column of the row whose new value is wider than the table's
// column.
std::optional<FieldError> tooWide(const ReadRow &before, const ReadRow &after, const QString &file)
{
    const CatalogueTable *table = FindCatalogueTable(file);
    if (!table)
        return std::nullopt;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) == it.value() || table->columnIndex(it.key()) < 0)
            continue;
        const CatalogueColumn &column = table->column(it.key());
        if (it.value().size() > column.width)
            return FieldError{it.key(), FieldFault::TooWide};
    }
    return std::nullopt;
}

// The one-byte rules of the record blocks: a character is whatever byte
// the central holds, a number is written without leading zeros.
std::optional<QString> characterRule(quint8 byte)
{
    return CharacterOfByte(byte);
}

std::optional<QString> numberRule(quint8 byte)
{
    return NumberOfByte(byte);
}

} // namespace

OutsideTableValues::OutsideTableValues(const QString &file)
    : m_catalogue(FindCatalogueTable(file))
{
}

void OutsideTableValues::keep(ReadRow &row, const QString &column, quint8 byte)
{
    const bool known = m_catalogue && m_catalogue->columnIndex(column) >= 0;
    row.insert(column, OutsideTableText(byte, known ? m_catalogue->column(column).width : 3));
    if (!m_columns.contains(column))
        m_columns << column;
}

std::optional<ReplyRefusal> DecodeRecordReply(const ReplyItems &items, const ReadRecord &record,
                                              const QList<ItemRule> &rules, ReadTables &tables)
{
    ReadTable &table = tables[record.file];
    if (record.row < 0 || record.row >= table.rows.size())
        throw std::logic_error("no row to read a reply into");
    const bool lettered = !rules.isEmpty() && rules.first().letter != 0;
    const qsizetype head = (record.index ? 1 : 0) + (lettered ? 1 : 0);

    ReadRow row = table.rows.at(record.row);
    OutsideTableValues outside(record.file);
    for (const QByteArray &item : items) {
        if (item.size() < head)
            return refusal(record, QStringLiteral("un élément de la réponse est incomplet"));
        if (record.index && quint8(item.at(0)) != *record.index)
            return refusal(record, QStringLiteral("la réponse porte sur un autre enregistrement"));
        const char letter = lettered ? item.at(head - 1) : 0;
        const auto rule =
            std::find_if(rules.cbegin(), rules.cend(), [letter](const ItemRule &r) { return r.letter == letter; });
        if (rule == rules.cend())
            continue;
        if (const std::optional<FieldError> error = rule->decode(QByteArrayView(item).sliced(head), row, outside))
            return refusal(record, faultText(error->fault).arg(error->field));
    }
    QStringList cut;
    const CatalogueTable *catalogue = FindCatalogueTable(record.file);
    for (const ItemRule &rule : rules) {
        if (rule.text.isEmpty() || !catalogue || catalogue->columnIndex(rule.text) < 0)
            continue;
        const int width = catalogue->column(rule.text).width;
        if (row.value(rule.text).size() > width) {
            row[rule.text].truncate(width);
            cut << FieldNote(rule.text, record.name);
        }
    }
    if (const std::optional<FieldError> error = tooWide(table.rows.at(record.row), row, record.file))
        return refusal(record, faultText(error->fault).arg(error->field));
    table.rows[record.row] = row;
    table.cut << cut;
    for (const QString &column : outside.columns())
        table.outside << FieldNote(column, record.name);
    return std::nullopt;
}

ReadRequest RecordRequest(const ReadRecord &record, const QByteArray &letters, int progress, QList<ItemRule> rules)
{
    const auto item = [&record](QByteArray &payload) {
        payload.append(char(ItemMarker));
        payload.append(char(*record.block->readCommand));
        if (record.index)
            payload.append(char(*record.index));
    };
    QByteArray payload;
    if (letters.isEmpty())
        item(payload);
    for (const char letter : letters) {
        item(payload);
        payload.append(letter);
    }
    ReadRequest request;
    request.payload = payload;
    for (const ItemRule &rule : rules)
        if (rule.letter)
            request.letters.letters += rule.letter;
    request.letters.position = record.index ? 1 : 0;
    request.record = record.name;
    request.progress = progress;
    request.decode = [record, rules = std::move(rules)](const ReplyItems &items, ReadTables &tables) {
        return DecodeRecordReply(items, record, rules, tables);
    };
    return request;
}

QList<ReadRequest> RecordRequests(const QList<ReadRecord> &records, const QByteArray &letters,
                                  const QList<ItemRule> &rules)
{
    QList<ReadRequest> requests;
    for (const ReadRecord &record : records)
        requests << RecordRequest(record, letters, record.row + 1, rules);
    return requests;
}

QList<ReadRecord> KeyedRecords(BlockStep step, const QString &file, const ReadTables &tables)
{
    const CatalogueTable *catalogue = FindCatalogueTable(file);
    const QStringList keys = catalogue->keys();
    const QList<ReadRow> rows = tables.value(file).rows;
    QList<ReadRecord> records;
    for (int r = 0; r < rows.size(); ++r) {
        const QString key = rows.at(r).value(catalogue->keyColumn);
        records << ReadRecord{&ConfigBlockOf(step), file, r, key, ListByte(key, keys, 0x10)};
    }
    return records;
}

QList<ReadRecord> NumberedRecords(BlockStep step, const QString &file, const QString &column,
                                  const ReadTables &tables)
{
    const QList<ReadRow> rows = tables.value(file).rows;
    QList<ReadRecord> records;
    for (int r = 0; r < rows.size(); ++r) {
        const QString number = rows.at(r).value(column);
        // Numbers past 240 would give an index byte that is no value byte.
        const std::optional<int> index = NumberedRecordIndex(number, 0x100 - 0x10);
        if (index)
            records << ReadRecord{&ConfigBlockOf(step), file, r, number, IndexByte(*index)};
    }
    return records;
}

QList<ReadRecord> PositionedRecords(BlockStep step, const QString &file, const QString &nameColumn,
                                    const ReadTables &tables)
{
    const QList<ReadRow> rows = tables.value(file).rows;
    QList<ReadRecord> records;
    for (int r = 0; r < rows.size(); ++r) {
        if (const std::optional<quint8> index = IndexByte(r))
            records << ReadRecord{&ConfigBlockOf(step), file, r, rows.at(r).value(nameColumn), index};
    }
    return records;
}

namespace read_items {

std::optional<FieldError> WriteByte(ReadRow &row, const QString &column, quint8 byte, const ByteRule &rule,
                                    FieldFault fault)
{
    const std::optional<QString> text = rule(byte);
    if (!text)
        return FieldError{column, fault};
    row.insert(column, *text);
    return std::nullopt;
}

std::optional<FieldError> WriteCharacter(ReadRow &row, const QString &column, quint8 byte)
{
    return WriteByte(row, column, byte, characterRule);
}

std::optional<FieldError> WriteNumber(ReadRow &row, const QString &column, quint8 byte)
{
    return WriteByte(row, column, byte, numberRule);
}

void WriteTableEntry(ReadRow &row, const QString &column, quint8 byte, const ByteRule &rule,
                     OutsideTableValues &outside)
{
    if (const std::optional<QString> entry = rule(byte))
        row.insert(column, *entry);
    else
        outside.keep(row, column, byte);
}

void WriteText(ReadRow &row, const QString &column, QByteArrayView bytes)
{
    // A control byte is stored as the central holds it, as any other.
    row.insert(column, dbase::fromWindows1252(bytes));
}

std::optional<FieldError> WriteSchedule(ReadRow &row, QByteArrayView bytes, const StateWords &words)
{
    // The slots are read from the start; bytes past the last are not.
    if (bytes.size() < 3 * ScheduleStepCount)
        return FieldError{QStringLiteral("J1..H%1").arg(ScheduleStepCount), FieldFault::Length};
    for (int n = 1; n <= ScheduleStepCount; ++n) {
        const ScheduleSlotTexts slot = *ScheduleSlotOfBytes(bytes.sliced(3 * (n - 1), 3), words);
        row.insert(QStringLiteral("J%1").arg(n), slot.day);
        row.insert(QStringLiteral("E%1").arg(n), slot.state);
        row.insert(QStringLiteral("H%1").arg(n), slot.time);
    }
    return std::nullopt;
}

ItemRule Byte(char letter, const QString &column, ByteRule rule, FieldFault fault)
{
    return {letter, [column, rule = std::move(rule), fault](QByteArrayView value, ReadRow &row, OutsideTableValues &) {
                // The value byte is the first; bytes after it are not read.
                if (value.isEmpty())
                    return std::optional<FieldError>(FieldError{column, FieldFault::Length});
                return WriteByte(row, column, quint8(value[0]), rule, fault);
            }};
}

ItemRule TableEntry(char letter, const QString &column, ByteRule rule)
{
    return {letter, [column, rule = std::move(rule)](QByteArrayView value, ReadRow &row, OutsideTableValues &outside) {
                if (value.isEmpty())
                    return std::optional<FieldError>(FieldError{column, FieldFault::Length});
                WriteTableEntry(row, column, quint8(value[0]), rule, outside);
                return std::optional<FieldError>();
            }};
}

ItemRule TableEntry(char letter, const QString &column, const QStringList &list, quint8 base)
{
    return TableEntry(letter, column, [list, base](quint8 b) { return ListEntryOfByte(b, list, base); });
}

ItemRule TableEntries(char letter, const QString &prefix, int count, ByteRule rule)
{
    return {letter, [prefix, count, rule = std::move(rule)](QByteArrayView value, ReadRow &row,
                                                            OutsideTableValues &outside) {
                if (value.size() < count)
                    return std::optional<FieldError>(
                        FieldError{prefix + QStringLiteral("1..") + prefix + QString::number(count), FieldFault::Length});
                for (int n = 1; n <= count; ++n)
                    WriteTableEntry(row, prefix + QString::number(n), quint8(value[n - 1]), rule, outside);
                return std::optional<FieldError>();
            }};
}

ItemRule Character(char letter, const QString &column)
{
    return Byte(letter, column, characterRule);
}

ItemRule Number(char letter, const QString &column)
{
    return Byte(letter, column, numberRule);
}

ItemRule Bytes(char letter, const QString &prefix, int count, ByteRule rule, FieldFault fault)
{
    return {letter, [prefix, count, rule = std::move(rule), fault](QByteArrayView value, ReadRow &row,
                                                                  OutsideTableValues &) {
                // A central of more sectors than the model's sends more
                // flags: the first ones are the model's.
                if (value.size() < count)
                    return std::optional<FieldError>(
                        FieldError{prefix + QStringLiteral("1..") + prefix + QString::number(count), FieldFault::Length});
                for (int n = 1; n <= count; ++n)
                    if (auto error = WriteByte(row, prefix + QString::number(n), quint8(value[n - 1]), rule, fault))
                        return error;
                return std::optional<FieldError>();
            }};
}

ItemRule Characters(char letter, const QString &prefix, int count)
{
    return Bytes(letter, prefix, count, characterRule);
}

ItemRule Text(char letter, const QString &column)
{
    return {letter,
            [column](QByteArrayView value, ReadRow &row, OutsideTableValues &) {
                WriteText(row, column, value);
                return std::optional<FieldError>();
            },
            column};
}

ItemRule Schedule(char letter, const StateWords &words)
{
    return {letter, [words](QByteArrayView value, ReadRow &row, OutsideTableValues &) {
                return WriteSchedule(row, value, words);
            }};
}

} // namespace read_items
