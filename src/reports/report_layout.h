#pragma once

// The layout pass: runs a report document over its rows and fixes every page
// as a list of resolved items (texts read, handlers run, page numbers known).
// Pages are plain values, so one layout can be drawn any number of times on
// a printer, in the preview or into a PDF file.

#include "reports/report_document.h"

#include <QDate>
#include <QList>
#include <QMarginsF>
#include <QPageSize>

namespace reports {

struct PlacedItem {
    ElementKind kind = ElementKind::Label;
    QRectF rect; // millimetres from the top left corner of the printable area
    QString text;
    QFont font;
    Qt::Alignment alignment;
};

struct ReportPage {
    QList<PlacedItem> items;
};

// The pages of one report, with the page set-up they were laid out for.
struct ReportPages {
    QString title; // names the print job
    QPageSize pageSize{QPageSize::A4};
    QMarginsF margins;
    QList<ReportPage> pages;
};

// Lays the document out: moves its dataset through every row (leaving it at
// the end) and runs the band handlers. A report without a row and not
// printed when empty gives no page. Exceptions of the handlers and of the
// data layer go through.
ReportPages LayOut(const ReportDocument &document, const QString &title, const QDate &printDate);

// The text of a column as the report prints it.
QString FieldText(const QString &stored, bool masked);

} // namespace reports
