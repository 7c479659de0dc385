/*
 * Builds the input report: a grouped header, nine input columns 136 units wide, sector columns
 * 5.75 wide under "Secteurs secondaires", then ZS, all over Table_entree. Before each print the
 * query is opened on the input modules of the open site's selection; unlike the keypad report, it
 * is opened even when that list is empty.
 */
#include "reports/etat_ent.h"

#include "site/selection_lists.h"

using namespace reports;

TQuickReport_Entree::TQuickReport_Entree(QWidget *owner, TSite_Bd &bd)
    : Report(owner, QStringLiteral("Paramètres des entrées"))
    , m_bd(bd)
{
    addPageHeader(QStringLiteral("Impression de "), {}, GroupedHeaderHeight);
    QList<Column> columns{
        {QStringLiteral("Ent."), QStringLiteral("ENT"), 9},
        {QStringLiteral("Fonction"), QStringLiteral("FONCTION"), 32},
        {QStringLiteral("Libellé"), QStringLiteral("DESCRIPTIF"), 32},
        {QStringLiteral("Caril."), QStringLiteral("CARIL"), 11},
        {QStringLiteral("Excl."), QStringLiteral("EXCL"), 10},
        {QStringLiteral("Part."), QStringLiteral("PART"), 10},
        {QStringLiteral("Sect.P."), QStringLiteral("SP"), 13},
        {QStringLiteral("Etat"), QStringLiteral("ETAT"), 9},
        {QStringLiteral("Ret."), QStringLiteral("RET"), 10},
    };
    columns << SectorColumns(QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("Secteurs secondaires"), 5.75);
    // ZS is appended after the sector group, so it stays last in the column list whatever
    // SectorColumns returns.
    columns << Column{QStringLiteral("ZS"), QStringLiteral("ZS"), 7};
    addColumns(m_bd.Table_entree, GroupedCaptionTop, columns);
}

void TQuickReport_Entree::QuickRepBeforePrint()
{
    OpenSiteQuery(m_bd.Table_entree, EntreeSelection(ReadOpenSiteSelection(m_bd).inputModules));
    showSectorsFiveToEight({QStringLiteral("S")});
}

void TQuickReport_Entree::QuickRepAfterPrint()
{
    m_bd.Table_entree.close();
}
