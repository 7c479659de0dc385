#pragma once

// What the transmitter, option and network decoders share: a reply item read
// field by field, and the rows of the block's tables written column by
// column. Either refuses the reply by throwing MalformedReply, which the
// request's decode function turns into its ReplyRefusal; it never leaves
// the decoders.

#include "site/table_catalogue.h"
#include "transfer/read/read_block.h"

#include <QByteArrayView>

struct MalformedReply {
    QString reason;
};

// The reason, naming the record (and field) in the installer's French.
[[noreturn]] void RefuseReply(const QString &record, const QString &what);

// The value bytes of one item, read in order from `start`.
class ItemCursor {
public:
    ItemCursor(QByteArrayView item, qsizetype start, const QString &record);

    quint8 byte();
    QByteArrayView bytes(qsizetype count);
    // The bytes not read yet.
    QByteArrayView rest();

private:
    QByteArrayView m_item;
    qsizetype m_position;
    QString m_record;

    void require(qsizetype count) const;
};

// One row of a block's table (`row` of `file` in `tables`), as the decoders
// write it.
class RowWriter {
public:
    RowWriter(ReadTables &tables, const QString &file, ReadRow &row, const QString &record);

    // Stores a value made by a rule (a code, a name); refused when longer
    // than the column holds, as cut it would be another value.
    void set(const QString &column, const QString &value);
    // A number byte, written and noted as WriteNumber says.
    void setNumber(const QString &column, quint8 byte, int offset, int digits = 1);
    // A value that is none of its field's: noted, the field left as it was.
    void refuse(const QString &column, QByteArrayView received);
    // Stores a text as the central holds it, cut to its column when longer;
    // the cut is noted with the table, for the installer.
    void setText(const QString &column, const QString &text);
    // Stores the entry of a field's table, or keeps a byte outside the table
    // as the central holds it (OutsideTableText), noted with the table as
    // kept, or as changed when the send refuses it (a byte below 0x10).
    void setEntry(const QString &column, const std::optional<QString> &entry, quint8 byte);
    QString value(const QString &column) const { return m_row.value(column); }

private:
    QString m_file;
    const CatalogueTable *m_catalogue;
    ReadRow &m_row;
    QStringList &m_cut;
    QList<ReadValue> &m_values;
    QString m_record;

    // The width of a text column; nothing for a column of another kind.
    std::optional<int> textWidth(const QString &column) const;
};


// The row at `position` of a table of the block; refused when the table
// lacks it, so that nothing is written beyond its rows.
ReadRow &RowAt(ReadTables &tables, const QString &file, qsizetype position, const QString &record);
// The row of a table whose `column` reads `key`; refused when none does.
ReadRow &RowByKey(ReadTables &tables, const QString &file, const QString &column, const QString &key,
                  const QString &record);

// Whether a table of the block holds a row at `position`.
bool HasRow(const ReadTables &tables, const QString &file, qsizetype position);

// The cyclic test of a transmission, one byte for the unit and the day count
// then the four digits of the hours and of the start: TC_CHXJH, TC_DUR_J,
// TC_DUR_H and TC_DEBUT.
void ReadCyclicTest(ItemCursor &cursor, RowWriter &row);

// The request item of a block without record index: 0x0A, the read command,
// the letter, and the number byte of blocks that carry it after the letter.
QByteArray ReadRequestItem(BlockStep step, char letter, std::optional<quint8> number = std::nullopt);

// A request's decode function over a decoder that throws MalformedReply.
using ReplyDecoder = decltype(ReadRequest::decode);
ReplyDecoder RefusingDecoder(std::function<void(const ReplyItems &items, ReadTables &tables)> decode);
