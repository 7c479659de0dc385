#pragma once

// The base of every report: one launch opens the report's data, lays the
// document out, closes the data and hands the pages to the printer or the
// preview. A report class declares its bands in its constructor and its data
// opening and closing in QuickRepBeforePrint and QuickRepAfterPrint.

#include "reports/report_document.h"
#include "reports/report_layout.h"

#include <QDate>
#include <QList>

class QWidget;

namespace reports {

// What the top right corner of every page shows.
struct PageMarker {
    QString text;        // a fixed text, or the text before the counter
    bool counter = true; // followed by the page number
};

// One column of a tabular report: its caption in the page header and its
// field in the detail band, side by side from the left in this order.
struct Column {
    QString caption;
    QString fieldName;
    double width; // millimetres
    bool masked = false;
};

class Report {
public:
    Report(QWidget *owner, const QString &title);
    virtual ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    QString title() const { return m_title; }
    ReportDocument &document() { return m_document; }

    // Opens the data, lays the pages out and closes the data again, also
    // when the layout fails; the failure then goes through.
    ReportPages Render(const QDate &printDate = QDate::currentDate());
    // Renders and prints on the default printer; false when the printer
    // refused the job.
    bool Print();
    // Renders and shows the pages in the preview; returns when it closes.
    void Preview();

protected:
    virtual void QuickRepBeforePrint() = 0;
    virtual void QuickRepAfterPrint() = 0;

    // The page header shared by every report: the print date at the top
    // left ("Impression du " or "Impression de " before the date), the title
    // in 14-point bold over a rule, the page marker at the top right. Column
    // captions go under the rule when the band is taller than the heading.
    ReportBand &addPageHeader(const QString &dateText, const PageMarker &marker, double height = HeadingHeight);
    // The captions in the page header at `captionTop` (9-point bold) and the
    // fields in a framed 9-point detail band of the given height.
    ReportBand &addColumns(dbase::Dataset &dataset, double captionTop, const QList<Column> &columns,
                           double detailHeight = 6);

    static constexpr double HeadingHeight = 18;

private:
    QWidget *m_owner;
    QString m_title;
    ReportDocument m_document;
};

} // namespace reports
