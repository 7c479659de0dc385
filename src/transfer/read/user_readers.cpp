#include "transfer/read/user_readers.h"

#include "site/central_models.h"
#include "site/selection_lists.h"
#include "transfer/read/record_reply.h"

using namespace read_items;

namespace {

std::optional<QString> familyRightOfByte(quint8 byte)
{
    static const QStringList rights{QStringLiteral("Aucun"), QStringLiteral("Armement"),
                                    QStringLiteral("Consultation"), QStringLiteral("Modification")};
    return ListEntryOfByte(byte, rights, 0x10);
}

// The arming restriction; any byte but these three is the stored "M/A"
// (the send makes 0x10 of it).
QString restrictionOfByte(quint8 byte)
{
    switch (byte) {
    case 0x11:
        return QStringLiteral("Marche");
    case 0x12:
        return QStringLiteral("Arrêt");
    case 0x13:
        return QStringLiteral("A.temp");
    default:
        return QStringLiteral("M/A");
    }
}

// Pre-warning and deferral in minutes: 0 comes back as 1, the least the
// central keeps.
std::optional<QString> minutesOfByte(quint8 byte)
{
    return NumberOfByte(byte == 0x10 ? 0x11 : byte);
}

// A row's two requests: its settings, then its schedule; the gauge moves
// once for the two.
QList<ReadRequest> twoRequestsPerRow(const QList<ReadRecord> &records, const QByteArray &settingLetters,
                                     const QList<ItemRule> &settings, const StateWords &words)
{
    const QList<ItemRule> schedule{Schedule('h', words)};
    QList<ReadRequest> requests;
    for (const ReadRecord &record : records) {
        requests << RecordRequest(record, settingLetters, record.row + 1, settings);
        requests << RecordRequest(record, "h", record.row + 1, schedule);
    }
    return requests;
}

} // namespace

QList<ReadRequest> CodeReadRequests(const ReadingSite &site, const ReadTables &tables)
{
    const QList<ItemRule> rules{
        Text('c', QStringLiteral("CODE"), 6),
        Text('d', QStringLiteral("NOM"), 16),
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
        Text('d', QStringLiteral("NOM"), 16),
        Byte('t', QStringLiteral("DROIT"), familyRightOfByte),
        Byte('r', QStringLiteral("REST_MES"), restrictionOfByte),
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
        Byte('p', QStringLiteral("PREAVIS"), minutesOfByte),
        Byte('d', QStringLiteral("DIFFERE"), minutesOfByte),
    };
    const QString file = QStringLiteral("MESAUTO.DBF");
    return twoRequestsPerRow(KeyedRecords(BlockStep::MesAuto, file, tables), "vapd", settings, MesAutoStateWords());
}
