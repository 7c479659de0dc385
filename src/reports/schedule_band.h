#pragma once

// The weekly schedule printed under each row of the families, automatic
// arming and clocks reports: twenty steps, 01 to 10 on the left and 11 to 20
// on the right, each with its day, state and time.

#include "reports/report_sheet.h"

namespace reports {

// Adds the schedule as a sub-detail band of the row's fields; `stateCaption`
// heads the state columns ("Validation" or "Action").
ReportBand &AddScheduleBand(ReportDocument &document, dbase::Dataset &rows, const QString &stateCaption);

// The framed detail block that heads each row of the automatic arming and
// clocks reports: the row's name in bold underlined type at the left, and
// the "Valide" flag `validField` under its caption; further captions go on
// the sheet returned.
ReportSheet AddNamedRowBlock(ReportDocument &document, dbase::Dataset &rows, const QString &nameField,
                             const QString &validField);

} // namespace reports
