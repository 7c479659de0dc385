#pragma once

#include "platform/ui/modal_form.h"

class QLineEdit;
class QPushButton;

// Sets, changes or removes the user password: the current password (when
// one is stored), then the new one and its confirmation, each accepted by
// Enter. OK stays disabled until the confirmation matches the new password
// as last entered, and any change to the new password disables it again.
class TPassword_Confirme : public ui::ModalForm {
    Q_OBJECT
public:
    explicit TPassword_Confirme(QWidget *owner);

    QLineEdit *Password_Actuel;
    QLineEdit *Password_New;
    QLineEdit *Password_Confirme;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void enterPressed(QLineEdit *field);
    void OKBtnClick();

    QString NewPassword;
};

extern TPassword_Confirme *Password_Confirme;
