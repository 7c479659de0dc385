/*
 * Shows a stored code as a checked radio button, or a stored text as a selected list entry. When
 * the value matches none, nothing is checked or selected, and the value appears in the control's
 * tooltip (and, for a list, greyed as its placeholder) until a matching value is set. The tooltip
 * the control had is kept in a dynamic property and comes back once the value lies in its list
 * again.
 */
#include "platform/ui/choice_group.h"

#include "platform/dbase/windows1252.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QRadioButton>

namespace ui {

ChoiceGroup::ChoiceGroup(const QString &caption, const QStringList &items, const QStringList &codes, QWidget *parent,
                         int columns)
    : QGroupBox(caption, parent)
    , m_buttons(new QButtonGroup(this))
    , m_codes(codes)
{
    auto *grid = new QGridLayout(this);
    // Buttons fill columns top to bottom: with 5 items in 2 columns, rows is 3, so items 0 to 2 go
    // in column 0 and items 3 and 4 in column 1.
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        // The button's id is its item's index, which code() uses as the index into m_codes.
        m_buttons->addButton(button, i);
        grid->addWidget(button, i % rows, i / rows);
    }
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // Only the newly checked button is reported, so one change emits chosen once and not also
        // for the button that was unchecked.
        if (checked)
            emit chosen(id);
    });
}

void ChoiceGroup::setCode(const QString &code)
{
    // An unknown code gives -1, for which setIndex finds no button and unchecks them all.
    const int index = int(m_codes.indexOf(code));
    setIndex(index);
    ShowOutsideChoices(this, index < 0 ? code : QString());
}

QString ChoiceGroup::code() const
{
    const int i = index();
    return i < 0 ? QString() : m_codes.at(i);
}

int ChoiceGroup::index() const
{
    return m_buttons->checkedId();
}

void ChoiceGroup::setIndex(int index)
{
    if (QAbstractButton *button = m_buttons->button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group never unchecks its last button by itself.
    m_buttons->setExclusive(false);
    for (QAbstractButton *button : m_buttons->buttons())
        button->setChecked(false);
    m_buttons->setExclusive(true);
}

bool SelectItemText(QComboBox *list, const QString &text)
{
    const int index = list->findText(text, Qt::MatchExactly);
    // findText's -1 clears the selection, which lets the placeholder text show.
    list->setCurrentIndex(index);
    ShowOutsideList(list, index < 0 ? text : QString());
    return index >= 0;
}

namespace {

const QString OutsideListHint = QStringLiteral("valeur lue sur la centrale, hors des listes du programme");
constexpr const char *OwnHint = "varnelisOwnHint";
constexpr const char *ShownHint = "varnelisShownHint";

// The control's hint says what its value is while the value lies outside
// its list; its own hint (the one it had, or was given since) comes back
// after.
void ShowOutsideHint(QWidget *control, const QString &hint)
{
    const QVariant shown = control->property(ShownHint);
    QString own = control->toolTip();
    // If the tooltip is still the hint this function set, the control's own tooltip is the one
    // saved in OwnHint; a tooltip changed since then becomes the own one instead.
    if (shown.isValid() && own == shown.toString())
        own = control->property(OwnHint).toString();
    control->setProperty(OwnHint, own);
    // An invalid property records that no hint is showing, so the next call takes the tooltip as
    // the control's own.
    control->setProperty(ShownHint, hint.isEmpty() ? QVariant() : QVariant(hint));
    control->setToolTip(hint.isEmpty() ? own : hint);
}

} // namespace

void ShowOutsideList(QComboBox *list, const QString &outside)
{
    list->setPlaceholderText(dbase::ShownText(outside));
    ShowOutsideHint(list, outside.isEmpty() ? QString() : OutsideListHint);
}

void ShowOutsideChoices(QGroupBox *group, const QString &outside)
{
    ShowOutsideHint(group, outside.isEmpty() ? QString()
                                             : OutsideListHint + QStringLiteral(" : ") + dbase::ShownText(outside));
}

} // namespace ui
