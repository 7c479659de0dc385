#pragma once

// Draws laid-out pages on a paged device: the printer, the preview's printer
// and a PDF file all go through DrawPages, so what is previewed or saved is
// what prints.

#include "reports/report_layout.h"

#include <QFont>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QWidget;

namespace reports {

// How a text is set in its box: every stored text prints whole. One that is
// too wide on one line is set smaller (down to a floor), then wrapped within
// the box's height; `fits` is false when even that cannot hold it, and the
// box then shows what it can of it.
struct FittedText {
    QFont font;
    int flags; // Qt::AlignmentFlag and Qt::TextFlag for QPainter::drawText
    bool fits;
};
FittedText FitText(const QString &text, const QFont &font, Qt::Alignment alignment, const QRectF &box,
                   QPaintDevice *device);

// Gives the device the pages' size and margins; call before painting.
void SetUpDevice(QPagedPaintDevice &device, const ReportPages &report);

// Draws the pages one after another on the painter's device, which must be
// set up for them; `first` tells whether the device is still on its first,
// empty page (otherwise a new page starts before the first one drawn).
void DrawPages(QPainter &painter, QPagedPaintDevice &device, const ReportPages &report, bool first = true);

// Writes the pages into a PDF file; false when the file cannot be written
// or there is no page.
bool WritePdf(const ReportPages &report, const QString &path);

// Pages that the preview shows while the later ones are still being laid
// out.
class PageSource {
public:
    virtual ~PageSource() = default;
    // Lays out up to the end of the next page; false when none was left.
    virtual bool layOutPage() = 0;
    // The reports as far as they are laid out, each with its finished pages.
    virtual QList<ReportPages> pages() const = 0;
    // The preview window's title.
    virtual QString title() const = 0;
};

// Pages laid out beforehand.
class LaidOutPages final : public PageSource {
public:
    explicit LaidOutPages(QList<ReportPages> reports)
        : m_reports(std::move(reports))
    {
    }
    bool layOutPage() override { return false; }
    QList<ReportPages> pages() const override { return m_reports; }
    QString title() const override { return m_reports.isEmpty() ? QString() : m_reports.first().title; }

private:
    QList<ReportPages> m_reports;
};

// The number of pages of the reports together.
qsizetype PageCount(const QList<ReportPages> &reports);

// Where reports go. The program prints on the system's default printer and
// previews in Qt's print preview; tests put a recorder in its place.
class ReportOutput {
public:
    virtual ~ReportOutput() = default;
    virtual bool hasPrinter() = 0;
    // One print job per report; false when the printer refused it.
    virtual bool print(const ReportPages &report) = 0;
    // Shows the reports one after another in one preview, the first page as
    // soon as it is laid out and the others as they come, and returns when
    // the user closes it (at once when there is no page). Printing from the
    // preview lays out every page first.
    virtual void preview(PageSource &source, QWidget *parent) = 0;
};

// Installs an output (nullptr restores the system's) and returns the one it
// replaces.
ReportOutput *SetReportOutput(ReportOutput *output);
ReportOutput &CurrentReportOutput();

} // namespace reports
