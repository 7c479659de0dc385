#include "platform/ui/whole_number.h"

namespace ui {

std::optional<int> ParseWholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QString NotAWholeNumberMessage(const QString &text)
{
    return QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(text);
}

NumberRange::Verdict NumberRange::check(const QString &text) const
{
    const std::optional<int> value = ParseWholeNumber(text);
    if (!value)
        return Verdict::NotANumber;
    if (*value > max)
        return Verdict::AboveMax;
    if (*value < min)
        return Verdict::BelowMin;
    return Verdict::InRange;
}

int NumberRange::step(int value, int direction) const
{
    // A value kept outside the range (read from a central) steps into it:
    // the next value the form itself would refuse is no step at all.
    if (value < min || value > max)
        return clamp(value);
    if (direction > 0)
        return value < max ? value + 1 : value;
    return value > min ? value - 1 : value;
}

} // namespace ui
