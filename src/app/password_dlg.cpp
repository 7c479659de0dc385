#include "app/password_dlg.h"

#include "app/password_field.h"
#include "app/user_password.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPasswordDlg *PasswordDlg = nullptr;

TPasswordDlg::TPasswordDlg(QWidget *owner)
    : ui::ModalForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Mot de passe"));
    auto *Label1 = new QLabel(QStringLiteral("Veuillez saisir le mot de passe :"), this);
    Password = NewPasswordField(this, 0);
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

    // Enter in the field reaches the default button.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        CloseChoice = Accepted;
        close();
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TPasswordDlg::done(int)
{
    const int choice = CloseChoice;
    CloseChoice = Refused;
    ui::ModalForm::done(choice == Accepted && CheckUserPassword(Password->text()) ? Accepted : Refused);
}
