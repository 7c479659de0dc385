#pragma once

// Checks shared by the report tests: a report rendered into a PDF, the
// lines of its pages as poppler lays them out, and the items that would not
// fit their place on the page.

#include "reports/pdf_reader.h"

#include "reports/report.h"
#include "reports/report_renderer.h"

#include <QFontMetricsF>
#include <QPdfWriter>

inline const QDate PrintDay(2026, 12, 14);

// The report's pages, written into `name` in the folder; the path, or an
// empty text when nothing was written (a report without a page).
inline QString RenderPdf(reports::Report &report, const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    return reports::WritePdf(report.Render(PrintDay), path) ? path : QString();
}

// Every line of a page's text that holds `text`, blanks between the words
// made single (and the line's leading blanks dropped).
inline QStringList LinesWith(const QString &pageText, const QString &text)
{
    QStringList lines;
    for (const QString &line : pageText.split(QLatin1Char('\n')))
        if (line.contains(text))
            lines << line.simplified();
    return lines;
}

// The texts of all pages, in order.
inline QString AllText(const QString &pdf)
{
    return PdfPageTexts(pdf).join(QLatin1Char('\n'));
}

// Each text is found after the one before it, blanks between the words of
// a line made single; the first one missing, or an empty text when all are
// there.
inline QString MissingInOrder(const QString &pageText, const QStringList &inOrder)
{
    QStringList lines;
    for (const QString &line : pageText.split(QLatin1Char('\n')))
        lines << line.simplified();
    const QString text = lines.join(QLatin1Char('\n'));
    qsizetype from = 0;
    for (const QString &expected : inOrder) {
        const qsizetype at = text.indexOf(expected, from);
        if (at < 0)
            return expected;
        from = at + expected.size();
    }
    return {};
}

// The items that run past their box (a text that cannot be set whole within
// it, even smaller and wrapped) or off the printable area, one line each
// with its page; empty when all fit.
inline QString Overruns(const reports::ReportPages &report)
{
    QPdfWriter device(QStringLiteral("/dev/null"));
    reports::SetUpDevice(device, report);
    const double pixelsPerMm = device.logicalDpiX() / 25.4;
    const QSizeF page = report.pageSize.size(QPageSize::Millimeter);
    const QSizeF body(page.width() - report.margins.left() - report.margins.right(),
                      page.height() - report.margins.top() - report.margins.bottom());
    QStringList faults;
    for (qsizetype p = 0; p < report.pages.size(); ++p) {
        for (const reports::PlacedItem &item : report.pages.at(p).items) {
            const QString where = QStringLiteral("page %1: \"%2\"").arg(p + 1).arg(item.text);
            if (item.rect.right() > body.width() + 0.01 || item.rect.bottom() > body.height() + 0.01)
                faults << where + QStringLiteral(" off the page");
            const bool isText = item.kind != reports::ElementKind::Line && item.kind != reports::ElementKind::Frame;
            if (isText && !item.text.isEmpty()) {
                const QRectF box(item.rect.x() * pixelsPerMm, item.rect.y() * pixelsPerMm,
                                 item.rect.width() * pixelsPerMm, item.rect.height() * pixelsPerMm);
                const reports::FittedText fitted =
                    reports::FitText(item.text, item.font, item.alignment, box, &device);
                const QRectF needed = QFontMetricsF(fitted.font, &device).boundingRect(box, fitted.flags, item.text);
                if (needed.width() > box.width() + 0.5 || needed.height() > box.height() + 0.5)
                    faults << where + QStringLiteral(" does not fit its box (%1 x %2 mm in %3 x %4 mm)")
                                          .arg(needed.width() / pixelsPerMm, 0, 'f', 1)
                                          .arg(needed.height() / pixelsPerMm, 0, 'f', 1)
                                          .arg(item.rect.width(), 0, 'f', 1)
                                          .arg(item.rect.height(), 0, 'f', 1);
            }
        }
    }
    return faults.join(QLatin1Char('\n'));
}

// The report rendered into a PDF of that name and its pages read back. A
// text that runs past its box is reported as a warning and gives one page
// "(not rendered)", as does a report without a page.
inline QStringList RenderedPages(reports::Report &report, const QTemporaryDir &dir, const QString &name)
{
    const reports::ReportPages pages = report.Render(PrintDay);
    const QString overruns = Overruns(pages);
    if (!overruns.isEmpty())
        qWarning("%s", qPrintable(overruns));
    const QString pdf = dir.filePath(name);
    if (!overruns.isEmpty() || !reports::WritePdf(pages, pdf))
        return {QStringLiteral("(not rendered)")};
    return PdfPageTexts(pdf);
}

// The same, all pages' texts in one.
inline QString RenderedText(reports::Report &report, const QTemporaryDir &dir, const QString &name)
{
    return RenderedPages(report, dir, name).join(QLatin1Char('\n'));
}
