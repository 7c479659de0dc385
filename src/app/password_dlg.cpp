/*
 * Lays out one password field with OK and Cancel in the shared prompt layout. OK marks CloseChoice
 * as accepted and closes. Every way of closing passes through done, which reports Accepted only
 * when OK was pressed and the password checks.
 */
#include "app/password_dlg.h"

#include "app/password_field.h"
#include "app/user_password.h"
#include "platform/ui/password_prompt.h"

#include <QLineEdit>
#include <QPushButton>

TPasswordDlg *PasswordDlg = nullptr;

TPasswordDlg::TPasswordDlg(QWidget *owner)
    : ui::ModalForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    Password = NewPasswordField(this, 0);
    const ui::PasswordPromptButtons buttons = ui::LayOutPasswordPrompt(*this, Password);
    OKBtn = buttons.ok;
    CancelBtn = buttons.cancel;

    // Enter in the field reaches the default button.
    setReturnAnswers(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        // Only this path marks the choice as accepted. Cancel, Escape or the window's close reach
        // done with Refused still set.
        CloseChoice = Accepted;
        close();
    });
}

void TPasswordDlg::done(int)
{
    const int choice = CloseChoice;
    // Reset before the result is given, so the next showing starts out refused.
    CloseChoice = Refused;
    // The argument is ignored: a wrong password closes as Refused, like a cancel.
    ui::ModalForm::done(choice == Accepted && CheckUserPassword(Password->text()) ? Accepted : Refused);
}
