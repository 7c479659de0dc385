#pragma once

// A record's reply read into its row. The items of the reply are checked
// against the record asked and decoded by the block's item rules into a copy
// of the row; the copy replaces the row only when every item is sound, so a
// malformed reply writes nothing of the record.

#include "site/table_catalogue.h"
#include "transfer/read/read_block.h"
#include "transfer/send/value_rules.h"

#include <QByteArrayView>

// Why an item's value bytes are no value of their field.
enum class FieldFault {
    Length,      // fewer value bytes than the field takes
    OutOfTable,  // a byte outside the field's range
    NotADate,    // an expiry that is no date
    TooWide,     // a value wider than its column
};

struct FieldError {
    QString field;
    FieldFault fault;
};

// The bytes outside their field's table that a record's reply carries: each
// is kept in the row as the central holds it, in the form its column can
// hold (OutsideTableText), and its column noted for the installer.
class OutsideTableValues {
public:
    explicit OutsideTableValues(const QString &file);
    void keep(ReadRow &row, const QString &column, quint8 byte);
    const QStringList &columns() const { return m_columns; }

private:
    const CatalogueTable *m_catalogue;
    QStringList m_columns;
};

// Writes the value bytes of one item into the row, or answers what is wrong
// with them. Reads no byte past the end of `value`.
using ItemDecoder =
    std::function<std::optional<FieldError>(QByteArrayView value, ReadRow &row, OutsideTableValues &outside)>;

struct ItemRule {
    char letter = 0; // 0 where the block's items carry no letter
    ItemDecoder decode;
    // The column into which the item writes a text as the central holds it:
    // one longer than the column is cut to it, and the cut noted. Empty for
    // an item of values only, which a value too wide makes malformed.
    QString text = {};
};

// The record that a request asks for.
struct ReadRecord {
    const ConfigBlock *block = nullptr;
    QString file;                // the table's file name in ReadTables
    int row = 0;                 // the row's position in that table
    QString name;                // the record in messages; empty for a one-row table
    std::optional<quint8> index; // the record index byte asked; none where the items carry none
};

// Decodes the items of a reply into the record's row. An item of another
// record, one too short to hold its index and letter, or one whose value
// its rule refuses makes the whole reply malformed, and the row is left as
// it was. An item whose letter has no rule is passed over; a reply without
// any item of the block leaves the row unchanged. A text longer than its
// column is cut to it and noted in the table's `cut`; a byte outside its
// field's table is kept and noted in the table's `outside`.
std::optional<ReplyRefusal> DecodeRecordReply(const ReplyItems &items, const ReadRecord &record,
                                              const QList<ItemRule> &rules, ReadTables &tables);

// The request of a record: an item 0x0A, read command, index, letter for
// each of `letters` in order, or a single item without letter when
// `letters` is empty. Its decoder is DecodeRecordReply with `rules`.
ReadRequest RecordRequest(const ReadRecord &record, const QByteArray &letters, int progress, QList<ItemRule> rules);

// One request per record, each with `letters` and `rules`; the gauge stands
// at the record's row number once it is answered.
QList<ReadRequest> RecordRequests(const QList<ReadRecord> &records, const QByteArray &letters,
                                  const QList<ItemRule> &rules);

// The records of a table, one per row in the selection's order, each asked
// by the position of its key among the template rows' keys (0x10 for the
// first; one past them for a key that is none of them).
QList<ReadRecord> KeyedRecords(BlockStep step, const QString &file, const ReadTables &tables);
// The same, by the number in `column` less one ("001" 0x10). A row whose
// number cannot make an index byte is not asked.
QList<ReadRecord> NumberedRecords(BlockStep step, const QString &file, const QString &column,
                                  const ReadTables &tables);
// The same, by the row's position in the table (the first row 0x10).
QList<ReadRecord> PositionedRecords(BlockStep step, const QString &file, const QString &nameColumn,
                                    const ReadTables &tables);

// The item rules the blocks are written with. Every rule takes exactly the
// value bytes its field list reads, unless said otherwise.
namespace read_items {

// A value rule of one byte: the stored text, or nothing for a byte it
// refuses.
using ByteRule = std::function<std::optional<QString>(quint8 byte)>;

// One byte into `column`; a refused byte is `fault`.
ItemRule Byte(char letter, const QString &column, ByteRule rule, FieldFault fault = FieldFault::OutOfTable);
// One byte of a field with a table: `rule` gives its entry, and a byte it
// has none for is kept outside the table.
ItemRule TableEntry(char letter, const QString &column, ByteRule rule);
// The entry of `list` at byte - `base`.
ItemRule TableEntry(char letter, const QString &column, const QStringList &list, quint8 base);
// The first `count` bytes into prefix1 .. prefix<count>, each as TableEntry;
// fewer is a malformed item.
ItemRule TableEntries(char letter, const QString &prefix, int count, ByteRule rule);
// One byte as a one-character text.
ItemRule Character(char letter, const QString &column);
// One number byte (byte - 0x10) in decimal.
ItemRule Number(char letter, const QString &column);
// The first `count` bytes into prefix1 .. prefix<count>, each by `rule`;
// fewer is a malformed item.
ItemRule Bytes(char letter, const QString &prefix, int count, ByteRule rule,
               FieldFault fault = FieldFault::OutOfTable);
// The first `count` bytes as one-character texts into prefix1 .. prefix<count>.
ItemRule Characters(char letter, const QString &prefix, int count);
// The value bytes, however many, as Windows-1252 text (cut to its column).
ItemRule Text(char letter, const QString &column);
// The 60 bytes of the 20 slots J1/E1/H1 .. J20/E20/H20 (more are not read).
ItemRule Schedule(char letter, const StateWords &words);

// The pieces the rules above are made of, for items that fill several
// fields: each writes `column` from its byte(s), or answers the fault.
std::optional<FieldError> WriteByte(ReadRow &row, const QString &column, quint8 byte, const ByteRule &rule,
                                    FieldFault fault = FieldFault::OutOfTable);
std::optional<FieldError> WriteCharacter(ReadRow &row, const QString &column, quint8 byte);
std::optional<FieldError> WriteNumber(ReadRow &row, const QString &column, quint8 byte);
void WriteTableEntry(ReadRow &row, const QString &column, quint8 byte, const ByteRule &rule,
                     OutsideTableValues &outside);
// The whole text: the rule that writes it names its column as `text`.
void WriteText(ReadRow &row, const QString &column, QByteArrayView bytes);
std::optional<FieldError> WriteSchedule(ReadRow &row, QByteArrayView bytes, const StateWords &words);

} // namespace read_items
