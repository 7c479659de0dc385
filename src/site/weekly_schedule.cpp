/*
 * Gives the day names offered by the schedule's day lists and the field names of a numbered step:
 * step 3 gives J3, E3 and H3.
 */
#include "site/weekly_schedule.h"

QStringList ScheduleDays()
{
    return {QStringLiteral("Lundi"),    QStringLiteral("Mardi"),  QStringLiteral("Mercredi"), QStringLiteral("Jeudi"),
            QStringLiteral("Vendredi"), QStringLiteral("Samedi"), QStringLiteral("Dimanche")};
}

QString StepDayField(int step)
{
    return QStringLiteral("J%1").arg(step);
}

QString StepStateField(int step)
{
    return QStringLiteral("E%1").arg(step);
}

QString StepTimeField(int step)
{
    return QStringLiteral("H%1").arg(step);
}
