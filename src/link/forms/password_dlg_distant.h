#pragma once

// The site password check that opens a framed session with a central.

#include "platform/ui/modal_form.h"

#include <QString>

class QLineEdit;
class QPushButton;

// Asks for the open site's password. The modal result is 1 only when "&OUI"
// was pressed with the expected password typed exactly (letter case
// counts); "&Annuler", Escape and a wrong password all give 3, without a
// message.
class TPasswordDlg_distant : public ui::ModalForm {
    Q_OBJECT
public:
    enum Result { Accepted = 1, Refused = 3 };

    TPasswordDlg_distant(QWidget *owner, const QString &expectedPassword);
    void done(int result) override;

    QString ExpectedPassword;
    bool OkPressed = false;

    QLineEdit *Password;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    void OKBtnClick();
};

extern TPasswordDlg_distant *PasswordDlg_distant;

// Asks for the site password (SITE.DBF `MOT_PASSE`) whenever it is not
// empty; true when the session may go on. The remote call form uses it as
// it is.
bool ConfirmSitePassword(const QString &sitePassword);

// The session forms' check: a session carried by the modem call is never
// asked again, since the remote call asked when it opened.
bool AskSitePassword(const QString &sitePassword, quint8 frameAddress);
