/*
 * Lays out the cyclic-test block while a report is built, then adjusts it before printing.
 * AddCyclicTestLines names the unit label and the day-duration value. ShowCyclicTestUnit later
 * finds both by those names and either switches them to hours or leaves them on days, so it throws
 * on a document that AddCyclicTestLines never filled.
 */
#include "reports/cyclic_test_lines.h"

#include "platform/dbase/dataset.h"

namespace reports {

namespace {

// These names are the only link between the two functions; renaming one here renames it on both
// sides.
const QString DurationField = QStringLiteral("QRDBText_Duree");
const QString UnitLabel = QStringLiteral("QRLabel_Unite");
constexpr double CaptionWidth = 40;
constexpr double ValueWidth = 30;

} // namespace

void AddCyclicTestLines(ReportSheet &sheet, double x, double y, dbase::Dataset &conditionRows)
{
    // The rows sit at y, y + Line, y + 2·Line and y + 3·Line, with one unit of gap between them.
    constexpr double Line = ReportSheet::LineHeight + 1;
    sheet.caption(QStringLiteral("Choix"), QStringLiteral("Choix durée en "),
                  {x, y, CaptionWidth, ReportSheet::LineHeight});
    sheet.heading(UnitLabel, QStringLiteral("jour"), {x + CaptionWidth, y, ValueWidth, ReportSheet::LineHeight})
        .font.setBold(false);
    sheet.caption(QStringLiteral("Duree"), QStringLiteral("Durée"),
                  {x, y + Line, CaptionWidth, ReportSheet::LineHeight});
    ReportElement &duration =
        sheet.value(QStringLiteral("TC_DUR_J"), {x + CaptionWidth, y + Line, ValueWidth, ReportSheet::LineHeight});
    duration.name = DurationField;
    sheet.captionAndValue(QStringLiteral("Heure début"), QStringLiteral("TC_DEBUT"), x, y + 2 * Line, CaptionWidth,
                          ValueWidth);
    sheet.captionAndValue(QStringLiteral("Asservi M/A total"), QStringLiteral("TC_ASS"), x, y + 3 * Line, CaptionWidth,
                          ValueWidth, false, &conditionRows);
}

void ShowCyclicTestUnit(ReportDocument &document, dbase::Dataset &rows)
{
    // An empty dataset, or any choice other than exactly "H", keeps days.
    const bool hours =
        rows.recordCount() > 0 && rows.fieldByName(QStringLiteral("TC_CHXJH")).asString() == QLatin1String("H");
    ReportElement *unit = document.element(UnitLabel);
    ReportElement *duration = document.element(DurationField);
    if (!unit || !duration)
        throw ReportError("the report has no cyclic test lines");
    unit->text = hours ? QStringLiteral("Heure") : QStringLiteral("jour");
    duration->fieldName = hours ? QStringLiteral("TC_DUR_H") : QStringLiteral("TC_DUR_J");
}

} // namespace reports
