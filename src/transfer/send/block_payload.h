#pragma once

// The payload of one configuration frame as the block encoders build it:
// the items of one record, each 0x0A, the block's command byte, the record
// index + 0x10 (where the block has one), a letter and the value bytes.
// A stored value that its rule cannot encode is refused with the block,
// the record and the field named, so that the whole send can be checked
// before the link opens.

#include "site/selection_lists.h"
#include "site/table_catalogue.h"
#include "transfer/send/config_block.h"
#include "transfer/send/value_rules.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <type_traits>

// Why a row of a block does not go to the central as stored.
struct SendRefusal {
    enum class Kind {
        BadValue,           // a value its rule cannot encode: the send is refused
        RecordOutsideModel, // a key beyond the model's records: the row is left out
        FrameTooLong,       // the record's items pass what a frame holds: the send is refused
        TextTooLong,        // a text longer than the central takes: the send is refused, never cut
        RowsMissing,        // a table lacks rows that the block sends: the send is refused
    };
    Kind kind = Kind::BadValue;
    QString block;  // the block's list name
    QString record; // the row's key; empty for a one-row table
    QString field;  // the column; empty for the whole record
    QString value;  // the stored text; left empty for a secret
    int limit = 0;  // TextTooLong: the characters the central takes; RowsMissing: the rows it needs
    bool secret = false;
    QString file = {}; // BadValue, TextTooLong: the field's table

    // The installer's French text.
    QString message() const;
    // The block and the field as its editor names it (EditorFieldName).
    QString fieldName() const;

    bool operator==(const SendRefusal &) const = default;
};

class BlockRefusal : public std::runtime_error {
public:
    explicit BlockRefusal(SendRefusal refusal);
    const SendRefusal &refusal() const { return m_refusal; }

private:
    SendRefusal m_refusal;
};

// While one lives, the payloads built on its thread do not stop at the
// first value they refuse: each is added to `refusals` and the payload goes
// on with the next field, so that a check of a site names every value a
// send refuses. The finished payload is refused all the same, for its first.
class RefusalCollector {
public:
    explicit RefusalCollector(QList<SendRefusal> &refusals);
    ~RefusalCollector();
    RefusalCollector(const RefusalCollector &) = delete;
    RefusalCollector &operator=(const RefusalCollector &) = delete;

    // The collector of this thread; nullptr when none lives.
    static RefusalCollector *current();
    QList<SendRefusal> &refusals() const { return m_refusals; }

private:
    QList<SendRefusal> &m_refusals;
    RefusalCollector *m_previous;
};

// The site a send is for.
struct SendingSite {
    int modelCode = 1;
    QString version; // "307/xxx"
};

// A text that is a password or key: its value never appears in a refusal.
enum class Secrecy { Shown, Secret };

class BlockPayload {
public:
    // `tableFile` is the catalogue table whose column widths bound the texts.
    BlockPayload(BlockStep step, const SiteRowReader &row, const QString &tableFile);

    // The record index: the position of the row's key among the first
    // `searched` keys of the table's template rows; the number of a numbered
    // row less one ("001" is the first of `count`); or given. A key outside
    // them leaves the row out.
    void indexByKey(int searched);
    void indexByNumber(const QString &column, int count);
    void indexByPosition(int index, const QString &recordName);

    // Opens an item: 0x0A, the command byte, the record index, the letter.
    BlockPayload &item(char letter);
    // The same without a letter.
    BlockPayload &itemWithoutLetter();

    BlockPayload &byte(quint8 value);
    // A flag or letter, by the first character of its text.
    BlockPayload &firstCharacter(const QString &column);
    // The first characters of columns prefix1 .. prefix<count> (sector flags).
    BlockPayload &firstCharacters(const QString &prefix, int count);
    BlockPayload &letterIndex(const QString &column);
    BlockPayload &number(const QString &column);
    BlockPayload &delay(const QString &column);
    BlockPayload &text(const QString &column);
    // A text of at most `maxLength` characters, fewer than its column holds.
    BlockPayload &boundedText(const QString &column, int maxLength, Secrecy secrecy = Secrecy::Shown);
    // A password or key, sent as stored.
    BlockPayload &secretText(const QString &column);
    // The text followed by 0x10 bytes up to its column's width.
    BlockPayload &paddedText(const QString &column);
    BlockPayload &fourDigitNumber(const QString &column);
    BlockPayload &code(const QString &column);
    // The condition bytes of columns prefix1 .. prefix<count>.
    BlockPayload &conditions(const QString &prefix, int count);
    BlockPayload &eventConditions(const QString &prefix, int count);
    // The cyclic test of a transmission: its period (TC_CHXJH "J": the
    // number byte of TC_DUR_J days and "0000"; "H": 0x10 and the four
    // digits of TC_DUR_H), then its start TC_DEBUT. The hours and the start
    // are slots of four: a shorter text, as a central may hold, goes with
    // its 0x10 padding.
    BlockPayload &cyclicTest();
    BlockPayload &zeroPad4(const QString &column);
    BlockPayload &choices(const QString &prefix, int count);
    BlockPayload &listByte(const QString &column, const QStringList &list, quint8 base);
    BlockPayload &listByteOrFirst(const QString &column, const QStringList &list);
    BlockPayload &date(const QString &column);
    // The 20 slots J1/E1/H1 .. J20/E20/H20.
    BlockPayload &schedule(const StateWords &words);

    // Appends what a rule of the block's own makes of a column's text: a
    // byte or bytes, or a refusal when the rule gives nothing.
    template <typename Rule>
    BlockPayload &apply(const QString &column, Rule rule)
    {
        const auto encoded = rule(value(column));
        if (!encoded) {
            refuse(column);
            return *this;
        }
        if constexpr (std::is_same_v<std::decay_t<decltype(*encoded)>, quint8>)
            m_bytes.append(char(*encoded));
        else
            m_bytes.append(*encoded);
        return *this;
    }

    // The same for a list column, whose rule takes the column's width too:
    // the form a byte kept outside the list has in it (OutsideTableByte).
    template <typename Rule>
    BlockPayload &applyToList(const QString &column, Rule rule)
    {
        const int width = m_table.column(column).width;
        return apply(column, [&rule, width](const QString &text) { return rule(text, width); });
    }

    // The texts that follow are fields parted by `separator`, which none of
    // them may hold.
    void separateFieldsWith(quint8 separator) { m_separator = separator; }

    // Reads the following values from another row of the same table, named
    // `record` in refusals.
    void useRow(const SiteRowReader &row, const QString &record);

    // The stored text of a column, trailing blanks removed.
    QString value(const QString &column) const { return m_row(column); }

    // The finished payload; a payload past what a frame holds is refused.
    QByteArray payload() const;

private:
    const ConfigBlock &m_block;
    SiteRowReader m_row;
    const CatalogueTable &m_table;
    QString m_record;
    std::optional<quint8> m_index;
    std::optional<quint8> m_separator;
    QByteArray m_bytes;

    std::optional<QByteArray> fieldText(const QString &text, int width) const;

    void openItem();
    // Refuses the payload for a column's value: at once, or at its end
    // while a RefusalCollector lives.
    void refuse(const QString &column, Secrecy secrecy = Secrecy::Shown);
    void refuse(const SendRefusal &refusal);
    std::optional<SendRefusal> m_refused;
};
