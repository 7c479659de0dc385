#pragma once

// What a read of a central's configuration fetches and where it goes: the
// 18 steps in their fixed order, the tables each step reads (with the rows
// its selection shows), the builder of each step's requests, and the
// writing of a block's tables back to the site in one change.
//
// A block's tables are read when the block is reached, not when the read
// starts: the inputs block rewrites the transmitter's per-input functions,
// which the transmitter block reads after it.

#include "platform/dbase/save_queue.h"
#include "platform/dbase/user_error.h"
#include "transfer/read/read_block.h"

#include <QMap>
#include <QStringList>

// A step of the read: its block, and the texts the reading form shows for it.
struct ReadStep {
    const ConfigBlock *block = nullptr;
    QString progressLabel;      // "Transfert des secteurs."
    QString openFailureMessage; // "Erreur ouverture fichier secteurs"
};

// The 18 steps in step order ("Initialise centrale" is sent only).
const QList<ReadStep> &ReadSteps();

// The blocks the reading form offers, by list name, for the site's firmware
// version (as stored, "307/xxx") and model code. Unlike the sending form,
// the keypad and reader blocks stay offered without a keypad or reader
// fitted: the read then skips them.
QStringList OfferedReadBlocks(const QString &version, int modelCode);

// The IN-lists of the modules, keypads and readers fitted are those of the
// site row as it stands once the received-configuration dialog may have
// rewritten it: ReadOpenSiteSelection (site/site_bd.h).

// The builder of each step's requests, for the blocks whose decoders exist.
using ReadBuilders = QMap<BlockStep, ReadRequestBuilder>;
const ReadBuilders &ReadRequestBuilders();

// A block's tables could not be read: the step's own message.
class ReadPlanError : public UserError {
public:
    using UserError::UserError;
};

class ReadPlan {
public:
    // `chosen`: list names, in any order; names that are no step are left
    // out.
    ReadPlan(QString siteDir, ReadingSite site, const QStringList &chosen,
             ReadBuilders builders = ReadRequestBuilders());

    const ReadingSite &site() const { return m_site; }
    const QString &siteDir() const { return m_siteDir; }
    // The chosen steps, in step order.
    const QList<const ReadStep *> &steps() const { return m_steps; }

    // Reads the step's tables and builds its requests. A block without a row
    // to read (no keypad fitted, an empty table, or no decoder for it) comes
    // back without requests. Throws ReadPlanError with the step's message
    // when a table cannot be read.
    ReadBlock prepare(const ReadStep &step) const;

    // The tables of the block with its rows written in, to be saved together
    // as one change (changed tables only). After the inputs block the
    // transmitter's per-input functions (COD_ENT.DBF) are rewritten from the
    // inputs in the same change. From then on this plan reads those tables
    // as changed, whether the change has reached the disk or not. Throws
    // UserError (the French reason) and changes nothing when a value does
    // not fit its column or a table cannot be read.
    dbase::SaveQueue::Group writtenTables(const ReadBlock &block);

private:
    // The table as this read left it: as changed by a block written, else
    // as the site folder holds it.
    dbase::DbfFile table(const QString &file, QString &path) const;

    QString m_siteDir;
    ReadingSite m_site;
    QList<const ReadStep *> m_steps;
    ReadBuilders m_builders;
    QMap<QString, dbase::SaveQueue::Table> m_written; // by catalogue file name
};

// The rows of the table `file` in `siteDir` that `selection` chooses (a
// SELECT of the local SQL; empty for the whole table), in file order.
// Throws UserError when the table cannot be read.
ReadTable LoadReadTable(const QString &siteDir, const QString &file, const QString &selection);
// The same of a table in memory.
ReadTable SelectReadTable(const dbase::DbfFile &table, const QString &file, const QString &selection);
