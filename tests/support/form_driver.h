#pragma once

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QWidget>

// Drives a form as a user does, on the offscreen platform.

// Shows a form (its set-up runs) and makes its window the active one, so
// that the focus and the shortcuts work.
inline void ShowForm(QWidget &form)
{
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

// Replaces a field's text: select it all and type (letters outside ASCII
// arrive as the keyboard sends them, as text).
inline void Retype(QWidget *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(edit, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

// A control of a form by its designer name.
template <class Widget>
Widget *Child(QWidget &form, const QString &name)
{
    auto *widget = form.findChild<Widget *>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

// A form's size and where its shown buttons stand, once the events the
// last change posted have run: what the user sees move when a dialog grows.
inline QStringList SizeAndButtonPlaces(QWidget &form)
{
    QApplication::processEvents();
    QStringList seen{QStringLiteral("%1x%2").arg(form.width()).arg(form.height())};
    for (QPushButton *button : form.findChildren<QPushButton *>()) {
        if (!button->isVisible())
            continue;
        const QPoint place = button->mapTo(&form, QPoint());
        seen << button->text() + QStringLiteral("@%1,%2").arg(place.x()).arg(place.y());
    }
    return seen;
}

// Picks a list's entry by its text, as the user does.
inline void Pick(QComboBox *list, const QString &text)
{
    const int index = list->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// The named controls the Tab key visits, once round, from the control that
// has the focus (the one the form gave it when it opened).
inline QStringList TabWalk()
{
    QStringList names;
    QWidget *const start = QApplication::focusWidget();
    QWidget *current = start;
    for (int presses = 0; current && presses < 200; ++presses) {
        if (!current->objectName().isEmpty())
            names << current->objectName();
        QTest::keyClick(current, Qt::Key_Tab);
        current = QApplication::focusWidget();
        if (current == start)
            break;
    }
    return names;
}
