#pragma once

#include "platform/ui/modal_form.h"

class QCheckBox;
class QLineEdit;

// "Encryptage ": whether the site's TCP/IP link is enciphered, and the pass
// phrase the central uses. The TCP/IP settings fill it and read it back.
class TForm_Encrypt : public ui::ModalForm {
    Q_OBJECT
public:
    explicit TForm_Encrypt(QWidget *owner);

    QCheckBox *CheckBox_Encrypt;
    QLineEdit *Edit_Cle_Encrypt;
};
