#include "transfer/read/option_readers.h"

#include "platform/dbase/windows1252.h"
#include "transfer/read/reply_item_reader.h"
#include "transfer/send/value_rules.h"

#include <QHash>

namespace {

const QString kImprime = QStringLiteral("IMPRIME.DBF");
const QString kBelcrone = QStringLiteral("BELCRONE.DBF");
const QString kSarbonel = QStringLiteral("SARBONEL.DBF");

// The decoder of one item: its value bytes (after the letter) into the row.
using ItemDecoder = std::function<void(ItemCursor &cursor, RowWriter &row)>;

struct ItemLayout {
    char letter;
    ItemDecoder decode;
};

// One request holding every item of the block, in order; the reply's items
// are decoded by their letter into the table's one row. A letter the block
// does not know is passed over.
QList<ReadRequest> oneRowRequests(BlockStep step, const QString &file, const ReadTables &tables,
                                  const QList<ItemLayout> &items)
{
    if (!HasRow(tables, file, 0))
        return {};
    ReadRequest request;
    QHash<char, ItemDecoder> decoders;
    for (const ItemLayout &item : items) {
        request.payload += ReadRequestItem(step, item.letter);
        request.letters.letters += item.letter;
        decoders.insert(item.letter, item.decode);
    }
    request.progress = 1;
    const QString record = ConfigBlockOf(step).listName;
    request.decode = RefusingDecoder([file, record, decoders](const ReplyItems &replyItems, ReadTables &t) {
        for (const QByteArray &item : replyItems) {
            const auto decoder = item.isEmpty() ? decoders.constEnd() : decoders.constFind(item.front());
            if (decoder == decoders.constEnd())
                continue;
            const QString field = QStringLiteral("%1, item %2").arg(record, QString(QLatin1Char(item.front())));
            ItemCursor cursor(item, 1, field);
            RowWriter row(t, file, RowAt(t, file, 0, record), field);
            (*decoder)(cursor, row);
        }
    });
    return {request};
}

ItemDecoder character(const QString &column)
{
    return [column](ItemCursor &cursor, RowWriter &row) {
        row.set(column, CharacterOfByte(cursor.byte()));
    };
}

// The text to the item's end, cut to its column.
ItemDecoder text(const QString &column)
{
    return [column](ItemCursor &cursor, RowWriter &row) {
        row.setText(column, dbase::fromWindows1252(cursor.rest()));
    };
}

} // namespace

QList<ReadRequest> ImprimanteReadRequests(const ReadingSite &, const ReadTables &tables)
{
    // The line spacing comes back as its digit, 1 to 9 (any other byte is
    // refused, the spacing left as it was); the width as 0x60 for 80
    // columns, any other byte for 40.
    const ItemDecoder lineSpacing = [](ItemCursor &cursor, RowWriter &row) {
        const quint8 digit = cursor.byte();
        if (digit >= '1' && digit <= '9')
            row.set(QStringLiteral("INTERLIG"), QString(QChar(digit)));
        else
            row.refuse(QStringLiteral("INTERLIG"), QByteArrayView(&digit, 1));
    };
    const ItemDecoder lineWidth = [](ItemCursor &cursor, RowWriter &row) {
        row.set(QStringLiteral("FORMAT"), cursor.byte() == 0x60 ? QStringLiteral("8") : QStringLiteral("4"));
    };
    return oneRowRequests(BlockStep::Imprimante, kImprime, tables,
                          {{'v', character(QStringLiteral("VALIDE"))},
                           {'b', character(QStringLiteral("BUZZER"))},
                           {'i', lineSpacing},
                           {'f', lineWidth}});
}

QList<ReadRequest> BelcastroneReadRequests(const ReadingSite &, const ReadTables &tables)
{
    // The twelve events of the table; the places after them that the
    // service does not use are passed over.
    const ItemDecoder events = [](ItemCursor &cursor, RowWriter &row) {
        static const QStringList columns{
            QStringLiteral("ALARME"),    QStringLiteral("INCENDIE"),   QStringLiteral("ASSISTANCE"),
            QStringLiteral("BATTERIE"),  QStringLiteral("ELECTRIQUE"), QStringLiteral("AUTOSURV"),
            QStringLiteral("DEF_RTC"),   QStringLiteral("MA_TOTAL"),   QStringLiteral("MA_PARTIEL"),
            QStringLiteral("EXCLUSION"), QStringLiteral("ACCES_INST"), QStringLiteral("ACCES_DIST")};
        for (const QString &column : columns)
            row.set(column, CharacterOfByte(cursor.byte()));
    };
    return oneRowRequests(BlockStep::Belcastrone, kBelcrone, tables,
                          {{'v', character(QStringLiteral("VALIDE"))},
                           {'c', text(QStringLiteral("NUM_CLIENT"))},
                           {'a', events}});
}

QList<ReadRequest> GsmReadRequests(const ReadingSite &, const ReadTables &tables)
{
    const ItemDecoder cyclicTest = [](ItemCursor &cursor, RowWriter &row) {
        ReadCyclicTest(cursor, row);
        row.set(QStringLiteral("TC_ASS"), ConditionText(cursor.byte()));
    };
    const ItemDecoder numberLength = [](ItemCursor &cursor, RowWriter &row) {
        row.setNumber(QStringLiteral("NUM_LG"), cursor.byte(), 0x10);
        row.setNumber(QStringLiteral("NUM_PREF"), cursor.byte(), 0x10);
    };
    const ItemDecoder number = [](ItemCursor &cursor, RowWriter &row) {
        row.set(QStringLiteral("NUM_INCOR"), CharacterOfByte(cursor.byte()));
        row.set(QStringLiteral("NUM_SUBST"), CharacterOfByte(cursor.byte()));
        row.setText(QStringLiteral("NUM_TEL"), dbase::fromWindows1252(cursor.rest()));
    };
    return oneRowRequests(BlockStep::InterfaceGsm, kSarbonel, tables,
                          {{'s', character(QStringLiteral("SECOURS"))},
                           {'r', text(QStringLiteral("RET_GSM"))},
                           {'t', cyclicTest},
                           {'f', numberLength},
                           {'n', number}});
}
