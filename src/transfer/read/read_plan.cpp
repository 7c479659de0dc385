/*
 * Plans and carries out the read of a site's configuration tables for a central, step by step.
 * ReadSteps fixes the step order, and ReadPlan keeps the chosen steps. For each step, prepare
 * loads the tables that StepTables names, keeps the rows their selections show, and asks the
 * step's builder for requests. writtenTables writes the rows the read filled back into fresh
 * copies of those tables. Each table it changes is kept in m_written, so later prepare and
 * writtenTables calls see it as changed rather than as the folder holds it; this is how the inputs
 * block's COD_ENT.DBF rewrite reaches the transmitter block.
 */
#include "transfer/read/read_plan.h"

#include "platform/dbase/dberror.h"
#include "platform/dbase/dbffile.h"
#include "platform/dbase/localsql.h"
#include "transfer/read/access_readers.h"
#include "transfer/read/automaton_clock_readers.h"
#include "transfer/read/input_output_readers.h"
#include "transfer/read/network_reader.h"
#include "transfer/read/option_readers.h"
#include "transfer/read/sector_keypad_readers.h"
#include "transfer/read/transmitter_reader.h"
#include "transfer/read/user_readers.h"
#include "transfer/send/field_names.h"
#include "transfer/send/send_plan.h"

#include <algorithm>
#include <list>

namespace {

// The labels are accented UTF-8 literals, so they are decoded with fromUtf8.
ReadStep step(BlockStep block, const char *label, const char *openFailure)
{
    return {&ConfigBlockOf(block), QString::fromUtf8(label), QString::fromUtf8(openFailure)};
}

QList<ReadStep> makeSteps()
{
    using S = BlockStep;
    // This order is the read order whatever order the chosen names come in. Entrees must stay
    // before Transmetteur, because writing the inputs rewrites COD_ENT.DBF, which the transmitter
    // step reads.
    return {
        step(S::Secteurs, "Transfert des secteurs.", "Erreur ouverture fichier secteurs"),
        step(S::Codes, "Transfert des codes.", "Erreur ouverture fichier codes"),
        step(S::Familles, "Transfert des familles.", "Erreur ouverture fichier familles"),
        step(S::MesAuto, "Transfert M.E.S automatique.", "Erreur ouverture fichier horloges M.E.S"),
        step(S::Entrees, "Transfert des entrées.", "Erreur ouverture fichier entrées"),
        step(S::Sorties, "Transfert des Sorties.", "Erreur ouverture fichier sorties"),
        step(S::Claviers, "Transfert des claviers.", "Erreur ouverture fichier clavier"),
        step(S::Parametres, "Transfert des paramétres.", "Erreur ouverture fichier paramétres"),
        step(S::Transmetteur, "Transfert Transmetteur.", "Erreur ouverture fichiers transmetteur"),
        step(S::Imprimante, "Transfert imprimante.", "Erreur ouverture fichier imprimante"),
        step(S::Belcastrone, "Transfert belcastrone.", "Erreur ouverture fichier belcastrone"),
        step(S::InterfaceGsm, "Transfert Interface GSM.", "Erreur ouverture fichier Interface GSM"),
        step(S::Badges, "Transfert des badges.", "Erreur ouverture fichier badges"),
        step(S::LecteursProx, "Transfert des lecteurs prox.", "Erreur ouverture fichier lect. prox."),
        step(S::ZonesVideo, "Transfert des zones vidéo.", "Erreur ouverture fichier zones vidéo"),
        step(S::Reseaux, "Transfert réseau LAN/WAN.", "Erreur ouverture fichiers réseau LAN/WAN"),
        step(S::Automate, "Transfert des pas automate.", "Erreur ouverture fichier automate"),
        step(S::Horloges, "Transfert Horloges.", "Erreur ouverture fichier horloges"),
    };
}

// A table file and the local SQL SELECT that chooses its rows.
struct TableSource {
    QString file;
    QString selection; // empty for the whole table
};

// The tables a step reads, with their selections; none for a keypad or
// reader block without a keypad or reader fitted.
QList<TableSource> StepTables(BlockStep block, const ReadingSite &site)
{
    using S = BlockStep;
    const int model = site.modelCode;
    const SelectionLists &lists = site.lists;
    // File names are plain ASCII, so Latin-1 decoding is enough for them.
    const auto whole = [](const char *file) { return TableSource{QString::fromLatin1(file), QString()}; };
    const auto selected = [](const char *file, const QString &selection) {
        return TableSource{QString::fromLatin1(file), selection};
    };
    switch (block) {
    case S::Secteurs:
        return {selected("SECTEUR.DBF", SecteurSelection(model))};
    case S::Codes:
        // The file depends on the model; all its rows are read.
        return {{CodeTableFile(model), QString()}};
    case S::Familles:
        return {selected("FAMILLE.DBF", FamilleSelection(model))};
    case S::MesAuto:
        return {selected("MESAUTO.DBF", MesautoSelection(model))};
    case S::Entrees:
    // The video zones read the very ENTREE.DBF rows that the inputs block reads, with the same
    // selection.
    case S::ZonesVideo:
        return {selected("ENTREE.DBF", EntreeSelection(lists.inputModules))};
    case S::Sorties:
        return {selected("SORTIE.DBF", SortieSelection(lists.outputBlocks))};
    case S::Claviers:
        // No tables makes prepare return a block with neither tables nor requests, which the
        // sequencer names as not fitted rather than skipped.
        if (IsEmptyInList(lists.keypads))
            return {};
        return {selected("CLAVIER.DBF", ClavierSelection(lists.keypads))};
    case S::Parametres:
        return {whole("PARAMETR.DBF")};
    case S::Transmetteur:
        // COD_ENT.DBF is selected by input module exactly as writtenTables selects it again, so
        // its rows pair with the input rows.
        return {selected("COD_CENT.DBF", QStringLiteral("SELECT * FROM COD_CENT.DBF")), whole("DEST.DBF"),
                whole("GENER.DBF"), whole("GENER1.DBF"), selected("COD_ENT.DBF", CodEntSelection(lists.inputModules))};
    case S::Imprimante:
        return {whole("IMPRIME.DBF")};
    case S::Belcastrone:
        return {whole("BELCRONE.DBF")};
    case S::InterfaceGsm:
        return {whole("SARBONEL.DBF")};
    case S::Badges:
        return {{BadgeTableFile(model), QString()}};
    case S::LecteursProx:
        if (IsEmptyInList(lists.readers))
            return {};
        return {selected("PROX.DBF", ProxSelection(lists.readers))};
    case S::Reseaux:
        return {whole("RESEAU.DBF"), whole("DEST_IP.DBF"), whole("CANAL_IP.DBF")};
    case S::Automate:
        return {whole("AUTOMATE.DBF")};
    case S::Horloges:
        return {whole("HORLOGE.DBF")};
    // This step is only sent and has nothing to read.
    case S::InitialiseCentrale:
        break;
    }
    return {};
}

// The file rows (from 0) that a selection shows, in file order.
QList<int> SelectedRows(const dbase::DbfFile &file, const QString &selection)
{
    std::optional<dbase::SqlCondition> where;
    if (!selection.isEmpty())
        where = std::get<dbase::SelectStatement>(dbase::parseSql(selection)).where;
    QList<int> rows;
    // Deleted records are passed over, and rows keep their file position: with record 0 deleted
    // and records 1 and 2 matching, the result is [1, 2].
    for (int row = 0; row < file.recordCount(); ++row) {
        const dbase::DbfRecord &record = file.record(row);
        if (!record.isDeleted() && (!where || where->matches(file, record)))
            rows << row;
    }
    return rows;
}

// Gives the column's field index, or throws a UserError naming both the table and the column.
int FieldOf(const dbase::DbfFile &file, const QString &fileName, const QString &column)
{
    const int field = file.fieldIndex(column);
    if (field < 0)
        throw UserError(QStringLiteral("%1 n'a pas de colonne %2.").arg(fileName, column));
    return field;
}

// A table of the block, loaded again for its write-back.
struct TableWrite {
    // A whole copy of the table, edited in memory and saved only when changed.
    dbase::DbfFile file;
    QString path;
    // The key under which m_written keeps the table.
    QString name; // the catalogue's
    bool changed = false;
};

// Sets a cell when it differs, naming table, row and field when the value
// does not fit; `record` names the row for a table whose rows the editor
// shows under captions of their own.
void SetCell(TableWrite &table, const QString &fileName, int row, const QString &column, const QString &value,
             const QString &record = {})
{
    const int field = FieldOf(table.file, fileName, column);
    // Comparing first means a read that brings back the stored values marks nothing changed, so
    // that table is not saved.
    if (table.file.text(row, field) == value)
        return;
    try {
        table.file.setText(row, field, value);
    } catch (const UserError &error) {
        // Rows are shown counted from 1: file row 4 appears as "ligne 5".
        throw UserError(QStringLiteral("%1, ligne %2, %3 : %4")
                            .arg(fileName)
                            .arg(row + 1)
                            .arg(EditorFieldName(fileName, column, record), error.message()));
    }
    table.changed = true;
}

// The transmitter's function of each input follows the input's main sector
// and function: "01 IMMEDIATE" in sector 2 gives "S2 IMMEDIATE". The inputs
// and the transmitter's input rows are selected alike and pair by position.
void DeriveInputFunctions(TableWrite &codEnt, const QList<int> &codEntRows, const ReadTable &inputs)
{
    // Rows beyond the shorter of the two lists are left untouched.
    const qsizetype pairs = std::min(codEntRows.size(), inputs.rows.size());
    for (qsizetype i = 0; i < pairs; ++i) {
        const ReadRow &input = inputs.rows[i];
        // The first two characters of FONCTION are dropped and the result is cut to 16 characters:
        // SP "12" with "05 INTRUSION NUIT" gives "S12 INTRUSION NUIT", cut to "S12 INTRUSION NU".
        const QString function =
            (QStringLiteral("S") + input.value(QStringLiteral("SP")) + input.value(QStringLiteral("FONCTION")).mid(2))
                .left(16);
        SetCell(codEnt, QStringLiteral("COD_ENT.DBF"), codEntRows[i], QStringLiteral("FONCTION"), function);
    }
}

} // namespace

const QList<ReadStep> &ReadSteps()
{
    // Built once, so pointers to its elements stay valid for the program's life; ReadPlan::m_steps
    // holds such pointers.
    static const QList<ReadStep> steps = makeSteps();
    return steps;
}

QStringList OfferedReadBlocks(const QString &version, int modelCode)
{
    // What the sending form offers a local session, the keypad and reader
    // blocks kept whatever is fitted (the lists are left unset).
    return OfferedSendBlocks({version, modelCode, SelectionLists{}});
}

const ReadBuilders &ReadRequestBuilders()
{
    using S = BlockStep;
    // Every one of the 18 steps has a builder here. A plan built with another map gives steps
    // missing from it no requests.
    static const ReadBuilders builders{
        {S::Secteurs, SecteurReadRequests},     {S::Codes, CodeReadRequests},
        {S::Familles, FamilleReadRequests},     {S::MesAuto, MesAutoReadRequests},
        {S::Entrees, EntreeReadRequests},       {S::Sorties, SortieReadRequests},
        {S::Claviers, ClavierReadRequests},     {S::Parametres, ParametreReadRequests},
        {S::Badges, BadgeReadRequests},         {S::LecteursProx, ProxReadRequests},
        {S::ZonesVideo, ZoneVideoReadRequests}, {S::Automate, AutomateReadRequests},
        {S::Horloges, HorlogeReadRequests},     {S::Transmetteur, TransmetteurReadRequests},
        {S::Imprimante, ImprimanteReadRequests}, {S::Belcastrone, BelcastroneReadRequests},
        {S::InterfaceGsm, GsmReadRequests},     {S::Reseaux, ReseauReadRequests},
    };
    return builders;
}

ReadTable LoadReadTable(const QString &siteDir, const QString &file, const QString &selection)
{
    QString path;
    // loadFromFolder fills the path, which is not needed here.
    return SelectReadTable(dbase::DbfFile::loadFromFolder(siteDir, file, path), file, selection);
}

ReadTable SelectReadTable(const dbase::DbfFile &table, const QString &file, const QString &selection)
{
    // rows[i] is filled from record recordNumbers[i]; writtenTables relies on this pairing.
    ReadTable read{file, selection, {}, SelectedRows(table, selection), {}};
    for (int row : read.recordNumbers) {
        ReadRow values;
        // Every field is copied by name. The write-back therefore sets every column, and SetCell
        // skips those whose value is unchanged.
        for (int field = 0; field < table.fields().size(); ++field)
            values.insert(table.fields()[field].name, table.text(row, field));
        read.rows << values;
    }
    return read;
}

ReadPlan::ReadPlan(QString siteDir, ReadingSite site, const QStringList &chosen, ReadBuilders builders)
    : m_siteDir(std::move(siteDir))
    , m_site(std::move(site))
    , m_builders(std::move(builders))
{
    // Walking ReadSteps gives step order, drops unknown names, and takes a name listed twice only
    // once.
    for (const ReadStep &step : ReadSteps())
        if (chosen.contains(step.block->listName))
            m_steps << &step;
}

ReadBlock ReadPlan::prepare(const ReadStep &step) const
{
    ReadBlock block{step.block, 0, {}, {}};
    bool anyRow = false;
    try {
        // Tables come through table(), so each step sees what earlier steps wrote.
        for (const TableSource &source : StepTables(step.block->step, m_site)) {
            QString path;
            ReadTable table = SelectReadTable(this->table(source.file, path), source.file, source.selection);
            anyRow = anyRow || !table.rows.isEmpty();
            block.tables.insert(source.file, std::move(table));
        }
    } catch (const UserError &) {
        // The UserError's own text is replaced by the step's message.
        throw ReadPlanError(step.openFailureMessage);
    }
    const auto builder = m_builders.constFind(step.block->step);
    // A block whose tables show no row keeps its tables but gets no requests, so the sequencer
    // names it skipped.
    if (!anyRow || builder == m_builders.constEnd())
        return block;
    block.requests = (*builder)(m_site, block.tables);
    // The gauge goes up to the largest progress value: requests with progress 5, 10 and 8 give 10.
    for (const ReadRequest &request : std::as_const(block.requests))
        block.gaugeMaximum = std::max(block.gaugeMaximum, request.progress);
    return block;
}

dbase::DbfFile ReadPlan::table(const QString &file, QString &path) const
{
    // m_written holds the latest copy written by this plan.
    const auto written = m_written.constFind(file);
    if (written == m_written.constEnd())
        return dbase::DbfFile::loadFromFolder(m_siteDir, file, path);
    path = written->path;
    return written->file;
}

dbase::SaveQueue::Group ReadPlan::writtenTables(const ReadBlock &block)
{
    // A std::list keeps the references from emplace_back valid when the COD_ENT.DBF entry is added
    // later.
    std::list<TableWrite> tables;
    for (const ReadTable &read : block.tables) {
        TableWrite &table = tables.emplace_back();
        table.file = this->table(read.file, table.path);
        table.name = read.file;
        // The decoders must neither add nor drop rows, since rows pair with recordNumbers by
        // position.
        if (read.rows.size() != read.recordNumbers.size())
            throw UserError(QStringLiteral("%1 : lignes ajoutées ou perdues pendant la lecture.").arg(read.file));
        for (qsizetype i = 0; i < read.rows.size(); ++i) {
            const int row = read.recordNumbers[i];
            // The table was loaded again, so a record removed or deleted since the selection makes
            // the write fail.
            if (row >= table.file.recordCount() || table.file.record(row).isDeleted())
                throw UserError(QStringLiteral("%1 a changé pendant la lecture.").arg(read.file));
            const ReadRow &values = read.rows[i];
            // DEST_IP.DBF rows are named by their position, as its editor captions them.
            const QString record = read.file == u"DEST_IP.DBF" ? IpDestinationName(int(i)) : QString();
            for (auto cell = values.cbegin(); cell != values.cend(); ++cell)
                SetCell(table, read.file, row, cell.key(), cell.value(), record);
        }
    }
    // Only the inputs block triggers this; the video zones also read ENTREE.DBF but leave
    // COD_ENT.DBF alone.
    if (block.block->step == BlockStep::Entrees && block.tables.contains(QStringLiteral("ENTREE.DBF"))) {
        TableWrite &codEnt = tables.emplace_back();
        codEnt.name = QStringLiteral("COD_ENT.DBF");
        codEnt.file = this->table(codEnt.name, codEnt.path);
        // The same selection as the transmitter step's, so the pairing by position matches.
        DeriveInputFunctions(codEnt, SelectedRows(codEnt.file, CodEntSelection(m_site.lists.inputModules)),
                             block.tables.value(QStringLiteral("ENTREE.DBF")));
    }
    dbase::SaveQueue::Group changed;
    for (TableWrite &table : tables) {
        if (!table.changed)
            continue;
        // m_written is filled only after every table has been built, so an exception thrown
        // earlier leaves the plan as it was.
        m_written.insert(table.name, {table.file, table.path});
        // The copy for m_written is made before the file is moved into the group.
        changed.append({std::move(table.file), table.path});
    }
    return changed;
}
