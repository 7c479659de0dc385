/*
 * Checks and normalises the cyclic test's texts without touching any widget: CheckCyclicTest
 * validates the entered start time and periods and pads the day count, while the other helpers
 * round an hour period, pad a count and cap a ring count.
 */
#include "config/transmission/cyclic_test.h"

#include "platform/ui/whole_number.h"
#include "site/time_text.h"

namespace {

constexpr int MaxRings = 16;

} // namespace

CyclicTestCheck CheckCyclicTest(const std::optional<QString> &start, const std::optional<QString> &hourPeriod,
                                const std::optional<QString> &dayPeriod)
{
    CyclicTestCheck check;
    if (start && !IsValidHeure(*start, TimeTextForm::WithoutSeparator))
        check.fault = CyclicTestFault::StartTime;
    // "0000" is a valid time but no period, so it is refused without a time check.
    if (hourPeriod &&
        (*hourPeriod == QStringLiteral("0000") || !IsValidHeure(*hourPeriod, TimeTextForm::WithoutSeparator)))
        check.fault = CyclicTestFault::HourPeriod;
    if (!dayPeriod)
        return check;
    const std::optional<QString> padded = TwoDigitCount(dayPeriod->trimmed());
    // A count that is no number is refused as a zero one: the form stays
    // open on the field rather than stopping half-way through its checks.
    if (!padded || *padded == QStringLiteral("00")) {
        check.fault = CyclicTestFault::DayPeriod;
        // The refused text goes back as given, so the caller rewrites nothing for a faulty count.
        check.dayPeriod = dayPeriod;
    } else {
        check.dayPeriod = padded;
    }
    return check;
}

QString CyclicTestFaultMessage(CyclicTestFault fault)
{
    switch (fault) {
    case CyclicTestFault::StartTime:
    case CyclicTestFault::HourPeriod:
        return QStringLiteral("Heure non valide.");
    case CyclicTestFault::DayPeriod:
        return QStringLiteral("Durée en jour incorrect.");
    case CyclicTestFault::None:
        break;
    }
    return {};
}

QString RoundedHourPeriod(const QString &text)
{
    if (!IsValidHeure(text, TimeTextForm::WithoutSeparator))
        return text;
    QString rounded = text;
    // Index 3 is the minutes' units digit of the four-digit form: "0947" becomes "0940".
    rounded[3] = u'0';
    return rounded;
}

std::optional<QString> TwoDigitCount(const QString &text)
{
    const QString digits = text.trimmed();
    const std::optional<int> count = ui::ParseWholeNumber(digits);
    if (!count || *count < 0)
        return std::nullopt;
    // A negative count or a text that is no number gives none; "7" gives "07", while a count of 10
    // or more keeps its trimmed text, so " 12 " gives "12".
    return *count < 10 ? QStringLiteral("0%1").arg(*count) : digits;
}

QString RingCountAsTyped(const QString &text)
{
    const QString rings = text.trimmed();
    if (rings.isEmpty())
        return text;
    const std::optional<int> count = ui::ParseWholeNumber(rings);
    // A count that is no number, or one of 16 or less, keeps the text as typed, blanks included;
    // "17" becomes "00".
    return count && *count > MaxRings ? QStringLiteral("00") : text;
}
