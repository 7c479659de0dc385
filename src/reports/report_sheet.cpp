/*
 * Builds the labels and fields of a settings sheet on one band. Each placer adds the element
 * through the band, names it after its caption or column, and passes it through sized, so a type
 * size set with setPointSize applies to everything placed after it but not before. The paired
 * placers lay a caption and its value out side by side or stacked, each m_lineHeight high, so
 * setLineHeight must come before the placements it should change.
 */
#include "reports/report_sheet.h"

namespace reports {

ReportSheet::ReportSheet(ReportBand &band, dbase::Dataset &dataset, bool boldCaptions)
    : m_band(band)
    , m_dataset(dataset)
    , m_boldCaptions(boldCaptions)
{
}

ReportElement &ReportSheet::caption(const QString &name, const QString &text, const QRectF &rect)
{
    ReportElement &label = sized(m_band.label(QStringLiteral("QRLabel_") + name, rect, text));
    label.font.setBold(m_boldCaptions);
    return label;
}

ReportElement &ReportSheet::value(const QString &field, const QRectF &rect, bool masked, dbase::Dataset *dataset)
{
    return sized(
        m_band.field(QStringLiteral("QRDBText_") + field, rect, dataset ? *dataset : m_dataset, field, masked));
}

void ReportSheet::captionAndValue(const QString &text, const QString &field, double x, double y, double captionWidth,
                                  double valueWidth, bool masked, dbase::Dataset *dataset)
{
    caption(field, text, {x, y, captionWidth, m_lineHeight});
    value(field, {x + captionWidth, y, valueWidth, m_lineHeight}, masked, dataset);
}

void ReportSheet::captionOverValue(const QString &text, const QString &field, double x, double y, double width,
                                   dbase::Dataset *dataset)
{
    caption(field, text, {x, y, width, m_lineHeight});
    value(field, {x, y + m_lineHeight, width, m_lineHeight}, false, dataset);
}

ReportElement &ReportSheet::heading(const QString &name, const QString &text, const QRectF &rect)
{
    ReportElement &label = sized(m_band.label(name, rect, text));
    label.font.setBold(true);
    return label;
}

ReportElement &ReportSheet::sized(ReportElement &element) const
{
    // A size of zero, the default, keeps the font the band gave the element.
    if (m_points > 0)
        element.font.setPointSizeF(m_points);
    return element;
}

} // namespace reports
