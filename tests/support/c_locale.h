#pragma once

// Runs the test program in the C locale of a server or a container, whatever
// the caller's, for the texts that must stay French there. Qt reads the
// locale as the program starts, so it is set before main.

#include <QtGlobal>

inline const bool MachineInTheCLocale = qputenv("LC_ALL", "C.UTF-8");
