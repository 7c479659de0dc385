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

// Where reports go. The program prints on the system's default printer and
// previews in Qt's print preview; tests put a recorder in its place.
class ReportOutput {
public:
    virtual ~ReportOutput() = default;
    virtual bool hasPrinter() = 0;
    // One print job per report; false when the printer refused it.
    virtual bool print(const ReportPages &report) = 0;
    // Shows the reports one after another in one preview and returns when
    // the user closes it.
    virtual void preview(const QList<ReportPages> &reports, QWidget *parent) = 0;
};

// Installs an output (nullptr restores the system's) and returns the one it
// replaces.
ReportOutput *SetReportOutput(ReportOutput *output);
ReportOutput &CurrentReportOutput();

} // namespace reports
