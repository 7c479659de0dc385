#pragma once

#include <QByteArray>
#include <QRandomGenerator>

#include <span>

// One to three random edits of a frame, for the tests that run mutated
// replies through a parser and its oracle: cut short, a byte inserted,
// removed or overwritten, or a run of one byte appended. The byte put in is
// random or, half the time, one of `interesting` (the frame's control bytes
// and the values its parser looks for).
inline QByteArray MutateFrame(QByteArray frame, QRandomGenerator &random, std::span<const char> interesting)
{
    for (int m = random.bounded(1, 4); m > 0; --m) {
        const int at = frame.isEmpty() ? 0 : random.bounded(int(frame.size()));
        const char value =
            random.bounded(2) ? char(random.bounded(256)) : interesting[random.bounded(int(interesting.size()))];
        switch (random.bounded(5)) {
        case 0:
            frame.truncate(random.bounded(int(frame.size()) + 1));
            break;
        case 1:
            frame.insert(at, value);
            break;
        case 2:
            if (!frame.isEmpty())
                frame.remove(at, 1);
            break;
        case 3:
            if (!frame.isEmpty())
                frame[at] = value;
            break;
        default:
            frame.append(QByteArray(random.bounded(1, 20), value));
            break;
        }
    }
    return frame;
}
