#pragma once

#include "platform/ui/whole_number.h"

#include <QString>
#include <QWidget>

namespace dbase {
class Dataset;
}

namespace ui {

class DbEdit;
class SpinButton;

// A whole number between a minimum and a maximum, typed into an edit bound
// to a numeric column, with a spin button beside it.
// - An emptied text (and a zero where the minimum is 1) becomes the minimum.
// - The spin button, and the up and down arrow keys in the edit, step by 1
//   and never leave the range from inside it; from a value kept outside it
//   they move only towards it (NumberRange::step).
// - The range is checked at the moment the form chooses; problem() is what
//   the form's own checks (when leaving a record, when closing) look at.
// - Only a value the user entered (typed, or stepped to) is checked: a
//   stored one outside the range (read from a central) is shown whole and
//   stays as it is, whatever the user passes through.
class BoundedNumberField : public QWidget {
    Q_OBJECT
public:
    enum class Check {
        None,     // only the spin button changes the value
        OnLeave,  // when the focus leaves the edit; the typed value stays
        OnChange, // at every change of the text; the bound passed is written
        OnClose,  // only when the form closes (or leaves the record)
    };
    struct Rule {
        NumberRange range;
        Check check = Check::OnClose;
        QString aboveMax; // messages of the error box
        QString belowMin;
        bool focusAfterSpin = true;
    };

    BoundedNumberField(dbase::Dataset *dataset, const QString &fieldName, const Rule &rule, QWidget *parent = nullptr);

    // Names the edit by the field's caption, and its arrows after it
    // ("Augmenter <caption>", "Diminuer <caption>"), for a reader of the
    // screen. Without one the field takes, when it is first shown, the
    // caption of the label whose buddy it is, else the title of the group
    // box it stands in.
    void setCaption(const QString &caption);

    DbEdit *edit() const { return m_edit; }
    SpinButton *spinButton() const { return m_spin; }
    const Rule &rule() const { return m_rule; }

    // What the error box says of the current text; empty when it is in
    // range, when the user has not entered it, or when there is no row to
    // write to.
    QString problem() const;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void edited(const QString &text);
    void spin(int direction);
    void showEntered(const QString &text);

    Rule m_rule;
    DbEdit *m_edit;
    SpinButton *m_spin;
};

} // namespace ui
