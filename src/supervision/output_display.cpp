/*
 * Runs the output-test display on the shared request cycle. Until a module-state reply has laid
 * out the panels, it polls for one; after that it sends the installer's waiting on/off commands
 * one line at a time, and when idle it sends a test line every PauseTicks idle ticks. Each output
 * keeps the state shown (on), whether a command waits (queued), and the state last sent (sentOn);
 * commandSent and commandDropped keep these in step.
 */
#include "supervision/output_display.h"

#include "site/table_catalogue.h"
#include "supervision/monitoring_message.h"

namespace {

constexpr int FirstModulePosition = 9; // EXM module 1 on the bus
constexpr int Modules = 15;
constexpr int RelayCardPresent = 2;

const QByteArray RelayCardRequest = QByteArrayLiteral("18153401001");
const QByteArray PeriodicTest = QByteArrayLiteral("18160201001");

} // namespace

int OutputDisplay::OutputPosition(int module, int output)
{
    // Module 0 is the central itself; module m's outputs follow the central's CentralOutputs and
    // the outputs of the m-1 modules before it.
    return module == 0 ? output : CentralOutputs + OutputsPerModule * (module - 1) + output;
}

QString OutputDisplay::OutputCode(int position)
{
    // Positions are 1-based, so position 1 reads the first key.
    return OutputKeys()[position - 1];
}

QString OutputDisplay::CommandText(int position, bool on)
{
    return (on ? QStringLiteral("Activer sortie ") : QStringLiteral("Désactiver sortie ")) + OutputCode(position);
}

OutputDisplay::OutputDisplay(MonitoringChannel channel, MonitoringPollDelays delays, QObject *parent)
    : MonitoringPoll(std::move(channel), delays, parent)
{
}

void OutputDisplay::start()
{
    // The idle count restarts, so the first test line comes only after a full PauseTicks of idle
    // ticks.
    m_idleTicks = 0;
    MonitoringPoll::start();
}

bool OutputDisplay::mayCommand(int position) const
{
    return m_laidOut && position >= 1 && position <= Outputs && takesCommands();
}

void OutputDisplay::queueCommand(int position, bool on)
{
    // This also refuses before the layout is known and while closing. For example, switching
    // position 7 on queues the 11-digit body 18152000007.
    if (!mayCommand(position))
        return;
    // The output shows the commanded state at once, while sentOn keeps the old one in case the
    // command is dropped.
    Output &o = m_outputs[size_t(position - 1)];
    o.queued = true;
    o.on = on;
    // "18152000" switches on, "18352000" off, then the position in three digits.
    queueCommandLine(position,
                     (on ? "18152000" : "18352000") + QByteArray::number(position).rightJustified(3, '0'),
                     CommandText(position, on));
    emit changed();
}

void OutputDisplay::commandSent(int position)
{
    Output &o = m_outputs[size_t(position - 1)];
    o.queued = false;
    o.sentOn = o.on;
    // A sent command counts as traffic, so the next test line waits a full PauseTicks after it.
    m_idleTicks = 0;
}

// Never sent: the output shows again what was last sent.
void OutputDisplay::commandDropped(int position)
{
    Output &o = m_outputs[size_t(position - 1)];
    o.queued = false;
    o.on = o.sentOn;
}

void OutputDisplay::step()
{
    if (!m_laidOut) {
        sendRequest(RelayCardRequest);
    } else if (hasWaitingCommands()) {
        sendNextCommand();
    } else if (++m_idleTicks >= PauseTicks) {
        m_idleTicks = 0;
        sendUnawaited(PeriodicTest);
    }
}

OutputDisplay::Taken OutputDisplay::takeReply(QByteArrayView payload)
{
    // The central tells its modules again in every supply reply.
    if (!LayoutOutputPanels(payload))
        return Taken::Nothing;
    // Every module-state reply refreshes the layout, but it moves the cycle on only while a
    // request awaits its reply.
    return awaiting() == Awaiting::Reply ? Taken::Answer : Taken::Stored;
}

// A module the reply does not reach is taken as absent.
bool OutputDisplay::LayoutOutputPanels(QByteArrayView payload)
{
    if (!IsMonitoringReply(payload, MonitoringReply::ModuleStates, 'a'))
        return false;
    const std::optional<QList<int>> values = DecodeModuleStateReply(payload);
    if (!values)
        return false;
    m_panels = {Panel{}};
    for (int module = 1; module <= Modules; ++module) {
        // Module 1 reads value 9 and module 15 reads value 23. value() gives 0 past the list's
        // end, so a short reply leaves the remaining modules absent, and a value of 2 marks a
        // relay card.
        const int value = values->value(FirstModulePosition + module - 1);
        if (value != 0)
            m_panels << Panel{module, value == RelayCardPresent};
    }
    m_laidOut = true;
    return true;
}
