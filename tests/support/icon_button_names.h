// What a reader of the screen says for each icon button of a window: the
// accessible name of every tool button that shows an icon, by object name
// (Qt's own buttons left out).
#pragma once

#include <QAccessible>
#include <QMap>
#include <QString>
#include <QToolButton>
#include <QWidget>

inline QMap<QString, QString> IconButtonNames(const QWidget &window)
{
    QMap<QString, QString> named;
    for (QToolButton *button : window.findChildren<QToolButton *>()) {
        if (button->icon().isNull() || button->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(button);
        named.insert(button->objectName(), spoken ? spoken->text(QAccessible::Name) : QString());
    }
    return named;
}
