/*
 * Polls a central for its input display and keeps what the replies say for the form to draw.
 * step() sends the request of the current poll step, and takeReply() routes each reply. State
 * pages are matched by their type in any step; other replies are matched by the step. The steps
 * run Identify, Presence, Descriptions, StatesPage1, optionally StatesPage2, then Idle. The
 * m_inputs array is shared by the handlers: descriptions fill label, hint and wiring, and the
 * wiring later decides how a state nibble of an 'e' page is classified.
 */
#include "supervision/input_display.h"

#include "site/table_catalogue.h"
#include "supervision/monitoring_message.h"

namespace {

// Presence positions 9 to 23 become panels 1 to 15; for example, position 9 is panel 1 and
// position 23 is panel 15.
constexpr int FirstModulePosition = 9; // EXM module 1 on the bus
constexpr int LastModulePosition = 23; // EXM module 15
constexpr int InputsPerPage = 64;
// Used only for page 1 of models other than 2, 4 and 5; every other page counts 64 inputs.
constexpr int ShortPage = 24; // the small centrals report 24 inputs

const QByteArray PeriodicTest = QByteArrayLiteral("18160201001");

// StateTable is indexed directly by state class, so StateName and StateColour expect 0-12 and
// check no range.
struct StateEntry {
    const char16_t *name;
    QRgb colour;
};
// By state class; "Autoprotection" takes the colour of "Alarme".
constexpr StateEntry StateTable[] = {
    {u"Inaccessible", 0xFFFFFF},       {u"Court-Circuit", 0x800080},      {u"Coupée", 0x800080},
    {u"Ouverte", 0x00FF00},            {u"Fermée", 0xC0C0C0},             {u"Equilibrée Ouverte", 0x00FF00},
    {u"Equilibrée Fermée", 0xC0C0C0},  {u"Basse Resistance", 0xFF00FF},   {u"Haute Resistance", 0xFF00FF},
    {u"Resistante", 0xFF00FF},         {u"Pas de défaut", 0x0000FF},      {u"Alarme", 0xFF0000},
    {u"Autoprotection", 0xFF0000},
};

// Indexed by function minus one: function 2 reads "02 TEMPORISEE", while 0 or 20 fall to "Fonction
// inconnue".
constexpr const char16_t *FunctionNames[] = {
    u"01 IMMEDIATE",     u"02 TEMPORISEE",  u"03 MIXTE",         u"04 24/24H",      u"05 PANIQUE",
    u"06 AGRESSION",     u"07 AUTOSURVEIL.", u"08 CLE M/A",      u"09 CLE MARCHE",  u"10 CLE ARRET",
    u"11 CLE IMPULSION", u"12 ANTIMASQUE",  u"13 EDC BARRIERES", u"14 DEFAUT SECT.", u"15 INCENDIE",
    u"16 TECHNIQUE",     u"17 ENREGISTRE.", u"18 EXCLUSION",     u"19 INUTILISEE",
};

constexpr const char16_t *WiringNames[] = {
    u"Equilibrée Fermée", u"Equilibrée Ouverte", u"Normal. Fermée", u"Normal. Ouverte"};

// Pads on the left to three digits, so 7 gives "007" and 123 stays "123"; a longer number is not
// cut.
QByteArray ThreeDigits(int n)
{
    return QByteArray::number(n).rightJustified(3, '0');
}

} // namespace

QString InputDisplay::StateName(int stateClass)
{
    return QString::fromUtf16(StateTable[stateClass].name);
}

QColor InputDisplay::StateColour(int stateClass)
{
    return QColor(StateTable[stateClass].colour);
}

QString InputDisplay::FunctionName(int function)
{
    if (function < 1 || function > int(std::size(FunctionNames)))
        return QStringLiteral("Fonction inconnue");
    return QString::fromUtf16(FunctionNames[function - 1]);
}

QString InputDisplay::WiringName(int wiring)
{
    if (wiring < 1 || wiring > int(std::size(WiringNames)))
        return QStringLiteral("Câblage inconnu");
    return QString::fromUtf16(WiringNames[wiring - 1]);
}

InputDisplay::InputDisplay(MonitoringChannel channel, MonitoringPollDelays delays, QObject *parent)
    : MonitoringPoll(std::move(channel), delays, parent)
{
}

QString InputDisplay::caption(int index) const
{
    const QString &label = m_inputs[size_t(index)].label;
    return label.isEmpty() ? QStringLiteral("Entrée ") + InputKeys()[index] : label;
}

// Labels, hints and state classes are kept across a start; only the cycle counters, flags and
// progress text are reset.
void InputDisplay::start()
{
    m_idleTicks = 0;
    m_refreshRequested = false;
    m_pollStep = Identify;
    m_progress.clear();
    MonitoringPoll::start();
}

void InputDisplay::SpeedButton_RafraichirClick()
{
    resetStates();
    m_pollStep = Identify;
    restart();
}

void InputDisplay::setView(View view)
{
    // Resetting every input to Inaccessible keeps states of the previous view from showing until
    // the new view's pages arrive.
    m_view = view;
    SpeedButton_RafraichirClick();
}

void InputDisplay::resetStates()
{
    for (Input &input : m_inputs)
        input.stateClass = Inaccessible;
}

void InputDisplay::step()
{
    // The view's event: states 05, alarms 06, tamper 07.
    const QByteArray view = m_view == View::Tamper ? "07" : m_view == View::Alarms ? "06" : "05";
    switch (m_pollStep) {
    case Identify:
        sendRequest("18150000000");
        break;
    case Presence:
        sendRequest("18153101001");
        break;
    case Descriptions:
        // Each tick asks for one input, the one at m_describedCount. The tick that finds the list
        // done sends nothing, moves to StatesPage1 and signals the change.
        if (m_describedCount >= m_inputList.size()) {
            m_progress.clear();
            m_pollStep = StatesPage1;
            emit changed();
        } else {
            sendRequest("18161000" + ThreeDigits(m_inputList[m_describedCount]));
        }
        break;
    case StatesPage1:
        sendRequest("1816" + view + "01001");
        break;
    case StatesPage2:
        sendRequest("1816" + view + "01002");
        break;
    // A pending refresh only switches the step, so the state request goes out on the next tick.
    // Otherwise the periodic test is sent every PauseTicks ticks, and no reply is awaited.
    case Idle:
        if (m_refreshRequested) {
            m_pollStep = StatesPage1;
        } else if (++m_idleTicks >= PauseTicks) {
            m_idleTicks = 0;
            sendUnawaited(PeriodicTest);
        }
        break;
    }
}

InputDisplay::Taken InputDisplay::takeReply(QByteArrayView payload)
{
    // Checked before the step, so a state page is stored even when it arrives in another step.
    if (IsMonitoringReply(payload, MonitoringReply::InputStatesPage1)
        || IsMonitoringReply(payload, MonitoringReply::InputStatesPage2))
        return ShowInputStates(payload);
    switch (m_pollStep) {
    case Identify:
        return ShowExmIdent(payload) ? Taken::Answer : Taken::Nothing;
    case Presence:
        return LayoutExmPanels(payload) ? Taken::Answer : Taken::Nothing;
    case Descriptions:
        return SetInputDescription(payload);
    }
    return Taken::Nothing;
}

bool InputDisplay::ShowExmIdent(QByteArrayView payload)
{
    const std::optional<IdentReply> ident = DecodeIdentReply(payload);
    if (!ident)
        return false;
    m_reportedModel = ident->modelIndex;
    // A model of no name is asked again.
    m_identText = IdentCaption(*ident);
    // An empty model name leaves the step at Identify, so the next step asks the same question
    // again.
    if (!ident->model.isEmpty())
        m_pollStep = Presence;
    return true;
}

bool InputDisplay::LayoutExmPanels(QByteArrayView payload)
{
    const std::optional<QList<bool>> present = DecodePresenceReply(payload);
    if (!present)
        return false;
    // Panel 0 is the central. Example: positions 9 and 11 present give panels {0,1,3} and inputs
    // 0-7, 8-15 and 24-31.
    m_panels = {0};
    // The size check keeps a presence list shorter than 24 entries from being read past its end.
    for (int position = FirstModulePosition; position <= LastModulePosition && position < present->size(); ++position)
        if ((*present)[position])
            m_panels << position - FirstModulePosition + 1;
    m_inputList.clear();
    for (int panel : std::as_const(m_panels))
        for (int j = 0; j < InputsPerPanel; ++j)
            m_inputList << panel * InputsPerPanel + j;
    m_describedCount = 0;
    m_pollStep = Descriptions;
    return true;
}

// Every description reply counts as the one asked, so that the descriptions
// go on whatever the central answers; one that names an input 0-127 with
// every byte it needs is kept under that input (the central may answer for
// another), any other changes no label.
InputDisplay::Taken InputDisplay::SetInputDescription(QByteArrayView payload)
{
    if (!IsMonitoringReply(payload, MonitoringReply::InputDescription) || awaiting() != Awaiting::Reply)
        return Taken::Nothing;
    // Counted before decoding, so a reply that fails to decode still moves the descriptions on to
    // the next input.
    ++m_describedCount;
    const std::optional<InputDescription> description = DecodeInputDescriptionReply(payload);
    if (!description)
        return Taken::Answer;
    Input &input = m_inputs[size_t(description->input)];
    m_progress = QStringLiteral("Scrutation ") + caption(description->input);
    // A label longer than the central's field is not one of its labels.
    const bool labelKnown = description->label.size() <= LabelLength;
    if (labelKnown && !description->label.isEmpty())
        input.label = description->label;
    input.hint = (labelKnown ? caption(description->input) : QStringLiteral("Libellé inconnu")) + '\n'
        + QStringLiteral("SECTEUR ") + QString::number(description->sector) + '\n'
        + FunctionName(description->function) + '\n' + WiringName(description->wiring);
    // Wiring outside 1-4 is stored as 0, which makes ClassifyInputState report Inaccessible for
    // every nibble.
    input.wiring = description->wiring >= 1 && description->wiring <= 4 ? description->wiring : 0;
    return Taken::Answer;
}

// A page is taken by its type whenever it comes, and its inputs read by the
// kind its letter gives (an unknown letter: inaccessible); it answers the
// state request out, whichever page that asked. Inputs that a short page
// does not reach are not known: inaccessible.
InputDisplay::Taken InputDisplay::ShowInputStates(QByteArrayView payload)
{
    const std::optional<InputStates> states = DecodeInputStatesReply(payload);
    if (!states)
        return Taken::Nothing;
    const bool page1 = states->firstInput == 0;
    // The 7440 and 7441 report two pages of 64, the 7421 one, the others 24 inputs.
    const bool twoPages = m_reportedModel == 2 || m_reportedModel == 5;
    // Example: model 2 or 4 gives 64 inputs on page 1, while model 0 gives 24. A page starting at
    // 64 covers inputs 64-127.
    const int count = !page1 || twoPages || m_reportedModel == 4 ? InputsPerPage : ShortPage;
    for (int k = 0; k < count; ++k) {
        const int index = states->firstInput + k;
        int stateClass = Inaccessible;
        // Inputs beyond the nibbles received stay Inaccessible, as does any kind letter other than
        // 'e', 't' or 'a'.
        if (k < states->nibbles.size()) {
            const int nibble = states->nibbles[k];
            switch (states->kind) {
            case 'e':
                stateClass = ClassifyInputState(index, nibble);
                break;
            case 't':
                stateClass = nibble == 0 ? NoFault : Tamper;
                break;
            case 'a':
                stateClass = nibble == 0 ? NoFault : Alarm;
                break;
            }
        }
        m_inputs[size_t(index)].stateClass = stateClass;
    }
    // A page that answers no pending state request changes the states but leaves the step as it
    // is.
    if (awaiting() != Awaiting::Reply || (m_pollStep != StatesPage1 && m_pollStep != StatesPage2))
        return Taken::Stored;
    // Going Idle clears the refresh flag, so a refresh requested during this round is taken as
    // satisfied by it.
    if (page1 && twoPages) {
        m_pollStep = StatesPage2;
    } else {
        m_pollStep = Idle;
        m_idleTicks = 0;
        m_refreshRequested = false;
    }
    return Taken::Answer;
}

int InputDisplay::ClassifyInputState(int input, int nibble) const
{
    if (nibble == 0 || nibble >= 15)
        return Inaccessible;
    switch (m_inputs[size_t(input)].wiring) {
    case 3:
    case 4:
        // Nibble 4 gives class 3 (Ouverte), nibble 3 gives class 4 (Fermée), and nibbles 1-2 or
        // 5-14 give class 9 (Resistante).
        return nibble == 4 ? 3 : nibble == 3 ? 4 : 9;
    case 1:
    case 2: {
        // Nibble 1 maps to class 6, 2 to 5, 3 to 1, 4 to 2 and 5 to 7. Nibbles 6-14 give class 8.
        static constexpr int balanced[] = {0, 6, 5, 1, 2, 7};
        return nibble <= 5 ? balanced[nibble] : 8;
    }
    }
    return Inaccessible;
}
