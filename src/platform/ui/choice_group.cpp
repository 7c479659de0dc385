#include "platform/ui/choice_group.h"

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
    const int rows = (int(items.size()) + columns - 1) / columns;
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        m_buttons->addButton(button, i);
        grid->addWidget(button, i % rows, i / rows);
    }
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            emit chosen(id);
    });
}

void ChoiceGroup::setCode(const QString &code)
{
    setIndex(int(m_codes.indexOf(code)));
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
    list->setCurrentIndex(index);
    list->setPlaceholderText(index < 0 ? text : QString());
    return index >= 0;
}

} // namespace ui
