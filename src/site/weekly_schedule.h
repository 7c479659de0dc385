#pragma once

#include <QString>
#include <QStringList>

// The weekly schedule of FAMILLE.DBF, MESAUTO.DBF and HORLOGE.DBF: twenty
// numbered steps in every record, each a day (J1 to J20), a state (E1 to
// E20, in words of the table's own) and a time of day (H1 to H20, in the
// five-character form of time_text.h), all stored as the texts shown. An
// empty text is a step without a day, a state or a time.

inline constexpr int ScheduleStepCount = 20;

// "Lundi" to "Dimanche", in the order the day lists offer them.
QStringList ScheduleDays();

QString StepDayField(int step);
QString StepStateField(int step);
QString StepTimeField(int step);
