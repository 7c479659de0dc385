/*
 * Builds the sector report, which has a grouped page header and one line per row of Table_secteur.
 * Five fixed columns come first, followed by the condition columns from SectorColumns under one
 * group caption. Before printing, the table is opened with the selection for ModelCode, and it is
 * closed after printing.
 */
#include "reports/etat_sect.h"

#include "site/selection_lists.h"
#include "site/site_state.h"

using namespace reports;

TQuickReport_Secteur::TQuickReport_Secteur(QWidget *owner, TSite_Bd &bd)
    : Report(owner, QStringLiteral("Paramètres des secteurs"))
    , m_bd(bd)
{
    addPageHeader(QStringLiteral("Impression du "), {}, GroupedHeaderHeight);
    QList<Column> columns{
        {QStringLiteral("Secteur"), QStringLiteral("SECTEUR"), 20},
        {QStringLiteral("Nom"), QStringLiteral("NOM"), 30},
        {QStringLiteral("Val."), QStringLiteral("VAL_SECT"), 9},
        {QStringLiteral("Ent."), QStringLiteral("TEMPO_ENT"), 10, false, QStringLiteral("Tempo.")},
        {QStringLiteral("Sort."), QStringLiteral("TEMPO_SORT"), 11, false, QStringLiteral("Tempo.")},
    };
    // The conditions are words ("Indifférent"): eight of them fit in a
    // smaller type.
    for (Column column : SectorColumns(QStringLiteral("S"), QStringLiteral("C"),
                                       QStringLiteral("Conditions M.E.S. par secteur"), 13.75)) {
        // The values drop to 6 points so that a word fits in a column 13.75 wide.
        column.valuePoints = 6;
        columns << column;
    }
    addColumns(m_bd.Table_secteur, GroupedCaptionTop, columns);
}

void TQuickReport_Secteur::QuickRepBeforePrint()
{
    OpenSiteQuery(m_bd.Table_secteur, SecteurSelection(ModelCode));
    // The prefix C is the one the condition columns were built with.
    showSectorsFiveToEight({QStringLiteral("C")});
}

void TQuickReport_Secteur::QuickRepAfterPrint()
{
    m_bd.Table_secteur.close();
}
