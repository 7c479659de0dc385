#pragma once

// What the send and read benchmarks share: the line's pace and the
// program's own time before each frame, read on the simulated central's
// clock.

#include "link/com_rs232.h"
#include "link/link_delays.h"
#include "sim/simulated_central.h"

#include <QList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

constexpr int Baud = Com_rs232::CentraleBaudRate;
constexpr int BitsPerByte = 10;

inline double WireMs(qint64 bytes)
{
    return bytes * BitsPerByte * 1000.0 / Baud;
}

// The program's own time before each frame but the first: from the
// central's reply written to the next frame's first byte read, less the
// pause the program keeps after each reception. A block's first frame is
// set apart (`startsBlock(i)`: frame i is the first of its block), as the
// form shows the block when it starts.
struct OwnTimes {
    QList<double> withinBlocks;
    QList<double> blockStarts;
};

inline OwnTimes ProgramOwnTimes(const QList<SimulatedCentral::FrameTiming> &timings,
                                const std::function<bool(qsizetype)> &startsBlock)
{
    OwnTimes own;
    for (qsizetype i = 1; i < timings.size(); ++i)
        (startsBlock(i) ? own.blockStarts : own.withinBlocks)
            << (timings[i].firstByteNs - timings[i - 1].replyNs) / 1e6 - LinkDelays::ReplyRead;
    return own;
}

// One line: median, 95th percentile (nearest rank), maximum and mean.
inline void PrintSpread(const char *label, QList<double> values)
{
    if (values.isEmpty())
        return;
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (double v : values)
        sum += v;
    const auto rank = qsizetype(std::ceil(0.95 * double(values.size()))) - 1;
    std::printf("  %-24s median %.3f ms, p95 %.3f ms, max %.3f ms, mean %.3f ms (%lld)\n", label,
                values[values.size() / 2], values[rank], values.last(), sum / double(values.size()),
                qlonglong(values.size()));
}

inline void PrintOwnTimes(const char *frameName, const OwnTimes &own)
{
    std::printf("program's own time before a %s (reply to next %s, less the pause):\n", frameName, frameName);
    PrintSpread("within a block", own.withinBlocks);
    PrintSpread("a block's first", own.blockStarts);
    PrintSpread("all", own.withinBlocks + own.blockStarts);
}
