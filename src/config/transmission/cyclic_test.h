#pragma once

#include <QString>

#include <optional>

// The cyclic test of the transmitter and of the GSM interface: a period in
// days (TC_DUR_J, two digits) or in hours and minutes (TC_DUR_H) and a start
// time (TC_DEBUT), both times as four digits without the h ("0730").

// What the hidden period holds, so that both periods always pass the checks:
// twelve hours while the period is in days, one day while it is in hours.
inline const QString HourPeriodWhileDays = QStringLiteral("1200");
inline const QString DayPeriodWhileHours = QStringLiteral("01");

enum class CyclicTestFault { None, StartTime, HourPeriod, DayPeriod };

struct CyclicTestCheck {
    CyclicTestFault fault = CyclicTestFault::None;
    // The day count to write back: a count below 10 gains its leading zero.
    std::optional<QString> dayPeriod;
};

// The checks made before the form closes, in this order: start time, hour
// period ("0000" is no period), day count (empty, "0" and "00" are none).
// A later fault replaces an earlier one, so only the last is reported.
// Only the values the user entered are given: one left out (a value stored
// as read from a central) is not checked, and its day count not rewritten.
CyclicTestCheck CheckCyclicTest(const std::optional<QString> &start, const std::optional<QString> &hourPeriod,
                                const std::optional<QString> &dayPeriod);

// The error box's text for a fault.
QString CyclicTestFaultMessage(CyclicTestFault fault);

// Periods are whole tens of minutes: a valid period loses its last minute
// digit ("0125" gives "0120"); an invalid one is left for the close checks.
QString RoundedHourPeriod(const QString &text);

// A count typed as one or two digits, blanks around it ignored, as two
// digits ("7" gives "07"); none for a text that is no whole number.
std::optional<QString> TwoDigitCount(const QString &text);

// The transmitter answers after 0 to 16 rings: a greater count typed
// becomes "00" at once.
QString RingCountAsTyped(const QString &text);
