#pragma once

// Crash tests that kill the work under test at each of its writing steps in
// turn (tests/support/crash_child.h runs it in a child).

#include "platform/dbase/dbffile.h"
#include "support/crash_child.h"

#include <functional>
#include <memory>

// Makes this process kill itself at its step number `killedAt` (from 0):
// each step of a table's save counts, and so does each call of the returned
// function, which the observer of another layer's steps calls (a file's
// replacement, a site folder's steps).
inline std::function<void()> killAtStep(int killedAt)
{
    const auto steps = std::make_shared<int>(0);
    const auto step = [steps, killedAt] {
        if ((*steps)++ == killedAt)
            killSelf();
    };
    dbase::DbfFile::setSaveObserver([step](const QString &, dbase::DbfFile::SaveStep) { step(); });
    return step;
}
