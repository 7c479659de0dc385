/*
 * Fills the NumberList of each automaton event or action type, either from rows read from a site
 * table (inputs, outputs, codes, badges, families) or from a fixed numeric range (remote, clock,
 * step, video zone). Most public builders delegate to BuildFromRows or BuildRange; the family
 * builder matches rows by "Famille " names itself. A ListRequest picks the work: the fill requests
 * replace the entries, ShowName names the selected entry's row, and SelectStored selects the
 * number held in the current Table_automate row. A step therefore loads by FillOnly followed by
 * SelectStored.
 */
#include "config/transmission/automaton_lists.h"

#include "site/central_models.h"
#include "site/selection_lists.h"
#include "site/site_state.h"

#include <QScopeGuard>

namespace {

// A row of a source table: its key as the list shows it, and its name.
struct SourceRow {
    QString key;
    QString name;
};

// Reads the rows of a dataset opened by `open`, closing it on every path.
QList<SourceRow> ReadRows(dbase::Dataset &dataset, const std::function<void()> &open, const QString &keyField,
                          const QString &nameField, const std::function<QString(const QString &)> &key)
{
    // The dataset is closed before its folder and query change, and the scope guard closes it
    // again however the function is left, an exception included.
    dataset.close();
    const auto closeAgain = qScopeGuard([&] { dataset.close(); });
    dataset.setDatabaseName(SiteDir);
    open();
    QList<SourceRow> rows;
    // Each key passes through `key` before it is kept, so the code list holds "01" for a stored
    // "001".
    for (dataset.first(); !dataset.eof(); dataset.next())
        rows.append({key(dataset.fieldByName(keyField).asString()), dataset.fieldByName(nameField).asString()});
    return rows;
}

QString AsStored(const QString &text)
{
    return text;
}

// NUM of a code row: its characters 2 and 3 ("001" gives "01").
QString CodeNumber(const QString &text)
{
    return text.mid(1, 2);
}

QString StoredNumber(TSite_Bd &bd, const QString &field)
{
    dbase::Table &steps = bd.Table_automate;
    // With no active Table_automate or no current record (recNo 0 or below), the stored number is
    // an empty text, which is looked up like any other.
    return steps.isActive() && steps.recNo() > 0 ? steps.fieldByName(field).asString().trimmed() : QString();
}

// Every request shows the list and its caption and empties the name line.
void Begin(NumberList &list)
{
    // Entries and selection are left as they are: ShowName and SelectStored rely on the entries of
    // an earlier fill.
    list.visible = true;
    list.name.clear();
}

void Fill(NumberList &list, ListRequest request, const QString &type, QStringList entries)
{
    list.entries = std::move(entries);
    // Only FillSelectFirst preselects the first entry (the no-row entry for table lists, 0 for
    // ranges); FillOnly leaves nothing selected until SelectStored.
    list.selected = request == ListRequest::FillSelectFirst ? 0 : -1;
    list.marker = type;
}

// How a table's list finds the stored number's entry: by the entry's text,
// or at the position of the row's record number.
enum class StoredBy { Text, RecordNumber };

// A list drawn from table rows: a first entry standing for no row, then one
// entry a row.
void BuildFromRows(NumberList &list, ListRequest request, const QString &type, const QString &first,
                   const QList<SourceRow> &rows, const QString &stored, StoredBy storedBy, qsizetype dropLast = 0)
{
    Begin(list);
    const auto rowOf = [&](const QString &key) -> qsizetype {
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows.at(i).key == key)
                return i;
        return -1;
    };
    switch (request) {
    case ListRequest::FillSelectFirst:
    case ListRequest::FillOnly: {
        // Entry 0 is the no-row text ("000" or "00"), so row i of the table is entry i+1.
        QStringList entries{first};
        for (const SourceRow &row : rows)
            entries << row.key;
        // dropLast trims from the end but never below the first entry: with 3 rows and dropLast 2
        // the list is the first entry and row 0 (4 - 2 = 2 entries); with 1 row it is just the
        // first entry.
        entries.resize(std::max<qsizetype>(1, entries.size() - dropLast));
        Fill(list, request, type, entries);
        break;
    }
    case ListRequest::ShowName:
        // Entry 0 is never named, even when a row's key equals the first text; with duplicate keys
        // the first matching row gives the name.
        if (const qsizetype row = rowOf(list.selectedText()); row >= 0 && list.selected > 0)
            list.name = rows.at(row).name;
        break;
    case ListRequest::SelectStored: {
        // The selection falls back to entry 0 before the stored number is sought, so an unknown
        // number shows the no-row entry, or nothing when no fill came first.
        list.selected = list.entries.isEmpty() ? -1 : 0;
        const qsizetype row = rowOf(stored);
        if (row < 0)
            break;
        // A row beyond the list (a code the list leaves out) keeps the first
        // entry and no name.
        const qsizetype entry = storedBy == StoredBy::Text ? list.entries.indexOf(stored) : row + 1;
        if (entry < 0 || entry >= list.entries.size())
            break;
        list.selected = int(entry);
        list.name = rows.at(row).name;
        break;
    }
    }
}

// A fixed range of numbers, without names.
void BuildRange(NumberList &list, ListRequest request, const QString &type, int count, int digits,
                const QString &stored)
{
    Begin(list);
    switch (request) {
    case ListRequest::FillSelectFirst:
    case ListRequest::FillOnly: {
        QStringList entries;
        for (int n = 0; n < count; ++n)
            entries << QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0'));
        Fill(list, request, type, entries);
        break;
    }
    case ListRequest::ShowName:
        break;
    case ListRequest::SelectStored: {
        bool number = false;
        const int value = stored.toInt(&number);
        const int position = number ? value : 0;
        // An empty or non-numeric stored text selects entry 0; a number outside the entries
        // selects nothing. For the step list of 33 entries, "12" selects "12" and "40" selects
        // nothing.
        list.selected = position >= 0 && position < list.entries.size() ? position : -1;
        break;
    }
    }
}

QList<SourceRow> InputRows(TSite_Bd &bd)
{
    // The site selection is read again on each call, and only the inputs of its input modules are
    // listed.
    const QString modules = ReadOpenSiteSelection(bd).inputModules;
    return ReadRows(
        bd.Table_entree, [&] { bd.Table_entree.setSql(EntreeSelection(modules)), bd.Table_entree.open(); },
        QStringLiteral("ENT"), QStringLiteral("FONCTION"), AsStored);
}

QList<SourceRow> OutputRows(TSite_Bd &bd)
{
    const QString blocks = ReadOpenSiteSelection(bd).outputBlocks;
    return ReadRows(
        bd.Table_sortie, [&] { bd.Table_sortie.setSql(SortieSelection(blocks)), bd.Table_sortie.open(); },
        QStringLiteral("SORT"), QStringLiteral("FONCTION"), AsStored);
}

const QString EventNumber = QStringLiteral("NUM_EV");
const QString ActionNumber = QStringLiteral("NUM_ACT");

void BuildInputList(NumberList &list, ListRequest request, TSite_Bd &bd, const QString &type, const QString &field)
{
    // Inputs and outputs find a stored number by its text, since their entries are the stored keys
    // themselves.
    BuildFromRows(list, request, type, QStringLiteral("000"), InputRows(bd), StoredNumber(bd, field), StoredBy::Text);
}

void BuildOutputList(NumberList &list, ListRequest request, TSite_Bd &bd, const QString &field)
{
    BuildFromRows(list, request, AutomatonTexts::Output, QStringLiteral("000"), OutputRows(bd), StoredNumber(bd, field),
                  StoredBy::Text);
}

void Clear(NumberList &list)
{
    list.entries.clear();
    list.selected = -1;
    list.visible = false;
    list.name.clear();
    list.marker = AutomatonTexts::Unused;
}

} // namespace

void BuildEvInputList(NumberList &list, ListRequest request, TSite_Bd &bd)
{
    BuildInputList(list, request, bd, AutomatonTexts::Input, EventNumber);
}

void BuildActInputList(NumberList &list, ListRequest request, TSite_Bd &bd)
{
    BuildInputList(list, request, bd, AutomatonTexts::InputExclusion, ActionNumber);
}

void BuildEvOutputList(NumberList &list, ListRequest request, TSite_Bd &bd)
{
    BuildOutputList(list, request, bd, EventNumber);
}

void BuildActOutputList(NumberList &list, ListRequest request, TSite_Bd &bd)
{
    BuildOutputList(list, request, bd, ActionNumber);
}

void BuildEvCodeList(NumberList &list, ListRequest request, TSite_Bd &bd)
{
    // Rows are read again on every request, ShowName and SelectStored included, from the code
    // table file of the current model.
    const QList<SourceRow> rows = ReadRows(
        bd.Table_code, [&] { bd.Table_code.setTableName(CodeTableFile(ModelCode)), bd.Table_code.open(); },
        QStringLiteral("NUM"), QStringLiteral("NOM"), CodeNumber);
    // The table's last two codes are never offered.
    BuildFromRows(list, request, AutomatonTexts::Code, QStringLiteral("00"), rows, StoredNumber(bd, EventNumber),
                  StoredBy::RecordNumber, 2);
}

void BuildEvBadgeList(NumberList &list, ListRequest request, TSite_Bd &bd)
{
    const QList<SourceRow> rows = ReadRows(
        bd.Table_badge, [&] { bd.Table_badge.setTableName(BadgeTableFile(ModelCode)), bd.Table_badge.open(); },
        QStringLiteral("NUM"), QStringLiteral("NOM"), AsStored);
    // Badge keys are kept as read; SelectStored selects by row position as the code list does, but
    // no row is dropped.
    BuildFromRows(list, request, AutomatonTexts::Badge, QStringLiteral("00"), rows, StoredNumber(bd, EventNumber),
                  StoredBy::RecordNumber);
}

void BuildEvFamilyList(NumberList &list, ListRequest request, TSite_Bd &bd)
{
    const QList<SourceRow> rows = ReadRows(
        bd.Table_famille, [&] { bd.Table_famille.setSql(FamilleSelection(ModelCode)), bd.Table_famille.open(); },
        QStringLiteral("FAMILLE"), QStringLiteral("NOM"), AsStored);
    // One entry more than the model's families: "0" for none, then 1 to the count, so 8 families
    // give "0" to "8".
    const int count = LimitsOfModel(ModelCode).families + 1;
    const QString stored = StoredNumber(bd, EventNumber);
    const QString familyOf = QStringLiteral("Famille ");
    Begin(list);
    // Family rows are keyed "Famille <n>", so entry "3" matches the row whose FAMILLE is "Famille
    // 3".
    const auto rowNamed = [&](const QString &number) -> qsizetype {
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows.at(i).key == familyOf + number)
                return i;
        return -1;
    };
    switch (request) {
    case ListRequest::FillSelectFirst:
    case ListRequest::FillOnly: {
        QStringList entries;
        for (int n = 0; n < count; ++n)
            entries << QString::number(n);
        Fill(list, request, AutomatonTexts::Family, entries);
        break;
    }
    case ListRequest::ShowName:
        if (const qsizetype row = rowNamed(list.selectedText()); row >= 0 && list.selected > 0)
            list.name = rows.at(row).name;
        break;
    case ListRequest::SelectStored: {
        // A stored "0" selects the none entry without a row lookup; any other number is sought by
        // its family name.
        if (stored == QLatin1String("0")) {
            list.selected = 0;
            break;
        }
        const qsizetype row = rowNamed(stored);
        // The selected entry is the matched row's position plus one; a match beyond the list, or
        // no match, selects nothing.
        list.selected = row >= 0 && row + 1 < list.entries.size() ? int(row + 1) : -1;
        if (list.selected > 0)
            list.name = rows.at(row).name;
        break;
    }
    }
}

void BuildEvRemoteList(NumberList &list, ListRequest request, TSite_Bd &bd)
{
    // Remote numbers "0" to "9".
    BuildRange(list, request, AutomatonTexts::Remote, 10, 1, StoredNumber(bd, EventNumber));
}

void BuildEvClockList(NumberList &list, ListRequest request, TSite_Bd &bd)
{
    // Clock numbers "0" to "2".
    BuildRange(list, request, AutomatonTexts::Clock, 3, 1, StoredNumber(bd, EventNumber));
}

void BuildActStepList(NumberList &list, ListRequest request, TSite_Bd &bd)
{
    // Step numbers "00" to "32".
    BuildRange(list, request, AutomatonTexts::Step, 33, 2, StoredNumber(bd, ActionNumber));
}

void BuildActVideoZoneList(NumberList &list, ListRequest request, TSite_Bd &bd)
{
    // Video zones "00" to "32", with the same range as the steps.
    BuildRange(list, request, AutomatonTexts::VideoZone, 33, 2, StoredNumber(bd, ActionNumber));
}

void ClearEvNumberList(NumberList &list)
{
    // Unlike the builders, clearing also resets the marker to the unused type and hides the list.
    Clear(list);
}

void ClearActNumberList(NumberList &list)
{
    Clear(list);
}

// The type text must match exactly; the unused type and any unknown text give nullptr, which the
// caller has to test before calling.
NumberListBuilder EventListBuilder(const QString &type)
{
    using namespace AutomatonTexts;
    if (type == Input)
        return BuildEvInputList;
    if (type == Output)
        return BuildEvOutputList;
    if (type == Code)
        return BuildEvCodeList;
    if (type == Badge)
        return BuildEvBadgeList;
    if (type == Remote)
        return BuildEvRemoteList;
    if (type == Clock)
        return BuildEvClockList;
    if (type == Family)
        return BuildEvFamilyList;
    return nullptr;
}

// Actions have no code, badge, remote, clock or family list; the input exclusion reuses the input
// rows against NUM_ACT.
NumberListBuilder ActionListBuilder(const QString &type)
{
    using namespace AutomatonTexts;
    if (type == Output)
        return BuildActOutputList;
    if (type == Step)
        return BuildActStepList;
    if (type == VideoZone)
        return BuildActVideoZoneList;
    if (type == InputExclusion)
        return BuildActInputList;
    return nullptr;
}
