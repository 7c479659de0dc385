#pragma once

#include "platform/ui/key_filter.h"

#include <QAbstractSpinBox>

namespace ui {

// A number edit with up and down arrows, holding free text between a minimum
// and a maximum. The arrows and the arrow keys step by 1 within the range;
// when the focus leaves, a value above the maximum becomes the maximum, one
// below the minimum the minimum, and a text that is no number the minimum.
// Forms read and write its text.
class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget *parent = nullptr);

    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    void setMinimum(int min);
    void setMaximum(int max);

    void setText(const QString &text);
    // The value as the arrows read it: the text's number, or the minimum.
    int value() const;

    // What the edit makes of a stored value it cannot hold (out of the
    // range, or no number).
    enum class OutOfRange {
        // Shown empty, so that it is written back only once the user enters
        // a value; an empty edit stores an empty text.
        Emptied,
        // Brought into the range (no number: the minimum), so that a damaged
        // row never stops a form's set-up; an empty edit stores the minimum.
        Clamped,
    };
    void setOutOfRange(OutOfRange outOfRange) { m_outOfRange = outOfRange; }

    // Shows a stored value: a whole number within the range as a number, any
    // other as setOutOfRange chose.
    void showStored(const QString &stored);
    // The text to store: the value the edit settles on when the focus leaves
    // (the range restored, a text that is no number giving the minimum),
    // never the raw text, whichever way the form is closed.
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
    int m_min = 0;
    int m_max = 100;
    bool m_enterRefused = false;
    OutOfRange m_outOfRange = OutOfRange::Emptied;
};

} // namespace ui
