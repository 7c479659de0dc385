/*
 * A modal password dialog for a remote site, plus the two checks that decide whether it appears at
 * all. OK sets a flag and closes the dialog; done() then turns any close into Accepted only when
 * that flag is set and the typed text matches the expected password. ConfirmSitePassword skips the
 * dialog when the site has no password, and AskSitePassword also skips it for frames at the modem
 * address.
 */
#include "link/password_dlg_distant.h"

#include "link/link_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The shared pointer through which ui::RunModalForm builds and runs the dialog.
TPasswordDlg_distant *PasswordDlg_distant = nullptr;

TPasswordDlg_distant::TPasswordDlg_distant(QWidget *owner, const QString &expectedPassword)
    : ui::ModalForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , ExpectedPassword(expectedPassword)
{
    setWindowTitle(QStringLiteral("Mot de passe"));
    auto *Label1 = new QLabel(QStringLiteral("Veuillez saisir le mot de passe :"), this);
    Password = new QLineEdit(this);
    Password->setEchoMode(QLineEdit::Password);
    Password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // '*'
    OKBtn = new QPushButton(QStringLiteral("&OUI"), this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Annuler"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Password);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(OKBtn, &QPushButton::clicked, this, &TPasswordDlg_distant::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TPasswordDlg_distant::OKBtnClick()
{
    // Cancel, Escape and the title bar never set this flag, so they can only end in Refused.
    OkPressed = true;
    close();
}

// Whatever closed the dialog, only OK with the expected password accepts.
void TPasswordDlg_distant::done(int)
{
    ui::ModalForm::done(OkPressed && Password->text() == ExpectedPassword ? Accepted : Refused);
}

bool ConfirmSitePassword(const QString &sitePassword)
{
    // A site with an empty password is confirmed without the dialog ever opening.
    return sitePassword.isEmpty()
        || ui::RunModalForm(PasswordDlg_distant, sitePassword) == TPasswordDlg_distant::Accepted;
}

bool AskSitePassword(const QString &sitePassword, quint8 frameAddress)
{
    // A frame at the modem address needs no password here; the remote call asks for it before
    // call() or waitForCall().
    return frameAddress == ModemFrameAddress || ConfirmSitePassword(sitePassword);
}
