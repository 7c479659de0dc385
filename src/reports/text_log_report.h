#pragma once

// A text log printed as its view shows it: the lines one under another from
// the top of each page, in the view's font, a line too wide for the page
// carried on the next line rather than cut. The read-out forms print their
// logs this way.

#include "reports/report_layout.h"

#include <QFont>
#include <QString>
#include <QStringList>

class QWidget;

namespace reports {

// The pages of the log; `title` names the print job. No page for no line.
ReportPages TextLogPages(const QString &title, const QStringList &lines, const QFont &font);

// Prints the log on the default printer. Without a printer the user may look
// at it in the preview instead, from which it can be saved. UserError when
// the printer refuses the job.
void PrintTextLog(QWidget *owner, const QString &title, const QStringList &lines, const QFont &font);

} // namespace reports
