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

int NumberRange::step(int value, int steps) const
{
    // A value kept outside the range (read from a central) is never moved
    // against the key: the bound it would jump to lies the other way.
    if (value < min)
        return steps > 0 ? min : value;
    if (value > max)
        return steps < 0 ? max : value;
    const long long next = static_cast<long long>(value) + steps;
    return next < min ? min : (next > max ? max : static_cast<int>(next));
}

} // namespace ui
