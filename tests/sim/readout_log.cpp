/*
 * Plays one log for a simulated central. Access requests get the access letter. Requests of the
 * log's command move a cursor over its lines, and each answer is lineHeader followed by the line
 * at the cursor. serve() installs answer() as the central's responder, so every frame goes through
 * it.
 */
#include "sim/readout_log.h"

namespace {

constexpr char Marker = '\n';
constexpr quint8 AccessCommand = 0xFF;

} // namespace

SimulatedReadoutLog::SimulatedReadoutLog(quint8 command, QList<QByteArray> lines)
    : lineHeader(QByteArray(1, Marker) + char(command))
    , m_command(command)
    , m_lines(std::move(lines))
{
}

std::optional<QByteArray> SimulatedReadoutLog::answer(const QByteArray &payload)
{
    if (payload.size() >= 2 && payload[0] == Marker && quint8(payload[1]) == AccessCommand)
        return QByteArray("\n\xFF", 2) + accessLetter;
    // Any other shape gets an empty but present acknowledgement; only an unknown request byte
    // yields std::nullopt, which the central answers with no frame at all.
    if (payload.size() != 3 || payload[0] != Marker || quint8(payload[1]) != m_command)
        return QByteArray();
    const quint8 request = quint8(payload[2]);
    m_requests << request;
    switch (request) {
    case 0x10:
        m_position = 0;
        break;
    case 0x11:
        ++m_position;
        break;
    case 0x12:
        break;
    default:
        return std::nullopt;
    }
    // With three lines, 0x10 and then three 0x11 put the position at 3, so only the header is
    // sent: the empty line that ends the log.
    return lineHeader + (m_position < m_lines.size() ? m_lines[m_position] : QByteArray());
}

void SimulatedReadoutLog::serve(SimulatedCentral &central)
{
    central.setResponder([this](const QByteArray &payload) { return answer(payload); });
}

QList<QByteArray> NumberedLog(int count)
{
    QList<QByteArray> lines;
    for (int n = 1; n <= count; ++n)
        lines << QByteArray("12/12/26 08:") + QByteArray::number(n % 60).rightJustified(2, '0') +
                     " MES secteur 1 \xE9v\xE9nement " + QByteArray::number(n);
    return lines;
}
