#pragma once

// Which template rows a site shows. The site's equipment flags choose the
// input modules, output blocks, keypads and readers (as SQL IN-lists on the
// selector columns); its model code chooses between the 4- and 8-sector rows,
// the 5 and 9 families, and the 20- and 100-slot tables of codes and badges.

#include <QString>

#include <functional>

// Reads one column of the open site's row as text, trailing blanks removed.
using SiteRowReader = std::function<QString(const QString &column)>;

struct SelectionLists {
    QString inputModules; // "(0", then ",n" for every module n present, ")"
    QString outputBlocks; // "(100", then ",100+n" and ",200+n" per module and relay card, ")"
    QString keypads;      // "(0,2)", or "()" when no keypad is present
    QString readers;      // as keypads, for the proximity readers
};

// The four lists of a site row. A flag counts only when it reads exactly "O"
// (or "8" for a relay card); ES_ADR00 and RL_ADR00 are never consulted.
SelectionLists BuildSelectionLists(const SiteRowReader &site);

// A keypad or reader list without any address: its table is not opened.
bool IsEmptyInList(const QString &list);

// The statements of the selected tables.
QString EntreeSelection(const QString &inputModules);
QString CodEntSelection(const QString &inputModules);
QString SortieSelection(const QString &outputBlocks);
QString ClavierSelection(const QString &keypads);
QString ProxSelection(const QString &readers);
QString SecteurSelection(int modelCode);
QString MesautoSelection(int modelCode);
QString FamilleSelection(int modelCode);

// The file of the code and badge tables for a model code.
QString CodeTableFile(int modelCode);
QString BadgeTableFile(int modelCode);
