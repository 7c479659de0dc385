#include "transfer/read/user_readers.h"

#include "site/central_models.h"
#include "site/selection_lists.h"
#include "transfer/read/record_reply.h"
#include "transfer/send/user_blocks.h"

using namespace read_items;

namespace {

// Pre-warning and deferral in minutes; a byte 0x10 is taken as 0x11, so a
// stored 0 comes back as 1.
ItemRule minutes(char letter, const QString &column)
{
    return {letter, [column](QByteArrayView value, ReadRow &row, RecordValues &values) {
                if (value.isEmpty())
                    return std::optional<FieldError>(FieldError{column, FieldFault::Length});
                const quint8 byte = quint8(value[0]);
                values.keepNumber(row, column, byte == 0x10 ? 0x11 : byte, 0x10);
                return std::optional<FieldError>();
            }};
}

// A row's two requests: its settings, then its schedule; the gauge moves
// once for the two. Each decodes every item of the row, so that a central
// answering one with the other's items too has all of them written.
QList<ReadRequest> twoRequestsPerRow(const QList<ReadRecord> &records, const QByteArray &settingLetters,
                                     const QList<ItemRule> &settings, const StateWords &words)
{
    const QList<ItemRule> rules = settings + QList<ItemRule>{Schedule('h', words)};
    QList<ReadRequest> requests;
    for (const ReadRecord &record : records) {
        requests << RecordRequest(record, settingLetters, record.row + 1, rules);
        requests << RecordRequest(record, "h", record.row + 1, rules);
    }
    return requests;
}

} // namespace

QList<ReadRequest> CodeReadRequests(const ReadingSite &site, const ReadTables &tables)
{
    const QList<ItemRule> rules{
        Text('c', QStringLiteral("CODE")),
        Text('d', QStringLiteral("NOM")),
        Character('f', QStringLiteral("FAMILLE")),
        Character('t', QStringLiteral("CONT")),
        Character('m', QStringLiteral("DROIT")),
    };
    const QString file = CodeTableFile(site.modelCode);
    return RecordRequests(NumberedRecords(BlockStep::Codes, file, QStringLiteral("NUM"), tables), "cdftm", rules);
}

QList<ReadRequest> FamilleReadRequests(const ReadingSite &site, const ReadTables &tables)
{
    const QList<ItemRule> settings{
        Text('d', QStringLiteral("NOM")),
        TableEntry('t', QStringLiteral("DROIT"), FamilleRightNames(), 0x10),
        // Any byte but those of the last three restrictions reads "M/A".
        Byte('r', QStringLiteral("REST_MES"),
             [](quint8 b) { return ListEntryOrFirstOfByte(b, FamilleRestrictionNames(), 0x10); }),
        Character('c', QStringLiteral("CHOIX_SECT")),
        Characters('s', QStringLiteral("S"), LimitsOfModel(site.modelCode).sectors),
        Byte('v', QStringLiteral("VAL_HORL"), LetterOfIndexByte),
    };
    const QString file = QStringLiteral("FAMILLE.DBF");
    return twoRequestsPerRow(KeyedRecords(BlockStep::Familles, file, tables), "dtrcsv", settings,
                             FamilleStateWords());
}

QList<ReadRequest> MesAutoReadRequests(const ReadingSite &, const ReadTables &tables)
{
    const QList<ItemRule> settings{
        Character('v', QStringLiteral("VAL_HOR")),
        Character('a', QStringLiteral("MES_FORC")),
        minutes('p', QStringLiteral("PREAVIS")),
        minutes('d', QStringLiteral("DIFFERE")),
    };
    const QString file = QStringLiteral("MESAUTO.DBF");
    return twoRequestsPerRow(KeyedRecords(BlockStep::MesAuto, file, tables), "vapd", settings, MesAutoStateWords());
}
