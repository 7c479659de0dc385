#pragma once

#include "transfer/send/send_sequencer.h"
#include "transfer/send/transfer_form.h"

#include <memory>

// "PC -> Centrale.": sends the open site's configuration to its central.
// The user picks the blocks the central takes, "&Connexion" checks the
// site password, prepares every frame (a value that cannot be sent is
// reported before any link opens), opens the link and has the central
// check the remote-access code; the sequencer then sends the blocks while
// the form shows which one and how far. "&Stop" ends the send.
class TForm_PC_Cent : public TransferForm {
    Q_OBJECT
public:
    // The session's timings; tests shorten them.
    static inline SessionProfile Profile = SessionProfiles::Sending();

    TForm_PC_Cent(QWidget *owner, LinkEnvironment &environment, TSite_Bd &bd = *Site_Bd);
    ~TForm_PC_Cent() override;

    SendSequencer &sequencer() { return *m_sequencer; }

    void Button_connectClick() override;
    // The settings may have made the central reachable over the public
    // network: "Initialise centrale" is offered then.
    void SpeedButton_IPClick() override;

protected:
    void formClose() override;
    void FormActivate() override;
    void onLinkLost() override;
    // "&Connexion" follows the chosen list again when a session ends.
    void Button_Annuler(bool enable) override;
    void ReturnToIdle(const QString &label) override;

private:
    void AdjustListForLan();
    void onAccessGranted();
    void onBlockStarted(const ConfigBlock &block, int gaugeMaximum);
    void onFinished(SendSequencer::Outcome outcome, const QString &block);
    void updateConnectButton();

    std::unique_ptr<SendSequencer> m_sequencer;
    bool m_sessionRunning = false;
    SendPlan m_plan;
    // The site row's equipment, taken at set-up.
    SelectionLists m_lists;
};

extern TForm_PC_Cent *Form_PC_Cent;
