#pragma once

#include "reports/report_renderer.h"

// Takes the place of the printer and the preview while it lives: records
// what was printed and previewed, and can play a machine without a printer
// or a printer that refuses its jobs.
class ReportOutputRecorder final : public reports::ReportOutput {
public:
    ReportOutputRecorder()
        : m_previous(reports::SetReportOutput(this))
    {
    }
    ~ReportOutputRecorder() override { reports::SetReportOutput(m_previous); }
    ReportOutputRecorder(const ReportOutputRecorder &) = delete;
    ReportOutputRecorder &operator=(const ReportOutputRecorder &) = delete;

    bool hasPrinter() override { return printerInstalled; }
    bool print(const reports::ReportPages &report) override
    {
        printed << report;
        return printerAccepts;
    }
    // Lays every page out, as printing from the preview does; or shows the
    // pages in the program's own preview when `showsPreview` is set.
    void preview(reports::PageSource &source, QWidget *parent) override
    {
        if (showsPreview) {
            reports::SetReportOutput(m_previous);
            reports::CurrentReportOutput().preview(source, parent);
            reports::SetReportOutput(this);
        } else {
            while (source.layOutPage()) {
            }
        }
        previews << source.pages();
    }

    // The titles of the printed reports, in order.
    QStringList printedTitles() const
    {
        QStringList titles;
        for (const reports::ReportPages &report : printed)
            titles << report.title;
        return titles;
    }

    bool printerInstalled = true;
    bool printerAccepts = true;
    bool showsPreview = false;
    QList<reports::ReportPages> printed;
    QList<QList<reports::ReportPages>> previews;

private:
    reports::ReportOutput *m_previous;
};
