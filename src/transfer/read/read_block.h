#pragma once

// A configuration block as the reading side fetches it from a central: the
// requests of its records, built from the site's rows before the link opens,
// and for each request the decoder of its reply. A decoder writes what the
// reply carries into an in-memory copy of the block's tables; the read
// sequencer writes that copy to the site in one change once every request of
// the block has been answered, so a failure, a Stop or a lost link leaves the
// block's tables as they were.
//
// A decoder is a plain function: no dataset, no widget. It sees only the
// items of the reply that belong to the block's read command and refuses the
// whole reply (a malformed reply, treated as no reply) rather than write a
// wrong value, a shifted field or part of a record.

#include "site/selection_lists.h"
#include "transfer/send/config_block.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

// A value of a reply that lies outside the program's tables or ranges (a
// byte past a list, a number below its range, a day no schedule names), and
// what the read made of it: the end box names each, with its field.
struct ReadValue {
    enum class Kind {
        Kept,    // stored as the central holds it; a send gives it back the same
        Changed, // stored, but a send gives the central `sentBack` in its place
        NotKept, // its column cannot hold it: the field keeps what it held
        Refused, // no value of its field: the field keeps what it held
    };
    Kind kind = Kind::Kept;
    QString file;        // the table
    QString column;      // the column written, or left as it was
    QString record;      // the record's name; empty for a one-row table
    QByteArray received; // the value as the central sent it (a schedule day: its nibble)
    QString stored = {}; // Kept, Changed: the text stored
    QByteArray sentBack = {}; // Changed: the bytes a send gives; empty when the send refuses the text
    QString block = {};  // the block's list name, once the block is read
    // The central sent the value as characters (a date's digits): the end
    // box shows them as text, not as bytes.
    bool receivedAsText = false;

    bool operator==(const ReadValue &) const = default;
};

// One row of a table as read before the block: column name -> stored text,
// trailing blanks removed, every column of the table.
using ReadRow = QMap<QString, QString>;

// A table of a block: the rows its selection shows, in the selection's order.
struct ReadTable {
    QString file;      // the catalogue's file name, "SECTEUR.DBF"
    QString selection; // the SQL statement that chose the rows; empty for the whole table
    QList<ReadRow> rows;
    // The file row (from 0) of each row, for writing them back; decoders
    // leave it alone and add no row.
    QList<int> recordNumbers;
    // The texts of the replies longer than their column, stored cut to it,
    // each field by its editor's captions (EditorFieldName).
    QStringList cut = {};
    // The values of the replies outside what the program's tables and
    // ranges hold, each with what the read made of it.
    QList<ReadValue> values = {};

    // The row whose `column` reads `key` (compared whole); nullptr when none.
    ReadRow *findRow(const QString &column, const QString &key)
    {
        for (ReadRow &row : rows)
            if (row.value(column) == key)
                return &row;
        return nullptr;
    }
};

// The tables of one block, by file name.
using ReadTables = QMap<QString, ReadTable>;

// The site a read is for, as the reading form knows it when the read starts
// (after the received-configuration dialog, which may have changed them).
struct ReadingSite {
    int modelCode = 1;
    QString version; // "307/xxx"
    SelectionLists lists;
};

// Why a reply is no reply: the installer's French text, naming the record
// and, where there is one, the field. Never holds a secret's value.
struct ReplyRefusal {
    QString reason;
};

// The items of a reply that carry the block's read command, in the order
// they came: each holds the bytes after the command byte up to the next
// 0x0A or 0x03 (record index + 0x10 where the block has records, the letter
// where it has one, then the value bytes).
using ReplyItems = QList<QByteArray>;

// The letters of a block's items and where an item carries its letter:
// after the record index (1) or first (0). An item of another letter, for
// the record asked, is one the central has and the block does not read: it
// is passed over. An item of one of these letters that the request did not
// ask is, for the record asked, written with the reply (where the items
// carry the record index), and otherwise the answer to another request. A
// block whose items carry no letter has none.
struct ItemLetters {
    QByteArray letters;
    qsizetype position = 0;
};

struct ReadRequest {
    QByteArray payload; // the request frame's payload: its items, as LinkFrame takes them
    ItemLetters letters;
    QString record;     // the record's name in messages ("SECTEUR 2"); empty for a one-row table
    int progress = 0;   // the gauge's position once the request is answered
    // Writes the reply's values into `tables` and answers nothing, or answers
    // why the reply is malformed. The sequencer keeps the changes only when
    // the reply is taken, so a decoder may write as it goes.
    std::function<std::optional<ReplyRefusal>(const ReplyItems &items, ReadTables &tables)> decode;
};

struct ReadBlock {
    const ConfigBlock *block = nullptr;
    int gaugeMaximum = 0;
    ReadTables tables;           // as read before the block; the decoders change them
    QList<ReadRequest> requests; // empty: the block has no row to read; it is skipped and named at the end
};

// Builds the requests of one block over its tables (already read into
// `tables`, with the step's selections).
using ReadRequestBuilder = std::function<QList<ReadRequest>(const ReadingSite &site, const ReadTables &tables)>;
