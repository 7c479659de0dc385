#pragma once

// The base of every report: one launch opens the report's data, lays the
// document out, closes the data and hands the pages to the printer or the
// preview. A report class declares its bands in its constructor and its data
// opening and closing in QuickRepBeforePrint and QuickRepAfterPrint.

#include "reports/report_document.h"
#include "reports/report_layout.h"

#include "reports/report_renderer.h"

#include <QDate>
#include <QList>

#include <exception>
#include <functional>
#include <memory>

class QWidget;

namespace dbase {
class Query;
class Table;
} // namespace dbase

namespace reports {

// What "Prévisualiser" says of a report that has no page to show.
inline const QString NothingToPreviewText = QStringLiteral("Aucune page à prévisualiser : l'état est vide.");

// The line that tells a report's failure, while its exception is handled:
// the report's name and what went wrong ("Codes : reason").
QString FailureLine(const QString &name);

// Opens a query over a table of the open site with its one statement.
void OpenSiteQuery(dbase::Query &query, const QString &statement);
// Opens a table of the open site, with the file chosen first when given.
void OpenSiteTable(dbase::Table &table, const QString &fileName = {});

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
    // A caption printed over the run of neighbouring columns sharing it.
    QString group = {};
    double valuePoints = 9; // smaller for the long texts of narrow columns
};

// The columns of sectors 1 to 8 under one group caption: captions
// `captionPrefix` 1 to 8 over the fields `fieldPrefix` 1 to 8.
QList<Column> SectorColumns(const QString &captionPrefix, const QString &fieldPrefix, const QString &group,
                            double width);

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
    // Shows the pages in the preview as they are laid out; returns when it
    // closes. A failure of the layout goes through once it is closed.
    void Preview();

protected:
    friend class ReportRun;

    virtual void QuickRepBeforePrint() = 0;
    virtual void QuickRepAfterPrint() = 0;

    // The page header shared by every report: the print date at the top
    // left ("Impression du " or "Impression de " before the date), the title
    // in 14-point bold over a rule, the page marker at the top right. Column
    // captions go under the rule when the band is taller than the heading.
    ReportBand &addPageHeader(const QString &dateText, const PageMarker &marker, double height = HeadingHeight);
    // The captions in the page header at `captionTop` (9-point bold) and the
    // fields in a framed 9-point detail band of the given height.
    // A group's caption goes over its columns, one caption height higher.
    ReportBand &addColumns(dbase::Dataset &dataset, double captionTop, const QList<Column> &columns,
                           double detailHeight = 6);

    // Prints or leaves blank a field's caption ("QRLabel_" and the field's
    // name) and its value ("QRDBText_" and the name).
    void showColumn(const QString &fieldName, bool printed);
    // The captions and values of sectors 5 to 8 of each prefix ("S" for
    // S5 to S8) print for the eight-sector centrals only.
    void showSectorsFiveToEight(const QStringList &prefixes);

    static constexpr double HeadingHeight = 18;
    // A page header with column captions under the heading, and one with a
    // group caption over them as well.
    static constexpr double CaptionTop = 19;
    static constexpr double GroupedCaptionTop = 25;
    static constexpr double CaptionedHeaderHeight = 25;
    static constexpr double GroupedHeaderHeight = 31;

private:
    QWidget *m_owner;
    QString m_title;
    ReportDocument m_document;
};

// One launch of a report laid out a page at a time: its data are opened at
// the start and closed after the last page, or when the run is dropped
// before it (also after a failure, which goes through).
class ReportRun {
public:
    ReportRun(Report &report, const QDate &printDate);
    ~ReportRun();
    ReportRun(const ReportRun &) = delete;
    ReportRun &operator=(const ReportRun &) = delete;

    // Lays out up to the end of the next page; false when none was left.
    bool layOutPage();
    bool finished() const { return m_layout.finished(); }
    const ReportPages &pages() const { return m_layout.pages(); }

private:
    Report &m_report;
    bool m_dataOpen = true;
    PageLayout m_layout;

    void closeData();
};

// Reports laid out one after another, a page at a time, for the preview.
// Each is made when its turn comes and its data are open only while it is
// laid out. A report that fails is left out, pages and all, and its failure
// kept for the caller to tell once the preview is closed.
class ReportQueue final : public PageSource {
public:
    explicit ReportQueue(const QDate &printDate = QDate::currentDate());
    ~ReportQueue() override;

    // The preview's title: a report's own, or one that names the list.
    void setTitle(const QString &title) { m_title = title; }
    QString title() const override { return m_title; }

    // A report to make when its turn comes, `name` naming its failure.
    void add(const QString &name, std::function<std::unique_ptr<Report>()> make);
    // A report made by the caller, which must outlive the queue.
    void add(Report &report);

    bool layOutPage() override;
    QList<ReportPages> pages() const override;
    bool finished() const;

    // One line per report that failed: its name and what went wrong.
    QStringList failures() const;
    // Throws the first failure again, for a caller that tells it itself.
    void rethrowFailure() const;

private:
    struct Entry {
        QString name;
        std::function<std::unique_ptr<Report>()> make;
        Report *report = nullptr; // made by the caller
    };
    struct Failure {
        QString name;
        std::exception_ptr error;
    };

    QDate m_printDate;
    QString m_title;
    QList<Entry> m_waiting;
    QList<ReportPages> m_done;
    QList<Failure> m_failures;
    // The report being laid out, with its run; the run goes first.
    QString m_name;
    std::unique_ptr<Report> m_owned;
    std::unique_ptr<ReportRun> m_run;

    bool startNext();
    void dropCurrent();
};

} // namespace reports
