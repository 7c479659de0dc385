#include "supervision/sector_display.h"

#include "supervision/monitoring_message.h"

QString SectorDisplay::CommandText(int command)
{
    switch (command) {
    case Disarm:
        return QStringLiteral("Arrêt");
    case ArmTotal:
        return QStringLiteral("Marche totale");
    case ArmPartial:
        return QStringLiteral("Marche partielle");
    case ArmExclusion:
        return QStringLiteral("Marche avec exclusion");
    }
    return {};
}

QString SectorDisplay::StateHint(int state)
{
    switch (state) {
    case Disarmed:
        return QStringLiteral("Secteur à l'arrêt.");
    case ArmedTotal:
        return QStringLiteral("Secteur en marche total.");
    case ArmedPartial:
        return QStringLiteral("Secteur en marche partiel.");
    case ArmedExclusion:
        return QStringLiteral("Secteur en marche avec exclus.");
    }
    return {};
}

SectorDisplay::SectorDisplay(MonitoringChannel channel, MonitoringPollDelays delays, QObject *parent)
    : MonitoringPoll(std::move(channel), delays, parent)
{
}

void SectorDisplay::start()
{
    m_idleTicks = 0;
    m_pollStep = 1;
    MonitoringPoll::start();
}

void SectorDisplay::SpeedButton_RafraichirClick()
{
    m_pollStep = 1;
    restart();
}

QString SectorDisplay::sectorName(int index) const
{
    const QString &name = m_sectors[size_t(index)].name;
    return name.isEmpty() ? QStringLiteral("Secteur %1").arg(index + 1) : name;
}

bool SectorDisplay::anyReported() const
{
    return std::any_of(m_sectors.begin(), m_sectors.end(), [](const Sector &s) { return s.reported; });
}

int SectorDisplay::ChooseSectorCommand(int sector, Arming arming) const
{
    const Sector &s = m_sectors[size_t(sector)];
    if (!s.reported || s.stage != CommandStage::None || !takesCommands())
        return NoCommand;
    if (s.state != Disarmed)
        return Disarm;
    return arming == Arming::Total ? ArmTotal : arming == Arming::Partial ? ArmPartial : ArmExclusion;
}

void SectorDisplay::queueCommand(int sector, int command)
{
    Sector &s = m_sectors[size_t(sector)];
    if (command < Disarm || command > ArmExclusion || s.stage != CommandStage::None || !takesCommands())
        return;
    s.command = command;
    s.stage = CommandStage::Queued;
    // The command's event, then the sector index as the group, then zone "000".
    static const QByteArray events[] = {"", "181402", "183402", "183456", "183408"};
    queueCommandLine(sector, events[command] + '0' + QByteArray::number(sector) + "000", CommandLine(sector, command));
    emit changed();
}

QString SectorDisplay::CommandLine(int sector, int command)
{
    return CommandText(command) + QStringLiteral(", Secteur %1").arg(sector + 1);
}

// The central draws no reply to a command: the sector shows the state it
// reports next, whatever that is.
void SectorDisplay::commandSent(int sector)
{
    m_sectors[size_t(sector)].stage = CommandStage::Sent;
}

void SectorDisplay::commandDropped(int sector)
{
    Sector &s = m_sectors[size_t(sector)];
    s.stage = CommandStage::None;
    s.command = NoCommand;
}

// Whether a command sent was carried out only the central's next report
// could tell; none will come.
void SectorDisplay::forgetCommandsSent()
{
    for (int sector = 0; sector < Sectors; ++sector)
        if (m_sectors[size_t(sector)].stage == CommandStage::Sent)
            commandDropped(sector);
}

void SectorDisplay::step()
{
    if (m_pollStep < AllAsked) {
        // "18140700000" to "18140707000": the group is the sector index.
        sendRequest("1814070" + QByteArray::number(m_pollStep - 1) + "000");
    } else if (hasWaitingCommands()) {
        SendSectorCommand();
    } else if (++m_idleTicks >= PauseTicks) {
        m_idleTicks = 0;
        m_pollStep = 1;
    }
}

// The first command waiting, once the round has asked every sector.
void SectorDisplay::SendSectorCommand()
{
    sendNextCommand();
}

SectorDisplay::Taken SectorDisplay::takeReply(QByteArrayView payload)
{
    if (!IsMonitoringReply(payload, MonitoringReply::SectorState))
        return Taken::Nothing;
    const std::optional<SectorState> reply = DecodeSectorStateReply(payload);
    if (reply) {
        Sector &s = m_sectors[size_t(reply->sector)];
        s.reported = true;
        s.name = reply->name;
        s.state = reply->state;
        s.pointsOpen = reply->pointsOpen;
        s.alarm = reply->alarm;
        if (s.stage == CommandStage::Sent) {
            s.stage = CommandStage::None;
            s.command = NoCommand;
        }
    }
    // Any state reply answers the request out, whichever sector it names or
    // none: the round moves on, so that a command waiting for its end goes.
    if (awaiting() != Awaiting::Reply)
        return reply ? Taken::Stored : Taken::Nothing;
    ++m_pollStep;
    return Taken::Answer;
}
