#pragma once

#include "link/dynamic_address.h"
#include "platform/ui/modal_form.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Service dynamique": asks a dynamic-address service, with the user's
// account, for the current address and port of one site's central. The
// TCP/IP settings fill the entries and read back the entries, the profile
// box and the answer.
class TForm_Serv_IP : public ui::ModalForm {
    Q_OBJECT
public:
    explicit TForm_Serv_IP(QWidget *owner);
    ~TForm_Serv_IP() override;

    // The body of the last good answer; empty until one came, and emptied
    // by each new request.
    QByteArray serviceAnswer() const { return m_serviceAnswer; }
    DynamicAddressClient &client() { return m_client; }

    QLineEdit *Edit_Service;
    QLineEdit *Edit_Utilisateur;
    QLineEdit *Edit_Passe;
    QLineEdit *Edit_Site;
    QCheckBox *CheckBox_Profil;
    QLabel *Label_Message;
    QPushButton *BitBtn_Connexion;

protected:
    void formClose() override;
    void showEvent(QShowEvent *event) override;

private:
    void Edit_ServiceChange();
    void BitBtn_ConnexionClick();
    void requestFinished(const QString &message, const QByteArray &body);
    void endWait();

    DynamicAddressClient m_client;
    QByteArray m_serviceAnswer;
    bool m_waitCursor = false;
};
