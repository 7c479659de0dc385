#pragma once

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QList>
#include <QString>

// Small helpers that keep the forms' layout code declarative.
namespace ui {

// Gives a widget its designer name and returns it.
template <class Widget>
Widget *Named(Widget *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// A control that keeps its place while hidden, so that showing or hiding
// it neither resizes its dialog nor moves the buttons.
template <class Widget>
Widget *KeepPlaceWhenHidden(Widget *widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    return widget;
}

// A plain caption.
QLabel *Caption(const QString &text, QWidget *parent);

// A label for a text that comes from outside the program (a table, the
// central, a web service): shown as it is, never read as markup.
QLabel *OutsideText(const QString &text, QWidget *parent);

// The caption the user reads for a control: the label whose buddy it is,
// else the title of the group or tab page that holds it; without its
// shortcut mark and closing colon. Empty when it has none.
QString CaptionOf(const QWidget *control);

// The record's name shown at the top of a record form.
QLabel *AsTitle(QLabel *label);

// The widgets side by side (Horizontal) or one under another (Vertical),
// without margins, in a widget of their own.
QWidget *Line(QWidget *parent, const QList<QWidget *> &widgets, Qt::Orientation orientation = Qt::Horizontal);

// The form's buttons side by side at the right of a row.
QHBoxLayout *ButtonRow(const QList<QWidget *> &buttons);

// A framed group holding the widgets; `hint` is its tooltip.
QGroupBox *Group(const QString &caption, QWidget *parent, const QList<QWidget *> &widgets,
                 Qt::Orientation orientation = Qt::Vertical, const QString &hint = {});

} // namespace ui
