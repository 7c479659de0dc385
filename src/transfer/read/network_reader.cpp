#include "transfer/read/network_reader.h"

#include "link/ip_address.h"
#include "link/link_frame.h"
#include "platform/dbase/windows1252.h"
#include "transfer/read/reply_item_reader.h"
#include "transfer/send/network_block.h"
#include "transfer/send/value_rules.h"

namespace {

constexpr char kFieldSeparator = 0x10;
const QString kCanalIp = QStringLiteral("CANAL_IP.DBF");

QString recordName(int number)
{
    return QStringLiteral("Enregistrement %1").arg(number);
}

// The flags of one recipient: "O" for each channel sent to it.
void writeChannels(ReadTables &tables, const QString &column, const QByteArray &letters, const QString &record)
{
    if (letters.size() != ReseauMessageChannels)
        RefuseReply(record, QStringLiteral("%1 ne porte pas %2 canaux").arg(column).arg(ReseauMessageChannels));
    for (int channel = 1; channel <= ReseauMessageChannels; ++channel) {
        // A channel the site's table does not have is not written.
        const QString key = QStringLiteral("%1").arg(channel, 2, 10, QLatin1Char('0'));
        ReadRow *row = tables.contains(kCanalIp) ? tables[kCanalIp].findRow(QStringLiteral("NUM"), key) : nullptr;
        if (row)
            row->insert(column, letters.at(channel - 1) == 'O' ? QStringLiteral("OUI") : QStringLiteral("NON"));
    }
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
    if (texts.size() > layout.fields.size())
        RefuseReply(record, QStringLiteral("%1 champs au lieu de %2").arg(texts.size()).arg(layout.fields.size()));
    const QString table = QString::fromLatin1(layout.table);
    RowWriter row(table, RowAt(tables, table, layout.row, record), record);
    for (qsizetype n = 0; n < texts.size(); ++n) {
        const ReseauField &field = layout.fields.at(n);
        const QString column = QString::fromLatin1(field.column);
        if (field.rule == ReseauFieldRule::Channels) {
            writeChannels(tables, column, texts.at(n), record);
            continue;
        }
        const QString text = dbase::fromWindows1252(texts.at(n));
        if (field.rule == ReseauFieldRule::Address && !text.isEmpty() && !IsDottedQuad(text))
            RefuseReply(record, QStringLiteral("%1 n'est pas une adresse IP").arg(column));
        row.set(column, text);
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
