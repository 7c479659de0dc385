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

#include <memory>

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

// The same layout a page at a time, so that the first pages can be shown
// while the others are still to come. The document and its dataset must
// outlive it and stay on the row it left them at between two pages.
class PageLayout {
public:
    PageLayout(const ReportDocument &document, const QString &title, const QDate &printDate);
    ~PageLayout();
    PageLayout(const PageLayout &) = delete;
    PageLayout &operator=(const PageLayout &) = delete;

    // Lays out up to the end of the next page; false when no page was left
    // to finish. Exceptions of the handlers and of the data layer go
    // through.
    bool layOutPage();
    bool finished() const;
    // The pages finished so far, all of them once the layout is finished.
    const ReportPages &pages() const;

private:
    class Paginator;
    std::unique_ptr<Paginator> m_paginator;
};

// The text of a column as the report prints it: a control character by its
// code ("<0x05>"), a masked code as asterisks.
QString FieldText(const QString &stored, bool masked);

} // namespace reports
