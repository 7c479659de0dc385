#include "reports/report_layout.h"

#include "platform/dbase/dataset.h"

#include <QLocale>

namespace reports {

QString FieldText(const QString &stored, bool masked)
{
    if (!masked)
        return stored;
    return stored.isEmpty() ? QString() : QStringLiteral("********");
}

namespace {

class Paginator {
public:
    Paginator(const ReportDocument &document, const QDate &printDate, ReportPages &out)
        : m_document(document)
        , m_out(out)
        , m_body(document.bodySize())
        , m_footer(document.band(BandKind::PageFooter))
        , m_date(QLocale().toString(printDate, QLocale::ShortFormat))
    {
    }

    void run()
    {
        const ReportBand *detail = m_document.band(BandKind::Detail);
        dbase::Dataset *rows = m_document.dataset;
        const bool hasRows = !rows || (rows->isActive() && rows->recordCount() > 0);
        if (!hasRows && !m_document.printIfEmpty)
            return;
        startPage();
        if (detail && !rows)
            printDetail(*detail);
        else if (detail && hasRows)
            for (rows->first(); !rows->eof(); rows->next())
                printDetail(*detail);
        if (const ReportBand *summary = m_document.band(BandKind::Summary))
            place(*summary);
        endPage();
    }

private:
    const ReportDocument &m_document;
    ReportPages &m_out;
    QSizeF m_body;
    const ReportBand *m_footer;
    QString m_date;
    double m_y = 0;
    double m_heading = 0; // the height the repeated bands take at the top of a page
    // Whether the current page holds a band beyond the repeated heading, so
    // that a band taller than a page still prints instead of looping.
    bool m_pageHasBody = false;

    void printDetail(const ReportBand &detail)
    {
        // A row and its sub-details stay on one page when they fit on one,
        // unless one of them asks for a page of its own.
        double rowHeight = detail.height();
        bool splits = false;
        for (const ReportBand *child : m_document.bands(BandKind::SubDetail)) {
            rowHeight += child->height();
            splits = splits || child->forceNewPage;
        }
        const double pageRoom = bottom() - m_heading;
        if (m_pageHasBody && !splits && m_y + rowHeight > bottom() && rowHeight <= pageRoom) {
            endPage();
            startPage();
        }
        place(detail);
        for (const ReportBand *child : m_document.bands(BandKind::SubDetail))
            place(*child);
    }

    double bottom() const { return m_body.height() - (m_footer ? m_footer->height() : 0); }

    void startPage()
    {
        m_out.pages.append(ReportPage{});
        m_y = 0;
        m_pageHasBody = false;
        if (const ReportBand *header = m_document.band(BandKind::PageHeader))
            draw(*header);
        if (const ReportBand *title = m_document.band(BandKind::Title); title && m_out.pages.size() == 1)
            draw(*title);
        if (const ReportBand *columns = m_document.band(BandKind::ColumnHeader))
            draw(*columns);
        m_heading = m_y;
    }

    void endPage()
    {
        if (m_footer) {
            m_y = bottom();
            draw(*m_footer);
        }
    }

    // A body band: its handler runs once, then it goes where it fits.
    void place(const ReportBand &band)
    {
        if (band.beforePrint)
            band.beforePrint();
        const bool overflows = m_y + band.height() > bottom();
        if (m_pageHasBody && (overflows || band.forceNewPage)) {
            endPage();
            startPage();
        }
        draw(band);
        m_pageHasBody = true;
    }

    void draw(const ReportBand &band)
    {
        ReportPage &page = m_out.pages.last();
        if (band.framed)
            page.items.append(
                PlacedItem{ElementKind::Frame, QRectF(0, m_y, m_body.width(), band.height()), {}, {}, {}});
        for (const auto &element : band.elements()) {
            if (!element->enabled)
                continue;
            page.items.append(PlacedItem{element->kind, element->rect.translated(0, m_y), textOf(*element),
                                         element->font, element->alignment});
        }
        m_y += band.height();
    }

    QString textOf(const ReportElement &element) const
    {
        switch (element.kind) {
        case ElementKind::DataField: {
            // A closed or empty dataset prints its fields blank.
            dbase::Dataset &rows = *element.dataset;
            if (!rows.isActive() || rows.recordCount() == 0)
                return {};
            return FieldText(rows.fieldByName(element.fieldName).asString(), element.masked);
        }
        case ElementKind::PrintDate:
            return element.text + m_date;
        case ElementKind::PageNumber:
            return element.text + QString::number(m_out.pages.size());
        case ElementKind::Label:
        case ElementKind::Line:
        case ElementKind::Frame:
            break;
        }
        return element.text;
    }
};

} // namespace

ReportPages LayOut(const ReportDocument &document, const QString &title, const QDate &printDate)
{
    ReportPages result;
    result.title = title;
    result.pageSize = document.pageSize;
    result.margins = document.margins;
    Paginator(document, printDate, result).run();
    return result;
}

} // namespace reports
