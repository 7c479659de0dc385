#pragma once

// The automaton ("Automate") and clocks ("Horloges") blocks. Their items
// have no letter: the values follow the record index.

#include "transfer/send/block_payload.h"

// The texts of the automaton editor's lists; the position of a text is the
// code sent (+ 0x10), and a text in no entry counts as "Inutilisé".
const QStringList &AutomateEventTable();
const QStringList &AutomateConditionTable();
const QStringList &AutomateActionTable();
const QStringList &AutomateModeTable();

// The inputs and outputs an automaton step names: "000", then the input
// (or output) keys; a number in no entry gives the list's length.
const QStringList &AutomateInputList();
const QStringList &AutomateOutputList();

// One frame from a row of AUTOMATE.DBF; `rowNumber` counts the table's rows
// from 1.
QByteArray EncodeAutomateFrame(const SiteRowReader &row, int rowNumber);
// One frame from a row of HORLOGE.DBF.
QByteArray EncodeHorlogeFrame(const SiteRowReader &row);
