#pragma once

// The program's faces, chosen here and nowhere else. Left to the machine,
// "Arial" or a typewriter hint resolves to whatever its font set maps them
// to (DejaVu, Nimbus, Noto...), each with other widths and heights than the
// faces the reports and the keypad were laid out for. So a face is taken by
// name: the original one where the machine has it, else its metric twin of
// the Liberation set, which the program's packages install.

#include <QFont>

namespace ui {

// The proportional face of the reports and of the texts the program sizes
// itself: Arial, else Liberation Sans; on a machine with neither, whatever
// it maps Arial to.
QFont SansFont(double points);

// A face whose every character takes the same width, as on the keypad's
// display: Terminal or Courier New, else Liberation Mono, else the first
// fixed-pitch face of the machine. QFontInfo of the result is fixed pitch
// whenever the machine has such a face at all.
QFont FixedPitchFont(double points, QFont::Weight weight = QFont::Normal);

// The face a window manager writes a window's title with, for measuring a
// title: bold "Sans" at 9 points, xfwm4's (openbox's is smaller), resolved
// by the machine's font set as the manager's is.
QFont WindowTitleFont();

} // namespace ui
