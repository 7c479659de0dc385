/*
 * Builds the output report, which has a grouped page header and one line per row of Table_sortie.
 * Five fixed columns are followed by the S and C sector column groups. Before printing, the table
 * is opened with a selection built from the open site's output blocks, and it is closed after
 * printing.
 */
#include "reports/etat_sort.h"

#include "site/selection_lists.h"

using namespace reports;

TQuickReport_Sortie::TQuickReport_Sortie(QWidget *owner, TSite_Bd &bd)
    : Report(owner, QStringLiteral("Paramètres des sorties"))
    , m_bd(bd)
{
    addPageHeader(QStringLiteral("Impression du "), {}, GroupedHeaderHeight);
    QList<Column> columns{
        {QStringLiteral("Sort."), QStringLiteral("SORT"), 11},
        {QStringLiteral("Fonction"), QStringLiteral("FONCTION"), 35},
        {QStringLiteral("Mode"), QStringLiteral("MODE"), 22},
        {QStringLiteral("Temp."), QStringLiteral("TEMP"), 12},
        {QStringLiteral("Etat"), QStringLiteral("ETAT"), 10},
    };
    // Each group has sector columns 6.25 wide, under its own group caption.
    columns << SectorColumns(QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("Secteurs associés"), 6.25);
    columns << SectorColumns(QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("Conditions/Secteur"), 6.25);
    addColumns(m_bd.Table_sortie, GroupedCaptionTop, columns);
}

void TQuickReport_Sortie::QuickRepBeforePrint()
{
    OpenSiteQuery(m_bd.Table_sortie, SortieSelection(ReadOpenSiteSelection(m_bd).outputBlocks));
    // Both prefixes are passed, matching the two column groups built in the constructor.
    showSectorsFiveToEight({QStringLiteral("S"), QStringLiteral("C")});
}

void TQuickReport_Sortie::QuickRepAfterPrint()
{
    m_bd.Table_sortie.close();
}
