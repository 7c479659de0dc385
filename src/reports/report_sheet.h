#pragma once

// Places captions and the fields of one dataset on a band: the settings
// sheets that print one row, and the blocks that print a row as a form.

#include "reports/report_document.h"

namespace reports {

class ReportSheet {
public:
    static constexpr double LineHeight = 5;

    ReportSheet(ReportBand &band, dbase::Dataset &dataset, bool boldCaptions = true);

    ReportBand &band() { return m_band; }
    // The type size of what the sheet places from now on (the band's own
    // until set).
    void setPointSize(double points) { m_points = points; }
    // The height of the lines the sheet places from now on (LineHeight
    // until set): taller where a value may wrap on two lines.
    void setLineHeight(double height) { m_lineHeight = height; }
    double lineHeight() const { return m_lineHeight; }

    // A caption named "QRLabel_" and `name`.
    ReportElement &caption(const QString &name, const QString &text, const QRectF &rect);
    // The field named "QRDBText_" and its column's name, of the sheet's
    // dataset or of another one.
    ReportElement &value(const QString &field, const QRectF &rect, bool masked = false,
                         dbase::Dataset *dataset = nullptr);
    // A caption with its field to its right, both one line high.
    void captionAndValue(const QString &text, const QString &field, double x, double y, double captionWidth,
                         double valueWidth, bool masked = false, dbase::Dataset *dataset = nullptr);
    // A caption with its field under it.
    void captionOverValue(const QString &text, const QString &field, double x, double y, double width,
                          dbase::Dataset *dataset = nullptr);
    // A bold text of its own name, such as the heading of a block.
    ReportElement &heading(const QString &name, const QString &text, const QRectF &rect);

private:
    ReportBand &m_band;
    dbase::Dataset &m_dataset;
    bool m_boldCaptions;
    double m_points = 0;
    double m_lineHeight = LineHeight;

    ReportElement &sized(ReportElement &element) const;
};

} // namespace reports
