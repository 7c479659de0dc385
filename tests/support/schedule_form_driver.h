#pragma once

#include "support/form_driver.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// Drives the record forms with a weekly schedule.

inline void Press(QWidget &form, const QString &button)
{
    Child<QToolButton>(form, QStringLiteral("SpeedButton_") + button)->click();
}

// Types a time into a step's edit as a user does: everything erased first,
// then the digits from the start (the mask steps over the h).
inline void TypeTime(QWidget &form, int step, const QString &digits)
{
    auto *edit = Child<QLineEdit>(form, QStringLiteral("DBEdit_H%1").arg(step));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, digits);
}

// The enabled state of First, Prior, Next and Last, as "0011".
inline QString RecordButtons(QWidget &form)
{
    QString state;
    for (const char *button : {"First", "Prior", "Next", "Last"})
        state += Child<QToolButton>(form, QStringLiteral("SpeedButton_") + button)->isEnabled() ? '1' : '0';
    return state;
}
