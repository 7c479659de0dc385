#pragma once

// The sector commands' logic: asks the state of sectors 1 to 8 in turn, then
// sends the commands the installer has confirmed, in order and at the lines'
// pace, then pauses before the next round. Every state reply moves the round on,
// whichever sector was asked: one naming a sector 0-7 is kept under that
// sector, any other tells that the central has no sector to report there. A
// sector shows the state the central last reported; a command draws no reply,
// and the sector's box comes back once the central reports it again. Its form
// (TForm_Cde_Secteur) draws what it holds and asks the confirmations.

#include "supervision/monitoring_poll.h"

#include <QList>
#include <QString>

#include <array>

class SectorDisplay : public MonitoringPoll {
    Q_OBJECT
public:
    static constexpr int Sectors = 8;
    static constexpr int AllAsked = 9;

    // The states a central reports, and the commands that lead to them (a
    // command has the number of the state it asks for).
    enum State { Unknown = 0, Disarmed = 1, ArmedTotal = 2, ArmedPartial = 3, ArmedExclusion = 4 };
    enum Command { NoCommand = 0, Disarm = 1, ArmTotal = 2, ArmPartial = 3, ArmExclusion = 4 };
    // The radio buttons "Marche totale", "Marche partielle", "Marche avec exclusion".
    enum class Arming { Total, Partial, Exclusion };
    // Where a sector's command stands: none, waiting for the end of the
    // round, or sent and the sector not yet reported again.
    enum class CommandStage { None, Queued, Sent };

    struct Sector {
        bool reported = false; // a reply has named it since the display opened
        QString name;
        int state = Unknown; // as reported: any value out of 1-4 is no known state
        bool pointsOpen = false;
        QString alarm;
        int command = NoCommand; // the command queued or sent
        CommandStage stage = CommandStage::None;
    };

    static QString CommandText(int command); // "Arrêt", "Marche totale", ...
    static QString StateHint(int state);     // "Secteur à l'arrêt.", ...; empty for an unknown state

    explicit SectorDisplay(MonitoringChannel channel, MonitoringPollDelays delays = {}, QObject *parent = nullptr);

    void start() override;
    // "Rafraîchir": a new round at once.
    void SpeedButton_RafraichirClick();

    // The command its box offers for the sector (0-7): arm a disarmed one as
    // chosen, disarm one in any other state; none before the central has
    // reported it, while one of its commands is on its way, or while the
    // display takes no command.
    int ChooseSectorCommand(int sector, Arming arming) const;
    // A command the installer has confirmed: it goes once the round has
    // asked every sector, after those confirmed before it.
    void queueCommand(int sector, int command);
    // "Marche partielle, Secteur 5": a command as its confirmation named it.
    static QString CommandLine(int sector, int command);

    int PollStep() const { return m_pollStep; }
    const Sector &sector(int index) const { return m_sectors[size_t(index)]; }
    // The name shown: the central's, or "Secteur 1" to "Secteur 8".
    QString sectorName(int index) const;
    bool anyReported() const;

protected:
    void step() override;
    Taken takeReply(QByteArrayView payload) override;
    void commandSent(int sector) override;
    void commandDropped(int sector) override;
    void forgetCommandsSent() override;

private:
    void SendSectorCommand();

    int m_pollStep = 1;
    int m_idleTicks = 0;
    std::array<Sector, Sectors> m_sectors;
};
