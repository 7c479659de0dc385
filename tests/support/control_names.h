// What a reader of the screen says for each control of a window: buttons,
// edits, spin boxes, combo boxes, check boxes, memo edits and group boxes
// that the installer sees, each by its accessible name.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QTabBar>
#include <QTextEdit>
#include <QWidget>

struct SpokenControl {
    const QWidget *control;
    QString name;
    QAccessible::Role role;
};

// A control of its own kind, not a part of another one (the edit inside a
// spin box or combo box, the buttons Qt adds to a tab bar or a grid).
inline bool IsOwnControl(const QWidget *widget)
{
    if (widget->objectName().startsWith(QLatin1String("qt_")))
        return false;
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget())
        if (qobject_cast<const QAbstractSpinBox *>(up) || qobject_cast<const QComboBox *>(up) ||
            qobject_cast<const QTabBar *>(up) || qobject_cast<const QAbstractItemView *>(up))
            return false;
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QComboBox *>(widget) ||
           qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
           qobject_cast<const QGroupBox *>(widget);
}

// What a reader of the screen says a control is. Under Linux Qt reads a
// drop-down list's entry as its name; the list is named by the label it is
// the buddy of (or its group box), which Qt gives as a relation.
inline QString SpokenName(QWidget *control)
{
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(control);
    if (!read)
        return {};
    if (qobject_cast<QComboBox *>(control)) {
        const auto labels = read->relations(QAccessible::Label);
        return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
    }
    return read->text(QAccessible::Name);
}

// The controls of a window that its installer sees, as a reader of the
// screen names them.
inline QList<SpokenControl> SpokenControls(QWidget &window)
{
    QList<SpokenControl> spoken;
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        if (!IsOwnControl(widget) || !widget->isVisibleTo(&window))
            continue;
        auto *control = const_cast<QWidget *>(widget);
        const QAccessibleInterface *read = QAccessible::queryAccessibleInterface(control);
        spoken << SpokenControl{widget, SpokenName(control), read ? read->role() : QAccessible::NoRole};
    }
    return spoken;
}
