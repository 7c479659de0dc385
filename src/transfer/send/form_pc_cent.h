#pragma once

#include "link/session_link.h"
#include "platform/ui/modal_form.h"
#include "site/site_bd.h"
#include "transfer/send/send_sequencer.h"

#include <memory>

class LinkEnvironment;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace ui {
class ListChooser;
}

// "PC -> Centrale.": sends the open site's configuration to its central.
// The user picks the blocks the central takes, "&Connexion" checks the
// site password, prepares every frame (a value that cannot be sent is
// reported before any link opens), opens the link and has the central
// check the remote-access code; the sequencer then sends the blocks while
// the form shows which one and how far. "&Stop" ends the send.
class TForm_PC_Cent : public ui::ModalForm {
    Q_OBJECT
public:
    // The session's timings; tests shorten them.
    static inline SessionProfile Profile = SessionProfiles::Sending();

    TForm_PC_Cent(QWidget *owner, LinkEnvironment &environment, TSite_Bd &bd = *Site_Bd);
    ~TForm_PC_Cent() override;

    void reject() override;

    ui::ListChooser *Chooser;
    QListWidget *SrcList;
    QListWidget *DstList;
    QPushButton *CancelBtn;
    QWidget *Panel_Connexion;
    QGroupBox *Radio_connexion;
    QRadioButton *Radio_local;
    QRadioButton *Radio_distance;
    QGroupBox *GroupBox_Progression;
    QLabel *Label_progression;
    QProgressBar *Gauge_progression;
    QPushButton *Button_connect;
    QToolButton *SpeedButton_IP;
    QLabel *Label_IP;

    SessionLink &link() { return *m_link; }
    SendSequencer &sequencer() { return *m_sequencer; }

    void Button_connectClick();
    void SpeedButton_IPClick();

protected:
    void showEvent(QShowEvent *event) override;
    void formClose() override;

private:
    void FormActivate();
    void AdjustListForLan();
    // Enables the chooser and "&Fermer" when a session ends, disables them
    // when one starts.
    void Button_Annuler(bool enable);
    void ReturnToIdle(const QString &label);
    void onAccessGranted();
    void onBlockStarted(const ConfigBlock &block, int gaugeMaximum);
    void onFinished(SendSequencer::Outcome outcome, const QString &block);
    void updateConnectButton();

    LinkEnvironment &m_environment;
    TSite_Bd &m_bd;
    std::unique_ptr<SessionLink> m_link;
    std::unique_ptr<SendSequencer> m_sequencer;
    bool m_activated = false;
    bool m_sessionRunning = false;
    SendPlan m_plan;

    // Copies of the site row.
    QString m_password;
    QString m_codeDist;
    QString m_version;
    SelectionLists m_lists;
};

extern TForm_PC_Cent *Form_PC_Cent;
