/*
 * Builds the parameters report: a 20-unit band over Table_parametre with the keypad banner at row
 * 4 and the EDF delay at row 11. Unlike the other form reports, its sheet is built with a false
 * third argument. The table is opened before each print and closed after.
 */
#include "reports/etat_param.h"

#include "reports/report_sheet.h"

using namespace reports;

TQuickReport_Parametre::TQuickReport_Parametre(QWidget *owner, TSite_Bd &bd)
    : Report(owner, QStringLiteral("Paramètres"))
    , m_bd(bd)
{
    document().dataset = &m_bd.Table_parametre;
    addPageHeader(QStringLiteral("Impression du "), {});
    ReportSheet sheet(document().addBand(BandKind::ColumnHeader, QStringLiteral("PageLayout"), 20),
                      m_bd.Table_parametre, false);
    sheet.captionAndValue(QStringLiteral("Bannière clavier"), QStringLiteral("BANNIERE"), 4, 4, 40, 60);
    sheet.captionAndValue(QStringLiteral("Retard EDF"), QStringLiteral("TP_EDF"), 4, 11, 40, 60);
}

void TQuickReport_Parametre::QuickRepBeforePrint()
{
    OpenSiteTable(m_bd.Table_parametre);
}

void TQuickReport_Parametre::QuickRepAfterPrint()
{
    m_bd.Table_parametre.close();
}
