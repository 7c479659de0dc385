/*
 * Builds reports and runs them. A derived Report declares its page header and columns in its
 * ReportDocument, and Render, Print and Preview turn that document into pages. Each launch goes
 * through a ReportRun, which calls QuickRepBeforePrint when it is constructed and
 * QuickRepAfterPrint at most once: after the last page, when the run is destroyed, or when the
 * opening throws. ReportQueue chains reports for the preview. It makes each one when its turn
 * comes, lays it out a page per layOutPage call, and records any exception under the report's name
 * so the remaining reports still run.
 */
#include "reports/report.h"

#include "platform/dbase/query.h"
#include "platform/dbase/table.h"
#include "platform/ui/messages.h"
#include "reports/report_renderer.h"
#include "site/central_models.h"
#include "site/site_state.h"


namespace reports {

namespace {

// Height in millimetres of one caption row. A group caption sits one such height plus 1 mm above
// its columns' captions.
constexpr double ColumnCaptionHeight = 5;
// Inset on each side of a column so neighbouring texts do not touch; a 20 mm column gets a 19 mm
// wide caption and field, starting 0.5 mm in.
constexpr double CellPadding = 0.5;

// The font is taken by value, so the document's font stays unchanged and only the returned copy
// gets the new size and weight.
QFont Sized(QFont font, double points, bool bold)
{
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

// Must be called inside a catch block, because CurrentExceptionText reads the exception being
// handled; failures() rethrows each stored exception for this reason.
QString FailureLine(const QString &name)
{
    return name + QStringLiteral(" : ") + ui::CurrentExceptionText();
}

void OpenSiteQuery(dbase::Query &query, const QString &statement)
{
    // Both helpers use SiteDir, so they open whatever site is current when they are called.
    query.setDatabaseName(SiteDir);
    query.setSql(statement);
    query.open();
}

void OpenSiteTable(dbase::Table &table, const QString &fileName)
{
    table.setDatabaseName(SiteDir);
    // An empty file name keeps the table name the table already had.
    if (!fileName.isEmpty())
        table.setTableName(fileName);
    table.open();
}

QList<Column> SectorColumns(const QString &captionPrefix, const QString &fieldPrefix, const QString &group,
                            double width)
{
    QList<Column> columns;
    // Every column gets the same width and group, so addColumns prints one group caption across
    // all eight; width 10 gives an 80 mm group caption.
    for (int sector = 1; sector <= 8; ++sector)
        columns << Column{captionPrefix + QString::number(sector), fieldPrefix + QString::number(sector), width, false,
                          group};
    return columns;
}

Report::Report(QWidget *owner, const QString &title)
    : m_owner(owner)
    , m_title(title)
{
}

Report::~Report() = default;

ReportPages Report::Render(const QDate &printDate)
{
    // The run opens the data in its constructor, and its destructor closes them on return or when
    // an exception escapes the loop.
    ReportRun run(*this, printDate);
    // Each call lays out one more page; the body is empty on purpose.
    while (run.layOutPage()) {
    }
    // Returns a copy, since the run that holds the pages is destroyed here.
    return run.pages();
}

bool Report::Print()
{
    return CurrentReportOutput().print(Render());
}

// A report without a page has nothing to show: the user is told so rather
// than left with a button that seems to do nothing.
void Report::Preview()
{
    ReportQueue queue;
    queue.setTitle(m_title);
    // Added as a caller-made entry, so the queue never deletes this report; the preview then
    // drives the queue's layOutPage.
    queue.add(*this);
    CurrentReportOutput().preview(queue, m_owner);
    // The first failure is rethrown after the preview closes, so the empty-report message below
    // only shows for a layout that did not fail.
    queue.rethrowFailure();
    // finished() excludes a preview closed before the layout ended, where zero pages means not
    // laid out yet rather than empty.
    if (queue.finished() && PageCount(queue.pages()) == 0)
        ui::ShowMessage(ui::MessageKind::Information, NothingToPreviewText);
}

ReportBand &Report::addPageHeader(const QString &dateText, const PageMarker &marker, double height)
{
    // All rectangles are millimetres from the band's top. With an A4 body width of 190, the date
    // spans 0 to 95 and the marker 95 to 190 in the first 5 mm. The title runs from 6 to 14 and
    // the rule sits at 15, so HeadingHeight 18 leaves 3 mm below it.
    const double width = m_document.bodySize().width();
    ReportBand &header = m_document.addBand(BandKind::PageHeader, QStringLiteral("PageHeaderBand"), height);
    header.printDate(QStringLiteral("QRSysData_Date"), {0, 0, width / 2, 5}, dateText);
    // With counter set, the layout prints marker.text followed by the page number; without it, the
    // text alone.
    ReportElement &page =
        marker.counter ? header.pageNumber(QStringLiteral("QRSysData_Page"), {width / 2, 0, width / 2, 5}, marker.text)
                       : header.label(QStringLiteral("QRLabel_Page"), {width / 2, 0, width / 2, 5}, marker.text);
    page.alignment = Qt::AlignRight | Qt::AlignVCenter;
    ReportElement &title = header.label(QStringLiteral("QRLabel_Titre"), {0, 6, width, 8}, m_title);
    title.font = Sized(m_document.font, 14, true);
    title.alignment = Qt::AlignCenter;
    header.line(QStringLiteral("QRShape_Titre"), {0, 15, width, 0});
    return header;
}

ReportBand &Report::addColumns(dbase::Dataset &dataset, double captionTop, const QList<Column> &columns,
                               double detailHeight)
{
    // addPageHeader must be called first. Calling addColumns twice throws from addBand, because a
    // second Detail band is refused.
    ReportBand *header = m_document.band(BandKind::PageHeader);
    if (!header)
        throw ReportError("the columns' captions go into the page header");
    // Setting the document's dataset makes the detail band print once per row.
    m_document.dataset = &dataset;
    ReportBand &detail = m_document.addBand(BandKind::Detail, QStringLiteral("DetailBand"), detailHeight);
    detail.framed = true;
    const QFont captionFont = Sized(m_document.font, 9, true);
    double x = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const Column &column = columns.at(i);
        // A group opens at the first column, or where the group differs from the previous
        // column's, so columns of one group that are not adjacent get separate group captions.
        const bool opensGroup = !column.group.isEmpty() && (i == 0 || columns.at(i - 1).group != column.group);
        if (opensGroup) {
            double groupWidth = 0;
            // Sums the widths of the adjacent run: three 10 mm columns of one group give a 30 mm
            // group caption.
            for (qsizetype k = i; k < columns.size() && columns.at(k).group == column.group; ++k)
                groupWidth += columns.at(k).width;
            ReportElement &group =
                header->label(QStringLiteral("QRLabel_Groupe_") + column.fieldName,
                              {x, captionTop - ColumnCaptionHeight - 1, groupWidth, ColumnCaptionHeight}, column.group);
            group.font = captionFont;
            group.alignment = Qt::AlignCenter;
        }
        header
            ->label(QStringLiteral("QRLabel_") + column.fieldName,
                    {x + CellPadding, captionTop, column.width - 2 * CellPadding, ColumnCaptionHeight}, column.caption)
            .font = captionFont;
        detail
            .field(QStringLiteral("QRDBText_") + column.fieldName,
                   {x + CellPadding, 0, column.width - 2 * CellPadding, detailHeight}, dataset, column.fieldName,
                   column.masked)
            .font = Sized(m_document.font, column.valuePoints, false);
        // x advances by the full width, padding included, so the columns abut.
        x += column.width;
    }
    return detail;
}

void Report::showColumn(const QString &fieldName, bool printed)
{
    // setEnabled throws ReportError if either element is missing, such as a field not added
    // through addColumns.
    m_document.setEnabled(QStringLiteral("QRLabel_") + fieldName, printed);
    m_document.setEnabled(QStringLiteral("QRDBText_") + fieldName, printed);
}

void Report::showSectorsFiveToEight(const QStringList &prefixes)
{
    // Needs the sector columns added first, or showColumn throws for the missing elements.
    const bool eightSectors = IsLargeModel(ModelCode);
    for (const QString &prefix : prefixes)
        for (int sector = 5; sector <= 8; ++sector)
            showColumn(prefix + QString::number(sector), eightSectors);
}

// The data are closed again whatever happens, so that no table stays open
// behind the next form.
ReportRun::ReportRun(Report &report, const QDate &printDate)
    : m_report(report)
    , m_layout(report.m_document, report.m_title, printDate)
{
    // A constructor that throws never runs the destructor, so the data must be closed here before
    // the exception goes on.
    try {
        m_report.QuickRepBeforePrint();
    } catch (...) {
        closeData();
        throw;
    }
}

ReportRun::~ReportRun()
{
    // Closes the data when the run is dropped before the layout finished; otherwise closeData
    // returns at once.
    closeData();
}

bool ReportRun::layOutPage()
{
    const bool laidOut = m_layout.layOutPage();
    // Closes as soon as the last page is done, so the data do not stay open while the preview lays
    // out later reports.
    if (m_layout.finished())
        closeData();
    return laidOut;
}

void ReportRun::closeData()
{
    // m_dataOpen makes QuickRepAfterPrint run at most once across layOutPage, the constructor's
    // failure path and the destructor.
    if (!m_dataOpen)
        return;
    m_dataOpen = false;
    m_report.QuickRepAfterPrint();
}

ReportQueue::ReportQueue(const QDate &printDate)
    : m_printDate(printDate)
{
}

ReportQueue::~ReportQueue()
{
    dropCurrent();
}

void ReportQueue::add(const QString &name, std::function<std::unique_ptr<Report>()> make)
{
    m_waiting.append({name, std::move(make), nullptr});
}

void ReportQueue::add(Report &report)
{
    // An entry with a report pointer and an empty make; startNext uses the pointer and never calls
    // make.
    m_waiting.append({report.title(), {}, &report});
}

bool ReportQueue::layOutPage()
{
    // Loops so that a report yielding no page, or failing, moves on to the next instead of ending
    // the queue; returns as soon as one page has been added.
    while (m_run || startNext()) {
        try {
            const bool laidOut = m_run->layOutPage();
            // A finished report's pages move to m_done and its run is dropped before returning, so
            // its data close right after its last page.
            if (m_run->finished()) {
                m_done.append(m_run->pages());
                dropCurrent();
            }
            if (laidOut)
                return true;
        } catch (...) {
            // The failing report's pages are never copied to m_done, so they leave the preview.
            m_failures.append({m_name, std::current_exception()});
            dropCurrent();
        }
    }
    return false;
}

QList<ReportPages> ReportQueue::pages() const
{
    QList<ReportPages> reports = m_done;
    // Includes the report in progress so the preview shows its pages as they come.
    if (m_run)
        reports.append(m_run->pages());
    return reports;
}

bool ReportQueue::finished() const
{
    return !m_run && m_waiting.isEmpty();
}

QStringList ReportQueue::failures() const
{
    QStringList lines;
    for (const Failure &failure : m_failures) {
        try {
            // Rethrows so that FailureLine can read the exception as the one being handled.
            std::rethrow_exception(failure.error);
        } catch (...) {
            lines << FailureLine(failure.name);
        }
    }
    return lines;
}

void ReportQueue::rethrowFailure() const
{
    if (!m_failures.isEmpty())
        std::rethrow_exception(m_failures.first().error);
}

bool ReportQueue::startNext()
{
    while (!m_waiting.isEmpty()) {
        // takeFirst removes the entry before it is tried, so a failing entry is never retried.
        const Entry entry = m_waiting.takeFirst();
        m_name = entry.name;
        try {
            Report *report = entry.report;
            if (!report) {
                // Either make or ReportRun's constructor (through QuickRepBeforePrint) may throw;
                // both land in the catch below.
                m_owned = entry.make();
                report = m_owned.get();
            }
            m_run = std::make_unique<ReportRun>(*report, m_printDate);
            return true;
        } catch (...) {
            m_failures.append({m_name, std::current_exception()});
            dropCurrent();
        }
    }
    return false;
}

// The run closes the report's data before the report goes.
void ReportQueue::dropCurrent()
{
    // The run's destructor calls QuickRepAfterPrint on the report, so the run must go before the
    // owned report it refers to.
    m_run.reset();
    m_owned.reset();
}

} // namespace reports
