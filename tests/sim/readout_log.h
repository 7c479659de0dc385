#pragma once

#include "sim/simulated_central.h"

#include <QByteArray>
#include <QList>

#include <optional>

// The central's side of a log read-out (its event history or its recorder):
// the log's lines and the answer to each request, written from the request
// rules alone. 0x10 starts again at the first line, 0x11 moves to the next,
// 0x12 repeats the line last sent; past the last line the answer is the
// empty line that ends the log.
class SimulatedReadoutLog {
public:
    SimulatedReadoutLog(quint8 command, QList<QByteArray> lines);

    // The reply payload to a frame's payload: the access request answered
    // with `accessLetter`, a request of this log from the log, anything else
    // with the empty acknowledgement.
    std::optional<QByteArray> answer(const QByteArray &payload);
    // Hands answer() to the central, which then answers through it.
    void serve(SimulatedCentral &central);

    char accessLetter = 'a';
    // The two bytes before each line: the log's item (0x0A and its command)
    // unless a test sets others, as a central's firmware may.
    QByteArray lineHeader;

    // The last byte of each request of this log, in order (0x10, 0x11, 0x12).
    const QList<quint8> &requests() const { return m_requests; }

private:
    quint8 m_command;
    QList<QByteArray> m_lines;
    qsizetype m_position = 0;
    QList<quint8> m_requests;
};

// A log of `count` lines, each naming its number, so that the order and any
// line lost or repeated show.
QList<QByteArray> NumberedLog(int count);
