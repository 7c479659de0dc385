/*
 * Reads reply items byte by byte and writes the rows of a block's tables column by column,
 * stopping a decode by throwing MalformedReply through RefuseReply. ItemCursor checks each read
 * against the item's end before taking bytes. RowWriter finds column widths in the catalogue and
 * adds cut names and value notes to the lists of its own table in ReadTables. RefusingDecoder
 * turns the throw into a ReplyRefusal, so the cursor, RowAt and RowByKey can end a decode at any
 * point.
 */
#include "transfer/read/reply_item_reader.h"

#include "link/link_frame.h"
#include "transfer/send/field_names.h"
#include "transfer/read/record_reply.h"
#include "transfer/send/value_rules.h"

void RefuseReply(const QString &record, const QString &what)
{
    // An empty record gives the bare reason; otherwise the reason reads "record : reason".
    throw MalformedReply{record.isEmpty() ? what : record + QStringLiteral(" : ") + what};
}

ItemCursor::ItemCursor(QByteArrayView item, qsizetype start, const QString &record)
    : m_item(item), m_position(start), m_record(record)
{
}

void ItemCursor::require(qsizetype count) const
{
    // For an item of 5 bytes at position 4, asking 2 bytes refuses, since 4 + 2 passes the end.
    if (m_position + count > m_item.size())
        RefuseReply(m_record, QStringLiteral("réponse incomplète"));
}

quint8 ItemCursor::byte()
{
    require(1);
    return quint8(m_item.at(m_position++));
}

QByteArrayView ItemCursor::bytes(qsizetype count)
{
    require(count);
    const QByteArrayView taken = m_item.sliced(m_position, count);
    m_position += count;
    return taken;
}

QByteArrayView ItemCursor::rest()
{
    // At the end of the item this takes zero bytes and does not refuse.
    return bytes(m_item.size() - m_position);
}

// The writer holds references to the row and to the table's cut and values lists, so the tables
// must outlive it.
RowWriter::RowWriter(ReadTables &tables, const QString &file, ReadRow &row, const QString &record)
    : m_file(file)
    , m_catalogue(FindCatalogueTable(file))
    , m_row(row)
    , m_cut(tables[file].cut)
    , m_values(tables[file].values)
    , m_record(record)
{
}

std::optional<int> RowWriter::textWidth(const QString &column) const
{
    // A column missing from the catalogue, or a file without a catalogue, has no width, so set and
    // setText store its value whole.
    const int index = m_catalogue ? m_catalogue->columnIndex(column) : -1;
    if (index < 0 || m_catalogue->columns.at(index).type != ColumnType::Character)
        return std::nullopt;
    return m_catalogue->columns.at(index).width;
}

void RowWriter::set(const QString &column, const QString &value)
{
    const std::optional<int> width = textWidth(column);
    // A code cut to its width would read as another value, so it is refused rather than cut.
    if (width && value.size() > *width) {
        RefuseReply(m_record, QStringLiteral("« %1 » plus long que sa colonne (%2 %3)")
                                  .arg(EditorFieldCaption(m_file, column, m_record))
                                  .arg(*width)
                                  .arg(*width == 1 ? QStringLiteral("caractère") : QStringLiteral("caractères")));
    }
    m_row.insert(column, value);
}

void RowWriter::setNumber(const QString &column, quint8 byte, int offset, int digits)
{
    if (std::optional<ReadValue> note = WriteNumber(m_row, m_file, column, m_record, byte, offset, digits))
        m_values << *note;
}

void RowWriter::refuse(const QString &column, QByteArrayView received)
{
    m_values << ReadValue{ReadValue::Kind::Refused, m_file, column, m_record, received.toByteArray()};
}

void RowWriter::setText(const QString &column, const QString &text)
{
    const std::optional<int> width = textWidth(column);
    if (width && text.size() > *width) {
        m_cut << EditorFieldName(m_file, column, m_record);
        m_row.insert(column, text.left(*width));
        return;
    }
    m_row.insert(column, text);
}

void RowWriter::setEntry(const QString &column, const std::optional<QString> &entry, quint8 byte)
{
    if (entry) {
        set(column, *entry);
        return;
    }
    // A column with no text width is treated as three characters wide.
    const int width = textWidth(column).value_or(3);
    const QString stored = OutsideTableText(byte, width);
    m_row.insert(column, stored);
    // With no fallback, `sent` is nothing when the send refuses the stored text, and the note then
    // records the value as changed.
    const std::optional<quint8> sent = OutsideTableByteOr(stored, width, std::nullopt);
    m_values << StoredValue(m_file, column, m_record, QByteArray(1, char(byte)), stored,
                            sent ? std::optional(QByteArray(1, char(*sent))) : std::nullopt);
}

ReadRow &RowAt(ReadTables &tables, const QString &file, qsizetype position, const QString &record)
{
    // Positions count from 0; the message counts from 1.
    if (!HasRow(tables, file, position))
        RefuseReply(record, QStringLiteral("%1 n'a pas de ligne %2").arg(file).arg(position + 1));
    return tables[file].rows[position];
}

ReadRow &RowByKey(ReadTables &tables, const QString &file, const QString &column, const QString &key,
                  const QString &record)
{
    // A file missing from the tables is refused in the same way as a missing key.
    ReadRow *row = tables.contains(file) ? tables[file].findRow(column, key) : nullptr;
    if (!row)
        RefuseReply(record, QStringLiteral("%1 n'a pas de ligne %2").arg(file, key));
    return *row;
}

bool HasRow(const ReadTables &tables, const QString &file, qsizetype position)
{
    const auto table = tables.constFind(file);
    return table != tables.constEnd() && position >= 0 && position < table->rows.size();
}

void ReadCyclicTest(ItemCursor &cursor, RowWriter &row)
{
    // One byte carries both the unit and the day count: 0x10 is a period
    // in hours, any other byte a number of days.
    const quint8 period = cursor.byte();
    // A period byte of 0x17 gives "J", and TC_DUR_J becomes 0x17 - 0x10 = 7, written "07" at two
    // digits.
    row.set(QStringLiteral("TC_CHXJH"), period == 0x10 ? QStringLiteral("H") : QStringLiteral("J"));
    row.setNumber(QStringLiteral("TC_DUR_J"), period, 0x10, 2);
    row.set(QStringLiteral("TC_DUR_H"), SlotText(cursor.bytes(4)));
    row.set(QStringLiteral("TC_DEBUT"), SlotText(cursor.bytes(4)));
}

QByteArray ReadRequestItem(BlockStep step, char letter, std::optional<quint8> number)
{
    QByteArray item;
    item.append(char(ItemMarker));
    // The block of `step` must have a read command; it is dereferenced without a check.
    item.append(char(*ConfigBlockOf(step).readCommand));
    item.append(letter);
    // With a number, the item is four bytes: marker, command, letter and number (0x12 for
    // destination 2).
    if (number)
        item.append(char(*number));
    return item;
}

ReplyDecoder RefusingDecoder(std::function<void(const ReplyItems &items, ReadTables &tables)> decode)
{
    return [decode = std::move(decode)](const ReplyItems &items, ReadTables &tables) -> std::optional<ReplyRefusal> {
        // Only MalformedReply becomes a refusal; any other exception leaves the decoder.
        try {
            decode(items, tables);
            return std::nullopt;
        } catch (const MalformedReply &malformed) {
            return ReplyRefusal{malformed.reason};
        }
    };
}
