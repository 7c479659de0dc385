#include "reports/report.h"

#include "reports/report_renderer.h"

#include <QScopeGuard>

namespace reports {

namespace {

constexpr double ColumnCaptionHeight = 5;
constexpr double CellPadding = 1;

QFont Sized(QFont font, double points, bool bold)
{
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

Report::Report(QWidget *owner, const QString &title)
    : m_owner(owner)
    , m_title(title)
{
}

Report::~Report() = default;

ReportPages Report::Render(const QDate &printDate)
{
    // The data is closed again whatever happens, so that no table stays
    // open behind the next form.
    const auto closeData = qScopeGuard([this] { QuickRepAfterPrint(); });
    QuickRepBeforePrint();
    return LayOut(m_document, m_title, printDate);
}

bool Report::Print()
{
    return CurrentReportOutput().print(Render());
}

void Report::Preview()
{
    CurrentReportOutput().preview({Render()}, m_owner);
}

ReportBand &Report::addPageHeader(const QString &dateText, const PageMarker &marker, double height)
{
    const double width = m_document.bodySize().width();
    ReportBand &header = m_document.addBand(BandKind::PageHeader, QStringLiteral("PageHeaderBand"), height);
    header.printDate(QStringLiteral("QRSysData_Date"), {0, 0, width / 2, 5}, dateText);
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
    ReportBand *header = m_document.band(BandKind::PageHeader);
    if (!header)
        throw ReportError("the columns' captions go into the page header");
    m_document.dataset = &dataset;
    ReportBand &detail = m_document.addBand(BandKind::Detail, QStringLiteral("DetailBand"), detailHeight);
    detail.framed = true;
    const QFont captionFont = Sized(m_document.font, 9, true);
    const QFont valueFont = Sized(m_document.font, 9, false);
    double x = 0;
    for (const Column &column : columns) {
        header
            ->label(QStringLiteral("QRLabel_") + column.fieldName,
                    {x + CellPadding, captionTop, column.width - 2 * CellPadding, ColumnCaptionHeight}, column.caption)
            .font = captionFont;
        detail
            .field(QStringLiteral("QRDBText_") + column.fieldName,
                   {x + CellPadding, 0, column.width - 2 * CellPadding, detailHeight}, dataset, column.fieldName,
                   column.masked)
            .font = valueFont;
        x += column.width;
    }
    return detail;
}

} // namespace reports
