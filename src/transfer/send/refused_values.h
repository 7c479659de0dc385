#pragma once

// The texts that name the values a send refuses, each field by its editor's
// captions (EditorFieldName): the sending form's box and the read's end box
// list them alike.

#include "transfer/send/block_payload.h"

#include <QString>
#include <QStringList>

// "Title :" and the lines under it, one a line: at most eight, so that a box
// stays within the screen, the rest counted ("et 4 autres valeurs.").
QString ValueList(const QString &title, const QStringList &lines);

// One refusal as a line of such a list: the block, the field as its editor
// names it, and what is refused ("Secteurs, Nom (SECTEUR 2) : « AB<0x05> »");
// a refusal of a whole record or table as its message says it.
QString RefusedValueLine(const SendRefusal &refusal);

// The values a send refuses under their heading, in the order given.
QString RefusedValuesText(const QList<SendRefusal> &refusals);

// A quoted value stays on one line with its guillemets, as French
// typography has it: the spaces from « to » do not break (a line's end
// closes a quote left open).
QString WithQuotesKeptWhole(const QString &text);
