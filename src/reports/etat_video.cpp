/*
 * Prints one row per input, with its function, label, sector, listening zone and video zone. The
 * constructor builds the header and six columns on the input table. Before printing, the table is
 * opened filtered by the site's fitted input modules; after printing, it is closed.
 */
#include "reports/etat_video.h"

#include "site/selection_lists.h"

using namespace reports;

TQuickReport_Video::TQuickReport_Video(QWidget *owner, TSite_Bd &bd)
    : Report(owner, QStringLiteral("Paramètres des Zones vidéos"))
    , m_bd(bd)
{
    // The report still prints, with its header, when the selection yields no rows.
    document().printIfEmpty = true;
    // No page number, and a taller header that leaves room for the column captions at CaptionTop.
    addPageHeader(QStringLiteral("Impression de "), {}, CaptionedHeaderHeight);
    addColumns(m_bd.Table_entree, CaptionTop,
               {
                   {QStringLiteral("Ent."), QStringLiteral("ENT"), 14},
                   {QStringLiteral("Fonction"), QStringLiteral("FONCTION"), 42},
                   {QStringLiteral("Libellé"), QStringLiteral("DESCRIPTIF"), 42},
                   {QStringLiteral("Secteur"), QStringLiteral("SP"), 22},
                   {QStringLiteral("Zone écoute"), QStringLiteral("ZS"), 27},
                   {QStringLiteral("Zone vidéo"), QStringLiteral("ZV"), 27},
               });
}

void TQuickReport_Video::QuickRepBeforePrint()
{
    OpenSiteQuery(m_bd.Table_entree, EntreeSelection(ReadOpenSiteSelection(m_bd).inputModules));
}

void TQuickReport_Video::QuickRepAfterPrint()
{
    m_bd.Table_entree.close();
}
