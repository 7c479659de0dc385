/*
 * Encodes an automaton step and a clock, each as a single item with no letter. The editor's lists
 * turn texts into position bytes, and the event or action text decides how the number beside it is
 * encoded. An input or output is looked up in its list, while anything else goes through
 * NumberByte. A clock sends its state character and then its 20 schedule slots.
 */
#include "transfer/send/automaton_clock_blocks.h"

namespace {

// The number that goes with an event or an action: its position among the
// inputs or outputs when it names one, else the number itself (0 when the
// text is none).
std::optional<quint8> stepNumber(const QString &text, int width, const QStringList *list)
{
    // TableByte is called with base 0x10, so "000" (position 0) goes as 0x10 and the first input
    // or output key as 0x11.
    if (list)
        return TableByte(text, *list, 0x10, width);
    const std::optional<quint8> number = NumberByte(text);
    if (number)
        return number;
    // Only whether the text parses matters here; its value is not used.
    bool isNumber = false;
    text.toInt(&isNumber);
    // A number too large for its byte is refused; a text that is no number
    // counts as 0.
    return isNumber ? std::nullopt : std::optional<quint8>(0x10);
}

} // namespace

// The position is the code; "Inutilisé" is first, so listByteOrFirst sends a text found in no
// entry as 0x10.
const QStringList &AutomateEventTable()
{
    static const QStringList table{QStringLiteral("Inutilisé"),       QStringLiteral("Entrée"),
                                   QStringLiteral("Sortie"),          QStringLiteral("Code utilisat."),
                                   QStringLiteral("Badge utilisat."), QStringLiteral("Télécommande"),
                                   QStringLiteral("Horloge"),         QStringLiteral("Famille")};
    return table;
}

const QStringList &AutomateConditionTable()
{
    static const QStringList table{QStringLiteral("Inutilisé"), QStringLiteral("ON"), QStringLiteral("OFF"),
                                   QStringLiteral("Asservi")};
    return table;
}

const QStringList &AutomateActionTable()
{
    static const QStringList table{QStringLiteral("Inutilisé"), QStringLiteral("Sortie"),
                                   QStringLiteral("Pas automate"), QStringLiteral("Zone vidéo"),
                                   QStringLiteral("Exclus. entrée")};
    return table;
}

const QStringList &AutomateModeTable()
{
    static const QStringList table{QStringLiteral("Inutilisé"), QStringLiteral("ON"), QStringLiteral("OFF")};
    return table;
}

// "000" takes position 0, so the first input key is numbered 1.
const QStringList &AutomateInputList()
{
    static const QStringList list = QStringList{QStringLiteral("000")} + InputKeys();
    return list;
}

const QStringList &AutomateOutputList()
{
    static const QStringList list = QStringList{QStringLiteral("000")} + OutputKeys();
    return list;
}

QByteArray EncodeAutomateFrame(const SiteRowReader &row, int rowNumber)
{
    const QString event = row(QStringLiteral("EVENEMENT"));
    const QString action = row(QStringLiteral("ACTION"));
    // The list is chosen by the exact event text. With "Entrée" NUM_EV is looked up among the
    // inputs, and with "Sortie" among the outputs. Any other event, such as "Horloge", sends
    // NUM_EV through NumberByte.
    const QStringList *eventNumbers = event == u"Entrée"   ? &AutomateInputList()
                                      : event == u"Sortie" ? &AutomateOutputList()
                                                           : nullptr;
    const QStringList *actionNumbers = action == u"Sortie"           ? &AutomateOutputList()
                                       : action == u"Exclus. entrée" ? &AutomateInputList()
                                                                     : nullptr;

    BlockPayload p(BlockStep::Automate, row, QStringLiteral("AUTOMATE.DBF"));
    // The index is the row's place in the table, so row 1 gives index 0. Refusals name the record
    // by its PAS text.
    p.indexByPosition(rowNumber - 1, row(QStringLiteral("PAS")));
    // Every value follows in one item, in this order: event, its number, condition, action, its
    // number, mode and delay.
    p.itemWithoutLetter().listByteOrFirst(QStringLiteral("EVENEMENT"), AutomateEventTable());
    p.applyToList(QStringLiteral("NUM_EV"),
                  [&](const QString &text, int width) { return stepNumber(text, width, eventNumbers); });
    p.listByteOrFirst(QStringLiteral("CONDITION"), AutomateConditionTable());
    p.listByteOrFirst(QStringLiteral("ACTION"), AutomateActionTable());
    p.applyToList(QStringLiteral("NUM_ACT"),
                  [&](const QString &text, int width) { return stepNumber(text, width, actionNumbers); });
    p.listByteOrFirst(QStringLiteral("MODE"), AutomateModeTable());
    // The delay as stored, three digits 000 to 240 from the editor.
    p.text(QStringLiteral("TEMPO"));
    return p.payload();
}

QByteArray EncodeHorlogeFrame(const SiteRowReader &row)
{
    BlockPayload p(BlockStep::Horloges, row, QStringLiteral("HORLOGE.DBF"));
    // Only the first two keys of HORLOGE.DBF are searched; a row with any other key throws
    // RecordOutsideModel.
    p.indexByKey(2);
    p.itemWithoutLetter().firstCharacter(QStringLiteral("VAL_HOR")).schedule(HorlogeStateWords());
    return p.payload();
}
