#pragma once

#include <QHash>

#include "config/transmission/network_values.h"
#include "platform/ui/editor_form.h"
#include "site/site_bd.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTabBar;
class QTabWidget;

namespace ui {
class DbEdit;
class DbRadioGroup;
} // namespace ui

// "Réseaux LAN/WAN GPRS.": the central's own network module, in RESEAU.DBF
// (one row), DEST_IP.DBF (two rows: the two IP destinations, the link tests
// over LAN/WAN and GPRS, the monitoring connection) and CANAL_IP.DBF (which
// events go to the two messaging destinations).
class TForm_reseau : public ui::EditorForm {
    Q_OBJECT
public:
    TForm_reseau(QWidget *owner, TSite_Bd &bd = *Site_Bd);

    QTabWidget *TabbedNotebook_Reseaux_Ip;
    QRadioButton *RadioButton_Dhcp_oui;
    QRadioButton *RadioButton_Dhcp_non;
    QRadioButton *RadioButton_DhcpDns_oui;
    QRadioButton *RadioButton_DhcpDns_non;
    QGroupBox *GroupBox_Reseau_Adresse_Ip;
    ui::DbEdit *DBEdit_Reseau_Adresse_Ip;
    ui::DbEdit *DBEdit_Reseau_Masque_Ip;
    ui::DbEdit *DBEdit_Reseau_Passerelle_Ip;
    ui::DbEdit *DBEdit_Reseau_Dns;
    ui::DbEdit *DBEdit_Reseau_Port;
    ui::DbEdit *DBEdit_Reseau_Gprs;
    ui::DbEdit *DBEdit_Reseau_Entrant_IP;
    ui::DbEdit *DBEdit_Cle_Wifi;
    QComboBox *ComboBox_Mode_Wifi;
    ui::DbEdit *DBEdit_Encrypt;
    QTabBar *TabSet_Dest;
    ui::DbRadioGroup *DBRadioGroup_Dest_Gen_Mode;
    ui::DbEdit *DBEdit_Dest_Gen_Port;
    QGroupBox *GroupBox_Dest_FTP;
    ui::DbEdit *DBEdit_Dest_Ftp_Passe;
    QWidget *DBGrid_Message_Ev;
    QLineEdit *Edit_Test_LanIP;
    QLineEdit *Edit_Test_LanPort;
    QLineEdit *Edit_Test_LanClient;
    QCheckBox *CheckBox_Test_LanCmdes;
    QLineEdit *Edit_Test_GprsIP;
    QLineEdit *Edit_Test_GprsPort;
    QLineEdit *Edit_Test_GprsClient;
    QCheckBox *CheckBox_Test_GprsCmdes;
    QLineEdit *Edit_Monit_AdrIP;
    QGroupBox *RadioGroup_Monit_mode;
    QLineEdit *Edit_Monit_Port;
    QLineEdit *Edit_Monit_Client;
    QGroupBox *GroupBox_Ddns_Maj;

protected:
    void setUp() override;
    void storeOnClose() override;

private:
    QWidget *networksPage();
    QWidget *securityPage();
    QWidget *destinationsPage();
    QWidget *messagingPage();
    QWidget *linkTestPage();
    QWidget *monitoringPage();
    QWidget *portalPage();

    // The address mode the radio buttons show; nothing while none is ticked
    // (a stored mode the form does not know).
    std::optional<AddressMode> shownAddressMode() const;
    void applyAddressMode();
    void applyDnsMode();
    void applyMonitoringMode();
    void applyProvider();
    void TabSet_DestClick(int tab);
    void checkAddress(QLineEdit *edit);
    void checkPort(QLineEdit *edit);
    // The texts as the form showed them (after set-up and after each change
    // of destination), and whether an edit still holds its own.
    void rememberShownTexts();
    bool leftAsShown(const QLineEdit *edit) const;
    QString destText(const QString &field) const;

    TSite_Bd &m_bd;
    QButtonGroup *m_monitoringModes = nullptr;
    QHash<const QLineEdit *, QString> m_shownTexts;
    // The values as the form showed them when it opened, in their stored
    // form: each is written back only once the user changes it.
    QString m_shownMonitoring;
    std::optional<AddressMode> m_shownAddressMode;
    QHash<const QLineEdit *, QString> m_loadedTexts;
    QHash<const QCheckBox *, bool> m_loadedChecks;
};

extern TForm_reseau *Form_reseau;
