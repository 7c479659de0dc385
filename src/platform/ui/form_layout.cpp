/*
 * Builds the small widgets and layouts the forms are made of, and reads back the caption a user
 * sees for a control. Fill is the shared step of Line and Group: it lays the widgets out in a box
 * owned by their holder and packs a row to the left.
 */
#include "platform/ui/form_layout.h"

#include <QTabWidget>

namespace ui {

namespace {

void Fill(QWidget *holder, const QList<QWidget *> &widgets, Qt::Orientation orientation)
{
    auto *layout =
        new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, holder);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    // The trailing stretch keeps a row's widgets at their natural width on the left.
    if (orientation == Qt::Horizontal)
        layout->addStretch();
}

} // namespace

QLabel *Caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Qt measures a caption with the kerning between its letters but draws
    // its underlined shortcut letter apart from the next one, without it:
    // "&Téléphone" came out wider than its label and lost its end.
    QFont font = label->font();
    font.setKerning(false);
    label->setFont(font);
    return label;
}

QString CaptionOf(const QWidget *control)
{
    QString caption;
    // The first label in the whole window whose buddy is the control wins.
    for (const QLabel *label : control->window()->findChildren<QLabel *>()) {
        if (label->buddy() == control) {
            caption = label->text();
            break;
        }
    }
    // Without such a label, the nearest group box or tab page above the control that gives a
    // non-blank text names it, and the search stops there.
    for (const QWidget *frame = control->parentWidget(); caption.trimmed().isEmpty() && frame;
         frame = frame->parentWidget()) {
        if (const auto *group = qobject_cast<const QGroupBox *>(frame))
            caption = group->title();
        if (const auto *tabs = qobject_cast<const QTabWidget *>(frame)) {
            for (int page = 0; page < tabs->count(); ++page) {
                if (tabs->widget(page)->isAncestorOf(control))
                    caption = tabs->tabText(page);
            }
        }
    }
    // "&&" is an ampersand; a lone one marks the shortcut letter.
    QString plain;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // The character after an ampersand is kept as it is, so "R&&D" gives "R&D" and "&Nom"
        // gives "Nom"; an ampersand at the very end is dropped.
        if (caption[i] == u'&' && ++i == caption.size())
            break;
        plain += caption[i];
    }
    plain = plain.trimmed();
    // For example, "&Téléphone :" becomes "Téléphone :", then "Téléphone " without the colon, and
    // "Téléphone" once trimmed.
    if (plain.endsWith(u':'))
        plain.chop(1);
    return plain.trimmed();
}

QLabel *OutsideText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The format is set before the text, so the text is never taken as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QLabel *AsTitle(QLabel *label)
{
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    label->setFont(font);
    // Measured after the font change, so the minimum width is that of the sample text in the
    // title's own font.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("Lecteur proximité 0")));
    return label;
}

QWidget *Line(QWidget *parent, const QList<QWidget *> &widgets, Qt::Orientation orientation)
{
    auto *holder = new QWidget(parent);
    Fill(holder, widgets, orientation);
    holder->layout()->setContentsMargins(0, 0, 0, 0);
    return holder;
}

QHBoxLayout *ButtonRow(const QList<QWidget *> &buttons)
{
    auto *row = new QHBoxLayout;
    // The leading stretch pushes the buttons to the right; the row has no parent, so the caller
    // must add it to a layout.
    row->addStretch();
    for (QWidget *button : buttons)
        row->addWidget(button);
    return row;
}

QGroupBox *Group(const QString &caption, QWidget *parent, const QList<QWidget *> &widgets, Qt::Orientation orientation,
                 const QString &hint)
{
    auto *group = new QGroupBox(caption, parent);
    group->setToolTip(hint);
    Fill(group, widgets, orientation);
    return group;
}

} // namespace ui
