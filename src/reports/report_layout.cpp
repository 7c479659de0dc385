/*
 * Turns a ReportDocument into ReportPages. PageLayout wraps a Paginator that advances in steps:
 * opening the first page, one dataset row per step, then the summary and the last page. layOutPage
 * calls step until a page is appended or the layout ends, so callers can show pages while later
 * ones are still being laid out. The Paginator tracks the vertical position m_y on the current
 * page, starts a new page when a band would cross the footer line, and moves the document's
 * dataset cursor with first and next.
 */
#include "reports/report_layout.h"

#include "platform/dbase/dataset.h"
#include "platform/dbase/windows1252.h"
#include "platform/ui/program_locale.h"

namespace reports {

QString FieldText(const QString &stored, bool masked)
{
    // Unmasked text goes through dbase::ShownText; masked text becomes eight asterisks whatever
    // its length.
    if (!masked)
        return dbase::ShownText(stored);
    return stored.isEmpty() ? QString() : QStringLiteral("********");
}

class PageLayout::Paginator {
public:
    Paginator(const ReportDocument &document, const QString &title, const QDate &printDate)
        : m_document(document)
        , m_body(document.bodySize())
        , m_footer(document.band(BandKind::PageFooter))
        , m_detail(document.band(BandKind::Detail))
        , m_date(ui::ProgramLocale().toString(printDate, QLocale::ShortFormat))
    {
        m_out.title = title;
        m_out.pageSize = document.pageSize;
        m_out.margins = document.margins;
    }

    const ReportPages &pages() const { return m_out; }
    bool finished() const { return m_stage == Stage::Finished; }

    // One step of the layout: the first page's opening, one row, or the
    // end of the report.
    void step()
    {
        dbase::Dataset *rows = m_document.dataset;
        switch (m_stage) {
        case Stage::Start: {
            // No dataset counts as having rows (the detail prints once); a closed dataset counts
            // as empty.
            const bool hasRows = !rows || (rows->isActive() && rows->recordCount() > 0);
            // An empty report without printIfEmpty gets no pages, and layOutPage returns false at
            // once.
            if (!hasRows && !m_document.printIfEmpty) {
                m_stage = Stage::Finished;
                return;
            }
            startPage();
            if (m_detail && rows && hasRows) {
                rows->first();
                m_stage = Stage::Rows;
                return;
            }
            // Without a dataset the detail prints once; an empty dataset with printIfEmpty gives
            // pages of heading and summary only.
            if (m_detail && !rows)
                printDetail(*m_detail);
            finish();
            return;
        }
        case Stage::Rows:
            // eof is checked before printing, so the step after the last next() finishes the
            // report.
            if (rows->eof()) {
                finish();
                return;
            }
            printDetail(*m_detail);
            rows->next();
            return;
        case Stage::Finished:
            return;
        }
    }

private:
    enum class Stage { Start, Rows, Finished };

    const ReportDocument &m_document;
    ReportPages m_out; // the finished pages
    QSizeF m_body;
    const ReportBand *m_footer;
    const ReportBand *m_detail;
    QString m_date;
    Stage m_stage = Stage::Start;
    ReportPage m_page; // the page being laid out
    int m_pageNumber = 0;
    double m_y = 0;
    double m_heading = 0; // the height the repeated bands take at the top of a page
    // Whether the current page holds a band beyond the repeated heading, so
    // that a band taller than a page still prints instead of looping.
    bool m_pageHasBody = false;

    void finish()
    {
        if (const ReportBand *summary = m_document.band(BandKind::Summary))
            place(*summary);
        endPage();
        m_stage = Stage::Finished;
    }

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
        // With bottom 270, heading 18 and m_y 260, a 15 mm row ends at 275 > 270 and fits in 252,
        // so it moves whole to a new page. A row taller than a page is not moved here; place then
        // breaks it band by band.
        if (m_pageHasBody && !splits && m_y + rowHeight > bottom() && rowHeight <= pageRoom) {
            endPage();
            startPage();
        }
        place(detail);
        for (const ReportBand *child : m_document.bands(BandKind::SubDetail))
            place(*child);
    }

    // The footer line: a 277 mm body with a 10 mm footer gives 267.
    double bottom() const { return m_body.height() - (m_footer ? m_footer->height() : 0); }

    void startPage()
    {
        m_page = ReportPage{};
        ++m_pageNumber;
        m_y = 0;
        m_pageHasBody = false;
        if (const ReportBand *header = m_document.band(BandKind::PageHeader))
            draw(*header);
        // The page header and column header repeat on every page; the title prints on page 1 only.
        if (const ReportBand *title = m_document.band(BandKind::Title); title && m_pageNumber == 1)
            draw(*title);
        if (const ReportBand *columns = m_document.band(BandKind::ColumnHeader))
            draw(*columns);
        // Records the height of the repeated bands, so printDetail knows how much room a fresh
        // page offers.
        m_heading = m_y;
    }

    void endPage()
    {
        if (m_footer) {
            // The footer is drawn at the bottom whatever height the body reached.
            m_y = bottom();
            draw(*m_footer);
        }
        m_out.pages.append(std::move(m_page));
        m_page = ReportPage{};
    }

    // A body band: its handler runs once, then it goes where it fits.
    void place(const ReportBand &band)
    {
        // The handler runs before the band is measured, once per placement, even when the band
        // then moves to a new page.
        if (band.beforePrint)
            band.beforePrint();
        const bool overflows = m_y + band.height() > bottom();
        // A page breaks only if it already holds a body band, so a band taller than the page is
        // still drawn rather than looping over empty pages; forceNewPage is ignored for the first
        // body band on a page.
        if (m_pageHasBody && (overflows || band.forceNewPage)) {
            endPage();
            startPage();
        }
        draw(band);
        m_pageHasBody = true;
    }

    void draw(const ReportBand &band)
    {
        // The frame spans the full body width, whatever the band's elements cover.
        if (band.framed)
            m_page.items.append(
                PlacedItem{ElementKind::Frame, QRectF(0, m_y, m_body.width(), band.height()), {}, {}, {}});
        for (const auto &element : band.elements()) {
            if (!element->enabled)
                continue;
            // Element rectangles are relative to the band, so they are shifted by m_y into page
            // coordinates.
            m_page.items.append(PlacedItem{element->kind, element->rect.translated(0, m_y), textOf(*element),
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
            // The number counts the pages started in this layout, from 1.
            return element.text + QString::number(m_pageNumber);
        case ElementKind::Label:
        case ElementKind::Line:
        case ElementKind::Frame:
            break;
        }
        return element.text;
    }
};

PageLayout::PageLayout(const ReportDocument &document, const QString &title, const QDate &printDate)
    : m_paginator(std::make_unique<Paginator>(document, title, printDate))
{
}

PageLayout::~PageLayout() = default;

bool PageLayout::layOutPage()
{
    const qsizetype before = m_paginator->pages().pages.size();
    // Steps until a page is appended; row steps that fill no page keep the loop going.
    while (!m_paginator->finished() && m_paginator->pages().pages.size() == before)
        m_paginator->step();
    // False when the layout ended without a new page, as for an empty report or a call after the
    // end.
    return m_paginator->pages().pages.size() > before;
}

bool PageLayout::finished() const
{
    return m_paginator->finished();
}

const ReportPages &PageLayout::pages() const
{
    return m_paginator->pages();
}

ReportPages LayOut(const ReportDocument &document, const QString &title, const QDate &printDate)
{
    // Lays out every page in one call.
    PageLayout layout(document, title, printDate);
    while (layout.layOutPage()) {
    }
    return layout.pages();
}

} // namespace reports
