/*
 * Takes the user through one field at a time. All three fields start disabled; on show, the
 * current-password field is enabled if a password is set, and otherwise the new-password field is.
 * An event filter catches Enter in each field and passes it to enterPressed, which checks that
 * step and enables the next field. NewPassword holds the text taken at Enter in the new field. OK
 * stores it and closes with 1; Annuler closes with 2.
 */
#include "app/password_confirme.h"

#include "app/password_field.h"
#include "app/user_password.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPassword_Confirme *Password_Confirme = nullptr;

namespace {
// Each of the three fields takes at most 8 characters.
constexpr int maxPasswordLength = 8;
}

TPassword_Confirme::TPassword_Confirme(QWidget *owner)
    : ui::ModalForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Modifier mot de passe"));
    Password_Actuel = NewPasswordField(this, maxPasswordLength);
    Password_New = NewPasswordField(this, maxPasswordLength);
    Password_Confirme = NewPasswordField(this, maxPasswordLength);
    OKBtn = new QPushButton(QStringLiteral("&OUI"), this);
    OKBtn->setDefault(true);
    // Only a confirmation that matches enables OK.
    OKBtn->setEnabled(false);
    CancelBtn = new QPushButton(QStringLiteral("&Annuler"), this);

    auto *Bevel_Cadre = new QFrame(this);
    Bevel_Cadre->setFrameShape(QFrame::StyledPanel);
    auto *fields = new QFormLayout(Bevel_Cadre);
    fields->addRow(QStringLiteral("Mot de passe actuel :"), Password_Actuel);
    auto *Bevel_Separat = new QFrame(Bevel_Cadre);
    Bevel_Separat->setFrameShape(QFrame::HLine);
    fields->addRow(Bevel_Separat);
    fields->addRow(QStringLiteral("Nouveau mot de passe :"), Password_New);
    fields->addRow(QStringLiteral("Confirmez :"), Password_Confirme);

    QHBoxLayout *buttons = ui::ButtonRow({OKBtn, CancelBtn});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Bevel_Cadre);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Every field starts disabled; showEvent enables the first one. The filter is installed only
    // on these three fields.
    for (QLineEdit *field : {Password_Actuel, Password_New, Password_Confirme}) {
        field->setEnabled(false);
        field->installEventFilter(this);
    }
    // textEdited fires only on user typing. After such a change, Enter must be pressed again in
    // the new field and then in the confirmation field before OK is enabled.
    connect(Password_New, &QLineEdit::textEdited, OKBtn, [this] { OKBtn->setEnabled(false); });
    connect(OKBtn, &QPushButton::clicked, this, [this] { ui::RunCommand([this] { OKBtnClick(); }); });
    // Annuler gives result 2, which differs from OK's 1.
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
}

void TPassword_Confirme::showEvent(QShowEvent *event)
{
    ui::ModalForm::showEvent(event);
    // Read on each showing, so the first step follows whatever password is stored at that moment.
    QLineEdit *first = UserPasswordIsSet() ? Password_Actuel : Password_New;
    first->setEnabled(true);
    first->setFocus();
}

// Enter in a field runs that field's step and goes no further, so that it
// never presses the default button.
bool TPassword_Confirme::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The cast holds because the filter is installed only on the three line edits.
            enterPressed(static_cast<QLineEdit *>(watched));
            // Returning true consumes the key, so it reaches neither the field nor the default
            // button.
            return true;
        }
    }
    return ui::ModalForm::eventFilter(watched, event);
}

void TPassword_Confirme::enterPressed(QLineEdit *field)
{
    if (field == Password_Actuel) {
        if (!CheckUserPassword(Password_Actuel->text())) {
            // The next field stays disabled, so the user cannot go further until the current
            // password is right.
            ui::ErrorBox(QStringLiteral("Mot de passe incorrect"), Password_Actuel);
            return;
        }
        Password_New->setEnabled(true);
        Password_New->setFocus();
    } else if (field == Password_New) {
        // Nothing checks length or emptiness here, so an empty entry is taken as well and is
        // matched by an empty confirmation.
        NewPassword = Password_New->text();
        Password_Confirme->setEnabled(true);
        Password_Confirme->setFocus();
    } else if (field == Password_Confirme) {
        // Compared with the text taken at the last Enter in the new field, not with what that
        // field shows now.
        if (Password_Confirme->text() != NewPassword) {
            ui::ErrorBox(QStringLiteral("Confirmation incorrecte"), Password_Confirme);
            return;
        }
        OKBtn->setEnabled(true);
        OKBtn->setFocus();
    }
}

void TPassword_Confirme::OKBtnClick()
{
    // Stores the value taken at the last Enter in the new field, which is the one the confirmation
    // matched.
    StoreUserPassword(NewPassword);
    done(1);
}
