#include "transfer/read/access_readers.h"

#include "site/central_models.h"
#include "site/selection_lists.h"
#include "transfer/read/record_reply.h"

using namespace read_items;

namespace {

// The expiry as six digits DDMMYY; no digit clears it.
ItemRule expiry()
{
    return {'e', [](QByteArrayView value, ReadRow &row) -> std::optional<FieldError> {
                const std::optional<QString> date = DateOfBytes(value);
                if (!date)
                    return FieldError{QStringLiteral("EXPIRE"), FieldFault::NotADate};
                row.insert(QStringLiteral("EXPIRE"), *date);
                return std::nullopt;
            }};
}

// Passage time (+ 0x0F), door-open alarm delay, forced-door alarm and
// door-open buzzer.
ItemRule passage()
{
    return {'p', [](QByteArrayView value, ReadRow &row) -> std::optional<FieldError> {
                if (value.size() != 4)
                    return FieldError{QStringLiteral("CP_RET"), FieldFault::Length};
                if (auto error = WriteByte(row, QStringLiteral("CP_RET"), quint8(value[0]), DelayOfByte))
                    return error;
                if (auto error = WriteByte(row, QStringLiteral("CP_AL"), quint8(value[1]), NumberOfByte))
                    return error;
                row.insert(QStringLiteral("FORCE"), YesNoOfByte(quint8(value[2])));
                row.insert(QStringLiteral("BUZ_AL"), YesNoOfByte(quint8(value[3])));
                return std::nullopt;
            }};
}

// Free access by clock: any other value is "Aucune", as the send makes
// any other text.
QString freeAccessOfByte(quint8 byte)
{
    switch (byte) {
    case 0x11:
        return QStringLiteral("Horloge 1");
    case 0x12:
        return QStringLiteral("Horloge 2");
    default:
        return QStringLiteral("Aucune");
    }
}

// The opening mode while the central is not answering; any other value is
// "Badges compatibles".
QString fallbackOfByte(quint8 byte)
{
    switch (byte) {
    case 0x11:
        return QStringLiteral("Accés libre");
    case 0x12:
        return QStringLiteral("Accés bloqué");
    case 0x13:
        return QStringLiteral("Badge mémorisé");
    default:
        return QStringLiteral("Badges compatibles");
    }
}

} // namespace

QList<ReadRequest> BadgeReadRequests(const ReadingSite &site, const ReadTables &tables)
{
    const QList<ItemRule> rules{
        Text('d', QStringLiteral("NOM"), 16),
        Text('b', QStringLiteral("BADGE"), 16),
        Character('f', QStringLiteral("FAMILLE")),
        expiry(),
    };
    const QString file = BadgeTableFile(site.modelCode);
    return RecordRequests(NumberedRecords(BlockStep::Badges, file, QStringLiteral("NUM"), tables), "dbfe", rules);
}

QList<ReadRequest> ProxReadRequests(const ReadingSite &site, const ReadTables &tables)
{
    const QList<ItemRule> rules{
        passage(),
        Byte('r', QStringLiteral("RELAIS"), NumberOfByte),
        Byte('l', QStringLiteral("LIBRE"), freeAccessOfByte),
        Byte('s', QStringLiteral("SECOURS"), fallbackOfByte),
        Text('b', QStringLiteral("BADGE"), 16),
        Byte('g', QStringLiteral("LG"), NumberOfByte),
        Byte('a', QStringLiteral("SAS"), YesNoOfByte),
        Characters('t', QStringLiteral("S"), LimitsOfModel(site.modelCode).sectors),
    };
    const QString file = QStringLiteral("PROX.DBF");
    return RecordRequests(KeyedRecords(BlockStep::LecteursProx, file, tables), "prlsbgat", rules);
}

QList<ReadRequest> ZoneVideoReadRequests(const ReadingSite &, const ReadTables &tables)
{
    const QList<ItemRule> rules{Byte('z', QStringLiteral("ZV"), NumberOfByte)};
    const QString file = QStringLiteral("ENTREE.DBF");
    return RecordRequests(KeyedRecords(BlockStep::ZonesVideo, file, tables), "z", rules);
}
