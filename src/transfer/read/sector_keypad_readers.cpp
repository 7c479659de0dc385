#include "transfer/read/sector_keypad_readers.h"

#include "site/central_models.h"
#include "transfer/read/record_reply.h"

using namespace read_items;

QList<ReadRequest> SecteurReadRequests(const ReadingSite &site, const ReadTables &tables)
{
    const QList<ItemRule> rules{
        Character('v', QStringLiteral("VAL_SECT")),
        Text('d', QStringLiteral("NOM")),
        Number('e', QStringLiteral("TEMPO_ENT"), 0x0F),
        Number('s', QStringLiteral("TEMPO_SORT"), 0x0F),
        // 'I' as the send makes it, or 0x13, for "Indifférent".
        TableEntries('c', QStringLiteral("C"), LimitsOfModel(site.modelCode).sectors, ChoiceOfByte),
    };
    const QString file = QStringLiteral("SECTEUR.DBF");
    return RecordRequests(KeyedRecords(BlockStep::Secteurs, file, tables), "vdesc", rules);
}

QList<ReadRequest> ClavierReadRequests(const ReadingSite &site, const ReadTables &tables)
{
    // The flags are stored "OUI"/"NON": any byte but 'O' reads "NON".
    const QList<ItemRule> rules{
        Byte('b', QStringLiteral("BUZZER"), YesNoOfByte),
        Byte('e', QStringLiteral("ECLAIRAGE"), YesNoOfByte),
        Byte('a', QStringLiteral("AFFICH"), YesNoOfByte),
        Characters('s', QStringLiteral("S"), LimitsOfModel(site.modelCode).sectors),
    };
    // Every keypad of the site is asked by its own address; the send, on a
    // four-keypad model, knows only the first four.
    const QString file = QStringLiteral("CLAVIER.DBF");
    return RecordRequests(KeyedRecords(BlockStep::Claviers, file, tables), "beas", rules);
}

QList<ReadRequest> ParametreReadRequests(const ReadingSite &, const ReadTables &tables)
{
    const QString file = QStringLiteral("PARAMETR.DBF");
    if (tables.value(file).rows.isEmpty())
        return {};
    const QList<ItemRule> rules{
        Text('b', QStringLiteral("BANNIERE")),
        // The mains-failure delay comes back as the four digits sent.
        Text('t', QStringLiteral("TP_EDF")),
    };
    const ReadRecord record{&ConfigBlockOf(BlockStep::Parametres), file, 0, {}, std::nullopt};
    return {RecordRequest(record, "bt", 1, rules)};
}
