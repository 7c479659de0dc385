/*
 * Builds the automaton report at construction: a captioned header and eight columns bound to
 * Table_automate, 182 units wide in all. Each print opens the table in QuickRepBeforePrint and
 * closes it in QuickRepAfterPrint.
 */
#include "reports/etat_automate.h"

using namespace reports;

TQuickReport_Automate::TQuickReport_Automate(QWidget *owner, TSite_Bd &bd)
    : Report(owner, QStringLiteral("Paramètres automate"))
    , m_bd(bd)
{
    // This is set here, as in the badge, clock, GSM and arming reports, but not in the keypad,
    // code or input ones.
    document().printIfEmpty = true;
    addPageHeader(QStringLiteral("Impression de "), {}, CaptionedHeaderHeight);
    addColumns(m_bd.Table_automate, CaptionTop,
               {
                   {QStringLiteral("Pas"), QStringLiteral("PAS"), 18},
                   {QStringLiteral("Evénement"), QStringLiteral("EVENEMENT"), 34},
                   {QStringLiteral("Numéro"), QStringLiteral("NUM_EV"), 18},
                   {QStringLiteral("Condition"), QStringLiteral("CONDITION"), 22},
                   {QStringLiteral("Action"), QStringLiteral("ACTION"), 34},
                   {QStringLiteral("Numéro"), QStringLiteral("NUM_ACT"), 18},
                   {QStringLiteral("Mode"), QStringLiteral("MODE"), 22},
                   {QStringLiteral("Tempo."), QStringLiteral("TEMPO"), 16},
               });
}

void TQuickReport_Automate::QuickRepBeforePrint()
{
    OpenSiteTable(m_bd.Table_automate);
}

void TQuickReport_Automate::QuickRepAfterPrint()
{
    m_bd.Table_automate.close();
}
