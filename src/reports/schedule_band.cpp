/*
 * Builds the weekly schedule band and the framed name block that head the row reports. The
 * schedule band splits the body width into two halves. Each half has its own caption row and
 * StepsPerSide step lines, and its element names carry the suffix 1 or 2 or the step number so
 * that no two names clash. Column x values are measured from the left of their half, and
 * everything sits 1 below the band's top.
 */
#include "reports/schedule_band.h"

#include "site/weekly_schedule.h"

namespace reports {

namespace {

constexpr double StepLine = 4.5;
constexpr double CaptionLine = 5;
// The first half prints steps 1 to StepsPerSide, and the second half prints the rest.
constexpr int StepsPerSide = ScheduleStepCount / 2;

struct ScheduleColumn {
    double x; // from the left of its half
    double width;
};
// The columns sit edge to edge: each x is the previous x plus its width (2+12=14, 14+28=42,
// 42+26=68), so a half's columns end at 86.
constexpr ScheduleColumn StepColumn{2, 12};
constexpr ScheduleColumn DayColumn{14, 28};
constexpr ScheduleColumn StateColumn{42, 26};
constexpr ScheduleColumn TimeColumn{68, 18};

} // namespace

ReportBand &AddScheduleBand(ReportDocument &document, dbase::Dataset &rows, const QString &stateCaption)
{
    // Height is one caption line, StepsPerSide step lines and 2 to spare; with ten steps a side
    // that is 5 + 45 + 2 = 52.
    ReportBand &band = document.addBand(BandKind::SubDetail, QStringLiteral("ChildBand_Horaire"),
                                        CaptionLine + StepsPerSide * StepLine + 2);
    const double half = document.bodySize().width() / 2;
    QFont captionFont = document.font;
    captionFont.setPointSize(9);
    captionFont.setBold(true);
    QFont valueFont = captionFont;
    valueFont.setBold(false);
    for (int side = 0; side < 2; ++side) {
        const double left = side * half;
        const QString suffix = QString::number(side + 1);
        const auto caption = [&](const QString &name, const ScheduleColumn &column, const QString &text) {
            band.label(QStringLiteral("QRLabel_") + name + suffix, {left + column.x, 1, column.width, CaptionLine},
                       text)
                .font = captionFont;
        };
        caption(QStringLiteral("Pas"), StepColumn, QStringLiteral("Pas"));
        caption(QStringLiteral("Jour"), DayColumn, QStringLiteral("Jour"));
        caption(QStringLiteral("Etat"), StateColumn, stateCaption);
        caption(QStringLiteral("Heure"), TimeColumn, QStringLiteral("Heure"));
        for (int line = 0; line < StepsPerSide; ++line) {
            const int step = side * StepsPerSide + line + 1;
            const double top = 1 + CaptionLine + line * StepLine;
            const auto value = [&](const QString &field, const ScheduleColumn &column) {
                band.field(QStringLiteral("QRDBText_") + field, {left + column.x, top, column.width, StepLine}, rows,
                           field)
                    .font = valueFont;
            };
            // The step number is a fixed label padded to two digits (step 7 prints 07). Its name
            // carries the same padded number, so it is unique across both halves.
            band.label(QStringLiteral("QRLabel_Pas%1").arg(step, 2, 10, QLatin1Char('0')),
                       {left + StepColumn.x, top, StepColumn.width, StepLine},
                       QStringLiteral("%1").arg(step, 2, 10, QLatin1Char('0')))
                .font = valueFont;
            value(StepDayField(step), DayColumn);
            value(StepStateField(step), StateColumn);
            value(StepTimeField(step), TimeColumn);
        }
    }
    return band;
}

ReportSheet AddNamedRowBlock(ReportDocument &document, dbase::Dataset &rows, const QString &nameField,
                             const QString &validField)
{
    constexpr double Line = ReportSheet::LineHeight;
    // The band is two lines plus 2 high: the name fills the first line, and the Valide caption and
    // its value stack over both lines.
    ReportBand &detail = document.addBand(BandKind::Detail, QStringLiteral("DetailBand"), 2 * Line + 2);
    detail.framed = true;
    ReportSheet sheet(detail, rows);
    sheet.setPointSize(9);
    ReportElement &name = sheet.value(nameField, {2, 1, 58, Line});
    name.font.setBold(true);
    name.font.setUnderline(true);
    // The caption sits at y 1 and its value one line lower, to the right of the 58-wide name,
    // which ends at x 60.
    sheet.captionOverValue(QStringLiteral("Valide"), validField, 70, 1, 25);
    // Returned by value, the sheet stays bound to the document's band and rows at 9 points, so
    // callers can go on placing captions on it.
    return sheet;
}

} // namespace reports
