/*
 * Builds the read requests for a block's records and decodes the central's replies into rows of
 * the read tables. RecordRequest puts one item per letter into the payload and captures the record
 * and its item rules in a decode closure. DecodeRecordReply later applies each rule, chosen by
 * letter, to a copy of the record's row, while a RecordValues notes values that were kept, changed
 * or refused. The copy, its cut fields and its notes reach the table only when every item decodes
 * and no changed column is too wide for the catalogue. Otherwise a refusal names the record and
 * field and leaves the table as it was. The read_items rules turn value bytes into column texts.
 */
#include "transfer/read/record_reply.h"

#include "link/link_frame.h"
#include "platform/dbase/windows1252.h"
#include "site/table_catalogue.h"
#include "site/weekly_schedule.h"
#include "transfer/send/field_names.h"

namespace {

// The field of a fault as its editor names it within its record; a run of
// columns ("C1..C8", "EVENEMENT..MODE") by the frames that hold it, or by
// its first and last fields where none does.
QString faultField(const ReadRecord &record, const QString &field)
{
    // For "C1..C8" the first field is "C1" and the last is "C8". When both share an editor group,
    // that group names the run. When the groups differ, both are joined by "..". When the first
    // has no group, the two captions name it.
    const qsizetype run = field.indexOf(QLatin1String(".."));
    if (run < 0)
        return EditorFieldCaption(record.file, field, record.name);
    const QString first = field.left(run);
    const QString last = field.mid(run + 2);
    const auto groupOf = [&record](const QString &column) {
        const std::optional<EditorField> editor = FindEditorField(record.file, column, record.name);
        return editor ? editor->group : QString();
    };
    const QString firstGroup = groupOf(first);
    const QString lastGroup = groupOf(last);
    if (firstGroup.isEmpty())
        return EditorFieldCaption(record.file, first, record.name) + QLatin1String("..") +
               EditorFieldCaption(record.file, last, record.name);
    // If only the last field has no group, the first field's group alone names the run.
    return lastGroup.isEmpty() || lastGroup == firstGroup ? firstGroup : firstGroup + QLatin1String("..") + lastGroup;
}

QString faultText(const ReadRecord &record, const FieldError &error)
{
    const QString field = faultField(record, error.field);
    switch (error.fault) {
    case FieldFault::Length:
        return QStringLiteral("le champ « %1 » est incomplet").arg(field);
    case FieldFault::TooWide:
        return QStringLiteral("la valeur reçue pour le champ « %1 » dépasse la largeur de sa colonne").arg(field);
    }
    return {};
}

// "Secteurs, enregistrement « SECTEUR 2 » : <what>." The values are never
// named: a code is a secret, and the installer needs only the field.
ReplyRefusal refusal(const ReadRecord &record, const QString &what)
{
    // A record with no name is named by its block's list name alone.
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
    // A file with no catalogue table cannot be measured and passes.
    if (!table)
        return std::nullopt;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // Only columns that decoding changed and that the table has are measured, so a stored
        // value that was already too wide does not refuse a reply. Width is counted in QString
        // characters.
        if (before.value(it.key()) == it.value() || table->columnIndex(it.key()) < 0)
            continue;
        const CatalogueColumn &column = table->column(it.key());
        if (it.value().size() > column.width)
            return FieldError{it.key(), FieldFault::TooWide};
    }
    return std::nullopt;
}

// The one-byte rule of the record blocks' characters: whatever byte the
// central holds.
std::optional<QString> characterRule(quint8 byte)
{
    // The result always holds a text, so Character never refuses a byte.
    return CharacterOfByte(byte);
}

} // namespace

ReadValue StoredValue(const QString &file, const QString &column, const QString &record, const QByteArray &received,
                      const QString &stored, const std::optional<QByteArray> &sentBack)
{
    // A value is Kept when the byte that would go back equals the byte received. Otherwise it is
    // Changed, carrying the bytes that would go back, or empty ones when none can be sent.
    if (sentBack == received)
        return {ReadValue::Kind::Kept, file, column, record, received, stored};
    return {ReadValue::Kind::Changed, file, column, record, received, stored, sentBack.value_or(QByteArray())};
}

std::optional<ReadValue> WriteNumber(ReadRow &row, const QString &file, const QString &column, const QString &record,
                                     quint8 byte, int offset, int digits)
{
    const QString number = NumberTextOfByte(byte, offset, digits);
    const QByteArray received(1, char(byte));
    const CatalogueTable *table = FindCatalogueTable(file);
    // A number wider than its catalogue column is not written; the row keeps its old value and the
    // number is noted as NotKept.
    if (table && table->columnIndex(column) >= 0 && number.size() > table->column(column).width)
        return ReadValue{ReadValue::Kind::NotKept, file, column, record, received};
    row.insert(column, number);
    // Above the range its editor takes, a number is kept as one below it is.
    const std::optional<EditorRange> range = FindEditorRange(file, column);
    // A byte at or above offset, and within the editor's max when the editor has a range, stores
    // its number with nothing to note. For example, with offset 0x10 and max 99, byte 0x20 gives
    // 16 and returns here; a byte below 0x10 goes on to be noted.
    if (byte >= offset && !(range && byte - offset > range->max))
        return std::nullopt;
    // Offset 0x0F recomputes the byte that would go back with DelayByte; any other offset uses
    // NumberByte.
    const std::optional<quint8> sent = offset == 0x0F ? DelayByte(number) : NumberByte(number);
    return StoredValue(file, column, record, received, number,
                       sent ? std::optional(QByteArray(1, char(*sent))) : std::nullopt);
}

RecordValues::RecordValues(const QString &file, const QString &record)
    : m_file(file)
    , m_record(record)
    , m_catalogue(FindCatalogueTable(file))
{
}

int RecordValues::width(const QString &column) const
{
    // A column the catalogue lacks, or a file with no table, is taken as 3 wide.
    return m_catalogue && m_catalogue->columnIndex(column) >= 0 ? m_catalogue->column(column).width : 3;
}

void RecordValues::keep(ReadRow &row, const QString &column, quint8 byte, const SendBackRule &sendBack)
{
    const int columnWidth = width(column);
    // For a byte that no list names, the column gets its outside-table text at the column's width.
    // The byte that would go back comes from the caller's sendBack rule, or else from
    // OutsideTableByteOr with no fallback.
    const QString stored = OutsideTableText(byte, columnWidth);
    row.insert(column, stored);
    // The column keeps a blank as empty, as it keeps every text without its
    // trailing blanks.
    QString trimmed = stored;
    while (trimmed.endsWith(QLatin1Char(' ')))
        trimmed.chop(1);
    const std::optional<quint8> sent = sendBack ? sendBack(trimmed, columnWidth)
                                                : OutsideTableByteOr(trimmed, columnWidth, std::nullopt);
    kept(column, QByteArray(1, char(byte)), stored, sent ? std::optional(QByteArray(1, char(*sent))) : std::nullopt);
}

void RecordValues::keepNumber(ReadRow &row, const QString &column, quint8 byte, int offset, int digits)
{
    // Only a number that is too wide or out of range comes back from WriteNumber; a plain one
    // leaves the notes untouched.
    if (std::optional<ReadValue> value = WriteNumber(row, m_file, column, m_record, byte, offset, digits))
        note(*value, row.value(column));
}

void RecordValues::kept(const QString &column, const QByteArray &received, const QString &stored,
                        const std::optional<QByteArray> &sentBack)
{
    // The held text is the stored text, so the note lasts only while the row keeps it.
    note(StoredValue(m_file, column, m_record, received, stored, sentBack), stored);
}

void RecordValues::refuse(const ReadRow &row, const QString &column, QByteArrayView received, bool asText)
{
    ReadValue value{ReadValue::Kind::Refused, m_file, column, m_record, received.toByteArray()};
    value.receivedAsText = asText;
    note(value, row.value(column));
}

void RecordValues::note(const ReadValue &value, const QString &held)
{
    // A field noted again: the later note holds.
    m_values.removeIf([&value](const auto &noted) { return noted.first.column == value.column; });
    // Each note is paired with the text the row held for that column at the time.
    m_values.append({value, held});
}

QList<ReadValue> RecordValues::values(const ReadRow &row) const
{
    QList<ReadValue> values;
    for (const auto &[value, held] : m_values)
        if (row.value(value.column) == held)
            values << value;
    return values;
}

std::optional<ReplyRefusal> DecodeRecordReply(const ReplyItems &items, const ReadRecord &record,
                                              const QList<ItemRule> &rules, ReadTables &tables)
{
    // Indexing inserts an empty table for an unknown file, and its empty rows then fail the range
    // check below.
    ReadTable &table = tables[record.file];
    if (record.row < 0 || record.row >= table.rows.size())
        throw std::logic_error("no row to read a reply into");
    // A first rule with a nonzero letter means that each item carries a letter byte after the
    // optional index byte. head counts those leading bytes, 0 to 2. For an indexed, lettered
    // record, head is 2 and the letter is at position 1.
    const bool lettered = !rules.isEmpty() && rules.first().letter != 0;
    const qsizetype head = (record.index ? 1 : 0) + (lettered ? 1 : 0);

    // Decoding works on a copy, so a refusal part-way through leaves the table's row unchanged.
    ReadRow row = table.rows.at(record.row);
    RecordValues values(record.file, record.name);
    for (const QByteArray &item : items) {
        if (item.size() < head)
            return refusal(record, QStringLiteral("un élément de la réponse est incomplet"));
        if (record.index && quint8(item.at(0)) != *record.index)
            return refusal(record, QStringLiteral("la réponse porte sur un autre enregistrement"));
        const char letter = lettered ? item.at(head - 1) : 0;
        const auto rule =
            std::find_if(rules.cbegin(), rules.cend(), [letter](const ItemRule &r) { return r.letter == letter; });
        // An item whose letter no rule has is skipped without refusal.
        if (rule == rules.cend())
            continue;
        if (const std::optional<FieldError> error = rule->decode(QByteArrayView(item).sliced(head), row, values))
            return refusal(record, faultText(record, *error));
    }
    // After all items, any text-rule column longer than its catalogue width is cut to that width
    // and its editor name listed, instead of being refused.
    QStringList cut;
    const CatalogueTable *catalogue = FindCatalogueTable(record.file);
    for (const ItemRule &rule : rules) {
        if (rule.text.isEmpty() || !catalogue || catalogue->columnIndex(rule.text) < 0)
            continue;
        const int width = catalogue->column(rule.text).width;
        if (row.value(rule.text).size() > width) {
            row[rule.text].truncate(width);
            cut << EditorFieldName(record.file, rule.text, record.name);
        }
    }
    // The measure is taken against the original row, so only the columns decoding changed count.
    // The text columns cut above already fit.
    if (const std::optional<FieldError> error = tooWide(table.rows.at(record.row), row, record.file))
        return refusal(record, faultText(record, *error));
    // Only at this point does the decoded row replace the stored one, together with its cut names
    // and the notes that still match it.
    table.rows[record.row] = row;
    table.cut << cut;
    table.values << values.values(row);
    return std::nullopt;
}

ReadRequest RecordRequest(const ReadRecord &record, const QByteArray &letters, int progress, QList<ItemRule> rules)
{
    // Each item holds ItemMarker, the block's read command and, for an indexed record, its index
    // byte.
    const auto item = [&record](QByteArray &payload) {
        payload.append(char(ItemMarker));
        payload.append(char(*record.block->readCommand));
        if (record.index)
            payload.append(char(*record.index));
    };
    QByteArray payload;
    // With no letters, one bare item is requested; otherwise one item is sent per letter, each
    // followed by its letter. For letters "AB" and index 0x12 the payload is marker, command,
    // 0x12, 'A', marker, command, 0x12, 'B'.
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
    // The letter sits after the index byte when there is one, which matches head - 1 in
    // DecodeRecordReply.
    request.letters.position = record.index ? 1 : 0;
    request.record = record.name;
    request.progress = progress;
    // The closure copies the record and takes over the rules, so it can decode after this call has
    // returned.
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
        // Each row becomes a record named by its key column. Its index byte is the one ListByte
        // gives for the key among the catalogue's keys, from base 0x10.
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
        // A row whose number gives no index is not read.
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
        // Rows are indexed by their position; a row for which IndexByte gives no byte is not read.
        if (const std::optional<quint8> index = IndexByte(r))
            records << ReadRecord{&ConfigBlockOf(step), file, r, rows.at(r).value(nameColumn), index};
    }
    return records;
}

namespace read_items {

void WriteByte(ReadRow &row, const QString &column, quint8 byte, const ByteRule &rule, RecordValues &values)
{
    // When the rule gives no text for a byte, the column keeps its old value and the byte is noted
    // as refused.
    if (const std::optional<QString> text = rule(byte))
        row.insert(column, *text);
    else
        values.refuse(row, column, QByteArrayView(&byte, 1));
}

void WriteCharacter(ReadRow &row, const QString &column, quint8 byte)
{
    row.insert(column, CharacterOfByte(byte));
}

void WriteTableEntry(ReadRow &row, const QString &column, quint8 byte, const ByteRule &rule, RecordValues &values,
                     const SendBackRule &sendBack)
{
    // A byte the rule has no entry for is kept with its outside-table text and noted, not refused.
    if (const std::optional<QString> entry = rule(byte))
        row.insert(column, *entry);
    else
        values.keep(row, column, byte, sendBack);
}

void WriteText(ReadRow &row, const QString &column, QByteArrayView bytes)
{
    // A control byte is stored as the central holds it, as any other.
    row.insert(column, dbase::fromWindows1252(bytes));
}

std::optional<FieldError> WriteSchedule(ReadRow &row, QByteArrayView bytes, const StateWords &words,
                                        RecordValues &values)
{
    // The slots are read from the start; bytes past the last are not.
    if (bytes.size() < 3 * ScheduleStepCount)
        return FieldError{QStringLiteral("J1..H%1").arg(ScheduleStepCount), FieldFault::Length};
    for (int n = 1; n <= ScheduleStepCount; ++n) {
        const QByteArrayView slotBytes = bytes.sliced(3 * (n - 1), 3);
        const ScheduleSlotTexts slot = *ScheduleSlotOfBytes(slotBytes, words);
        // Slot n fills the columns Jn, En and Hn.
        const QString day = QStringLiteral("J%1").arg(n);
        row.insert(day, slot.day);
        row.insert(QStringLiteral("E%1").arg(n), slot.state);
        row.insert(QStringLiteral("H%1").arg(n), slot.time);
        // A day the program does not name, kept as its nibble, which goes
        // back unless it would make a byte of the frame's own.
        if (IsKeptForm(slot.day)) {
            // The nibble is the high four bits of the slot's first byte.
            const QByteArray nibble(1, char(quint8(slotBytes[0]) >> 4));
            const bool sent = IsItemValueByte(DayStateByte(slot.day, slot.state, words));
            values.kept(day, nibble, slot.day, sent ? std::optional(nibble) : std::nullopt);
        }
    }
    return std::nullopt;
}

ItemRule Byte(char letter, const QString &column, ByteRule rule)
{
    return {letter, [column, rule = std::move(rule)](QByteArrayView value, ReadRow &row, RecordValues &values) {
                // The value byte is the first; bytes after it are not read.
                if (value.isEmpty())
                    return std::optional<FieldError>(FieldError{column, FieldFault::Length});
                WriteByte(row, column, quint8(value[0]), rule, values);
                return std::optional<FieldError>();
            }};
}

ItemRule TableEntry(char letter, const QString &column, ByteRule rule, SendBackRule sendBack)
{
    return {letter, [column, rule = std::move(rule), sendBack = std::move(sendBack)](QByteArrayView value, ReadRow &row,
                                                                                       RecordValues &values) {
                if (value.isEmpty())
                    return std::optional<FieldError>(FieldError{column, FieldFault::Length});
                WriteTableEntry(row, column, quint8(value[0]), rule, values, sendBack);
                return std::optional<FieldError>();
            }};
}

ItemRule TableEntry(char letter, const QString &column, const QStringList &list, quint8 base, SendBackRule sendBack)
{
    // The byte is looked up with ListEntryOfByte in list, counted from base.
    return TableEntry(
        letter, column, [list, base](quint8 b) { return ListEntryOfByte(b, list, base); }, std::move(sendBack));
}

ItemRule TableEntries(char letter, const QString &prefix, int count, ByteRule rule, SendBackRule sendBack)
{
    return {letter, [prefix, count, rule = std::move(rule), sendBack = std::move(sendBack)](
                        QByteArrayView value, ReadRow &row, RecordValues &values) {
                // Value bytes 1 to count fill prefix1 to prefixcount. With prefix "S" and count 3,
                // fewer than 3 bytes refuses the item as "S1..S3".
                if (value.size() < count)
                    return std::optional<FieldError>(
                        FieldError{prefix + QStringLiteral("1..") + prefix + QString::number(count), FieldFault::Length});
                for (int n = 1; n <= count; ++n)
                    WriteTableEntry(row, prefix + QString::number(n), quint8(value[n - 1]), rule, values, sendBack);
                return std::optional<FieldError>();
            }};
}

ItemRule Character(char letter, const QString &column)
{
    return Byte(letter, column, characterRule);
}

ItemRule Number(char letter, const QString &column, int offset)
{
    return {letter, [column, offset](QByteArrayView value, ReadRow &row, RecordValues &values) {
                if (value.isEmpty())
                    return std::optional<FieldError>(FieldError{column, FieldFault::Length});
                // keepNumber is called without digits, so its declared default applies.
                values.keepNumber(row, column, quint8(value[0]), offset);
                return std::optional<FieldError>();
            }};
}

ItemRule Characters(char letter, const QString &prefix, int count)
{
    return {letter, [prefix, count](QByteArrayView value, ReadRow &row, RecordValues &) {
                // A central of more sectors than the model's sends more
                // flags: the first ones are the model's.
                if (value.size() < count)
                    return std::optional<FieldError>(
                        FieldError{prefix + QStringLiteral("1..") + prefix + QString::number(count), FieldFault::Length});
                for (int n = 1; n <= count; ++n)
                    WriteCharacter(row, prefix + QString::number(n), quint8(value[n - 1]));
                return std::optional<FieldError>();
            }};
}

ItemRule Text(char letter, const QString &column)
{
    // Of these rules, only Text gives its column as the rule's text, which makes DecodeRecordReply
    // cut an over-long value instead of refusing it. An empty value stores an empty text.
    return {letter,
            [column](QByteArrayView value, ReadRow &row, RecordValues &) {
                WriteText(row, column, value);
                return std::optional<FieldError>();
            },
            column};
}

ItemRule Schedule(char letter, const StateWords &words)
{
    return {letter, [words](QByteArrayView value, ReadRow &row, RecordValues &values) {
                // Any length fault from WriteSchedule refuses the reply.
                return WriteSchedule(row, value, words, values);
            }};
}

} // namespace read_items
