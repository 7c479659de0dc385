#pragma once

#include <QString>

#include <optional>

namespace ui {

// A whole number typed as text, as the editor forms read it: optional blanks
// around an optional sign and decimal digits.
std::optional<int> ParseWholeNumber(const QString &text);

// The report shown when a text that must be a whole number is none.
QString NotAWholeNumberMessage(const QString &text);

// The closed range of a bounded number field.
struct NumberRange {
    int min = 0;
    int max = 0;

    enum class Verdict { InRange, NotANumber, AboveMax, BelowMin };
    Verdict check(const QString &text) const;

    int clamp(int value) const { return value < min ? min : (value > max ? max : value); }
    // A spin of `steps` from value (1 an arrow, 10 a page; negative down).
    // Inside the range it stops at the bounds. A value kept outside the range
    // moves only towards it: from below, up goes to the minimum and down
    // leaves it; from above, down goes to the maximum and up leaves it.
    int step(int value, int steps) const;
};

} // namespace ui
