#pragma once

// The cyclic test lines that the GSM interface and the transmitter's
// general settings print alike: the unit of the period, the period in that
// unit, the start time and the sector condition.

#include "reports/report_sheet.h"

namespace reports {

// Places the four lines from (x, y) downwards; TC_ASS comes from
// `conditionRows`, the other fields from the sheet's dataset.
void AddCyclicTestLines(ReportSheet &sheet, double x, double y, dbase::Dataset &conditionRows);

// Before printing: a period in hours ("H") shows "Heure" and TC_DUR_H, any
// other choice "jour" and TC_DUR_J, as the row of `rows` says.
void ShowCyclicTestUnit(ReportDocument &document, dbase::Dataset &rows);

} // namespace reports
