/*
 * Builds the automatic-arming report, all over Table_mesauto: a named-row block keyed by MES_HOR
 * and VAL_HOR, three more caption-over-value columns added to it, then the schedule band under
 * "Action". Before printing, the query selects the rows for the current ModelCode; it is closed
 * after.
 */
#include "reports/etat_mes_h.h"

#include "reports/schedule_band.h"
#include "site/selection_lists.h"
#include "site/site_state.h"

using namespace reports;

TQuickReport_MES_auto::TQuickReport_MES_auto(QWidget *owner, TSite_Bd &bd)
    : Report(owner, QStringLiteral("Paramètres mise en service automatique"))
    , m_bd(bd)
{
    ReportDocument &doc = document();
    dbase::Query &arming = m_bd.Table_mesauto;
    doc.dataset = &arming;
    doc.printIfEmpty = true;
    addPageHeader(QStringLiteral("Impression du "), {});

    ReportSheet sheet = AddNamedRowBlock(doc, arming, QStringLiteral("MES_HOR"), QStringLiteral("VAL_HOR"));
    // The three columns sit at 95, 120 and 145, each 25 wide, ending at 170.
    sheet.captionOverValue(QStringLiteral("M.E.S forcé"), QStringLiteral("MES_FORC"), 95, 1, 25);
    sheet.captionOverValue(QStringLiteral("Préavis"), QStringLiteral("PREAVIS"), 120, 1, 25);
    sheet.captionOverValue(QStringLiteral("Différe"), QStringLiteral("DIFFERE"), 145, 1, 25);

    AddScheduleBand(doc, arming, QStringLiteral("Action"));
}

void TQuickReport_MES_auto::QuickRepBeforePrint()
{
    OpenSiteQuery(m_bd.Table_mesauto, MesautoSelection(ModelCode));
}

void TQuickReport_MES_auto::QuickRepAfterPrint()
{
    m_bd.Table_mesauto.close();
}
