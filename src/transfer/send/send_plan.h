#pragma once

// What a send to a central carries: every frame of the chosen blocks, built
// from the site tables before the link opens. A value that cannot go as
// stored refuses the whole send with block, record and field named, so that
// nothing reaches the central; the frames are copies, so nothing changes
// under the send while it runs.

#include "platform/dbase/user_error.h"
#include "site/selection_lists.h"
#include "transfer/send/block_payload.h"
#include "transfer/send/config_block.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

class TSite_Bd;

struct PlannedFrame {
    QByteArray payload;
    int progress = 0; // the gauge's position once the frame is acknowledged
};

struct PlannedBlock {
    const ConfigBlock *block = nullptr;
    int gaugeMaximum = 0;
    QList<PlannedFrame> frames; // never empty
};

struct SendPlan {
    QList<PlannedBlock> blocks; // the chosen blocks that have frames, in step order
    QStringList emptyBlocks;    // chosen blocks without a row to send, by list name
    QStringList leftOutRows;    // rows outside the model, each named by its refusal's text

    int frameCount() const;
};

// A block's tables could not be opened: the block's own message.
class SendPlanError : public UserError {
public:
    using UserError::UserError;
};

// The blocks the sending form offers, by list name, for the site's firmware
// version (as stored, "307/xxx"), model, equipment lists and session.
struct OfferedBlocksSite {
    QString version;
    int modelCode = 1;
    SelectionLists lists;
    bool modemSession = false;  // a remote call's session carries the send
    bool lanInitialise = false; // INI COM "LAN" with a W or G connection
};
QStringList OfferedSendBlocks(const OfferedBlocksSite &site);

// Reads and encodes the chosen blocks (list names, in any order) from the
// open site's tables through the data module. Throws BlockRefusal for a
// value that cannot be sent and SendPlanError for a table that cannot be
// opened; every dataset it opened is closed again.
SendPlan BuildSendPlan(TSite_Bd &bd, const QString &siteDir, const SendingSite &site, const SelectionLists &lists,
                       const QStringList &chosen);

// What BuildSendPlan would refuse in the chosen blocks: every value it
// cannot send, each field of a record on its own, and every refusal of a
// whole frame or table, in step order. Throws SendPlanError as
// BuildSendPlan does.
QList<SendRefusal> FindRefusedValues(TSite_Bd &bd, const QString &siteDir, const SendingSite &site,
                                     const SelectionLists &lists, const QStringList &chosen);
