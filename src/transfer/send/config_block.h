#pragma once

// The configuration blocks that the sending and reading forms exchange with
// a central, in their fixed order of steps. Each block is one or a few site
// tables sent one frame at a time.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

enum class BlockStep {
    Secteurs = 1,
    Codes,
    Familles,
    MesAuto,
    Entrees,
    Sorties,
    Claviers,
    Parametres,
    Transmetteur,
    Imprimante,
    Belcastrone,
    InterfaceGsm,
    Badges,
    LecteursProx,
    ZonesVideo,
    Reseaux,
    Automate,
    Horloges,
    InitialiseCentrale,
};

// How a block's frames follow its rows.
enum class BlockFrames {
    OnePerRow,   // one frame per row of the selection
    TwoPerRow,   // a frame A with the settings, then a frame B with the schedule
    Numbered,    // a fixed run of numbered frames built from several tables
    SingleFrame, // one frame without table
};

struct ConfigBlock {
    BlockStep step;
    QString listName; // the name the user picks in the block lists
    quint8 writeCommand;
    std::optional<quint8> readCommand; // the write command + 0x64; none for "Initialise centrale"
    QStringList datasets;              // the data module's datasets the block reads
    bool recordIndex;                  // items carry the record index + 0x10
    BlockFrames frames;
    QString progressLabel;      // shown while the block is sent
    QString openFailureMessage; // shown when its tables cannot be opened; empty when none are
};

// The 19 blocks in step order.
const QList<ConfigBlock> &ConfigBlocks();

const ConfigBlock &ConfigBlockOf(BlockStep step);

// The block of a list name (compared whole, with case); nullptr when none.
const ConfigBlock *FindConfigBlock(const QString &listName);

// The text ended by a full stop, unless it ends with one already: a list
// of block names closing with "Lecteur Prox." takes no second one.
QString WithFullStop(const QString &text);
