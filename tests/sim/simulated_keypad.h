#pragma once

#include "sim/simulated_central.h"

#include <QByteArray>
#include <QList>

// The keypads of the simulated central, as the keypad emulation polls them:
// it answers the access request, the module question (0x0A 0xCC 'm') with
// its 35 module bytes, and each keypad poll (0x0A 0xD7 keypad flag [key])
// with the display records queued for it, and records every poll.
//
// Written from the poll and record layouts alone; it shares no code with
// the program's keypad emulation.
class SimulatedKeypad {
public:
    struct Poll {
        enum class Kind { Modules, Keypad, Release };
        Kind kind = Kind::Keypad;
        int keypad = -1;   // 0 to 7; -1 for the module question and the release
        char display = 0;  // 'O' or 'N'; 0 for the module question
        char key = 0;      // the key carried; 0 for none
    };

    // Becomes the central's responder.
    explicit SimulatedKeypad(SimulatedCentral &central);

    void setAccessReply(char letter) { m_accessReply = letter; }
    // The modules' values (0 absent, 1 present), sent each + 0x10.
    void setModules(const QByteArray &values) { m_modules = values; }
    // From the `pollNumber`-th keypad poll on (from 1), the central says the
    // keypad does not answer (0xFF after the command).
    void setAbsentFrom(int pollNumber) { m_absentFrom = pollNumber; }
    // The records of the reply to the next keypad poll without records of
    // its own: the bytes after the command and keypad bytes (0x0A, letter,
    // text, ...).
    void queueRecords(const QByteArray &records) { m_queued.append(records); }

    const QList<Poll> &polls() const { return m_polls; }
    // The keys carried by the keypad and release polls, in order.
    QByteArray keys() const;
    int keypadPolls() const;

    static QByteArray modulesReply(const QByteArray &values);

private:
    std::optional<QByteArray> answer(const QByteArray &payload);

    char m_accessReply = 'a';
    QByteArray m_modules = QByteArray(35, '\0');
    int m_absentFrom = 0;
    QList<QByteArray> m_queued;
    QList<Poll> m_polls;
    int m_keypadPolls = 0;
};
