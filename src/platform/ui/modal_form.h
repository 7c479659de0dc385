#pragma once

#include <QDialog>

#include <functional>
#include <utility>

namespace ui {

// The main window owns every form a menu command opens.
void SetFormOwner(QWidget *owner);
QWidget *FormOwner();

// Base of the program's modal forms. Closing runs the form's close handling
// first (posting pending edits, closing datasets); when it throws, the user
// sees the error, and the form stays open unless it lets the user close
// without saving (mayCloseUnsaved), so no edit is lost silently.
// Return in a field (an edit, a spin box, a drop-down list) presses no
// button, so it never closes the form; on a button, or in a list of the
// form's, it presses the button as in any dialog. A prompt whose one field
// is its answer (a password) lets Return there press its default button.
class ModalForm : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    void done(int result) override;

protected:
    void setReturnAnswers(bool answers) { m_returnAnswers = answers; }
    void keyPressEvent(QKeyEvent *event) override;

    virtual void formClose() {}
    // Called once a failed close handling has been reported: true closes
    // the form all the same, its unsaved edits dropped.
    virtual bool mayCloseUnsaved() { return false; }
    // The question of a form whose changes cannot be saved: true when the
    // user chooses to close without them.
    static bool ConfirmCloseUnsaved();

private:
    bool m_returnAnswers = false;
};

namespace detail {
int RunModal(const std::function<QDialog *()> &create, const std::function<void()> &forget);
}

// Creates the form with the main window as owner into its instance pointer,
// shows it modally and destroys it; the pointer is cleared afterwards and
// the form's result returned. An exception escaping the creation or the
// modal run ends the command: the user reads why (the form could not be
// built: a table unreadable, a row missing), and the result is 0.
// Exceptions of the form's event handlers never get here: the application
// reports them and the form stays open.
template <class Form, class... Args>
int RunModalForm(Form *&instance, Args &&...args)
{
    return detail::RunModal(
        [&]() -> QDialog * {
            instance = new Form(FormOwner(), std::forward<Args>(args)...);
            return instance;
        },
        [&] { instance = nullptr; });
}

} // namespace ui
