#pragma once

#include "site/site_bd.h"

#include <QString>
#include <QStringList>

// The number lists of the automaton editor: for each event and action type,
// the inputs, outputs, user codes, badges or families that the open site has
// for its model and equipment, or a fixed range of remote-control, clock,
// step or video-zone numbers. The text of an entry is what the editor
// stores in NUM_EV or NUM_ACT.

// What a builder is asked to do.
enum class ListRequest {
    FillSelectFirst, // the user chose the type
    FillOnly,        // first half of loading a step: fill, select nothing
    ShowName,        // the user chose a number: name its row
    SelectStored,    // second half of loading a step: select the stored number
};

// One side's number list, as the builders leave it.
struct NumberList {
    QStringList entries;
    int selected = -1;    // -1: no entry selected
    QString name;         // the function or name of the selected entry's row
    bool visible = false; // the list and its caption
    QString marker;       // the type the list was last built for

    QString selectedText() const { return entries.value(selected); }
};

// The builders read the open site (SiteDir, AppDir, SiteCode, ModelCode)
// and, to select a stored number, the current row of Table_automate; every
// table they open is closed again before they return.
using NumberListBuilder = void (*)(NumberList &list, ListRequest request, TSite_Bd &bd);

void BuildEvInputList(NumberList &list, ListRequest request, TSite_Bd &bd = *Site_Bd);
void BuildActInputList(NumberList &list, ListRequest request, TSite_Bd &bd = *Site_Bd);
void BuildEvOutputList(NumberList &list, ListRequest request, TSite_Bd &bd = *Site_Bd);
void BuildActOutputList(NumberList &list, ListRequest request, TSite_Bd &bd = *Site_Bd);
void BuildEvCodeList(NumberList &list, ListRequest request, TSite_Bd &bd = *Site_Bd);
void BuildEvBadgeList(NumberList &list, ListRequest request, TSite_Bd &bd = *Site_Bd);
void BuildEvFamilyList(NumberList &list, ListRequest request, TSite_Bd &bd = *Site_Bd);
void BuildEvRemoteList(NumberList &list, ListRequest request, TSite_Bd &bd = *Site_Bd);
void BuildEvClockList(NumberList &list, ListRequest request, TSite_Bd &bd = *Site_Bd);
void BuildActStepList(NumberList &list, ListRequest request, TSite_Bd &bd = *Site_Bd);
void BuildActVideoZoneList(NumberList &list, ListRequest request, TSite_Bd &bd = *Site_Bd);

// "Inutilisé": the list is emptied and hidden, its name line emptied.
void ClearEvNumberList(NumberList &list);
void ClearActNumberList(NumberList &list);

// The builder of an event or action type's list; nullptr for "Inutilisé"
// and for a text that is no type.
NumberListBuilder EventListBuilder(const QString &type);
NumberListBuilder ActionListBuilder(const QString &type);

// The texts the automaton stores for its types.
namespace AutomatonTexts {
inline const QString Unused = QStringLiteral("Inutilisé");
inline const QString Input = QStringLiteral("Entrée");
inline const QString Output = QStringLiteral("Sortie");
inline const QString Code = QStringLiteral("Code utilisat.");
inline const QString Badge = QStringLiteral("Badge utilisat.");
inline const QString Remote = QStringLiteral("Télécommande");
inline const QString Clock = QStringLiteral("Horloge");
inline const QString Family = QStringLiteral("Famille");
inline const QString Step = QStringLiteral("Pas automate");
inline const QString VideoZone = QStringLiteral("Zone vidéo");
inline const QString InputExclusion = QStringLiteral("Exclus. entrée");
} // namespace AutomatonTexts
