/*
 * Turns the module-state replies into panels and coloured dots. step() sends the request for the
 * current poll step, and takeReply() routes each payload by that step. The identification moves on
 * to Presence once a model is named. The presence reply lays out the panels and starts the States
 * round, and each state reply fills one row of dots and picks the next request by its own kind.
 * After the battery reply, the Pause step counts idle ticks before a new round begins at the first
 * state request. m_pollStep and m_subStep are shared by the sending and receiving sides, so a
 * reply changes what the next tick sends.
 */
#include "supervision/module_display.h"

#include "supervision/monitoring_message.h"

#include <algorithm>

namespace {

enum Kind { Keypad, Central, Exm, Reader, Printer, Gsm, Transmitter };

// Bus position to kind: 0-7 keypads, 8 the central, 9-23 EXM, 24-31 readers, 32 printer, 33 GSM,
// and anything above that a transmitter; a negative position counts as a keypad.
Kind KindOf(int position)
{
    if (position < 8)
        return Keypad;
    if (position == 8)
        return Central;
    if (position <= 23)
        return Exm;
    if (position <= 31)
        return Reader;
    return position == 32 ? Printer : position == 33 ? Gsm : Transmitter;
}

// The five state requests, with the reply each one awaits.
struct StateRequest {
    const char *body;
    // The type and sub-letter that recognise this request's answer, whichever request is current.
    MonitoringReply type;
    char subType;
    // The panel row that this reply's values colour.
    ModuleDisplay::Row row;
};
// Each body is sent as it stands; m_subStep 1 to 5 picks its request through index m_subStep - 1.
constexpr StateRequest StateRequests[] = {
    {"18153201001", MonitoringReply::BusModules, 't', ModuleDisplay::Dialogue},
    {"18153301001", MonitoringReply::ModuleStates, 't', ModuleDisplay::Tamper},
    {"18153401001", MonitoringReply::ModuleStates, 'a', ModuleDisplay::Supply},
    {"18153501001", MonitoringReply::ModuleStates, 's', ModuleDisplay::Mains},
    {"18153601001", MonitoringReply::ModuleStates, 'b', ModuleDisplay::LowVoltage},
};

// Lime and red mark good and faulty; blue and white take their place on an EXM's supply row.
const QColor Lime(0x00, 0xFF, 0x00);
const QColor Red(0xFF, 0x00, 0x00);
const QColor Blue(0x00, 0x00, 0xFF);
const QColor White(0xFF, 0xFF, 0xFF);

// Example: a dialogue value of 85 gives lime and 79 gives red; a supply value of 2 reads present
// and any other value absent. The low-voltage row falls out of the switch to the final check,
// where only 1 is correct.
ModuleDisplay::Dot StateDot(int position, ModuleDisplay::Row row, int value)
{
    switch (row) {
    case ModuleDisplay::Dialogue:
        return value >= 80 ? ModuleDisplay::Dot{Lime, QStringLiteral("Dialogue correct.")}
                           : ModuleDisplay::Dot{Red, QStringLiteral("Défaut dialogue.")};
    case ModuleDisplay::Tamper:
        return value == 1 ? ModuleDisplay::Dot{Lime, QStringLiteral("Pas de défaut")}
                          : ModuleDisplay::Dot{Red, QStringLiteral("Autoprotection")};
    case ModuleDisplay::Supply: {
        const bool relayCard = KindOf(position) == Exm;
        return value == 2 ? ModuleDisplay::Dot{relayCard ? Blue : Lime, QStringLiteral("Présent")}
                          : ModuleDisplay::Dot{relayCard ? White : Red, QStringLiteral("Absent")};
    }
    case ModuleDisplay::Mains:
        return value == 1 ? ModuleDisplay::Dot{Lime, QStringLiteral("Secteur EDF présent")}
                          : ModuleDisplay::Dot{Red, QStringLiteral("Défaut secteur EDF")};
    case ModuleDisplay::LowVoltage:
    case ModuleDisplay::Rows:
        break;
    }
    return value == 1 ? ModuleDisplay::Dot{Lime, QStringLiteral("Tension correcte")}
                      : ModuleDisplay::Dot{Red, QStringLiteral("Défaut tension basse")};
}

} // namespace

// Example: position 3 gives "Clavier 3", 12 gives "EXM 04" (two digits, zero-padded) and 26 gives
// "Proximité 2".
QString ModuleDisplay::PanelTitle(int position)
{
    switch (KindOf(position)) {
    case Keypad:
        return QStringLiteral("Clavier %1").arg(position);
    case Central:
        return QStringLiteral("Centrale");
    case Exm:
        return QStringLiteral("EXM %1").arg(position - 8, 2, 10, QLatin1Char('0'));
    case Reader:
        return QStringLiteral("Proximité %1").arg(position - 24);
    case Printer:
        return QStringLiteral("Imprimante");
    case Gsm:
        return QStringLiteral("GSM");
    case Transmitter:
        break;
    }
    return QStringLiteral("Transmetteur");
}

// Tamper, low voltage and dialogue show on every panel; mains only on the central, EXM, readers
// and GSM; supply on every kind except keypads and readers.
bool ModuleDisplay::HasRow(int position, Row row)
{
    const Kind kind = KindOf(position);
    switch (row) {
    case Tamper:
    case LowVoltage:
    case Dialogue:
        return true;
    case Mains:
        return kind == Central || kind == Exm || kind == Reader || kind == Gsm;
    case Supply:
        return kind != Keypad && kind != Reader;
    case Rows:
        break;
    }
    return false;
}

// Four rows have fixed labels; only the supply row's label depends on the kind, and every kind not
// listed falls to "RTC".
QString ModuleDisplay::RowLabel(int position, Row row)
{
    switch (row) {
    case Tamper:
        return QStringLiteral("AS");
    case LowVoltage:
        return QStringLiteral("T.B");
    case Mains:
        return QStringLiteral("D.S");
    case Dialogue:
        return QStringLiteral("TX");
    case Supply:
    case Rows:
        break;
    }
    switch (KindOf(position)) {
    case Central:
        return QStringLiteral("AES");
    case Exm:
        return QStringLiteral("REL");
    case Printer:
        return QStringLiteral("ETAT");
    case Gsm:
        return QStringLiteral("Réseau");
    default:
        break;
    }
    return QStringLiteral("RTC");
}

// Same dispatch as RowLabel: fixed hints for four rows, and the supply row's hint chosen by kind.
QString ModuleDisplay::RowHint(int position, Row row)
{
    switch (row) {
    case Tamper:
        return QStringLiteral("Autosurveillance");
    case LowVoltage:
        return QStringLiteral("Tension basse");
    case Mains:
        return QStringLiteral("Défaut EDF");
    case Dialogue:
        return QStringLiteral("Taux dialogue bus");
    case Supply:
    case Rows:
        break;
    }
    switch (KindOf(position)) {
    case Central:
        return QStringLiteral("Alimentation exterieure supplétive");
    case Exm:
        return QStringLiteral("Carte relais");
    case Printer:
        return QStringLiteral("Etat imprimante");
    case Gsm:
        return QStringLiteral("Réseau GSM");
    default:
        break;
    }
    return QStringLiteral("Réseau RTC");
}

ModuleDisplay::ModuleDisplay(MonitoringChannel channel, MonitoringPollDelays delays, QObject *parent)
    : MonitoringPoll(std::move(channel), delays, parent)
{
}

// A start always begins at the identification with the idle-tick counter cleared.
void ModuleDisplay::start()
{
    m_idleTicks = 0;
    m_pollStep = Identify;
    MonitoringPoll::start();
}

// Unlike start(), this leaves the idle-tick counter as it is.
void ModuleDisplay::SpeedButton_RafraichirClick()
{
    m_pollStep = Identify;
    restart();
}

void ModuleDisplay::step()
{
    switch (m_pollStep) {
    case Identify:
        sendRequest("18150000000");
        break;
    case Presence:
        sendRequest("18153101001");
        break;
    case States:
        // m_subStep stays within 1 to 5: LayoutModulePanels and the pause set it to 1, and
        // ShowModuleStates raises it only while it is below the table's size.
        sendRequest(StateRequests[m_subStep - 1].body);
        break;
    case Pause:
        // Nothing is sent during the pause; after PauseTicks ticks the round restarts at the first
        // state request.
        if (++m_idleTicks >= PauseTicks) {
            m_idleTicks = 0;
            m_subStep = 1;
            m_pollStep = States;
        }
        break;
    }
}

ModuleDisplay::Taken ModuleDisplay::takeReply(QByteArrayView payload)
{
    // Identify and Presence replies are judged by the step. In States and Pause, every payload
    // goes to ShowModuleStates, so a state reply that arrives during the pause still colours its
    // dots.
    switch (m_pollStep) {
    case Identify:
        return ShowModuleIdent(payload) ? Taken::Answer : Taken::Nothing;
    case Presence:
        return LayoutModulePanels(payload) ? Taken::Answer : Taken::Nothing;
    }
    return ShowModuleStates(payload);
}

bool ModuleDisplay::ShowModuleIdent(QByteArrayView payload)
{
    const std::optional<IdentReply> ident = DecodeIdentReply(payload);
    if (!ident)
        return false;
    // A model of no name is asked again.
    m_identText = IdentCaption(*ident);
    // The caption is kept even for an unnamed model, and the step stays at Identify so the next
    // tick asks again.
    if (!ident->model.isEmpty())
        m_pollStep = Presence;
    return true;
}

bool ModuleDisplay::LayoutModulePanels(QByteArrayView payload)
{
    const std::optional<QList<bool>> present = DecodePresenceReply(payload);
    if (!present)
        return false;
    m_panels.clear();
    // The central's panel is always laid out, even when the reply leaves it absent; positions past
    // the reply's flags count as absent. Looping upward keeps the list in rising order.
    for (int position = 0; position < BusPositions; ++position)
        if (position == CentralPosition || (position < present->size() && (*present)[position]))
            m_panels << position;
    m_subStep = 1;
    m_pollStep = States;
    return true;
}

ModuleDisplay::Taken ModuleDisplay::ShowModuleStates(QByteArrayView payload)
{
    // The request is found from the reply's type and sub-letter, not from m_subStep, so an answer
    // to any of the five is taken.
    const auto *request = std::find_if(std::begin(StateRequests), std::end(StateRequests), [&](const StateRequest &r) {
        return IsMonitoringReply(payload, r.type, r.subType);
    });
    if (request == std::end(StateRequests))
        return Taken::Nothing;
    const std::optional<QList<int>> values = DecodeModuleStateReply(payload);
    // With no panel laid out yet, there is nothing to colour.
    if (!values || m_panels.isEmpty())
        return Taken::Nothing;
    // A panel the reply does not reach keeps what it shows.
    for (int position : std::as_const(m_panels))
        if (HasRow(position, request->row) && position < values->size())
            m_dots[size_t(position)][size_t(request->row)] = StateDot(position, request->row, (*values)[position]);
    // Dots are stored in any step, but the round advances only while States is waiting for a
    // reply; otherwise the reply counts as Stored.
    if (m_pollStep != States || awaiting() != Awaiting::Reply)
        return Taken::Stored;
    // The next request follows the kind of this reply: the battery's ends the round.
    const int taken = int(request - std::begin(StateRequests)) + 1;
    // Example: a supply reply is index 2, so taken is 3 and m_subStep becomes 4, the mains
    // request. The battery reply, index 4, gives 5 and starts the pause.
    if (taken < int(std::size(StateRequests))) {
        m_subStep = taken + 1;
    } else {
        m_pollStep = Pause;
    }
    return Taken::Answer;
}
