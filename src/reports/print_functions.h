#pragma once

// The print functions the print chooser offers: their names, the reports
// each prints, and which of them exist for a site's firmware and model.

#include "reports/report.h"
#include "site/site_bd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace reports {

using ReportFactory = std::function<std::unique_ptr<Report>(QWidget *owner, TSite_Bd &bd)>;

template <class ReportClass>
ReportFactory MakeReport()
{
    return [](QWidget *owner, TSite_Bd &bd) { return std::make_unique<ReportClass>(owner, bd); };
}

struct PrintFunction {
    QString name;                 // the chooser's text of the function
    QList<ReportFactory> reports; // printed in this order
    // Previewing asks which of the reports to show (the transmitter's
    // chooser) instead of showing the one report.
    bool previewsByChoice = false;
};

// Creates a report and hands it to `deliver`; the failure as the line that
// names it ("Codes : reason"), or an empty text when all went well.
QString RunReport(const ReportFactory &make, QWidget *owner, TSite_Bd &bd, const QString &name,
                  const std::function<void(Report &)> &deliver);

// One error box naming every report that failed; nothing when none did.
void ShowReportFailures(const QStringList &failures);

// The 19 print functions in their fixed order.
const QList<PrintFunction> &PrintFunctionTable();

// The entry whose name equals the text exactly, or nullptr.
const PrintFunction *FindPrintFunction(const QString &name);

// The functions offered for a site, in the chooser's order: the 11 that
// every central has, then those its version adds, less those that model 4
// lacks on the 305 to 307 firmware.
QStringList OfferedPrintFunctions(const QString &version, int modelCode);

} // namespace reports
