#include "transfer/read/input_output_readers.h"

#include "site/central_models.h"
#include "transfer/read/record_reply.h"
#include "transfer/send/input_output_blocks.h"

using namespace read_items;

namespace {

const QString kEntree = QStringLiteral("ENTREE.DBF");
const QString kSortie = QStringLiteral("SORTIE.DBF");

// The main sector, then the surveillance zone when the central sends it;
// bytes after those two are not read.
ItemRule mainSectorAndZone()
{
    return {'s', [](QByteArrayView value, ReadRow &row, RecordValues &values) -> std::optional<FieldError> {
                if (value.isEmpty())
                    return FieldError{QStringLiteral("SP"), FieldFault::Length};
                WriteCharacter(row, QStringLiteral("SP"), quint8(value[0]));
                if (value.size() >= 2)
                    values.keepNumber(row, QStringLiteral("ZS"), quint8(value[1]), 0x10);
                return std::nullopt;
            }};
}

// Each condition as the outputs editor stores it: its first letter ("M",
// "A", "I"), or empty.
std::optional<QString> outputChoiceOfByte(quint8 byte)
{
    const std::optional<QString> choice = ChoiceOfByte(byte);
    if (!choice)
        return std::nullopt;
    return choice->left(1);
}

std::optional<QString> outputModeOfByte(quint8 byte)
{
    if (byte == 'A')
        return QStringLiteral("Asservie");
    if (byte == 'M')
        return QStringLiteral("Mémorisée");
    return QStringLiteral("Temporisée");
}

std::optional<QString> outputStateOfByte(quint8 byte)
{
    return byte == 0x10 ? QStringLiteral("NEG") : QStringLiteral("POS");
}

} // namespace

QList<ReadRequest> EntreeReadRequests(const ReadingSite &site, const ReadTables &tables)
{
    const int sectors = LimitsOfModel(site.modelCode).sectors;
    const QList<ItemRule> rules{
        TableEntry('f', QStringLiteral("FONCTION"), InputFunctionNames(), 0x11),
        Text('d', QStringLiteral("DESCRIPTIF")),
        Character('c', QStringLiteral("CARIL")),
        Character('e', QStringLiteral("EXCL")),
        Character('p', QStringLiteral("PART")),
        mainSectorAndZone(),
        Characters('g', QStringLiteral("S"), sectors),
        // A wiring outside the table is kept as its character.
        TableEntry('t', QStringLiteral("ETAT"), InputStateNames(), 0x11,
                   [](const QString &stored, int width) { return TableByte(stored, InputStateNames(), 0x11, width); }),
        // The delay comes back as the four digits sent, "0600" for a stored 600.
        Text('r', QStringLiteral("RET")),
    };
    // The delay 'r' is asked last, where the send puts it before 'g' and 't'.
    return RecordRequests(KeyedRecords(BlockStep::Entrees, kEntree, tables), "fdcepsgtr", rules);
}

QList<ReadRequest> SortieReadRequests(const ReadingSite &site, const ReadTables &tables)
{
    const int sectors = LimitsOfModel(site.modelCode).sectors;
    const QList<ItemRule> rules{
        TableEntry('f', QStringLiteral("FONCTION"), OutputFunctionNames(), 0x11),
        Byte('m', QStringLiteral("MODE"), outputModeOfByte),
        Number('t', QStringLiteral("TEMP"), 0x0F),
        Byte('p', QStringLiteral("ETAT"), outputStateOfByte),
        Characters('s', QStringLiteral("S"), sectors),
        // A condition outside the table is kept as its character, which
        // the send may take for another condition.
        TableEntries('c', QStringLiteral("C"), sectors, outputChoiceOfByte, ChoiceByte),
    };
    // The 'r' item that the 7411 and 7412 take on the send is not asked back.
    return RecordRequests(KeyedRecords(BlockStep::Sorties, kSortie, tables), "fmtpsc", rules);
}
