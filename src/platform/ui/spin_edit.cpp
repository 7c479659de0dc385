#include "platform/ui/spin_edit.h"

#include "platform/ui/messages.h"
#include "platform/ui/whole_number.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace ui {

SpinEdit::SpinEdit(QWidget *parent)
    : QAbstractSpinBox(parent)
{
    setText(QString::number(m_min));
    connect(lineEdit(), &QLineEdit::textChanged, this, &SpinEdit::textChanged);
}

void SpinEdit::filterKeys(KeySet set, KeyFilter::Refusal refusal)
{
    new KeyFilter(set, lineEdit(), refusal, this);
}

void SpinEdit::setMinimum(int min)
{
    m_min = min;
    if (m_max < min)
        m_max = min;
}

void SpinEdit::setMaximum(int max)
{
    m_max = max;
    if (m_min > max)
        m_min = max;
}

void SpinEdit::setText(const QString &text)
{
    m_stored = text;
    lineEdit()->setText(text);
}

void SpinEdit::showEntered(const QString &text)
{
    lineEdit()->setText(text);
    lineEdit()->setModified(true);
}

bool SpinEdit::entered() const
{
    return lineEdit()->isModified();
}

int SpinEdit::value() const
{
    return ParseWholeNumber(lineEdit()->text()).value_or(m_min);
}

QString SpinEdit::committedText() const
{
    if (!entered())
        return m_stored;
    QString text = lineEdit()->text();
    fixup(text);
    return text;
}

// The base class leaves no room for the text: make room for the widest
// value of the range.
QSize SpinEdit::sizeHint() const
{
    QSize hint = QAbstractSpinBox::sizeHint();
    hint.rwidth() += fontMetrics().horizontalAdvance(QString::number(m_max));
    return hint;
}

QSize SpinEdit::minimumSizeHint() const
{
    QSize hint = QAbstractSpinBox::minimumSizeHint();
    hint.rwidth() += fontMetrics().horizontalAdvance(QString::number(m_max));
    return hint;
}

// The arrows, the arrow and page keys and the wheel all step here.
void SpinEdit::stepBy(int steps)
{
    const int from = value();
    const int to = NumberRange{m_min, m_max}.step(from, steps);
    // A step that goes nowhere leaves a kept value the program's own.
    if (to == from)
        return;
    showEntered(QString::number(to));
    selectAll();
}

QValidator::State SpinEdit::validate(QString &, int &) const
{
    // Any text may be typed; the range is restored when the focus leaves.
    return QValidator::Acceptable;
}

void SpinEdit::fixup(QString &input) const
{
    const NumberRange range{m_min, m_max};
    input = QString::number(range.clamp(ParseWholeNumber(input).value_or(m_min)));
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const
{
    StepEnabled enabled = StepNone;
    if (value() < m_max)
        enabled |= StepUpEnabled;
    if (value() > m_min)
        enabled |= StepDownEnabled;
    return enabled;
}

void SpinEdit::focusOutEvent(QFocusEvent *event)
{
    if (entered()) {
        QString text = lineEdit()->text();
        fixup(text);
        if (text != lineEdit()->text())
            showEntered(text);
    }
    QAbstractSpinBox::focusOutEvent(event);
}

void SpinEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_enterRefused && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        Beep();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

} // namespace ui
