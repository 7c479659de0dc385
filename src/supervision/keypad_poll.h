#pragma once

// Working one of the central's keypads from the PC: the keys the user
// presses, the ring that holds them until a poll carries them, the delay
// between polls, and the poll loop itself over a session link.

#include "supervision/keypad_display.h"

#include <QByteArrayView>
#include <QObject>
#include <QTimer>

#include <array>
#include <optional>

class SessionLink;

// The keypad key ('0' to '9', '*', '#') a PC key stands for, or nothing.
// Digits of the main keyboard and of the numeric pad; '*' from any '*' key
// and from the French keyboard's key of '*' and 'µ'; '#' from any '#' key
// (AltGr+3 on a French keyboard), from the numeric pad's decimal point and
// from 3 pressed with Alt.
std::optional<char> KeypadKeyFor(int qtKey, Qt::KeyboardModifiers modifiers);

// The keys waiting for a poll, oldest first. Sixteen places, one always
// free, so fifteen keys may wait; one more is refused and the waiting keys
// stay as they are.
class KeyRing {
public:
    static constexpr int Size = 16;
    static constexpr int Capacity = Size - 1;

    bool push(char key);
    std::optional<char> take();
    void clear() { m_write = m_read = 0; }
    bool isEmpty() const { return m_write == m_read; }
    int count() const { return (m_write - m_read + Size) % Size; }

private:
    std::array<char, Size> m_keys{};
    int m_write = 0;
    int m_read = 0;
};

// The pause between keypad polls over TCP/IP, from the central's module
// answer: 240 ms and 180 ms more for every six modules present (each of the
// 35 bytes is its module's value + 0x10, 1 for a present one). Only the
// bytes given count; whatever the bytes, the delay stays between that of no
// module and that of all 35.
namespace KeypadPollDelays {
inline constexpr int Initial = 250;
inline constexpr int Least = 240;
inline constexpr int PerSixModules = 180;
inline constexpr int ModuleCount = 35;
inline constexpr int Most = Least + ModuleCount / 6 * PerSixModules; // 1140
} // namespace KeypadPollDelays
int KeypadPollDelay(QByteArrayView moduleBytes);

// The poll loop of the keypad emulation, once the central has granted
// access: one poll in flight, sent when the link's transfer tick comes (a
// reply in, or its time up). The first poll asks for the keypad, the second
// for the central's modules (their number sets the pause between polls over
// TCP/IP), and every later one for the keypad again, carrying at most one
// waiting key; each keypad reply brings the display records. Stop sends a
// last poll that releases the keypad.
class KeypadPoll : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Stopped,      // the user's Stop
        NoReply,      // MaxUnansweredPolls polls in a row without a valid reply
        KeypadAbsent, // the central reported the keypad gone after it had answered
        LinkLost,     // the connection or the modem session ended under it
    };
    static constexpr int MaxUnansweredPolls = 3;
    static constexpr int BlinkIntervalMs = 1000;

    explicit KeypadPoll(SessionLink &link, QObject *parent = nullptr);

    // The access has been granted: the display clears and the first poll
    // goes for keypad `keypad` (0 to 7).
    void start(int keypad);
    // The user's Stop: the release poll goes, then the link goes idle.
    void stop();
    // The link failed or the modem session ended; the link is idle already.
    void linkLost();

    // Whether the central's keypad also shows on its display ("Aff. visible").
    void setDisplayVisible(bool visible) { m_displayVisible = visible; }
    // A key for the central: false when it is refused because the ring is
    // full. Outside a session nothing is kept.
    bool pressKey(char key);

    bool running() const { return m_running; }
    const KeypadDisplay &display() const { return m_display; }
    const KeyRing &keyRing() const { return m_ring; }
    int pollDelay() const { return m_pollDelay; }
    int unansweredPolls() const { return m_unansweredPolls; }
    QTimer &Timer_clignote() { return m_blink; }

signals:
    void displayChanged();
    // A keypad reply has been taken: the keys sent have had their answer.
    void replyProcessed();
    void finished(KeypadPoll::Outcome outcome);

private:
    // What a reply gave the form to draw.
    enum class Taken {
        Nothing,     // the modules' answer, or none
        KeypadReply, // the keypad's answer: the keys sent have had theirs
        Display,     // that, with the display's records
    };

    void onTick();
    void sendPoll(bool release);
    Taken take(QByteArrayView reply);
    void setPollDelay(int ms);
    void followBlinking();
    void end(Outcome outcome);

    SessionLink &m_link;
    KeypadDisplay m_display;
    KeyRing m_ring;
    QTimer m_blink;
    bool m_running = false;
    int m_keypad = 0;
    bool m_displayVisible = false;
    bool m_firstPoll = false; // the next poll asks for the modules
    bool m_firstAnswerSeen = false;
    int m_unansweredPolls = 0;
    int m_pollDelay = KeypadPollDelays::Initial;
};
