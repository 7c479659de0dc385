/*
 * Turns plain text lines into report pages, then prints or previews them. Tabs are expanded, and
 * each line is broken into pieces that fit the body width. PointMetrics measures the pieces at 72
 * dots an inch, so a width in points converts to millimetres the same way on any screen. The
 * pieces stack down the page at a fixed line height, and a new page starts when the next piece
 * would pass the body's bottom. PrintTextLog sends the pages to the current output: the printer
 * when there is one, otherwise a preview if the user agrees.
 */
#include "reports/text_log_report.h"

#include "platform/dbase/user_error.h"
#include "platform/ui/messages.h"
#include "reports/report_renderer.h"

#include <QFontMetricsF>
#include <QImage>

#include <optional>

namespace reports {

namespace {

constexpr double MmPerPoint = 25.4 / 72;
constexpr double LineSpacing = 1.2; // a line's height, in font sizes
constexpr int TabWidth = 8;
constexpr int DotsPerMetreAt72Dpi = 2835; // 72 dots an inch

// Measures texts in points, whatever the screen.
class PointMetrics {
public:
    explicit PointMetrics(const QFont &font)
        : m_device(1, 1, QImage::Format_Mono)
    {
        m_device.setDotsPerMeterX(DotsPerMetreAt72Dpi);
        m_device.setDotsPerMeterY(DotsPerMetreAt72Dpi);
        // The metrics are emplaced only after the image's resolution is set, so they measure at 72
        // dots an inch, where one unit is one point.
        m_metrics.emplace(font, &m_device);
    }
    double widthMm(const QString &text) const { return m_metrics->horizontalAdvance(text) * MmPerPoint; }

private:
    QImage m_device;
    std::optional<QFontMetricsF> m_metrics;
};

QString ExpandTabs(const QString &line)
{
    QString expanded;
    for (const QChar c : line) {
        if (c == QLatin1Char('\t'))
            expanded += QString(TabWidth - expanded.size() % TabWidth, QLatin1Char(' '));
        else
            expanded += c;
    }
    return expanded;
}

// The printed lines of one log line: broken after the last space that
// fits, or within a word too long for the page.
QStringList FitToWidth(const QString &line, const PointMetrics &metrics, double widthMm)
{
    QStringList pieces;
    QString rest = ExpandTabs(line);
    // A single character wider than the page is left whole on its own line, so the loop always
    // ends.
    while (metrics.widthMm(rest) > widthMm && rest.size() > 1) {
        qsizetype fits = 1;
        // fits starts at 1, so each pass removes at least one character even when nothing fits.
        while (fits < rest.size() && metrics.widthMm(rest.left(fits + 1)) <= widthMm)
            ++fits;
        // Looks for the last space within the fitting prefix and keeps that space at the end of
        // the piece. When only a space at index 0 is found, the cut falls at fits instead, in the
        // middle of a word.
        const qsizetype space = rest.lastIndexOf(QLatin1Char(' '), fits - 1);
        const qsizetype cut = space > 0 ? space + 1 : fits;
        pieces << rest.left(cut);
        rest = rest.mid(cut);
    }
    pieces << rest;
    return pieces;
}

} // namespace

ReportPages TextLogPages(const QString &title, const QStringList &lines, const QFont &font)
{
    // A default document gives the page size, the margins, the body size and the fallback type
    // size.
    const ReportDocument layout;
    ReportPages report;
    report.title = title;
    report.pageSize = layout.pageSize;
    report.margins = layout.margins;
    if (lines.isEmpty())
        return report;
    const QSizeF body = layout.bodySize();
    const PointMetrics metrics(font);
    // A font set in pixels has no point size, so the default document's size sets the spacing
    // instead.
    const double pointSize = font.pointSizeF() > 0 ? font.pointSizeF() : layout.font.pointSizeF();
    // Example: 10 points give 10 × 25.4 / 72 × 1.2 ≈ 4.23 mm a line.
    const double lineHeight = pointSize * MmPerPoint * LineSpacing;
    ReportPage page;
    double top = 0;
    for (const QString &line : lines) {
        for (const QString &piece : FitToWidth(line, metrics, body.width())) {
            // A non-empty page is closed first. A line taller than the body still goes onto the
            // page it starts, rather than leaving an empty page behind.
            if (top + lineHeight > body.height() && !page.items.isEmpty()) {
                report.pages << page;
                page = {};
                top = 0;
            }
            page.items << PlacedItem{ElementKind::Label, QRectF(0, top, body.width(), lineHeight), piece, font,
                                     Qt::AlignLeft | Qt::AlignVCenter};
            top += lineHeight;
        }
    }
    // lines is not empty here and each line gives at least one piece, so this last page holds at
    // least one item.
    report.pages << page;
    return report;
}

void PrintTextLog(QWidget *owner, const QString &title, const QStringList &lines, const QFont &font)
{
    const ReportPages pages = TextLogPages(title, lines, font);
    ReportOutput &output = CurrentReportOutput();
    if (output.hasPrinter()) {
        // A refused print job becomes a UserError for the caller to report.
        if (!output.print(pages))
            throw UserError(QStringLiteral("Impression impossible : l'imprimante a refusé l'impression."));
        return;
    }
    // Without a printer, the user may preview the log instead; the preview returns when it is
    // closed.
    if (ui::ConfirmBox(QStringLiteral("Aucune imprimante n'est installée.\nPrévisualiser le relevé ?"))) {
        LaidOutPages laidOut({pages});
        output.preview(laidOut, owner);
    }
}

} // namespace reports
