/*
 * Checks fixed-length time texts in two forms, digits only or with one separator character between
 * hours and minutes, and tells a blank time apart.
 */
#include "site/time_text.h"

namespace {

// Where the digits stand in each form: hour tens, hour units, minute tens,
// minute units.
struct DigitPositions {
    int hourTens, hourUnits, minuteTens, minuteUnits;
    int length;
};

DigitPositions PositionsOf(TimeTextForm form)
{
    // In the separator form "08h30" has digits at 0, 1, 3 and 4; the character at 2 is never
    // checked.
    return form == TimeTextForm::WithSeparator ? DigitPositions{0, 1, 3, 4, 5} : DigitPositions{0, 1, 2, 3, 4};
}

int DigitAt(const QString &text, int position)
{
    const QChar c = text.at(position);
    // Any non-digit gives -1, which IsValidHeure rejects.
    return c >= u'0' && c <= u'9' ? c.unicode() - u'0' : -1;
}

} // namespace

bool IsValidHeure(const QString &text, TimeTextForm form)
{
    const DigitPositions at = PositionsOf(form);
    if (text.size() != at.length)
        return false;
    const int hourTens = DigitAt(text, at.hourTens);
    const int hourUnits = DigitAt(text, at.hourUnits);
    const int minuteTens = DigitAt(text, at.minuteTens);
    const int minuteUnits = DigitAt(text, at.minuteUnits);
    if (hourTens < 0 || hourUnits < 0 || minuteTens < 0 || minuteUnits < 0)
        return false;
    // "23:59" passes; "24:00" fails on hours, "12:60" on minute tens.
    return hourTens * 10 + hourUnits <= 23 && minuteTens <= 5;
}

bool IsNoTime(const QString &text, TimeTextForm form)
{
    QString kept = text;
    // Trailing spaces are dropped so an all-blank field counts as no time.
    while (kept.endsWith(u' '))
        kept.chop(1);
    return kept.isEmpty() || (form == TimeTextForm::WithSeparator && kept == QStringLiteral("  h"));
}
