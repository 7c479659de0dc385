/*
 * Builds the printer report as one 34-unit form band over Table_imprime: the valid, buzzer and
 * line-spacing rows at 4, 11 and 18, then the column format at 25. The table is opened before each
 * print and closed after.
 */
#include "reports/etat_impr.h"

#include "reports/report_sheet.h"

using namespace reports;

TQuickReport_Imprimante::TQuickReport_Imprimante(QWidget *owner, TSite_Bd &bd)
    : Report(owner, QStringLiteral("Paramètres imprimante"))
    , m_bd(bd)
{
    document().dataset = &m_bd.Table_imprime;
    addPageHeader(QStringLiteral("Impression du "), {});
    ReportSheet sheet(document().addBand(BandKind::ColumnHeader, QStringLiteral("PageLayout"), 34), m_bd.Table_imprime);
    sheet.captionAndValue(QStringLiteral("Valide"), QStringLiteral("VALIDE"), 4, 4, 30, 20);
    sheet.captionAndValue(QStringLiteral("Buzzer"), QStringLiteral("BUZZER"), 4, 11, 30, 20);
    sheet.captionAndValue(QStringLiteral("Interligne"), QStringLiteral("INTERLIG"), 4, 18, 30, 20);
    // The stored digit, 4 or 8, and "0 colonnes" read as 40 or 80 columns.
    sheet.caption(QStringLiteral("FORMAT"), QStringLiteral("Format"), {4, 25, 30, ReportSheet::LineHeight});
    constexpr double DigitWidth = 2.5;
    // Right-aligned in a 2.5-wide box ending at 36.5, the digit sits against the label drawn from
    // there, so a stored 8 reads "80 colonnes".
    sheet.value(QStringLiteral("FORMAT"), {34, 25, DigitWidth, ReportSheet::LineHeight}).alignment =
        Qt::AlignRight | Qt::AlignVCenter;
    sheet.band().label(QStringLiteral("QRLabel_Colonnes"), {34 + DigitWidth, 25, 30, ReportSheet::LineHeight},
                       QStringLiteral("0 colonnes"));
}

void TQuickReport_Imprimante::QuickRepBeforePrint()
{
    OpenSiteTable(m_bd.Table_imprime);
}

void TQuickReport_Imprimante::QuickRepAfterPrint()
{
    m_bd.Table_imprime.close();
}
