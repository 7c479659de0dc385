#pragma once

#include <QLocale>

namespace ui {

// The program's locale: French of France, for every date it shows or prints
// and for Qt's own texts, whatever LANG says (a server or a container often
// runs in the C locale). The application object makes it the default.
inline QLocale ProgramLocale()
{
    return QLocale(QLocale::French, QLocale::France);
}

} // namespace ui
