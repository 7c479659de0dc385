/*
 * Builds the family report: one framed detail band per family record, then the schedule band. The
 * detail band holds caption-over-value columns laid left to right, a "Secteurs associés" heading
 * over eight sector columns, and a clock-validation label filled from VAL_HORL each time the band
 * prints. ClockValidationText turns the stored letter into its word. The query is opened for the
 * current ModelCode before printing and closed after.
 */
#include "reports/etat_fam.h"

#include "reports/report_sheet.h"
#include "reports/schedule_band.h"
#include "site/selection_lists.h"
#include "site/site_state.h"

using namespace reports;

namespace {

// The text of a family's clock validation. A code outside the four prints
// as stored, so that no family shows another one's setting.
QString ClockValidationText(const QString &code)
{
    if (code == QLatin1String("N"))
        return QStringLiteral("NON");
    if (code == QLatin1String("O"))
        return QStringLiteral("BADGE");
    if (code == QLatin1String("P"))
        return QStringLiteral("CODE");
    if (code == QLatin1String("Q"))
        return QStringLiteral("BADGE-CODE");
    return code;
}

} // namespace

TQuickReport_Famille::TQuickReport_Famille(QWidget *owner, TSite_Bd &bd)
    : Report(owner, QStringLiteral("Paramètres des Familles"))
    , m_bd(bd)
{
    ReportDocument &doc = document();
    dbase::Query &families = m_bd.Table_famille;
    doc.dataset = &families;
    addPageHeader(QStringLiteral("Impression du "), {});

    // Tall enough for a name wrapped on two lines at the smallest size.
    constexpr double Line = 5.5;
    constexpr double SectorWidth = 5.5;
    // The height is 3 × 5.5 + 2 = 18.5: the heading row sits at 1, captions at 6.5 and values at
    // 12, ending at 17.5.
    ReportBand &detail = doc.addBand(BandKind::Detail, QStringLiteral("DetailBand_Parametre"), 3 * Line + 2);
    detail.framed = true;
    ReportSheet sheet(detail, families);
    sheet.setPointSize(9);
    sheet.setLineHeight(Line);
    double x = 1;
    // x is captured by reference, so each call places a column where the last one ended: Famille
    // at 1, Nom at 22, Droit at 52, Restrict. MES at 74, Choix Sect. at 100, and the sectors from
    // 122.
    const auto column = [&](const QString &caption, const QString &field, double width) {
        sheet.captionOverValue(caption, field, x, Line + 1, width);
        x += width;
    };
    column(QStringLiteral("Famille"), QStringLiteral("FAMILLE"), 21);
    column(QStringLiteral("Nom"), QStringLiteral("NOM"), 30);
    column(QStringLiteral("Droit"), QStringLiteral("DROIT"), 22);
    column(QStringLiteral("Restrict. MES"), QStringLiteral("REST_MES"), 26);
    column(QStringLiteral("Choix Sect."), QStringLiteral("CHOIX_SECT"), 22);
    // The heading is drawn at the x reached before the loop, 122, and is 8 × 5.5 = 44 wide, so it
    // spans the eight sector columns exactly.
    sheet
        .heading(QStringLiteral("QRLabel_Secteurs"), QStringLiteral("Secteurs associés"), {x, 1, 8 * SectorWidth, Line})
        .alignment = Qt::AlignCenter;
    for (int sector = 1; sector <= 8; ++sector)
        column(QStringLiteral("S%1").arg(sector), QStringLiteral("S%1").arg(sector), SectorWidth);
    sheet.caption(QStringLiteral("Valide_horl"), QStringLiteral("Valide horl."), {x + 1, Line + 1, 23, Line});
    ReportElement &clockValidation =
        detail.label(QStringLiteral("QRLabel_VAL_HORL"), {x + 1, 2 * Line + 1, 23, Line}, {});
    clockValidation.font.setPointSize(9);
    // The label is filled from the current record before each printing of the band; it is created
    // with empty text.
    detail.beforePrint = [&clockValidation, &families] {
        clockValidation.text = ClockValidationText(families.fieldByName(QStringLiteral("VAL_HORL")).asString());
    };

    AddScheduleBand(doc, families, QStringLiteral("Validation"));
}

void TQuickReport_Famille::QuickRepBeforePrint()
{
    OpenSiteQuery(m_bd.Table_famille, FamilleSelection(ModelCode));
    showSectorsFiveToEight({QStringLiteral("S")});
}

void TQuickReport_Famille::QuickRepAfterPrint()
{
    m_bd.Table_famille.close();
}
