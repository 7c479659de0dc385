#pragma once

#include "platform/ui/bounded_number_field.h"
#include "platform/ui/modal_form.h"

#include <QList>

#include <functional>

class QPushButton;
class QVBoxLayout;

namespace dbase {
class Dataset;
}

namespace ui {

class DbNavigator;

// Base of the editor forms: a dialog without title-bar buttons, centred on
// the screen (window_placement.h), left only by its "&Fermer" button (and by Escape where that
// button is of the cancel kind). Its life cycle:
// - set-up, once, when it is first shown (setUp());
// - closing checks every guarded field first and stays open on the first
//   fault; then writes what the form stores as it closes (storeOnClose) and
//   the pending edits of its datasets, every table they change as one save,
//   and closes them. A save that fails changes no file and is reported, then
//   the user chooses: close without the changes ("&Oui") or stay, the
//   datasets as they were, to try again ("&Non").
// Leaving a record runs the same field checks, so a value out of its range
// can never be posted, whichever button or key asked for the move or close.
class EditorForm : public ModalForm {
    Q_OBJECT
public:
    enum class CloseKind {
        Abort,  // "Button_abandon": Escape does nothing
        Cancel, // "CancelBtn": Escape presses it
    };

    QPushButton *closeButton() const { return m_closeButton; }

    // Runs every field check in order (the bounded fields' ranges and the
    // form's own checks, then any bound edit holding a text its column
    // refuses); the first fault shows the error box, takes the focus back to
    // its field and gives false.
    bool checkFields();

    void done(int result) override;

protected:
    EditorForm(QWidget *owner, const QString &caption, CloseKind closeKind);

    // What the form does once when it is shown: point, select and open its
    // datasets, enable the controls its site allows.
    virtual void setUp() = 0;

    // The layout the form fills; the close button sits below it.
    QVBoxLayout *body() const { return m_body; }

    // A dataset the form opens at set-up and posts and closes at close.
    void addDataset(dbase::Dataset *dataset);

    // A bounded number field whose range the form guards.
    BoundedNumberField *addNumberField(dbase::Dataset *dataset, const QString &fieldName,
                                       const BoundedNumberField::Rule &rule, QWidget *parent);

    // A check of a field's text that the form runs with the others: the
    // check gives the error to show, or an empty text when the value is good.
    void addFieldCheck(QWidget *field, std::function<QString()> problem);

    // A check of a control of the form's own, run when the focus leaves the
    // control as well as before every move to another record and before the
    // form closes. `refused` runs once the error box is closed.
    void addLeavingCheck(QWidget *control, std::function<QString()> problem, std::function<void()> refused = {});

    // Record buttons that check the fields before every move.
    DbNavigator *addNavigator(dbase::Dataset *dataset, QWidget *parent);

    // What the form writes into its open datasets as it closes, before they
    // are saved together.
    virtual void storeOnClose() {}

    void formClose() override;
    bool mayCloseUnsaved() override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct FieldCheck {
        QWidget *control;
        std::function<QString()> problem;
        std::function<void()> refused;
        bool onLeave;
    };

    // True for the widgets whose own action checks the fields.
    bool checksOnItsOwn(const QWidget *widget) const;
    // Shows the check's fault, if any, and gives false then.
    static bool passes(const FieldCheck &check);
    void focusFirstControl();

    CloseKind m_closeKind;
    QVBoxLayout *m_body;
    QPushButton *m_closeButton;
    QList<dbase::Dataset *> m_datasets;
    QList<FieldCheck> m_checks;
    QList<QWidget *> m_navigators;
    bool m_setUpDone = false;
};

} // namespace ui
