#include "supervision/keypad_poll.h"

#include "link/link_frame.h"
#include "link/session_link.h"

#include <algorithm>

namespace {

constexpr quint8 ModulesCommand = 0xCC;
constexpr char ModulesQuestion = 'm';
constexpr quint8 KeypadCommand = 0xD7;
constexpr quint8 KeypadBase = 0x10;     // keypad k goes as 0x10 + k
constexpr quint8 ReleaseKeypad = 0xFF;  // in place of the keypad: the emulation ends
constexpr quint8 KeypadNoAnswer = 0xFF; // first value byte of a reply: the keypad is silent
constexpr int PayloadStart = FrameHeaderLength;
constexpr int ModuleValueBase = 0x10;

// A reply from the central this session speaks with, whole and with a
// sound check byte.
bool IsValidReply(QByteArrayView reply, quint8 frameAddress)
{
    return reply.size() > PayloadStart && quint8(reply[0]) == FrameSoh && quint8(reply[2]) == frameAddress &&
           CheckReplyChecksum(reply, frameAddress);
}

// The payload of a valid reply: from byte 4 up to its ETX.
QByteArrayView Payload(QByteArrayView reply)
{
    const QByteArrayView rest = reply.sliced(PayloadStart);
    const qsizetype etx = rest.indexOf(char(FrameEtx));
    return etx < 0 ? rest : rest.first(etx);
}

} // namespace

std::optional<char> KeypadKeyFor(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool numericPad = modifiers & Qt::KeypadModifier;
    if (qtKey == Qt::Key_3 && !numericPad && (modifiers & (Qt::AltModifier | Qt::GroupSwitchModifier)))
        return '#';
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return char('0' + (qtKey - Qt::Key_0));
    switch (qtKey) {
    case Qt::Key_Asterisk:
    case Qt::Key_mu: // Shift on the French keyboard's '*' key
        return '*';
    case Qt::Key_NumberSign:
        return '#';
    case Qt::Key_Period:
    case Qt::Key_Comma: // the decimal point of a French numeric pad
        if (numericPad)
            return '#';
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

bool KeyRing::push(char key)
{
    const int next = (m_write + 1) % Size;
    if (next == m_read)
        return false;
    m_keys[m_write] = key;
    m_write = next;
    return true;
}

std::optional<char> KeyRing::take()
{
    if (isEmpty())
        return std::nullopt;
    const char key = m_keys[m_read];
    m_read = (m_read + 1) % Size;
    return key;
}

int KeypadPollDelay(QByteArrayView moduleBytes)
{
    using namespace KeypadPollDelays;
    int sum = 0;
    for (char byte : moduleBytes.first(std::min<qsizetype>(moduleBytes.size(), ModuleCount)))
        sum += int(quint8(byte)) - ModuleValueBase;
    // Integer division as the centrals expect it; a byte outside the module
    // values cannot push the pause outside what 0 to 35 modules give.
    const int delay = sum / 6 * PerSixModules + Least;
    return std::clamp(delay, Least, Most);
}

KeypadPoll::KeypadPoll(SessionLink &link, QObject *parent)
    : QObject(parent)
    , m_link(link)
{
    m_blink.setInterval(BlinkIntervalMs);
    connect(&m_link, &SessionLink::transferTick, this, &KeypadPoll::onTick);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_display.blinkTick();
        emit displayChanged();
    });
}

void KeypadPoll::start(int keypad)
{
    m_running = true;
    m_keypad = keypad;
    m_firstAnswerSeen = false;
    m_display.clear();
    followBlinking();
    // Keys pressed before the session belong to none.
    m_ring.clear();
    m_unansweredPolls = 0;
    sendPoll(false);
    setPollDelay(KeypadPollDelays::Initial);
    m_firstPoll = true;
    // The central expects a first '#' from a keypad taken over.
    m_ring.push('#');
    m_link.Timer_txd().start();
    emit displayChanged();
}

void KeypadPoll::stop()
{
    if (!m_running)
        return;
    sendPoll(true);
    end(Outcome::Stopped);
}

void KeypadPoll::linkLost()
{
    if (m_running)
        end(Outcome::LinkLost);
}

bool KeypadPoll::pressKey(char key)
{
    if (!m_running)
        return true;
    return m_ring.push(key);
}

void KeypadPoll::onTick()
{
    if (!m_running)
        return;
    m_link.Timer_txd().stop();
    const QByteArrayView reply = m_link.received();
    Taken taken = Taken::Nothing;
    if (IsValidReply(reply, m_link.FrameAddress())) {
        taken = take(reply);
        if (!m_running)
            return;
        m_unansweredPolls = 0;
    } else if (m_unansweredPolls >= MaxUnansweredPolls) {
        end(Outcome::NoReply);
        return;
    }
    sendPoll(false);
    m_link.Timer_txd().start();
    // The form draws what the reply told once the next poll is on its way.
    if (taken == Taken::Display)
        emit displayChanged();
    if (taken != Taken::Nothing)
        emit replyProcessed();
}

void KeypadPoll::sendPoll(bool release)
{
    FrameBuilder &frame = m_link.frame();
    frame.BeginFrame();
    frame.AppendFrameByte(ItemMarker);
    // The release always names no keypad, even before the modules answer.
    if (m_firstPoll && !release) {
        frame.AppendFrameByte(ModulesCommand);
        frame.AppendFrameByte(quint8(ModulesQuestion));
    } else {
        frame.AppendFrameByte(KeypadCommand);
        frame.AppendFrameByte(release ? ReleaseKeypad : quint8(KeypadBase + m_keypad));
        frame.AppendFrameByte(m_displayVisible ? 'O' : 'N');
        if (const std::optional<char> key = m_ring.take())
            frame.AppendFrameByte(quint8(*key));
    }
    frame.EndFrameAndSend(m_link);
    ++m_unansweredPolls;
}

// Byte 5 of the frame is the answered command, byte 6 its first value
// byte; both are read only when the payload holds them.
KeypadPoll::Taken KeypadPoll::take(QByteArrayView reply)
{
    const QByteArrayView payload = Payload(reply);
    if (payload.size() > 1 && quint8(payload[1]) == ModulesCommand) {
        setPollDelay(KeypadPollDelay(payload.sliced(std::min<qsizetype>(3, payload.size()))));
        m_firstPoll = false;
        return Taken::Nothing;
    }
    Taken taken = Taken::KeypadReply;
    if (payload.size() > 2 && quint8(payload[2]) == KeypadNoAnswer) {
        // The first answer of a session may come before the keypad has.
        if (m_firstAnswerSeen) {
            end(Outcome::KeypadAbsent);
            return Taken::Nothing;
        }
    } else {
        ApplyKeypadRecords(reply, m_display);
        followBlinking();
        taken = Taken::Display;
    }
    m_firstAnswerSeen = true;
    return taken;
}

void KeypadPoll::setPollDelay(int ms)
{
    m_pollDelay = ms;
    m_link.setSocketReadTxd(ms);
}

// A blinking line keeps its rhythm when the central sends it again.
void KeypadPoll::followBlinking()
{
    if (!m_display.blinking())
        m_blink.stop();
    else if (!m_blink.isActive())
        m_blink.start();
}

void KeypadPoll::end(Outcome outcome)
{
    m_running = false;
    m_link.Timer_txd().stop();
    if (outcome != Outcome::LinkLost)
        m_link.Disconnect();
    emit finished(outcome);
}
