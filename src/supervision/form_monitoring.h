#pragma once

// "Monitoring": live supervision of a central over a TCP connection of its
// own, with the central's event log as a history and the supervision
// sub-forms, to which it routes the central's replies.

#include "platform/ui/modal_form.h"
#include "supervision/monitoring_poll.h"
#include "supervision/monitoring_session.h"

class QAction;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;
class TSite_Bd;

class TForm_Monitoring : public ui::ModalForm {
    Q_OBJECT
public:
    TForm_Monitoring(QWidget *owner, TSite_Bd &bd, MonitoringDelays delays = {});
    explicit TForm_Monitoring(QWidget *owner);

    MonitoringSession &session() { return m_session; }
    bool MonitoringLoggedIn() const { return m_session.loggedIn(); }
    int ActiveSubForm() const { return m_session.activeSubForm(); }
    void SendMonitoringEvent(const QByteArray &body) { m_session.sendEvent(body); }

    // Shows a supervision sub-form modally: the replies go to it and the
    // keep-alive pauses meanwhile.
    void ShowSubForm(int number, QDialog *subForm);
    // The four sub-forms: input display, module states, sector commands, output tests.
    void SpeedButton_EntreesClick();
    void SpeedButton_ModulesClick();
    void SpeedButton_Cde_SecteurClick();
    void SpeedButton_SortiesClick();
    // The pace of the sub-forms' request cycles; tests shorten it.
    void setDisplayDelays(MonitoringPollDelays delays) { m_displayDelays = delays; }

    // The find dialog's search: case-sensitive, down from the selection.
    void FindDialog_MonitoringFind(const QString &word);

    QToolButton *ExitBtn;
    QToolButton *SpeedButton_Efface;
    QToolButton *SpeedButton_Police;
    QToolButton *SpeedButton_recherche;
    QToolButton *SpeedButton_Modules;
    QToolButton *SpeedButton_Entrees;
    QToolButton *SpeedButton_Cde_Secteur;
    QToolButton *SpeedButton_Sorties;
    QToolButton *SpeedButton_IP;
    QLineEdit *Edit_Port_Monitoring;
    QLineEdit *Edit_Compte_Client;
    QPlainTextEdit *RichEdit_Monitoring;
    QRadioButton *Radio_connexion_local;
    QRadioButton *Radio_connexion_distant;
    QProgressBar *Gauge_progression;
    QLabel *Label_progression;
    QPushButton *Button_connect;
    QMenu *Menu_Edition;
    QMenu *Menu_Reseaux;
    QAction *Quitter_Monitoring;
    QAction *Effacer_historique;
    QAction *Copier_historique;
    QAction *Rechercher_historique;
    QAction *Taillecaractres1;
    QDialog *FindDialog_Monitoring;
    QLineEdit *FindDialog_Word;

    void Button_connectClick();
    void Quitter_MonitoringClick();

protected:
    void formClose() override;
    void reject() override;

private:
    void buildForm();
    void buildMenu();
    void buildFindDialog();
    void FormActivate();
    void UpdateMonitoringControls();
    void EnableNetworkCommands();
    bool OpenMonitoringConnection();
    void Copier_historiqueClick();
    void Rechercher_historiqueClick();
    void Taillecaractres1Click();
    void SpeedButton_IPClick();
    void ShowIdle();
    void onLoginDeadlinePassed(bool loggedIn);
    void onFailed(const QString &text);
    template <class SubForm>
    void RunSubForm(int number, SubForm *&instance);

    TSite_Bd &m_bd;
    MonitoringSession m_session;
    MonitoringPollDelays m_displayDelays;
    quint8 m_frameAddress = 0x10;
    QString m_sitePassword;
};

extern TForm_Monitoring *Form_Monitoring;
