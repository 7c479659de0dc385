/*
 * Turns the chosen configuration blocks into a SendPlan. For each chosen block, taken in
 * ConfigBlocks order, PlanBuilder reads the block's tables through the data module's datasets into
 * rows, closes the datasets, and encodes frames with that block's encoder. Row blocks give one or
 * two frames per row, each with a gauge position; the transmitter, network and initialise blocks
 * give a numbered run of frames. A refusal either aborts the build or, when refusedValues is set,
 * is collected so that FindRefusedValues can report every one. OfferedSendBlocks works out which
 * block names the form offers from the firmware version, model and lists.
 */
#include "transfer/send/send_plan.h"

#include "site/site_bd.h"
#include "transfer/send/access_blocks.h"
#include "transfer/send/automaton_clock_blocks.h"
#include "transfer/send/config_frame.h"
#include "transfer/send/input_output_blocks.h"
#include "transfer/send/network_block.h"
#include "transfer/send/option_blocks.h"
#include "transfer/send/sector_keypad_blocks.h"
#include "transfer/send/transmitter_block.h"
#include "transfer/send/user_blocks.h"

#include <QScopeGuard>

#include <functional>

namespace {

using Rows = QList<SiteRowReader>;

// Where a block's rows come from: a data module dataset with its file or
// statement.
struct Source {
    // This is either a Table or a Query; read uses a dynamic_cast to decide whether fileOrSql is a
    // file name or a statement.
    dbase::Dataset *dataset;
    QString fileOrSql;
};

// Holds one build's inputs and fills plan. add is called once per chosen block, so plan grows by
// one PlannedBlock, or by one empty-block name, each time.
class PlanBuilder {
public:
    PlanBuilder(TSite_Bd &bd, const QString &siteDir, const SendingSite &site, const SelectionLists &lists)
        : m_bd(bd)
        , m_siteDir(siteDir)
        , m_site(site)
        , m_lists(lists)
    {
    }

    void add(const ConfigBlock &block);
    SendPlan plan;
    // Set: a frame refused for a value is noted here and left out, and the
    // building goes on, so that every refused value is found.
    QList<SendRefusal> *refusedValues = nullptr;
    // A frame's refusal, unless its collector noted it already.
    void noteRefused(const SendRefusal &refusal)
    {
        if (!refusedValues->contains(refusal))
            *refusedValues << refusal;
    }

private:
    TSite_Bd &m_bd;
    QString m_siteDir;
    SendingSite m_site;
    SelectionLists m_lists;

    // The rows of each source, read with the block's open-failure message
    // for any failure; every source is closed again.
    QList<Rows> read(const ConfigBlock &block, const QList<Source> &sources);
    // read returns one row list per source, so first() is always present when read does not throw.
    Rows readOne(const ConfigBlock &block, const Source &source) { return read(block, {source}).first(); }

    // One frame per row (or two with `parts`), a row outside the model left out.
    void addRows(const ConfigBlock &block, const Rows &rows, int framesPerRow,
                 const std::function<QByteArray(const SiteRowReader &, int rowNumber, int part)> &encode);
    void addNumbered(const ConfigBlock &block, int count, const QList<QByteArray> &frames);
    // Appends the frame `encode` makes, or notes its refusal (see refusedValues).
    void addFrame(QList<QByteArray> &frames, const std::function<QByteArray()> &encode);
};

QList<Rows> PlanBuilder::read(const ConfigBlock &block, const QList<Source> &sources)
{
    QList<Rows> all;
    // The guard closes every source, opened or not, both on return and when an open throws, so no
    // dataset is left open on the data module.
    const auto closeAll = qScopeGuard([&] {
        for (const Source &source : sources)
            source.dataset->close();
    });
    try {
        for (const Source &source : sources) {
            // Closing first lets a dataset still open from an earlier use take the new directory
            // and file.
            source.dataset->close();
            source.dataset->setDatabaseName(m_siteDir);
            if (auto *table = dynamic_cast<dbase::Table *>(source.dataset))
                table->setTableName(source.fileOrSql);
            else
                static_cast<dbase::Query *>(source.dataset)->setSql(source.fileOrSql);
            source.dataset->open();
            // The rows are used after closeAll has closed the dataset, so encoding never reads
            // from an open dataset.
            all << SnapshotRows(*source.dataset);
        }
    } catch (const std::exception &) {
        // Any std::exception from any source becomes the block's own open-failure message, and the
        // exception's own text is dropped.
        throw SendPlanError(block.openFailureMessage);
    }
    return all;
}

void PlanBuilder::addRows(const ConfigBlock &block, const Rows &rows, int framesPerRow,
                          const std::function<QByteArray(const SiteRowReader &, int, int)> &encode)
{
    // gaugeMaximum counts the rows that were accepted, not the rows that were read.
    PlannedBlock planned{&block, 0, {}};
    int rowNumber = 0;
    for (const SiteRowReader &row : rows) {
        ++rowNumber;
        QList<QByteArray> parts;
        // All of a row's parts are encoded before any is kept, so a refusal of part B leaves no
        // part A in the plan.
        try {
            for (int part = 0; part < framesPerRow; ++part)
                parts << encode(row, rowNumber, part);
        } catch (const BlockRefusal &refusal) {
            // A row outside the model is only listed in leftOutRows and is never refused. Any
            // other refusal is noted when collecting, or rethrown to abort the build. In every
            // case the row is skipped and does not count on the gauge.
            if (refusal.refusal().kind == SendRefusal::Kind::RecordOutsideModel)
                plan.leftOutRows << refusal.refusal().message();
            else if (refusedValues)
                noteRefused(refusal.refusal());
            else
                throw;
            continue;
        }
        ++planned.gaugeMaximum;
        for (int part = 0; part < parts.size(); ++part) {
            // The gauge moves once a row's last frame is acknowledged.
            const bool last = part == parts.size() - 1;
            // For the third accepted row with two parts, the positions are 2 and then 3; with one
            // part, the position is 3. The gauge therefore reaches gaugeMaximum only at the
            // block's last frame.
            planned.frames << PlannedFrame{parts[part], planned.gaugeMaximum - (last ? 0 : 1)};
        }
    }
    // A block whose rows were all left out or refused counts as empty; this keeps
    // PlannedBlock::frames non-empty for blocks built here.
    if (planned.frames.isEmpty())
        plan.emptyBlocks << block.listName;
    else
        plan.blocks << planned;
}

void PlanBuilder::addFrame(QList<QByteArray> &frames, const std::function<QByteArray()> &encode)
{
    try {
        frames << encode();
    } catch (const BlockRefusal &refusal) {
        // Without a collection list the refusal propagates and ends the build.
        if (!refusedValues)
            throw;
        noteRefused(refusal.refusal());
    }
}

// Frame k gets position k+1, capped at count. For example, count 5 followed by 3 tail frames gives
// 1, 2, 3, 4, 5, 5, 5, 5. Unlike addRows, this always adds the block.
void PlanBuilder::addNumbered(const ConfigBlock &block, int count, const QList<QByteArray> &frames)
{
    PlannedBlock planned{&block, count, {}};
    for (int k = 0; k < frames.size(); ++k)
        planned.frames << PlannedFrame{frames[k], std::min(k + 1, count)};
    plan.blocks << planned;
}

void PlanBuilder::add(const ConfigBlock &block)
{
    using S = BlockStep;
    const int model = m_site.modelCode;
    const SendingSite &site = m_site;
    // These adapters fit each encoder to addRows' (row, rowNumber, part) shape. withSite and
    // twoParts capture site by reference, which holds because addRows calls the encoders before
    // add returns.
    const auto withSite = [&site](QByteArray (*encode)(const SiteRowReader &, const SendingSite &)) {
        return [&site, encode](const SiteRowReader &row, int, int) { return encode(row, site); };
    };
    const auto rowOnly = [](QByteArray (*encode)(const SiteRowReader &)) {
        return [encode](const SiteRowReader &row, int, int) { return encode(row); };
    };
    const auto twoParts = [&site](QByteArray (*encode)(const SiteRowReader &, const SendingSite &, FramePart)) {
        return [&site, encode](const SiteRowReader &row, int, int part) {
            // Part 0 becomes FramePart::A and part 1 becomes FramePart::B, matching the two frames
            // per row asked for by Familles and MesAuto.
            return encode(row, site, part == 0 ? FramePart::A : FramePart::B);
        };
    };

    switch (block.step) {
    case S::Secteurs:
        addRows(block, readOne(block, {&m_bd.Table_secteur, SecteurSelection(model)}), 1, withSite(EncodeSecteurFrame));
        break;
    case S::Codes:
        addRows(block, readOne(block, {&m_bd.Table_code, CodeTableFile(model)}), 1, withSite(EncodeCodeFrame));
        break;
    case S::Familles:
        addRows(block, readOne(block, {&m_bd.Table_famille, FamilleSelection(model)}), 2, twoParts(EncodeFamilleFrame));
        break;
    case S::MesAuto:
        addRows(block, readOne(block, {&m_bd.Table_mesauto, MesautoSelection(model)}), 2, twoParts(EncodeMesAutoFrame));
        break;
    case S::Entrees:
        addRows(block, readOne(block, {&m_bd.Table_entree, EntreeSelection(m_lists.inputModules)}), 1,
                withSite(EncodeEntreeFrame));
        break;
    case S::Sorties:
        addRows(block, readOne(block, {&m_bd.Table_sortie, SortieSelection(m_lists.outputBlocks)}), 1,
                withSite(EncodeSortieFrame));
        break;
    case S::Claviers:
        // No keypad fitted: the statement would select nothing.
        addRows(block,
                IsEmptyInList(m_lists.keypads)
                    ? Rows{}
                    : readOne(block, {&m_bd.Table_clavier, ClavierSelection(m_lists.keypads)}),
                1, withSite(EncodeClavierFrame));
        break;
    case S::Parametres:
        addRows(block, readOne(block, {&m_bd.Table_parametre, QStringLiteral("PARAMETR.DBF")}), 1,
                rowOnly(EncodeParametreFrame));
        break;
    case S::Transmetteur: {
        // The rows indices follow this list's order: 0 is COD_CENT, 1 is DEST, 2 is GENER, 3 is
        // GENER1 and 4 is COD_ENT.
        const QList<Rows> rows = read(block, {{&m_bd.Table_CodCent, QStringLiteral("SELECT * FROM COD_CENT.DBF")},
                                              {&m_bd.Table_Dest, QStringLiteral("DEST.DBF")},
                                              {&m_bd.Table_Gener, QStringLiteral("GENER.DBF")},
                                              {&m_bd.Table_Gener1, QStringLiteral("GENER1.DBF")},
                                              {&m_bd.Table_CodEnt, CodEntSelection(m_lists.inputModules)}});
        // The transmitter frames take their single row from GENER and from GENER1, so missing
        // either one makes the block empty rather than refused.
        if (rows[2].isEmpty() || rows[3].isEmpty()) {
            plan.emptyBlocks << block.listName;
            break;
        }
        const TransmitterTables tables{rows[2].first(), rows[3].first(), rows[1], rows[0], rows[4]};
        const int count = TransmetteurFrameCount(tables);
        QList<QByteArray> frames;
        for (int k = 1; k <= count; ++k)
            addFrame(frames, [&] { return EncodeTransmetteurFrame(tables, site, k); });
        // The tail frames skip refusal handling and come after `count`, so addNumbered gives each
        // of them the last gauge position.
        for (int n = 0; n < TransmetteurTailFrames; ++n)
            frames << EncodeTransmetteurTail(n);
        addNumbered(block, count, frames);
        break;
    }
    case S::Imprimante:
        addRows(block, readOne(block, {&m_bd.Table_imprime, QStringLiteral("IMPRIME.DBF")}), 1,
                rowOnly(EncodeImprimanteFrame));
        break;
    case S::Belcastrone:
        addRows(block, readOne(block, {&m_bd.Table_belcrone, QStringLiteral("BELCRONE.DBF")}), 1,
                rowOnly(EncodeBelcastroneFrame));
        break;
    case S::InterfaceGsm:
        addRows(block, readOne(block, {&m_bd.Table_sarbonel, QStringLiteral("SARBONEL.DBF")}), 1,
                rowOnly(EncodeGsmFrame));
        break;
    case S::Badges:
        addRows(block, readOne(block, {&m_bd.Table_badge, BadgeTableFile(model)}), 1, withSite(EncodeBadgeFrame));
        break;
    case S::LecteursProx:
        addRows(block,
                IsEmptyInList(m_lists.readers) ? Rows{}
                                               : readOne(block, {&m_bd.Table_prox, ProxSelection(m_lists.readers)}),
                1, withSite(EncodeProxFrame));
        break;
    case S::ZonesVideo:
        // Video zones read the same ENTREE selection as Entrees but encode it without the site.
        addRows(block, readOne(block, {&m_bd.Table_entree, EntreeSelection(m_lists.inputModules)}), 1,
                rowOnly(EncodeZoneVideoFrame));
        break;
    case S::Reseaux: {
        const QList<Rows> rows = read(block, {{&m_bd.Table_reseau, QStringLiteral("RESEAU.DBF")},
                                              {&m_bd.Table_dest_ip, QStringLiteral("DEST_IP.DBF")},
                                              {&m_bd.Table_canal_ip, QStringLiteral("CANAL_IP.DBF")}});
        // Only RESEAU's first row is used; the DEST_IP and CANAL_IP rows are passed whole, even
        // when empty.
        if (rows[0].isEmpty()) {
            plan.emptyBlocks << block.listName;
            break;
        }
        const NetworkTables tables{rows[0].first(), rows[1], rows[2]};
        QList<QByteArray> frames;
        for (int k = 1; k <= ReseauFrameCount; ++k)
            addFrame(frames, [&] { return EncodeReseauFrame(tables, k); });
        addNumbered(block, ReseauFrameCount, frames);
        break;
    }
    case S::Automate:
        addRows(block, readOne(block, {&m_bd.Table_automate, QStringLiteral("AUTOMATE.DBF")}), 1,
                [](const SiteRowReader &row, int rowNumber, int) { return EncodeAutomateFrame(row, rowNumber); });
        break;
    case S::Horloges:
        addRows(block, readOne(block, {&m_bd.Table_horloge, QStringLiteral("HORLOGE.DBF")}), 1,
                rowOnly(EncodeHorlogeFrame));
        break;
    case S::InitialiseCentrale:
        // No table is read here: a single fixed payload goes out, with the gauge running from 0 to
        // 1.
        addNumbered(block, 1, {InitialiseCentralePayload()});
        break;
    }
}

// Exact match against any of the listed version strings; an empty list gives false.
bool IsVersion(const QString &version, std::initializer_list<const char *> versions)
{
    for (const char *candidate : versions)
        if (version == QLatin1String(candidate))
            return true;
    return false;
}

} // namespace

// Only planned blocks count; empty blocks and left-out rows add nothing.
int SendPlan::frameCount() const
{
    int count = 0;
    for (const PlannedBlock &block : blocks)
        count += int(block.frames.size());
    return count;
}

// Starts from ten names and applies the version rules. For "307/xxx" on model 4 it adds
// Belcastrone, then Interface GSM, Zones vidéo and Réseaux LAN/WAN, removes M.E.S automatique,
// Imprimante and Belcastrone, and adds Automate and Horloges. On any other model, the same version
// keeps those three and gains Badges and Lecteur Prox. as well.
QStringList OfferedSendBlocks(const OfferedBlocksSite &site)
{
    QStringList names{QStringLiteral("Secteurs"),          QStringLiteral("Codes"),      QStringLiteral("Familles"),
                      QStringLiteral("M.E.S automatique"), QStringLiteral("Entrées"),    QStringLiteral("Sorties"),
                      QStringLiteral("Claviers"),          QStringLiteral("Paramétres"), QStringLiteral("Transmetteur"),
                      QStringLiteral("Imprimante")};
    const QString &v = site.version;
    const QString initialise = QStringLiteral("Initialise centrale");
    // Versions 103 and 201 get neither Belcastrone nor the modem's initialise.
    if (!IsVersion(v, {"103/xxx", "201/xxx"})) {
        names << QStringLiteral("Belcastrone");
        if (site.modemSession)
            names << initialise;
    }
    if (v == QLatin1String("204/xxx"))
        names << QStringLiteral("Interface GSM");
    if (v == QLatin1String("205/xxx"))
        names << QStringLiteral("Interface GSM") << QStringLiteral("Badges") << QStringLiteral("Lecteur Prox.")
              << QStringLiteral("Zones vidéo");
    const bool network = IsVersion(v, {"306/xxx", "307/xxx"});
    const bool automaton = v == QLatin1String("307/xxx");
    // The else branch covers 206 on any model and 306/307 off model 4, so 305 off model 4 gains
    // nothing from either branch.
    if (IsVersion(v, {"305/xxx", "306/xxx", "307/xxx"}) && site.modelCode == 4) {
        names << QStringLiteral("Interface GSM") << QStringLiteral("Zones vidéo");
        if (network)
            names << QStringLiteral("Réseaux LAN/WAN");
        names.removeAll(QStringLiteral("M.E.S automatique"));
        names.removeAll(QStringLiteral("Imprimante"));
        names.removeAll(QStringLiteral("Belcastrone"));
        if (automaton)
            names << QStringLiteral("Automate") << QStringLiteral("Horloges");
    } else if (IsVersion(v, {"206/xxx", "306/xxx", "307/xxx"})) {
        names << QStringLiteral("Interface GSM") << QStringLiteral("Badges") << QStringLiteral("Lecteur Prox.")
              << QStringLiteral("Zones vidéo") << QStringLiteral("Réseaux LAN/WAN");
        if (automaton)
            names << QStringLiteral("Automate") << QStringLiteral("Horloges");
    }
    // These removals come after every addition, so an empty keypad or reader list drops the name
    // whichever rule added it.
    if (IsEmptyInList(site.lists.keypads))
        names.removeAll(QStringLiteral("Claviers"));
    if (IsEmptyInList(site.lists.readers))
        names.removeAll(QStringLiteral("Lecteur Prox."));
    // Offered once, however many rules call for it.
    if (site.lanInitialise && !names.contains(initialise))
        names << initialise;
    return names;
}

// Blocks follow ConfigBlocks order, not the order of `chosen`, and names matching no block are
// ignored. refusedValues stays null here, so the first refusal propagates.
SendPlan BuildSendPlan(TSite_Bd &bd, const QString &siteDir, const SendingSite &site, const SelectionLists &lists,
                       const QStringList &chosen)
{
    PlanBuilder builder(bd, siteDir, site, lists);
    for (const ConfigBlock &block : ConfigBlocks())
        if (chosen.contains(block.listName))
            builder.add(block);
    return builder.plan;
}

QList<SendRefusal> FindRefusedValues(TSite_Bd &bd, const QString &siteDir, const SendingSite &site,
                                     const SelectionLists &lists, const QStringList &chosen)
{
    QList<SendRefusal> refused;
    // The collector and the builder share `refused`; noteRefused skips entries already present, so
    // each refusal appears once.
    const RefusalCollector collector(refused);
    PlanBuilder builder(bd, siteDir, site, lists);
    builder.refusedValues = &refused;
    for (const ConfigBlock &block : ConfigBlocks()) {
        if (!chosen.contains(block.listName))
            continue;
        // A refusal that escapes add stops only that block, and the remaining chosen blocks are
        // still searched. SendPlanError is not caught and still ends the search.
        try {
            builder.add(block);
        } catch (const BlockRefusal &refusal) {
            builder.noteRefused(refusal.refusal()); // the block's own rows, not a frame of it
        }
    }
    return refused;
}
