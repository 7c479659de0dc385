#pragma once

#include <QString>

// Times of day as the site tables hold them. The schedule steps store five
// characters, hours, the letter h and minutes ("07h30"); the cyclic-test
// fields of the transmitter and the GSM interface store the same four digits
// without the letter ("0730"). A blank stands for a digit not typed.
enum class TimeTextForm {
    WithSeparator,    // "07h30"
    WithoutSeparator, // "0730"
};

// True for a time of day the central takes: the four digits all present,
// hours 00 to 23, minutes 00 to 59. A partly typed time ("12h3 ") is none;
// neither is an empty time, which callers that accept one test first.
bool IsValidHeure(const QString &text, TimeTextForm form);

// True for a field that holds no time: an empty text, or blanks around the
// separator ("  h  " as a time edit gives it, "  h" as the table gives it
// back without its trailing blanks).
bool IsNoTime(const QString &text, TimeTextForm form);
