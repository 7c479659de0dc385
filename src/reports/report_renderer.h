#pragma once

// Draws laid-out pages on a paged device: the printer, the preview's printer
// and a PDF file all go through DrawPages, so what is previewed or saved is
// what prints.

#include "reports/report_layout.h"

class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace reports {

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
