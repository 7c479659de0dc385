/*
 * Builds the read-back requests for the badge, proximity-reader and video-zone tables. Each
 * function lists item rules, each tying a record letter to the column it fills, and passes them to
 * RecordRequests with the letters asked of each record and the set of rows to read. Badge rows are
 * found by their NUM number in a file chosen by the site's model code; proximity readers and video
 * zones go through KeyedRecords on their table.
 */
#include "transfer/read/access_readers.h"

#include "site/central_models.h"
#include "site/selection_lists.h"
#include "transfer/read/record_reply.h"
#include "transfer/send/access_blocks.h"

using namespace read_items;

namespace {

// The expiry as six digits DDMMYY; no digit clears it. The table keeps a
// date as yyyyMMdd; a value that is no date is refused, the expiry left as
// it was.
ItemRule expiry()
{
    // A bad date is not a fault of the record: it goes to values.refuse, and the item still
    // returns no error, so the other items of the record are kept.
    return {'e', [](QByteArrayView value, ReadRow &row, RecordValues &values) -> std::optional<FieldError> {
                if (const std::optional<QDate> date = DateOfBytes(value))
                    row.insert(QStringLiteral("EXPIRE"), date->toString(QStringLiteral("yyyyMMdd")));
                else
                    values.refuse(row, QStringLiteral("EXPIRE"), value, true);
                return std::nullopt;
            }};
}

// Passage time (+ 0x0F), door-open alarm delay, forced-door alarm and
// door-open buzzer.
ItemRule passage()
{
    return {'p', [](QByteArrayView value, ReadRow &row, RecordValues &values) -> std::optional<FieldError> {
                // Four bytes carry the four values; a shorter item is reported as a length fault
                // under CP_RET, its first column, and writes nothing to the row.
                if (value.size() < 4)
                    return FieldError{QStringLiteral("CP_RET"), FieldFault::Length};
                values.keepNumber(row, QStringLiteral("CP_RET"), quint8(value[0]), 0x0F);
                values.keepNumber(row, QStringLiteral("CP_AL"), quint8(value[1]), 0x10);
                row.insert(QStringLiteral("FORCE"), YesNoOfByte(quint8(value[2])));
                row.insert(QStringLiteral("BUZ_AL"), YesNoOfByte(quint8(value[3])));
                return std::nullopt;
            }};
}

} // namespace

QList<ReadRequest> BadgeReadRequests(const ReadingSite &site, const ReadTables &tables)
{
    const QList<ItemRule> rules{
        Text('d', QStringLiteral("NOM")),
        Text('b', QStringLiteral("BADGE")),
        Character('f', QStringLiteral("FAMILLE")),
        expiry(),
    };
    // The model code picks which badge table file the rows are read into.
    const QString file = BadgeTableFile(site.modelCode);
    // "dbfe" asks for the four letters of the rules above, one letter each.
    return RecordRequests(NumberedRecords(BlockStep::Badges, file, QStringLiteral("NUM"), tables), "dbfe", rules);
}

QList<ReadRequest> ProxReadRequests(const ReadingSite &site, const ReadTables &tables)
{
    // Eight rules, matching the eight letters of "prlsbgat" below.
    const QList<ItemRule> rules{
        passage(),
        Number('r', QStringLiteral("RELAIS")),
        // Any other value reads as the first entry, as the send makes any
        // other text.
        Byte('l', QStringLiteral("LIBRE"), [](quint8 b) { return ListEntryOrFirstOfByte(b, ProxFreeAccessNames(), 0x10); }),
        Byte('s', QStringLiteral("SECOURS"), [](quint8 b) { return ListEntryOrFirstOfByte(b, ProxFallbackNames(), 0x10); }),
        Text('b', QStringLiteral("BADGE")),
        Number('g', QStringLiteral("LG")),
        Byte('a', QStringLiteral("SAS"), YesNoOfByte),
        Characters('t', QStringLiteral("S"), LimitsOfModel(site.modelCode).sectors),
    };
    const QString file = QStringLiteral("PROX.DBF");
    return RecordRequests(KeyedRecords(BlockStep::LecteursProx, file, tables), "prlsbgat", rules);
}

QList<ReadRequest> ZoneVideoReadRequests(const ReadingSite &, const ReadTables &tables)
{
    // A single number item: letter 'z' fills the ZV column of each input's row.
    const QList<ItemRule> rules{Number('z', QStringLiteral("ZV"))};
    const QString file = QStringLiteral("ENTREE.DBF");
    return RecordRequests(KeyedRecords(BlockStep::ZonesVideo, file, tables), "z", rules);
}
