#pragma once

#include "platform/ui/modal_form.h"
#include "site/site_bd.h"

class QGroupBox;
class QLabel;
class QPushButton;
class TForm_Encrypt;
class TForm_Serv_IP;

namespace ui {
class DbEdit;
class DbRadioGroup;
} // namespace ui

// Which groups of the TCP/IP settings can be used, for a network choice
// (CONNEXION) and an address source (IP_DYNAMIQ).
struct TcpIpEnabling {
    bool lan = false;
    bool wan = false;
    bool gprs = false;
    bool dynamicGroup = false;
    bool wanService = false;
    bool gprsService = false;
    bool operator==(const TcpIpEnabling &) const = default;
};
TcpIpEnabling TcpIpEnablingFor(const QString &connexion, const QString &dynamique);

// "Propriétés réseau TCP/IP": how the program reaches the open site's
// central over IP, in the single row of its ADR_IP.DBF. The row stays in
// edit state while the dialog is open and is posted when it closes, with
// what the service and encryption dialogs changed.
class TForm_TCPIP : public ui::ModalForm {
    Q_OBJECT
public:
    TForm_TCPIP(QWidget *owner, TSite_Bd &bd = *Site_Bd);
    ~TForm_TCPIP() override;

    ui::DbRadioGroup *DBRadioGroup_Connexion;
    ui::DbRadioGroup *DBRadioGroup_Dynamique;
    QGroupBox *GroupBox_Lan;
    QGroupBox *GroupBox_Wan;
    QGroupBox *GroupBox_Gprs;
    QGroupBox *GroupBox_Choix_Dynamiq;
    ui::DbEdit *DBEdit_IP_Lan;
    ui::DbEdit *DBEdit_Port_Lan;
    ui::DbEdit *DBEdit_IP_Wan;
    ui::DbEdit *DBEdit_Port_Wan;
    ui::DbEdit *DBEdit_IP_Gprs;
    ui::DbEdit *DBEdit_Port_Gprs;
    QPushButton *BitBtn_Wan_Dynam;
    QPushButton *BitBtn_Gprs_Dynam;
    QPushButton *BitBtn_Encryptag;
    QPushButton *BitBtn_Ok;

    // The sub-dialogs, owned for the dialog's lifetime.
    TForm_Serv_IP *serviceDialog() const { return m_service; }
    TForm_Encrypt *encryptDialog() const { return m_encrypt; }

protected:
    void formClose() override;
    bool mayCloseUnsaved() override;

private:
    // The service fields of one network, and its address and port entries.
    struct ServiceNetwork {
        QString user;
        QString password;
        QString site;
        ui::DbEdit *address;
        ui::DbEdit *port;
    };

    void applyEnabling();
    void BitBtn_EncryptagClick();
    void runService(const ServiceNetwork &network);
    QString text(const QString &field) const;
    void setText(const QString &field, const QString &value);

    TSite_Bd &m_bd;
    TForm_Serv_IP *m_service = nullptr;
    TForm_Encrypt *m_encrypt = nullptr;
};

extern TForm_TCPIP *Form_TCPIP;

// Opens the TCP/IP settings of the open site, as every form's IP button does.
void RunTcpIpSettings(TSite_Bd &bd = *Site_Bd);
