#pragma once

// A record's reply read into its row. The items of the reply are checked
// against the record asked and decoded by the block's item rules into a copy
// of the row; the copy replaces the row only when every item is sound, so a
// malformed reply writes nothing of the record.

#include "site/table_catalogue.h"
#include "transfer/read/read_block.h"
#include "transfer/send/value_rules.h"

#include <QByteArrayView>

// Why an item is malformed.
enum class FieldFault {
    Length,  // fewer value bytes than the field takes
    TooWide, // a value wider than its column
};

struct FieldError {
    QString field;
    FieldFault fault;
};

// What a send makes of a text stored in a column of `width` characters: its
// byte, or nothing when it refuses it.
using SendBackRule = std::function<std::optional<quint8>(const QString &stored, int width)>;

// The note of a value stored as the central holds it: kept when a send
// gives the central `received` back, changed when it gives `sentBack` in
// its place or refuses the text (nothing).
ReadValue StoredValue(const QString &file, const QString &column, const QString &record, const QByteArray &received,
                      const QString &stored, const std::optional<QByteArray> &sentBack);

// Writes a number byte into `column` of a row of `file` as the column holds
// it: byte - `offset` in decimal, at least `digits` long, with its minus
// sign below the range (a byte below `offset`). Answers the note of a
// number below the range, or above the range its editor takes
// (FindEditorRange), as kept (or changed, where a send would give another
// byte), or of one too wide for its column (not kept: the field is left as
// it was).
std::optional<ReadValue> WriteNumber(ReadRow &row, const QString &file, const QString &column, const QString &record,
                                     quint8 byte, int offset, int digits = 1);

// The values of a record's reply outside the program's tables and ranges,
// noted as the decoders meet them (ReadValue); the table takes the notes
// with the row, when the reply is taken.
class RecordValues {
public:
    RecordValues(const QString &file, const QString &record);

    // A byte outside a field's table: kept in the row as the central holds
    // it, in the form its column can hold (OutsideTableText). In a column of
    // one or two characters, where the byte is kept as its character,
    // `sendBack` says what a send makes of it; elsewhere the send's rule for
    // the kept form does (OutsideTableByteOr).
    void keep(ReadRow &row, const QString &column, quint8 byte, const SendBackRule &sendBack = {});
    // A number byte, written and noted as WriteNumber says.
    void keepNumber(ReadRow &row, const QString &column, quint8 byte, int offset, int digits = 1);
    // A value stored as its column holds it that no entry of the program
    // names (a schedule's day 8), and what a send gives back of it.
    void kept(const QString &column, const QByteArray &received, const QString &stored,
              const std::optional<QByteArray> &sentBack);
    // A value that is none of its field's: the field keeps what it held.
    // `asText`: the central sent it as characters (ReadValue::receivedAsText).
    void refuse(const ReadRow &row, const QString &column, QByteArrayView received, bool asText = false);

    // The values noted whose field `row`, the record as the whole reply
    // left it, still holds as noted: a later item of the reply that wrote
    // the field again makes an earlier note of it untrue.
    QList<ReadValue> values(const ReadRow &row) const;

private:
    QString m_file;
    QString m_record;
    const CatalogueTable *m_catalogue;
    // Each value noted, with the text its field held then.
    QList<std::pair<ReadValue, QString>> m_values;

    void note(const ReadValue &value, const QString &held);

    int width(const QString &column) const;
};

// Writes the value bytes of one item into the row, or answers what is wrong
// with them. Reads no byte past the end of `value`.
using ItemDecoder =
    std::function<std::optional<FieldError>(QByteArrayView value, ReadRow &row, RecordValues &values)>;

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
// record, or one too short to hold its index, its letter or its field's
// bytes, makes the whole reply malformed, and the row is left as it was. An
// item whose letter has no rule is passed over; a reply without any item of
// the block leaves the row unchanged. A text longer than its column is cut
// to it and noted in the table's `cut`; a value outside the program's tables
// or ranges is kept, or left out, and noted in the table's `values`.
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

// A value rule of one byte: the stored text, or nothing for a byte that is
// no value of its field.
using ByteRule = std::function<std::optional<QString>(quint8 byte)>;

// One byte into `column`; a byte the rule refuses is noted, the field left
// as it was.
ItemRule Byte(char letter, const QString &column, ByteRule rule);
// One byte of a field with a table: `rule` gives its entry, and a byte it
// has none for is kept outside the table (RecordValues::keep).
ItemRule TableEntry(char letter, const QString &column, ByteRule rule, SendBackRule sendBack = {});
// The entry of `list` at byte - `base`.
ItemRule TableEntry(char letter, const QString &column, const QStringList &list, quint8 base,
                    SendBackRule sendBack = {});
// The first `count` bytes into prefix1 .. prefix<count>, each as TableEntry;
// fewer is a malformed item.
ItemRule TableEntries(char letter, const QString &prefix, int count, ByteRule rule, SendBackRule sendBack = {});
// One byte as a one-character text.
ItemRule Character(char letter, const QString &column);
// One number byte: byte - `offset` in decimal (RecordValues::keepNumber).
ItemRule Number(char letter, const QString &column, int offset = 0x10);
// The first `count` bytes as one-character texts into prefix1 .. prefix<count>;
// fewer is a malformed item.
ItemRule Characters(char letter, const QString &prefix, int count);
// The value bytes, however many, as Windows-1252 text (cut to its column).
ItemRule Text(char letter, const QString &column);
// The 60 bytes of the 20 slots J1/E1/H1 .. J20/E20/H20 (more are not read).
ItemRule Schedule(char letter, const StateWords &words);

// The pieces the rules above are made of, for items that fill several
// fields.
void WriteByte(ReadRow &row, const QString &column, quint8 byte, const ByteRule &rule, RecordValues &values);
void WriteCharacter(ReadRow &row, const QString &column, quint8 byte);
void WriteTableEntry(ReadRow &row, const QString &column, quint8 byte, const ByteRule &rule, RecordValues &values,
                     const SendBackRule &sendBack = {});
// The whole text: the rule that writes it names its column as `text`.
void WriteText(ReadRow &row, const QString &column, QByteArrayView bytes);
std::optional<FieldError> WriteSchedule(ReadRow &row, QByteArrayView bytes, const StateWords &words,
                                        RecordValues &values);

} // namespace read_items
