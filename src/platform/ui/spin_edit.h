#pragma once

#include "platform/ui/key_filter.h"

#include <QAbstractSpinBox>

namespace ui {

// A number edit with up and down arrows, holding free text between a minimum
// and a maximum. The arrows, the arrow keys and the wheel step by 1, the page
// keys by 10, within the range; from a value kept outside it, only towards
// it (NumberRange::step), the arrow that points away switched off.
// The range binds only what the user enters: when the focus leaves a value
// the user typed or stepped to, one above the maximum becomes the maximum,
// one below the minimum the minimum, and a text that is no number the
// minimum. A value the program put there (a stored one, out of the range or
// not) stays as it is until the user changes it. Forms read and write its text.
class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget *parent = nullptr);

    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    void setMinimum(int min);
    void setMaximum(int max);

    // Shows a value of the program's (a default, or a stored value) whole,
    // as it is: "045", "-7", "61".
    void setText(const QString &text);
    // The value as the arrows read it: the text's number, or the minimum.
    int value() const;
    // Whether the user has typed or stepped a value since the program last
    // put one.
    bool entered() const;
    // The text to store: what the program put, unchanged, until the user
    // enters a value; then the value the edit settles on when the focus
    // leaves (the range restored, a text that is no number giving the
    // minimum), never the raw text, whichever way the form is closed.
    QString committedText() const;

    // Where a form refuses the Enter key, it only beeps.
    void setEnterRefused(bool refused) { m_enterRefused = refused; }

    // Restricts what can be typed or pasted to a key set.
    void filterKeys(KeySet set, KeyFilter::Refusal refusal);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

signals:
    // The text changed, typed by the user or set by the program.
    void textChanged(const QString &text);

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Shows a value the user entered.
    void showEntered(const QString &text);

    int m_min = 0;
    int m_max = 100;
    bool m_enterRefused = false;
    QString m_stored; // what the program last put
};

} // namespace ui
