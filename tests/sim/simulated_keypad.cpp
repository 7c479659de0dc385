/*
 * Stands in for the central's responder so that the keypad emulation's polls are recorded and
 * answered from the queued display records and module values. Payloads it does not recognise get
 * no reply at all. Each poll is recorded before its reply is built. A poll's key is kept whether
 * the poll is for a keypad or a release.
 */
#include "sim/simulated_keypad.h"

#include <algorithm>

namespace {

constexpr char Marker = '\n';
constexpr quint8 Access = 0xFF;
constexpr quint8 Modules = 0xCC;
constexpr quint8 Keypad = 0xD7;
constexpr quint8 NoKeypad = 0xFF;

} // namespace

SimulatedKeypad::SimulatedKeypad(SimulatedCentral &central)
{
    central.setResponder([this](const QByteArray &payload) { return answer(payload); });
}

QByteArray SimulatedKeypad::keys() const
{
    QByteArray keys;
    for (const Poll &poll : m_polls)
        if (poll.key)
            keys += poll.key;
    return keys;
}

int SimulatedKeypad::keypadPolls() const
{
    return int(std::count_if(m_polls.begin(), m_polls.end(),
                             [](const Poll &poll) { return poll.kind == Poll::Kind::Keypad; }));
}

QByteArray SimulatedKeypad::modulesReply(const QByteArray &values)
{
    QByteArray reply;
    reply += Marker;
    reply += char(Modules);
    reply += 'm';
    for (char value : values)
        reply += char(quint8(value) + 0x10);
    return reply;
}

std::optional<QByteArray> SimulatedKeypad::answer(const QByteArray &payload)
{
    // A payload that does not start with 0x0A, or has no command byte, gets nullopt, and the
    // central stays silent.
    if (payload.size() < 2 || payload[0] != Marker)
        return std::nullopt;
    const quint8 command = quint8(payload[1]);
    if (command == Access)
        return QByteArray("\n\xFF", 2) + m_accessReply;
    if (command == Modules && payload.size() == 3 && payload[2] == 'm') {
        m_polls.append({Poll::Kind::Modules, -1, 0, 0});
        return modulesReply(m_modules);
    }
    // A keypad poll is marker, command, keypad and display, with an optional fifth key byte, so it
    // is 4 or 5 bytes long.
    if (command != Keypad || payload.size() < 4 || payload.size() > 5)
        return std::nullopt;
    Poll poll;
    const quint8 keypad = quint8(payload[2]);
    poll.kind = keypad == NoKeypad ? Poll::Kind::Release : Poll::Kind::Keypad;
    // The keypad byte carries the number plus 0x10, so 0x12 is recorded as keypad 2.
    poll.keypad = keypad == NoKeypad ? -1 : keypad - 0x10;
    poll.display = payload[3];
    poll.key = payload.size() == 5 ? payload[4] : 0;
    m_polls.append(poll);
    QByteArray reply;
    reply += Marker;
    reply += char(Keypad);
    if (poll.kind == Poll::Kind::Release) {
        reply += char(NoKeypad);
        return reply;
    }
    // Only keypad polls advance this count; releases do not. With setAbsentFrom(3), the first two
    // keypad polls are answered and every later one gets 0xFF.
    ++m_keypadPolls;
    if (m_absentFrom > 0 && m_keypadPolls >= m_absentFrom) {
        reply += char(NoKeypad);
        return reply;
    }
    reply += char(keypad);
    // Queued records are used one per keypad poll, oldest first. An empty queue leaves a reply of
    // just the marker, the command and the keypad.
    if (!m_queued.isEmpty())
        reply += m_queued.takeFirst();
    return reply;
}
