/*
 * Builds the badge report: a captioned header and five columns over Table_badge, 152 units wide.
 * Before printing, the table is opened from the file BadgeTableFile gives for ModelCode as it
 * stands at print time, not at construction, and it is closed afterwards.
 */
#include "reports/etat_badge.h"

#include "site/selection_lists.h"
#include "site/site_state.h"

using namespace reports;

TQuickReport_Badge::TQuickReport_Badge(QWidget *owner, TSite_Bd &bd)
    : Report(owner, QStringLiteral("Paramètres des badges"))
    , m_bd(bd)
{
    document().printIfEmpty = true;
    addPageHeader(QStringLiteral("Impression du "), {}, CaptionedHeaderHeight);
    addColumns(m_bd.Table_badge, CaptionTop,
               {
                   {QStringLiteral("N°"), QStringLiteral("NUM"), 14},
                   {QStringLiteral("N° badge"), QStringLiteral("BADGE"), 42},
                   {QStringLiteral("Nom"), QStringLiteral("NOM"), 44},
                   {QStringLiteral("Famille"), QStringLiteral("FAMILLE"), 22},
                   {QStringLiteral("Expire le :"), QStringLiteral("EXPIRE"), 30},
               });
}

void TQuickReport_Badge::QuickRepBeforePrint()
{
    OpenSiteTable(m_bd.Table_badge, BadgeTableFile(ModelCode));
}

void TQuickReport_Badge::QuickRepAfterPrint()
{
    m_bd.Table_badge.close();
}
