/*
 * Holds the site password dialog and the two checks built on it. ConfirmSitePassword lets an empty
 * password through without asking and otherwise runs the dialog. AskSitePassword also lets through
 * a session on the modem frame address.
 */
#include "link/forms/password_dlg_distant.h"

#include "link/link_frame.h"
#include "platform/ui/messages.h"
#include "platform/ui/password_prompt.h"

#include <QLineEdit>
#include <QPushButton>

TPasswordDlg_distant *PasswordDlg_distant = nullptr;

TPasswordDlg_distant::TPasswordDlg_distant(QWidget *owner, const QString &expectedPassword)
    : ui::ModalForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , ExpectedPassword(expectedPassword)
{
    Password = new QLineEdit(this);
    Password->setEchoMode(QLineEdit::Password);
    Password->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // '*'
    const ui::PasswordPromptButtons buttons = ui::LayOutPasswordPrompt(*this, Password);
    OKBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    // Enter in the field reaches the default button.
    setReturnAnswers(true);
    connect(OKBtn, &QPushButton::clicked, this, [this] { ui::RunCommand([this] { OKBtnClick(); }); });
}

void TPasswordDlg_distant::OKBtnClick()
{
    // Set before close so that done can tell OK from the other ways out.
    OkPressed = true;
    close();
}

// Whatever closed the dialog, only OK with the expected password accepts.
void TPasswordDlg_distant::done(int)
{
    // Escape or Annuler leave OkPressed false, so they give Refused. OK with "abc" typed against
    // "ABC" also gives Refused.
    ui::ModalForm::done(OkPressed && Password->text() == ExpectedPassword ? Accepted : Refused);
}

bool ConfirmSitePassword(const QString &sitePassword)
{
    return sitePassword.isEmpty() ||
           ui::RunModalForm(PasswordDlg_distant, sitePassword) == TPasswordDlg_distant::Accepted;
}

bool AskSitePassword(const QString &sitePassword, quint8 frameAddress)
{
    return frameAddress == ModemFrameAddress || ConfirmSitePassword(sitePassword);
}
