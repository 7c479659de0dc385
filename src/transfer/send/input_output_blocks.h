#pragma once

// The inputs ("Entrées") and outputs ("Sorties") blocks: one frame per input
// or output of the modules fitted to the central.

#include "transfer/send/block_payload.h"

// The input's wiring: balanced closed, balanced open, normally closed,
// normally open; sent as position + 0x11.
const QStringList &InputStateNames();
// The input functions as the inputs editor stores them, sent as position + 0x11.
const QStringList &InputFunctionNames();
// The output functions as the outputs editor stores them, sent as position + 0x11.
const QStringList &OutputFunctionNames();

// One frame from a row of ENTREE.DBF.
QByteArray EncodeEntreeFrame(const SiteRowReader &row, const SendingSite &site);
// One frame from a row of SORTIE.DBF.
QByteArray EncodeSortieFrame(const SiteRowReader &row, const SendingSite &site);
