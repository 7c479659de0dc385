#pragma once

#include "link/com_rs232.h"
#include "platform/ui/modal_form.h"

#include <functional>

class LinkEnvironment;
class ModemTest;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// "Choix modem": which serial port the PC's modem is on and the Hayes
// command it gets before a call (INI.DBF `MODEM`, `HAYES`), with a test of
// the modem.
class TForm_choix_modem : public ui::ModalForm {
    Q_OBJECT
public:
    using PortLister = std::function<QStringList()>;
    static const QString FactoryCommand;
    static constexpr int MaxCommandLength = 40;

    TForm_choix_modem(QWidget *owner, LinkEnvironment &environment, PortLister ports = SystemSerialPorts);

    ModemTest &modemTest() { return *m_test; }

    QComboBox *ComboBox_Choix_Com = nullptr;
    QCheckBox *CheckBox_Config_Usine = nullptr;
    QLineEdit *Edit_Commande_Hayes = nullptr;
    QPushButton *Button_Test_Dialogue = nullptr;
    QPushButton *OKBtn = nullptr;

    // The chosen port, empty for "Aucun".
    QString ModemPort;

protected:
    void formClose() override;

private:
    void FormActivate(const PortLister &ports);
    void ComboBox_Choix_ComCloseUp(int index);
    void CheckBox_Config_UsineClick(bool checked);
    void Button_Test_DialogueClick();

    LinkEnvironment &m_environment;
    ModemTest *m_test;
};

extern TForm_choix_modem *Form_choix_modem;
