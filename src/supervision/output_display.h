#pragma once

// The output tests' logic: learns from the supply reply which EXM modules
// are present and which carry their relay card, then sends the output
// commands the installer has confirmed, in order at the lines' pace; a command
// confirmed while the output's last one still waits takes its place. An
// output shows what the installer last asked for: the central reports no
// output's state, and a command draws no reply. Its form (TForm_Cde_Sorties)
// draws what it holds and asks the confirmations.

#include "supervision/monitoring_poll.h"

#include <QList>
#include <QString>

#include <array>

class OutputDisplay : public MonitoringPoll {
    Q_OBJECT
public:
    static constexpr int Outputs = 126;
    static constexpr int CentralOutputs = 6;
    static constexpr int OutputsPerModule = 8;

    struct Output {
        bool on = false;     // what the installer last asked for
        bool queued = false; // its command waits for its turn
        bool sentOn = false; // what the last command sent asked
    };
    struct Panel {
        int module = 0;         // 0 the central, else the EXM module 1-15
        bool relayCard = false; // the module carries its relay card: outputs 5-8
    };

    // Position 1-126 of output o (1-8) of module m (0 the central).
    static int OutputPosition(int module, int output);
    // "011": the output's code, as its label shows it.
    static QString OutputCode(int position);

    explicit OutputDisplay(MonitoringChannel channel, MonitoringPollDelays delays = {}, QObject *parent = nullptr);

    void start() override;

    // "Activer sortie 011" / "Désactiver sortie 011": the confirmation's text.
    static QString CommandText(int position, bool on);

    // A command the installer has confirmed for the output at `position`
    // (1-126), once the panels are laid out and while the display takes
    // commands.
    bool mayCommand(int position) const;
    void queueCommand(int position, bool on);

    // The central has told which modules are present.
    bool laidOut() const { return m_laidOut; }
    const QList<Panel> &PanelList() const { return m_panels; }
    const Output &output(int position) const { return m_outputs[size_t(position - 1)]; }

protected:
    void step() override;
    Taken takeReply(QByteArrayView payload) override;
    void commandSent(int position) override;
    void commandDropped(int position) override;

private:
    bool LayoutOutputPanels(QByteArrayView payload);

    bool m_laidOut = false;
    QList<Panel> m_panels;
    std::array<Output, Outputs> m_outputs;
    int m_idleTicks = 0;
};
