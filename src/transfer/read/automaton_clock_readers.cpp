#include "transfer/read/automaton_clock_readers.h"

#include "transfer/read/record_reply.h"
#include "transfer/send/automaton_clock_blocks.h"

using namespace read_items;

namespace {

// The event codes and action codes whose number names an input or output.
constexpr int kEventInput = 1;
constexpr int kEventOutput = 2;
constexpr int kActionOutput = 1;
constexpr int kActionInput = 4;

ByteRule entryOf(const QStringList &table)
{
    return [&table](quint8 byte) { return ListEntryOfByte(byte, table, 0x10); };
}

// The number that goes with an event or action: an input or output by its
// position (one past the table kept outside it), else the number itself in
// three digits. A number 0 leaves the stored one as it is.
void writeStepNumber(ReadRow &row, const QString &column, quint8 byte, const QStringList *list, RecordValues &values)
{
    if (list)
        WriteTableEntry(row, column, byte, entryOf(*list), values);
    else if (byte != 0x10)
        values.keepNumber(row, column, byte, 0x10, 3);
}

// Event, its number, condition, action, its number, mode, then the delay
// as the text stored (three digits).
std::optional<FieldError> decodeStep(QByteArrayView value, ReadRow &row, RecordValues &values)
{
    if (value.size() < 6)
        return FieldError{QStringLiteral("EVENEMENT..MODE"), FieldFault::Length};
    const auto byteAt = [&value](int n) { return quint8(value[n]); };
    const int event = byteAt(0) - 0x10;
    const int action = byteAt(3) - 0x10;
    const QStringList *eventNumbers = event == kEventInput    ? &AutomateInputList()
                                      : event == kEventOutput ? &AutomateOutputList()
                                                              : nullptr;
    const QStringList *actionNumbers = action == kActionOutput  ? &AutomateOutputList()
                                       : action == kActionInput ? &AutomateInputList()
                                                                : nullptr;
    WriteTableEntry(row, QStringLiteral("EVENEMENT"), byteAt(0), entryOf(AutomateEventTable()), values);
    writeStepNumber(row, QStringLiteral("NUM_EV"), byteAt(1), eventNumbers, values);
    WriteTableEntry(row, QStringLiteral("CONDITION"), byteAt(2), entryOf(AutomateConditionTable()), values);
    WriteTableEntry(row, QStringLiteral("ACTION"), byteAt(3), entryOf(AutomateActionTable()), values);
    writeStepNumber(row, QStringLiteral("NUM_ACT"), byteAt(4), actionNumbers, values);
    WriteTableEntry(row, QStringLiteral("MODE"), byteAt(5), entryOf(AutomateModeTable()), values);
    WriteText(row, QStringLiteral("TEMPO"), value.sliced(6));
    return std::nullopt;
}

// The clock's validity, then its 20 slots.
std::optional<FieldError> decodeClock(QByteArrayView value, ReadRow &row, RecordValues &values)
{
    if (value.isEmpty())
        return FieldError{QStringLiteral("VAL_HOR"), FieldFault::Length};
    WriteCharacter(row, QStringLiteral("VAL_HOR"), quint8(value[0]));
    return WriteSchedule(row, value.sliced(1), HorlogeStateWords(), values);
}

} // namespace

QList<ReadRequest> AutomateReadRequests(const ReadingSite &, const ReadTables &tables)
{
    const QString file = QStringLiteral("AUTOMATE.DBF");
    return RecordRequests(PositionedRecords(BlockStep::Automate, file, QStringLiteral("PAS"), tables), {},
                          {ItemRule{0, decodeStep, QStringLiteral("TEMPO")}});
}

QList<ReadRequest> HorlogeReadRequests(const ReadingSite &, const ReadTables &tables)
{
    // Asked by row; the send numbers the clocks by their name, which gives
    // the same bytes for the two rows of the table.
    const QString file = QStringLiteral("HORLOGE.DBF");
    return RecordRequests(PositionedRecords(BlockStep::Horloges, file, QStringLiteral("HORLOGE"), tables), {},
                          {ItemRule{0, decodeClock}});
}
