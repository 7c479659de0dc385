#pragma once

#include "transfer/read/hardware_handshake.h"
#include "transfer/read/read_sequencer.h"
#include "transfer/send/transfer_form.h"

#include <memory>

// "Centrale -> PC": reads a central back into the open site. "&Connexion"
// checks the site password, opens the link and has the central check the
// remote-access code; the central then says what it is and what is fitted
// (the hardware handshake), the received-configuration dialog sets that
// against the site row, and when blocks are chosen the sequencer reads them
// into the site while the form shows which one and how far. With no block
// chosen a session reads the hardware only. "&Stop" ends the session.
class TForm_Cent_PC : public TransferForm {
    Q_OBJECT
public:
    // The session's timings; tests shorten them.
    static inline SessionProfile Profile = SessionProfiles::ReadBack();
    // How long a hardware question waits for its reply over TCP/IP (over a
    // serial line or a modem session, as long as the access reply).
    static inline int LanQuestionTimeoutMs = LinkDelays::ReadBackLanQuestion;

    TForm_Cent_PC(QWidget *owner, LinkEnvironment &environment, TSite_Bd &bd = *Site_Bd);
    ~TForm_Cent_PC() override;

    HardwareHandshake &handshake() { return *m_handshake; }
    ReadSequencer &sequencer() { return *m_sequencer; }

    void Button_connectClick() override;

signals:
    // The session is over and the form idle again (after its message, if
    // it shows one).
    void sessionEnded();

protected:
    void formClose() override;
    void FormActivate() override;
    // The socket failed or the modem session ended; the link has said why.
    void onLinkLost() override;
    void ReturnToIdle(const QString &label) override;

private:
    void onAccessGranted();
    void onHandshakeFinished(HardwareHandshake::Outcome outcome, const QString &message);
    void ShowReceivedConfig();
    bool FilterChosenBlocks();
    void StartRead();
    void onStepStarted(const ReadStep &step, int gaugeMaximum);
    void onSaving(const QString &block, int left);
    void onReadFinished(const ReadResult &result);

    std::unique_ptr<HardwareHandshake> m_handshake;
    std::unique_ptr<ReadSequencer> m_sequencer;
    bool m_busyCursor = false;
    // The state text the read left before its blocks' saves were shown,
    // shown again behind the end box; null while no save is shown.
    QString m_labelBeforeSaving;
};

extern TForm_Cent_PC *Form_Cent_PC;
