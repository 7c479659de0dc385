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

struct PrintFunction {
    QString name;                 // the chooser's text of the function
    QList<ReportFactory> reports; // printed in this order
};

// The 19 print functions in their fixed order.
const QList<PrintFunction> &PrintFunctionTable();

// The entry whose name equals the text exactly, or nullptr.
const PrintFunction *FindPrintFunction(const QString &name);

// The functions offered for a site, in the chooser's order: the 11 that
// every central has, then those its version adds, less those that model 4
// lacks on the 305 to 307 firmware.
QStringList OfferedPrintFunctions(const QString &version, int modelCode);

} // namespace reports
