/*
 * Joins a DbEdit bound to a numeric column with a spin button to hold a whole number within a
 * NumberRange. Typing goes through edited: an emptied text becomes the minimum, and under
 * Check::OnChange a bad value is reported at once and clamped. The arrow keys, caught by an event
 * filter on the edit, and the spin button's clicks both go through spin. A value the program
 * writes for the user passes through showEntered, which marks it modified so that problem() later
 * judges it; an unmodified stored value is never judged. A caption for screen readers is looked up
 * at polish time when none was given.
 */
#include "platform/ui/bounded_number_field.h"

#include "platform/ui/accessible_names.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/field_link.h"
#include "platform/ui/messages.h"
#include "platform/ui/spin_button.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace ui {

BoundedNumberField::BoundedNumberField(dbase::Dataset *dataset, const QString &fieldName, const Rule &rule,
                                       QWidget *parent)
    : QWidget(parent)
    , m_rule(rule)
    , m_edit(new DbEdit(dataset, fieldName, this))
    , m_spin(new SpinButton(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_edit);
    layout->addWidget(m_spin);
    // Focus given to the field, for instance through a label whose buddy it is, lands in the edit.
    setFocusProxy(m_edit);
    m_edit->setMaximumWidth(60);
    connect(m_edit, &QLineEdit::textEdited, this, &BoundedNumberField::edited);
    connect(m_spin, &SpinButton::upClicked, this, [this] { spin(+1); });
    connect(m_spin, &SpinButton::downClicked, this, [this] { spin(-1); });
    // The filter lets the up and down keys step the value instead of reaching the edit.
    m_edit->installEventFilter(this);
}

void BoundedNumberField::setCaption(const QString &caption)
{
    m_edit->setAccessibleName(caption);
    m_spin->setFieldCaption(caption);
}

bool BoundedNumberField::event(QEvent *event)
{
    QWidget *holder = parentWidget();
    // Naming waits for polishing so the label whose buddy this field is can be found among the
    // parent's direct children. An edit that already has a name keeps it.
    if (event->type() == QEvent::Polish && holder && m_edit->accessibleName().isEmpty()) {
        QString caption;
        // When several labels take the field as buddy, the last one found names it.
        for (const QLabel *label : holder->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            if (label->buddy() == this)
                caption = label->text();
        if (const auto *group = qobject_cast<QGroupBox *>(holder); group && caption.isEmpty())
            caption = group->title();
        setCaption(SpokenCaption(caption));
    }
    return QWidget::event(event);
}

bool BoundedNumberField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            spin(key == Qt::Key_Up ? +1 : -1);
            // The key is consumed, so the edit never sees it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString BoundedNumberField::problem() const
{
    // A value the user did not enter (one read from a central, out of the
    // range) stays as it is stored.
    if (!m_edit->link()->field() || !m_edit->isModified())
        return {};
    const QString text = m_edit->text();
    switch (m_rule.range.check(text)) {
    case NumberRange::Verdict::InRange:
        return {};
    case NumberRange::Verdict::NotANumber:
        return NotAWholeNumberMessage(text);
    case NumberRange::Verdict::AboveMax:
        return m_rule.aboveMax;
    case NumberRange::Verdict::BelowMin:
        return m_rule.belowMin;
    }
    return {};
}

void BoundedNumberField::edited(const QString &text)
{
    const NumberRange &range = m_rule.range;
    // With a minimum of 1, typing "0" shows "1" as if the user had entered it. This happens before
    // any check, whatever the Check mode.
    if (text.isEmpty() || (range.min == 1 && ParseWholeNumber(text) == 0)) {
        showEntered(QString::number(range.min));
        return;
    }
    if (m_rule.check != Check::OnChange)
        return;
    switch (range.check(text)) {
    case NumberRange::Verdict::InRange:
        break;
    case NumberRange::Verdict::NotANumber:
        ErrorBox(NotAWholeNumberMessage(text), m_edit);
        break;
    case NumberRange::Verdict::AboveMax:
        ErrorBox(m_rule.aboveMax, m_edit);
        // The passed bound replaces the text: with a maximum of 99, typing 150 shows the error,
        // then 99 as entered.
        showEntered(QString::number(range.max));
        break;
    case NumberRange::Verdict::BelowMin:
        ErrorBox(m_rule.belowMin, m_edit);
        showEntered(QString::number(range.min));
        break;
    }
}

// The program writes the value on the user's behalf: it is the user's.
void BoundedNumberField::showEntered(const QString &text)
{
    m_edit->setText(text);
    // QLineEdit::setText clears the modified flag; setting it again makes problem() treat the
    // value as the user's.
    m_edit->setModified(true);
}

void BoundedNumberField::spin(int direction)
{
    // Without a field to write to, the arrows do nothing.
    if (!m_edit->link()->field())
        return;
    const std::optional<int> value = ParseWholeNumber(m_edit->text());
    // A text that is not a whole number cannot be stepped: the user is told, and the text stays.
    if (!value) {
        ErrorBox(NotAWholeNumberMessage(m_edit->text()), m_edit);
        return;
    }
    // A step that goes nowhere (up from a value kept above the range) leaves
    // the value the program's own.
    if (const int next = m_rule.range.step(*value, direction); next != *value)
        showEntered(QString::number(next));
    if (m_rule.focusAfterSpin)
        m_edit->setFocus();
}

} // namespace ui
