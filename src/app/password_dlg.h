#pragma once

#include "platform/ui/modal_form.h"

class QLineEdit;
class QPushButton;

// Asks for the user password to unlock the Site menu. The modal result is
// 1 when the right password was typed and 3 otherwise; a wrong password
// closes the dialog like a cancel, without a message.
class TPasswordDlg : public ui::ModalForm {
    Q_OBJECT
public:
    enum Result { Accepted = 1, Refused = 3 };

    explicit TPasswordDlg(QWidget *owner);
    void done(int result) override;

    QLineEdit *Password;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    int CloseChoice = Refused;
};

extern TPasswordDlg *PasswordDlg;
