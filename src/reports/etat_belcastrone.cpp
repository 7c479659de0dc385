/*
 * Builds the remote-monitoring report as one fixed form rather than a column list. A single
 * 70-unit ColumnHeader band holds the valid flag, the client code and a ruled heading, then twelve
 * event flags in two columns of six. Every value is bound to Table_belcrone, which is opened
 * before printing and closed after.
 */
#include "reports/etat_belcastrone.h"

#include "reports/report_sheet.h"

using namespace reports;

TQuickReport_Belcastrone::TQuickReport_Belcastrone(QWidget *owner, TSite_Bd &bd)
    : Report(owner, QStringLiteral("Paramètres belcastrone"))
    , m_bd(bd)
{
    ReportDocument &doc = document();
    dbase::Table &service = m_bd.Table_belcrone;
    doc.dataset = &service;
    addPageHeader(QStringLiteral("Impression du "), {});
    const double width = doc.bodySize().width();
    ReportSheet sheet(doc.addBand(BandKind::ColumnHeader, QStringLiteral("PageLayout"), 70), service);

    sheet.captionAndValue(QStringLiteral("Valide"), QStringLiteral("VALIDE"), 4, 4, 30, 10);
    sheet.captionAndValue(QStringLiteral("Code client"), QStringLiteral("NUM_CLIENT"), 4, 11, 30, 40);
    // Spanning width - 8 from x = 4 leaves a 4-unit margin on each side of the body; the rule
    // drawn below it uses the same span.
    sheet.heading(QStringLiteral("QRLabel_Transmission"),
                  QStringLiteral("Transmission événements vers frontal de réception"),
                  {4, 20, width - 8, ReportSheet::LineHeight});
    sheet.band().line(QStringLiteral("QRShape_Transmission"), {4, 26, width - 8, 0});

    const QList<std::pair<QString, QString>> left{
        {QStringLiteral("Alarme"), QStringLiteral("ALARME")},
        {QStringLiteral("Incendie"), QStringLiteral("INCENDIE")},
        {QStringLiteral("Assistance"), QStringLiteral("ASSISTANCE")},
        {QStringLiteral("Batterie"), QStringLiteral("BATTERIE")},
        {QStringLiteral("Electrique"), QStringLiteral("ELECTRIQUE")},
        {QStringLiteral("Autosurveillance"), QStringLiteral("AUTOSURV")},
    };
    const QList<std::pair<QString, QString>> right{
        {QStringLiteral("Défaut R.T.C"), QStringLiteral("DEF_RTC")},
        {QStringLiteral("M/A total"), QStringLiteral("MA_TOTAL")},
        {QStringLiteral("Marche Partielle"), QStringLiteral("MA_PARTIEL")},
        {QStringLiteral("Exclusion"), QStringLiteral("EXCLUSION")},
        {QStringLiteral("Accès installateur"), QStringLiteral("ACCES_INST")},
        {QStringLiteral("Accès distant"), QStringLiteral("ACCES_DIST")},
    };
    for (int line = 0; line < 6; ++line) {
        const double y = 30 + line * (ReportSheet::LineHeight + 1);
        // The captions start at x 8 and x 100; the left value ends at 8 + 40 + 10 = 58, well
        // before the right column.
        sheet.captionAndValue(left.at(line).first, left.at(line).second, 8, y, 40, 10);
        sheet.captionAndValue(right.at(line).first, right.at(line).second, 100, y, 42, 10);
    }
}

void TQuickReport_Belcastrone::QuickRepBeforePrint()
{
    OpenSiteTable(m_bd.Table_belcrone);
}

void TQuickReport_Belcastrone::QuickRepAfterPrint()
{
    m_bd.Table_belcrone.close();
}
