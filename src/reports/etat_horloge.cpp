/*
 * Builds the clock report: a named-row block keyed by HORLOGE with VAL_HOR, followed by a schedule
 * band captioned "Action", all over Table_horloge. Each print opens the table first and closes it
 * after.
 */
#include "reports/etat_horloge.h"

#include "reports/schedule_band.h"

using namespace reports;

TQuickReport_Horloge::TQuickReport_Horloge(QWidget *owner, TSite_Bd &bd)
    : Report(owner, QStringLiteral("Paramètres horloges"))
    , m_bd(bd)
{
    ReportDocument &doc = document();
    dbase::Table &clocks = m_bd.Table_horloge;
    doc.dataset = &clocks;
    doc.printIfEmpty = true;
    addPageHeader(QStringLiteral("Impression du "), {});

    AddNamedRowBlock(doc, clocks, QStringLiteral("HORLOGE"), QStringLiteral("VAL_HOR"));
    AddScheduleBand(doc, clocks, QStringLiteral("Action"));
}

void TQuickReport_Horloge::QuickRepBeforePrint()
{
    OpenSiteTable(m_bd.Table_horloge);
}

void TQuickReport_Horloge::QuickRepAfterPrint()
{
    m_bd.Table_horloge.close();
}
