/*
 * Builds the user-code report: a captioned header and six columns over Table_code, 152 units wide,
 * with the CODE column alone given the extra true flag. Each print opens the file CodeTableFile
 * names for the current ModelCode and closes it afterwards; printIfEmpty is not set here.
 */
#include "reports/etat_code.h"

#include "site/selection_lists.h"
#include "site/site_state.h"

using namespace reports;

TQuickReport_Code::TQuickReport_Code(QWidget *owner, TSite_Bd &bd)
    : Report(owner, QStringLiteral("Paramètres des codes"))
    , m_bd(bd)
{
    addPageHeader(QStringLiteral("Impression du "), {}, CaptionedHeaderHeight);
    addColumns(m_bd.Table_code, CaptionTop,
               {
                   {QStringLiteral("N°"), QStringLiteral("NUM"), 14},
                   {QStringLiteral("Code"), QStringLiteral("CODE"), 26, true},
                   {QStringLiteral("Nom"), QStringLiteral("NOM"), 44},
                   {QStringLiteral("Famille"), QStringLiteral("FAMILLE"), 22},
                   {QStringLiteral("Contrainte"), QStringLiteral("CONT"), 26},
                   {QStringLiteral("Droit"), QStringLiteral("DROIT"), 20},
               });
}

void TQuickReport_Code::QuickRepBeforePrint()
{
    OpenSiteTable(m_bd.Table_code, CodeTableFile(ModelCode));
}

void TQuickReport_Code::QuickRepAfterPrint()
{
    m_bd.Table_code.close();
}
