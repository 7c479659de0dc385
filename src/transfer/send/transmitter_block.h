#pragma once

// The transmitter block ("Transmetteur"): the general settings, the four
// call destinations and the codes reported for the central's events and for
// each input, in a fixed run of numbered frames followed by four tail
// frames. Its items carry the destination or module number after their
// letter, not before it.

#include "transfer/send/block_payload.h"

#include <QList>

inline constexpr int TransmetteurTailFrames = 4;

// The rows the block reads, in table order.
struct TransmitterTables {
    SiteRowReader gener;                // GENER.DBF, one row
    SiteRowReader gener1;               // GENER1.DBF, one row
    QList<SiteRowReader> destinations;  // DEST.DBF, destinations 1 to 4
    QList<SiteRowReader> centralCodes;  // COD_CENT.DBF, every row
    QList<SiteRowReader> inputCodes;    // COD_ENT.DBF, eight rows per present module
};

// The numbered frames: the general settings, four destinations, four runs
// of central-event codes and one frame per eight inputs (10 to 25). Refused
// unless the input rows come in whole groups of eight of one module each,
// at most sixteen, and the four destinations are there.
int TransmetteurFrameCount(const TransmitterTables &tables);

// The payload of numbered frame `frameNumber` (1 to the frame count).
QByteArray EncodeTransmetteurFrame(const TransmitterTables &tables, const SendingSite &site, int frameNumber);

// The payload of tail frame `tailNumber` (0 to TransmetteurTailFrames - 1).
QByteArray EncodeTransmetteurTail(int tailNumber);
