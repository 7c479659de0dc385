#pragma once

#include "link/link_frame.h"
#include "platform/ui/modal_form.h"

#include <QTimer>

#include <functional>

class LinkEnvironment;
class ModemSession;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

// "Appeler le site": opens a modem session with the open site's central.
// It checks the modem, dials the site or waits for its call, verifies the
// remote access at the modem address and may ask the central to call back.
// Once access is granted the session outlives the form; opened again
// during the session, the form hangs it up.
class TForm_Appel_Site : public ui::ModalForm {
    Q_OBJECT
public:
    // The main window's remote-link indicator, switched on or off.
    using ConnectionIndicator = std::function<void(bool on)>;

    // The period of the call's timers, and the wait for the call-back
    // reply; tests shorten them.
    static inline int TickMs = 1000;
    static inline int CallBackWaitMs = 3500;
    // Lets the modem settle after its port opens, before the first command.
    static inline int SettleMs = 100;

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

    QTimer Timer_Init_Modem;
    QTimer Timer_Appel;
    QTimer Timer_code_distant;
    QTimer Timer_no_carrier;
    QTimer Timer_Attend_Ring;
    QTimer Timer_Contre_Appel;

    // 0 idle, 1 modem check, 2 initialisation sent, 3 dialling, answering,
    // waiting for a call or checking access.
    int CallState = 0;
    int CallCountdown = 0;
    int RingCount = 0;
    bool AccessAccepted = false;
    bool WaitingForCall = false;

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
    void Timer_Init_ModemTimer();
    void Timer_AppelTimer();
    void Timer_code_distantTimer();
    void Timer_no_carrierTimer();
    void Timer_Attend_RingTimer();
    void Timer_Contre_AppelTimer();

    bool callBackOffered() const;
    bool callBackInputComplete();
    void startModemCheck();
    void dial();
    void answerCall();
    void waitForCall();
    void startAccessCheck();
    void parseRemoteAccessReply();
    void sessionEstablished();
    void showModemResult();
    // Hangs the line up; the form resets once it is down, then `then` runs.
    void hangUp(std::function<void()> then = {});
    void resetForm();
    void setCountdown(int seconds, bool newMaximum = false);
    void clearCountdown();
    void sendFrame();
    void failCall(const QString &text);

    LinkEnvironment &m_environment;
    ModemSession &m_session;
    ConnectionIndicator m_showConnectionState;
    FrameBuilder TxBuffer{ModemFrameAddress};
    QString MOT_PASSE;
    QString CODE_DIST;
    QString VERSION;
    int m_modelCode = 0;
    QString ModemPort;
    QString HayesInit;
    int m_elapsedSeconds = 0; // while waiting for a call
    bool m_hangingUp = false;
};

extern TForm_Appel_Site *Form_Appel_Site;
