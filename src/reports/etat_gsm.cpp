/*
 * Builds the GSM interface report as one 120-unit form band over Table_sarbonel: the back-up and
 * fault delay at the top, then three titled frames for the fixed-line number format, the GSM
 * numbers and the cyclic test. The same table also serves as the cyclic block's condition rows,
 * and before printing it picks the block's unit.
 */
#include "reports/etat_gsm.h"

#include "reports/cyclic_test_lines.h"

using namespace reports;

TQuickReport_Sarbonel::TQuickReport_Sarbonel(QWidget *owner, TSite_Bd &bd)
    : Report(owner, QStringLiteral("Paramètres Interface GSM"))
    , m_bd(bd)
{
    ReportDocument &doc = document();
    dbase::Table &gsm = m_bd.Table_sarbonel;
    doc.dataset = &gsm;
    doc.printIfEmpty = true;
    addPageHeader(QStringLiteral("Impression du "), {QStringLiteral("1"), false});
    const double width = doc.bodySize().width();
    ReportSheet sheet(doc.addBand(BandKind::ColumnHeader, QStringLiteral("PageLayout"), 120), gsm);
    ReportBand &page = sheet.band();

    sheet.captionAndValue(QStringLiteral("Secours RTC"), QStringLiteral("SECOURS"), 4, 4, 30, 10);
    sheet.captionAndValue(QStringLiteral("Retard défaut GSM"), QStringLiteral("RET_GSM"), 70, 4, 40, 12);
    // The RET_GSM value runs from 70 + 40 = 110 to 122, where "secondes" begins.
    page.label(QStringLiteral("QRLabel_Secondes"), {122, 4, 30, ReportSheet::LineHeight}, QStringLiteral("secondes"));

    // The frames span the body's width, and each group's first row sits 5 below its frame's top
    // (16 → 21, 42 → 47, 74 → 79).
    page.frame(QStringLiteral("QRShape_Format"), {0, 16, width, 20}, QStringLiteral("  Format numéro téléphone RTC "));
    sheet.captionAndValue(QStringLiteral("Longueur numéro"), QStringLiteral("NUM_LG"), 4, 21, 40, 10);
    sheet.captionAndValue(QStringLiteral("Supprimer préfixe "), QStringLiteral("NUM_PREF"), 4, 28, 40, 10);

    page.frame(QStringLiteral("QRShape_Numero"), {0, 42, width, 26}, QStringLiteral(" Numéro téléphone GSM "));
    sheet.captionAndValue(QStringLiteral("Téléphone incorrect"), QStringLiteral("NUM_INCOR"), 4, 47, 50, 10);
    sheet.captionAndValue(QStringLiteral("Téléphone substitution"), QStringLiteral("NUM_SUBST"), 4, 54, 50, 10);
    sheet.captionAndValue(QStringLiteral("Numéro téléphone"), QStringLiteral("NUM_TEL"), 4, 61, 50, 50);

    page.frame(QStringLiteral("QRShape_Test"), {0, 74, width, 32}, QStringLiteral(" Test cyclique GSM "));
    AddCyclicTestLines(sheet, 4, 79, gsm);
}

void TQuickReport_Sarbonel::QuickRepBeforePrint()
{
    OpenSiteTable(m_bd.Table_sarbonel);
    // This must come after OpenSiteTable, because the unit is read from the table's row.
    ShowCyclicTestUnit(document(), m_bd.Table_sarbonel);
}

void TQuickReport_Sarbonel::QuickRepAfterPrint()
{
    m_bd.Table_sarbonel.close();
}
