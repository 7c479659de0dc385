#include "transfer/read/network_reader.h"

#include "link/link_frame.h"
#include "platform/dbase/windows1252.h"
#include "transfer/read/reply_item_reader.h"
#include "transfer/send/field_names.h"
#include "transfer/send/network_block.h"
#include "transfer/send/value_rules.h"

namespace {

constexpr char kFieldSeparator = 0x10;
const QString kCanalIp = QStringLiteral("CANAL_IP.DBF");
const QString kDestIp = QStringLiteral("DEST_IP.DBF");

QString recordName(int number)
{
    return QStringLiteral("Enregistrement %1").arg(number);
}

// The flags of one recipient: "O" for each channel sent to it, from the
// first channel on. Letters past the sixteenth are not read; a shorter run
// leaves the channels it does not reach as they were.
void writeChannels(ReadTables &tables, const QString &column, const QByteArray &letters)
{
    for (int channel = 1; channel <= qMin<qsizetype>(ReseauMessageChannels, letters.size()); ++channel) {
        // A channel the site's table does not have is not written.
        const QString key = QStringLiteral("%1").arg(channel, 2, 10, QLatin1Char('0'));
        ReadRow *row = tables.contains(kCanalIp) ? tables[kCanalIp].findRow(QStringLiteral("NUM"), key) : nullptr;
        if (row)
            row->insert(column, letters.at(channel - 1) == 'O' ? QStringLiteral("OUI") : QStringLiteral("NON"));
    }
}

bool isOneLetter(ReseauFieldRule rule)
{
    switch (rule) {
    case ReseauFieldRule::Flag:
    case ReseauFieldRule::Dhcp:
    case ReseauFieldRule::WifiMode:
    case ReseauFieldRule::TlsMode:
        return true;
    case ReseauFieldRule::Text:
    case ReseauFieldRule::Secret:
    case ReseauFieldRule::Long:
    case ReseauFieldRule::LongSecret:
    case ReseauFieldRule::Channels:
        return false;
    }
    return false;
}

// The first item of the block's command, its texts into the record's fields.
void decodeRecord(const ReplyItems &items, ReadTables &tables, int number)
{
    if (items.isEmpty())
        return;
    const QString record = recordName(number);
    const QByteArray &item = items.first();
    ItemCursor cursor(item, 0, record);
    const int answered = cursor.byte() - 0x10;
    if (answered != number)
        RefuseReply(record, QStringLiteral("la réponse porte sur l'enregistrement %1").arg(answered));
    const QList<QByteArray> texts = item.sliced(1).split(kFieldSeparator);
    const ReseauRecord &layout = ReseauRecordLayout(number);
    const QString table = QString::fromLatin1(layout.table);
    // An IP destination's row is named as the send names it, which the
    // editor's captions follow.
    const QString rowName = table == kDestIp ? IpDestinationName(layout.row) : record;
    RowWriter row(tables, table, RowAt(tables, table, layout.row, record), rowName);
    // Texts past the record's fields are not read: each field keeps its own
    // text, and none is overwritten by a text of a field it is not.
    for (qsizetype n = 0; n < qMin(texts.size(), layout.fields.size()); ++n) {
        const ReseauField &field = layout.fields.at(n);
        const QString column = QString::fromLatin1(field.column);
        if (field.rule == ReseauFieldRule::Channels) {
            writeChannels(tables, column, texts.at(n));
            continue;
        }
        // Every text is taken as it comes, an address too: the network form
        // takes any digits and dots, so a site sent may hold any of them; one
        // longer than its column is cut to it. A one-letter field keeps the
        // first letter.
        const QString text = dbase::fromWindows1252(texts.at(n));
        if (isOneLetter(field.rule))
            row.set(column, text.left(1));
        else
            row.setText(column, text);
    }
}

} // namespace

QList<ReadRequest> ReseauReadRequests(const ReadingSite &, const ReadTables &tables)
{
    QList<ReadRequest> requests;
    for (int number = 1; number <= ReseauFrameCount; ++number) {
        // A record whose row the site's table lacks is not asked for.
        const ReseauRecord &layout = ReseauRecordLayout(number);
        if (!HasRow(tables, QString::fromLatin1(layout.table), layout.row))
            continue;
        ReadRequest request;
        const char item[] = {char(ItemMarker), char(*ConfigBlockOf(BlockStep::Reseaux).readCommand),
                             char(number + 0x10)};
        request.payload = QByteArray(item, sizeof item);
        request.record = recordName(number);
        request.decode = RefusingDecoder(
            [number](const ReplyItems &items, ReadTables &t) { decodeRecord(items, t, number); });
        requests << request;
    }
    for (int n = 0; n < requests.size(); ++n)
        requests[n].progress = n + 1;
    return requests;
}
