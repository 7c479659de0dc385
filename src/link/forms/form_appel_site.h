#pragma once

#include "link/remote_call.h"
#include "platform/ui/modal_form.h"

#include <functional>

class LinkEnvironment;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

// "Appeler le site": the remote call as the user sees it. The call itself
// (modem check, dial or wait for the central's call, access, call-back,
// hang-up) is RemoteCall's; the form draws its steps and hands it the
// user's clicks once the site password has been given. Once access is
// granted the session outlives the form; opened again during the session,
// the form hangs it up.
class TForm_Appel_Site : public ui::ModalForm {
    Q_OBJECT
public:
    // The main window's remote-link indicator, switched on or off.
    using ConnectionIndicator = std::function<void(bool on)>;

    TForm_Appel_Site(QWidget *owner, LinkEnvironment &environment, ConnectionIndicator showConnectionState);

    void reject() override;

    QLabel *Label_Tel_Site = nullptr;
    QLineEdit *Edit_Tel_Site = nullptr;
    QGroupBox *GroupBox_Mode = nullptr;
    QRadioButton *RadioButton_Appelle_Connexion = nullptr;
    QRadioButton *RadioButton_Attend_Connexion = nullptr;
    QGroupBox *GroupBox_ContreRappel = nullptr;
    QCheckBox *CheckBox_Valide_ContreRappel = nullptr;
    QCheckBox *CheckBox_Telephone_Reappel = nullptr;
    QLineEdit *Edit_Telephone_Reappel = nullptr;
    QLabel *Label_TelForce_ContreRappel = nullptr;
    QPushButton *BitBtn_Appeler = nullptr;
    QPushButton *CancelBtn = nullptr;
    QLabel *Label_Suivi_Connexion = nullptr;
    QLabel *Label_Tempo_Connexion = nullptr;
    QProgressBar *ProgressBar_Tempo_Connexion = nullptr;

protected:
    void formClose() override;

private:
    void FormActivate();
    void BitBtn_AppelerClick();
    void RadioButton_Attend_ConnexionClick();
    void CheckBox_Valide_ContreRappelClick(bool checked);
    void CheckBox_Telephone_ReappelClick(bool checked);
    void Edit_Telephone_ReappelChange(const QString &text);
    void Edit_Tel_SiteChange(const QString &text);

    void showState(RemoteCall::State state);
    void showOutcome(RemoteCall::Outcome outcome);
    void showCountdown(int seconds, int maximum);
    void showWaitClock(int elapsedSeconds, int barStep);
    void clearCountdown();
    void holdCallChoices();
    void resetForm();

    RemoteCall m_call;
    ConnectionIndicator m_showConnectionState;
    QString MOT_PASSE;
};

extern TForm_Appel_Site *Form_Appel_Site;
