/*
 * Describes the dBase tables of a site, of the site index SITE.DBF, of the settings INI.DBF and of
 * the backup EXPORT.DBF: for each one it gives the file name, the columns in order (name, type,
 * width, hidden flag), the key column and a maker that builds the template rows. Each maker is a
 * lambda that holds its own copies of the columns and shared values. CatalogueTable::rows runs the
 * maker once, on first use, and copies of a table share the rows made until a non-const rows()
 * call gives one copy its own. Static accessors build each list on first call. Lookups find a
 * table by file name and a key's position among its template rows.
 */
#include "site/table_catalogue.h"
#include "site/weekly_schedule.h"

#include <QDate>
#include <QFileInfo>
#include <QVariantMap>

#include <mutex>
#include <stdexcept>

namespace {

// ---- Column helpers --------------------------------------------------------

CatalogueColumn text(const QString &name, int width)
{
    // A character column of the given width; the fields after the width keep their defaults, so
    // the column is shown.
    return {name, ColumnType::Character, width};
}

// A small integer column: wide enough for the largest value the editors
// take (3600 s).
CatalogueColumn smallInt(const QString &name)
{
    // Width 4 with no decimals holds at most 9999, which leaves room for 3600.
    return {name, ColumnType::Numeric, 4};
}

// A hidden selector column (MOD, TYPE, CLAV), named only in SQL.
CatalogueColumn selector(const QString &name)
{
    // Width 3 with zero decimals; the trailing true hides the column, so fieldNames leaves it out.
    return {name, ColumnType::Numeric, 3, 0, true};
}

CatalogueColumn date(const QString &name)
{
    // Eight wide, the size of a dBase date stored as yyyyMMdd.
    return {name, ColumnType::Date, 8};
}

// Appends prefix + first .. prefix + last, each a character column; digits
// are written with `digits` places ("ES_ADR" 0..15 with 2 gives ES_ADR00).
void addSeries(QList<CatalogueColumn> &columns, const QString &prefix, int first, int last, int width, int digits = 1)
{
    // arg pads on the left with zeros up to `digits` places and never cuts a number: with digits 1
    // the names run S1..S8, and with digits 2 a value of 12 gives ES_ADR12.
    for (int n = first; n <= last; ++n)
        columns << text(prefix + QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0')), width);
}

// The twenty steps of a weekly schedule: days, states, times.
void addSchedule(QList<CatalogueColumn> &columns)
{
    // The columns go series by series rather than step by step: every J, then every E, then every
    // H, each series counting ScheduleStepCount columns.
    addSeries(columns, QStringLiteral("J"), 1, ScheduleStepCount, 8);
    addSeries(columns, QStringLiteral("E"), 1, ScheduleStepCount, 8);
    addSeries(columns, QStringLiteral("H"), 1, ScheduleStepCount, 5);
}

// The sixteen reporting-code columns, four per destination.
void addReportingCodes(QList<CatalogueColumn> &columns)
{
    // Per pass n the order is COD_Dn, COD_Fn, MOT_1n, MOT_2n. The columns are therefore grouped by
    // destination, COD_D1, COD_F1, MOT_11, MOT_21, COD_D2 and so on, 4 × 4 = 16 in all.
    for (int n = 1; n <= 4; ++n) {
        columns << text(QStringLiteral("COD_D%1").arg(n), 3) << text(QStringLiteral("COD_F%1").arg(n), 3)
                << text(QStringLiteral("MOT_1%1").arg(n), 16) << text(QStringLiteral("MOT_2%1").arg(n), 16);
    }
}

// ---- Row helpers -----------------------------------------------------------

QVariant blankValue(const CatalogueColumn &column)
{
    // Numeric gives a null QVariant and Date an invalid QDate. Character and Memo fall through to
    // the empty QString after the switch, as would any value outside the enum.
    switch (column.type) {
    case ColumnType::Numeric:
        return QVariant();
    case ColumnType::Date:
        return QDate();
    case ColumnType::Character:
    case ColumnType::Memo:
        break;
    }
    return QString();
}

// A row from named values; every column not named is blank. Naming a
// column that the table lacks is a fault of this catalogue.
CatalogueRow makeRow(const QList<CatalogueColumn> &columns, const QVariantMap &values)
{
    CatalogueRow row;
    row.reserve(columns.size());
    // Counts the map entries that match a column. A key that matches none leaves used below
    // values.size(), and the check after the loop catches that.
    int used = 0;
    for (const CatalogueColumn &column : columns) {
        const auto it = values.constFind(column.name);
        if (it == values.constEnd()) {
            // Hidden columns are filled like any other, so a map may name MOD or TYPE.
            row << blankValue(column);
        } else {
            row << *it;
            ++used;
        }
    }
    // Example: a map of four names, one of them a column the table lacks, gives used = 3, which
    // differs from 4, so the row is refused with std::logic_error.
    if (used != values.size())
        throw std::logic_error("catalogue row names a column its table lacks");
    return row;
}

int columnIndexIn(const QList<CatalogueColumn> &columns, const QString &name)
{
    // Linear, case-sensitive search that returns the first column of that name, or -1 when there
    // is none.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].name == name)
            return i;
    }
    return -1;
}

// A row of many alike: a copy of the row they share, with its own values
// set. The shared row is made once, which keeps the rows quick to make.
CatalogueRow rowWith(const QList<CatalogueColumn> &columns, CatalogueRow shared, const QVariantMap &own)
{
    // shared arrives by value, so writing to it through QList's implicit sharing detaches this row
    // alone and leaves the caller's row as it was. Each name is looked up afresh, and an unknown
    // name throws just as in makeRow.
    for (auto it = own.cbegin(); it != own.cend(); ++it) {
        const int column = columnIndexIn(columns, it.key());
        if (column < 0)
            throw std::logic_error("catalogue row names a column its table lacks");
        shared[column] = it.value();
    }
    return shared;
}

// Sets prefix + first .. prefix + last to value.
void setSeries(QVariantMap &values, const QString &prefix, int first, int last, const QVariant &value, int digits = 1)
{
    // Writes into the map and overwrites any value already held under one of the names; the names
    // are built as in addSeries.
    for (int n = first; n <= last; ++n)
        values[prefix + QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0'))] = value;
}

// Sector flags S1..S8: the first sector only.
void setFirstSectorOnly(QVariantMap &values)
{
    values[QStringLiteral("S1")] = QStringLiteral("O");
    // S2 to S8 become "N", so the eight flags read O N N N N N N N.
    setSeries(values, QStringLiteral("S"), 2, 8, QStringLiteral("N"));
}

// Every destination "not reported".
void setCodesNotReported(QVariantMap &values)
{
    // Only COD_D1 to COD_D4 are set; the COD_F and MOT columns stay blank.
    setSeries(values, QStringLiteral("COD_D"), 1, 4, QStringLiteral("NON"));
}

// A table's single row.
CatalogueTable::RowMaker oneRow(const QList<CatalogueColumn> &columns, const QVariantMap &values)
{
    // Both lists are captured by copy. The row is built only when rows() runs the maker, so a
    // wrong column name throws on first use, not when the table is defined.
    return [columns, values] { return QList<CatalogueRow>{makeRow(columns, values)}; };
}

QString threeDigits(int n)
{
    // threeDigits(7) gives "007"; twoDigits(7) gives "07". A larger number keeps all its digits.
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// ---- The site index, the settings and the backup ---------------------------

QList<CatalogueColumn> siteColumns()
{
    // This order is the order in which makeRow fills a row. Before GSM the list holds 67 columns:
    // the 15 here, the 48 address columns (16 + 16 + 8 + 8), then IMP, COM, MEMO and SITE. GSM is
    // the 68th, the column an older 67-column SITE.DBF lacks.
    QList<CatalogueColumn> c{
        text(QStringLiteral("NOM"), 40),       text(QStringLiteral("SOCIETE"), 40),
        text(QStringLiteral("ADRESSE"), 40),   text(QStringLiteral("S_ADRESSE"), 40),
        text(QStringLiteral("CODE_POST"), 5),  text(QStringLiteral("VILLE"), 20),
        text(QStringLiteral("TELEPHONE"), 16), text(QStringLiteral("TELECOPIE"), 16),
        date(QStringLiteral("DATE")),          text(QStringLiteral("MOT_PASSE"), 8),
        text(QStringLiteral("CODE_DIST"), 6),  text(QStringLiteral("TELE_SITE"), 16),
        text(QStringLiteral("REF_CENT"), 6),   text(QStringLiteral("VERSION"), 7),
        text(QStringLiteral("NFA2P"), 1),
    };
    // ES_ADR00 to ES_ADR15, each one character wide.
    addSeries(c, QStringLiteral("ES_ADR"), 0, 15, 1, 2);
    addSeries(c, QStringLiteral("RL_ADR"), 0, 15, 1, 2);
    addSeries(c, QStringLiteral("CL_ADR"), 0, 7, 1, 2);
    addSeries(c, QStringLiteral("LP_ADR"), 0, 7, 1, 2);
    // MEMO is 10 wide, the size of a dBase memo field's block reference within the table; the memo
    // text itself goes in the .DBT file.
    c << text(QStringLiteral("IMP"), 1) << text(QStringLiteral("COM"), 1)
      << CatalogueColumn{QStringLiteral("MEMO"), ColumnType::Memo, 10} << text(QStringLiteral("SITE"), 8)
      << text(QStringLiteral("GSM"), 1);
    return c;
}

CatalogueTable siteTable(const QString &fileName)
{
    // SITE.DBF and EXPORT.DBF share these columns, keyed on SITE. With no maker given, rows()
    // yields an empty list.
    return {fileName, siteColumns(), QStringLiteral("SITE")};
}

CatalogueTable settingsTable()
{
    // COM and MODEM hold a port's system name ("/dev/ttyUSB0") or "LAN".
    const QList<CatalogueColumn> c{
        text(QStringLiteral("PASSE"), 8),
        text(QStringLiteral("COM"), 64),
        text(QStringLiteral("MODEM"), 64),
        text(QStringLiteral("HAYES"), 40),
        {QStringLiteral("NB_SITE"), ColumnType::Numeric, 8},
    };
    const QVariantMap row{
        {QStringLiteral("COM"), QStringLiteral("/dev/ttyUSB0")},
        {QStringLiteral("HAYES"), QStringLiteral("ATZ")},
        {QStringLiteral("NB_SITE"), 0},
    };
    // The key is empty, so keys() returns nothing and CentralRecordNumber refuses the table. The
    // single row leaves PASSE and MODEM blank.
    return {QStringLiteral("INI.DBF"), c, {}, oneRow(c, row)};
}

// ---- The tables of a site --------------------------------------------------

CatalogueTable clavierTable()
{
    QList<CatalogueColumn> c{text(QStringLiteral("CLAVIER"), 10), text(QStringLiteral("BUZZER"), 3),
                             text(QStringLiteral("ECLAIRAGE"), 3), text(QStringLiteral("AFFICH"), 3)};
    // Sector flags S1 to S8 go between AFFICH and the hidden CLAV selector.
    addSeries(c, QStringLiteral("S"), 1, 8, 1);
    c << selector(QStringLiteral("CLAV"));
    return {QStringLiteral("CLAVIER.DBF"), c, QStringLiteral("CLAVIER"), [c] {
                QList<CatalogueRow> rows;
                // Eight rows, "Clavier 0" to "Clavier 7", and each CLAV matches the number in its
                // label.
                for (int n = 0; n <= 7; ++n) {
                    QVariantMap v{{QStringLiteral("CLAVIER"), QStringLiteral("Clavier %1").arg(n)},
                                  {QStringLiteral("BUZZER"), QStringLiteral("OUI")},
                                  {QStringLiteral("ECLAIRAGE"), QStringLiteral("OUI")},
                                  {QStringLiteral("AFFICH"), QStringLiteral("OUI")},
                                  {QStringLiteral("CLAV"), n}};
                    setFirstSectorOnly(v);
                    rows << makeRow(c, v);
                }
                return rows;
            }};
}

CatalogueTable codeTable(int slotCount)
{
    const QList<CatalogueColumn> c{text(QStringLiteral("NUM"), 3),  text(QStringLiteral("CODE"), 6),
                                   text(QStringLiteral("NOM"), 16), text(QStringLiteral("FAMILLE"), 1),
                                   text(QStringLiteral("CONT"), 1), text(QStringLiteral("DROIT"), 1)};
    // slotCount picks both the file name and the row count: 20 gives CODE_20.DBF with 20 rows, and
    // 100 gives CODE_100.DBF with 100 rows.
    return {QStringLiteral("CODE_%1.DBF").arg(slotCount), c, QStringLiteral("NUM"), [c, slotCount] {
                QList<CatalogueRow> rows;
                for (int n = 1; n <= slotCount; ++n) {
                    // The last three slots are the master codes: family "0", master right.
                    const bool reserved = n > slotCount - 3;
                    // CODE and NOM stay blank, and NUM runs "001" upward.
                    rows << makeRow(c,
                                    {{QStringLiteral("NUM"), threeDigits(n)},
                                     {QStringLiteral("FAMILLE"), reserved ? QStringLiteral("0") : QStringLiteral("1")},
                                     {QStringLiteral("CONT"), QStringLiteral("N")},
                                     {QStringLiteral("DROIT"), reserved ? QStringLiteral("M") : QStringLiteral("U")}});
                }
                return rows;
            }};
}

CatalogueTable badgeTable(int slotCount)
{
    const QList<CatalogueColumn> c{text(QStringLiteral("NUM"), 3), text(QStringLiteral("BADGE"), 16),
                                   text(QStringLiteral("NOM"), 16), text(QStringLiteral("FAMILLE"), 1),
                                   date(QStringLiteral("EXPIRE"))};
    // Every slot gets NUM and family "1". BADGE and NOM stay blank, and EXPIRE is an invalid
    // QDate.
    return {QStringLiteral("BADG_%1.DBF").arg(slotCount), c, QStringLiteral("NUM"), [c, slotCount] {
                QList<CatalogueRow> rows;
                for (int n = 1; n <= slotCount; ++n)
                    rows << makeRow(
                        c, {{QStringLiteral("NUM"), threeDigits(n)}, {QStringLiteral("FAMILLE"), QStringLiteral("1")}});
                return rows;
            }};
}

CatalogueTable entreeTable()
{
    QList<CatalogueColumn> c{
        text(QStringLiteral("ENT"), 3),   text(QStringLiteral("FONCTION"), 16), text(QStringLiteral("DESCRIPTIF"), 16),
        text(QStringLiteral("CARIL"), 1), text(QStringLiteral("EXCL"), 1),      text(QStringLiteral("PART"), 1),
        text(QStringLiteral("SP"), 1),    text(QStringLiteral("ETAT"), 2),      text(QStringLiteral("RET"), 4)};
    addSeries(c, QStringLiteral("S"), 1, 8, 1);
    // ZS and ZV come after the hidden MOD. A table made before they existed lacks these two
    // columns at its end.
    c << selector(QStringLiteral("MOD")) << text(QStringLiteral("ZS"), 2) << text(QStringLiteral("ZV"), 2);
    // The inputs editor's own defaults for a fresh entry.
    QVariantMap v{{QStringLiteral("FONCTION"), QStringLiteral("01 IMMEDIATE")},
                  {QStringLiteral("CARIL"), QStringLiteral("N")},
                  {QStringLiteral("EXCL"), QStringLiteral("O")},
                  {QStringLiteral("PART"), QStringLiteral("O")},
                  {QStringLiteral("SP"), QStringLiteral("1")},
                  {QStringLiteral("ETAT"), QStringLiteral("EF")},
                  {QStringLiteral("RET"), QStringLiteral("600")},
                  {QStringLiteral("ZS"), QStringLiteral("0")},
                  {QStringLiteral("ZV"), QStringLiteral("0")}};
    setSeries(v, QStringLiteral("S"), 1, 8, QStringLiteral("N"));
    // The defaults map is captured by copy, so the lambda still has it when rows() runs it later.
    return {QStringLiteral("ENTREE.DBF"), c, QStringLiteral("ENT"), [c, v] {
                // The full row of defaults is built once. Each key's row is then a copy of it with
                // only ENT and MOD changed.
                const CatalogueRow shared = makeRow(c, v);
                QList<CatalogueRow> rows;
                // One row for each input key, 128 in all. MOD is the key's first two characters
                // read as a number: "003" gives 0 and "153" gives 15.
                for (const QString &key : InputKeys())
                    rows << rowWith(c, shared,
                                    {{QStringLiteral("ENT"), key}, {QStringLiteral("MOD"), key.left(2).toInt()}});
                return rows;
            }};
}

QList<CatalogueColumn> scheduleColumns(QList<CatalogueColumn> head, bool withType)
{
    // head is the caller's copy, taken by value. The J, E and H series and then the optional TYPE
    // selector are added after it.
    addSchedule(head);
    if (withType)
        head << selector(QStringLiteral("TYPE"));
    return head;
}

CatalogueTable familleTable()
{
    QList<CatalogueColumn> head{text(QStringLiteral("FAMILLE"), 12), text(QStringLiteral("NOM"), 16),
                                text(QStringLiteral("DROIT"), 12), text(QStringLiteral("REST_MES"), 6),
                                text(QStringLiteral("CHOIX_SECT"), 1)};
    addSeries(head, QStringLiteral("S"), 1, 8, 1);
    head << text(QStringLiteral("VAL_HORL"), 1);
    // TYPE goes last, after the schedule columns.
    const QList<CatalogueColumn> c = scheduleColumns(head, true);
    return {QStringLiteral("FAMILLE.DBF"), c, QStringLiteral("FAMILLE"), [c] {
                QList<CatalogueRow> rows;
                // Nine families. TYPE is 0 for families 1 to 5 and 1 for families 6 to 9.
                for (int n = 1; n <= 9; ++n) {
                    QVariantMap v{{QStringLiteral("FAMILLE"), QStringLiteral("Famille %1").arg(n)},
                                  {QStringLiteral("DROIT"), QStringLiteral("Armement")},
                                  {QStringLiteral("REST_MES"), QStringLiteral("M/A")},
                                  {QStringLiteral("CHOIX_SECT"), QStringLiteral("N")},
                                  {QStringLiteral("VAL_HORL"), QStringLiteral("N")},
                                  {QStringLiteral("TYPE"), n <= 5 ? 0 : 1}};
                    setFirstSectorOnly(v);
                    rows << makeRow(c, v);
                }
                return rows;
            }};
}

CatalogueTable mesautoTable()
{
    const QList<CatalogueColumn> head{text(QStringLiteral("MES_HOR"), 18), text(QStringLiteral("VAL_HOR"), 3),
                                      smallInt(QStringLiteral("PREAVIS")), smallInt(QStringLiteral("DIFFERE")),
                                      text(QStringLiteral("MES_FORC"), 3)};
    const QList<CatalogueColumn> c = scheduleColumns(head, true);
    return {QStringLiteral("MESAUTO.DBF"), c, QStringLiteral("MES_HOR"), [c] {
                QList<CatalogueRow> rows;
                // Eight rows, one per sector. TYPE is 0 for S1 to S4 and 1 for S5 to S8.
                for (int n = 1; n <= 8; ++n) {
                    rows << makeRow(c, {{QStringLiteral("MES_HOR"), QStringLiteral("MES automatique S%1").arg(n)},
                                        {QStringLiteral("VAL_HOR"), QStringLiteral("N")},
                                        {QStringLiteral("PREAVIS"), 5},
                                        {QStringLiteral("DIFFERE"), 10},
                                        {QStringLiteral("MES_FORC"), QStringLiteral("N")},
                                        {QStringLiteral("TYPE"), n <= 4 ? 0 : 1}});
                }
                return rows;
            }};
}

CatalogueTable horlogeTable()
{
    const QList<CatalogueColumn> head{text(QStringLiteral("HORLOGE"), 16), text(QStringLiteral("VAL_HOR"), 3)};
    // No TYPE selector here, so the table ends at the last H column.
    const QList<CatalogueColumn> c = scheduleColumns(head, false);
    return {QStringLiteral("HORLOGE.DBF"), c, QStringLiteral("HORLOGE"), [c] {
                QList<CatalogueRow> rows;
                for (int n = 1; n <= 2; ++n) {
                    rows << makeRow(c, {{QStringLiteral("HORLOGE"), QStringLiteral("Horloge %1").arg(n)},
                                        {QStringLiteral("VAL_HOR"), QStringLiteral("N")}});
                }
                return rows;
            }};
}

CatalogueTable parametrTable()
{
    const QList<CatalogueColumn> c{text(QStringLiteral("TP_EDF"), 4), text(QStringLiteral("BANNIERE"), 16)};
    // A single row with no key: TP_EDF "600" and BANNIERE blank.
    return {QStringLiteral("PARAMETR.DBF"), c, {}, oneRow(c, {{QStringLiteral("TP_EDF"), QStringLiteral("600")}})};
}

CatalogueTable secteurTable()
{
    QList<CatalogueColumn> c{text(QStringLiteral("SECTEUR"), 10), text(QStringLiteral("VAL_SECT"), 3),
                             text(QStringLiteral("NOM"), 16)};
    // C1 to C8 are 11 characters wide, enough for the value "Indifférent" set below.
    addSeries(c, QStringLiteral("C"), 1, 8, 11);
    c << smallInt(QStringLiteral("TEMPO_SORT")) << smallInt(QStringLiteral("TEMPO_ENT"))
      << selector(QStringLiteral("TYPE"));
    return {QStringLiteral("SECTEUR.DBF"), c, QStringLiteral("SECTEUR"), [c] {
                QList<CatalogueRow> rows;
                // VAL_SECT is "O" for sector 1 alone. TYPE is 0 for sectors 1 to 4 and 1 for
                // sectors 5 to 8.
                for (int n = 1; n <= 8; ++n) {
                    QVariantMap v{{QStringLiteral("SECTEUR"), QStringLiteral("SECTEUR %1").arg(n)},
                                  {QStringLiteral("VAL_SECT"), n == 1 ? QStringLiteral("O") : QStringLiteral("N")},
                                  {QStringLiteral("TEMPO_SORT"), 30},
                                  {QStringLiteral("TEMPO_ENT"), 30},
                                  {QStringLiteral("TYPE"), n <= 4 ? 0 : 1}};
                    setSeries(v, QStringLiteral("C"), 1, 8, QStringLiteral("Indifférent"));
                    rows << makeRow(c, v);
                }
                return rows;
            }};
}

CatalogueTable sortieTable()
{
    QList<CatalogueColumn> c{text(QStringLiteral("SORT"), 3), text(QStringLiteral("FONCTION"), 16),
                             text(QStringLiteral("MODE"), 10), text(QStringLiteral("TEMP"), 3),
                             text(QStringLiteral("ETAT"), 3)};
    addSeries(c, QStringLiteral("S"), 1, 8, 1);
    addSeries(c, QStringLiteral("C"), 1, 8, 1);
    c << selector(QStringLiteral("MOD"));
    // The outputs editor's own defaults for a fresh entry.
    QVariantMap v{{QStringLiteral("FONCTION"), QStringLiteral("01 ARRET")},
                  {QStringLiteral("MODE"), QStringLiteral("Asservie")},
                  {QStringLiteral("TEMP"), QStringLiteral("1")},
                  {QStringLiteral("ETAT"), QStringLiteral("POS")}};
    setSeries(v, QStringLiteral("S"), 1, 8, QStringLiteral("O"));
    setSeries(v, QStringLiteral("C"), 1, 8, QStringLiteral("I"));
    return {QStringLiteral("SORTIE.DBF"), c, QStringLiteral("SORT"), [c, v] {
                const CatalogueRow shared = makeRow(c, v);
                QList<CatalogueRow> rows;
                for (const QString &key : OutputKeys()) {
                    // For key "073", module is 7 and output is 3.
                    const int module = key.left(2).toInt();
                    const int output = key.right(1).toInt();
                    // Central outputs (module 0) all go in block 100. A module's outputs 1 to 4 go
                    // in 100 + module and outputs 5 to 8 in 200 + module: "073" gives 107, "078"
                    // gives 207 and "004" gives 100.
                    const int block = module == 0 ? 100 : (output <= 4 ? 100 + module : 200 + module);
                    rows << rowWith(c, shared, {{QStringLiteral("SORT"), key}, {QStringLiteral("MOD"), block}});
                }
                return rows;
            }};
}

CatalogueTable destTable()
{
    const QList<CatalogueColumn> c{text(QStringLiteral("TELEPHONE"), 16), text(QStringLiteral("NOM"), 16),
                                   text(QStringLiteral("PROTOCOLE"), 16), text(QStringLiteral("NU_CLIENT"), 10),
                                   text(QStringLiteral("ACQ_TEL1"), 1),   text(QStringLiteral("ACQ_TEL2"), 1),
                                   text(QStringLiteral("ACQ_TEL3"), 1),   text(QStringLiteral("FIN_EV"), 1),
                                   text(QStringLiteral("ECOUTE"), 1),     text(QStringLiteral("RESEAU"), 16)};
    // Each destination in the state of the transmitter's factory reset.
    const QVariantMap v{{QStringLiteral("PROTOCOLE"), QStringLiteral("DIGITAL 1")},
                        {QStringLiteral("ACQ_TEL1"), QStringLiteral("O")},
                        {QStringLiteral("ACQ_TEL2"), QStringLiteral("O")},
                        {QStringLiteral("ACQ_TEL3"), QStringLiteral("O")},
                        {QStringLiteral("FIN_EV"), QStringLiteral("N")},
                        {QStringLiteral("ECOUTE"), QStringLiteral("N")},
                        {QStringLiteral("RESEAU"), QStringLiteral("Public RTC")}};
    // Four identical rows, copies of one row built from the shared defaults. There is no key
    // column, so the rows are told apart only by position.
    return {QStringLiteral("DEST.DBF"), c, {}, [c, v] { return QList<CatalogueRow>(4, makeRow(c, v)); }};
}

CatalogueTable codCentTable()
{
    QList<CatalogueColumn> c{text(QStringLiteral("NUM"), 3), text(QStringLiteral("DESCRIPTIF"), 16)};
    addReportingCodes(c);
    c << text(QStringLiteral("PROT"), 10);
    // Plain char pointers into static string literals, turned into QString with fromLatin1 as each
    // row is made.
    struct Event {
        const char *descriptif;
        const char *prot;
    };
    // Events 1 to 6 may be spoken; 7 to 13 are digital only; 14 to 17 came
    // with the GSM interface and the network module.
    static const Event events[] = {
        {"AUTOPROTECTION", "PHONIQUE"},  {"DEF. SECTEUR", "PHONIQUE"},   {"BATTERIE BASSE", "PHONIQUE"},
        {"CONTRAINTE", "PHONIQUE"},      {"FAUX CODE", "PHONIQUE"},      {"DEF. SYSTEME", "PHONIQUE"},
        {"M/A TOTALE", "DIGITAL"},       {"M/A PARTIELLE", "DIGITAL"},   {"TEST CYCLIQ. RTC", "DIGITAL"},
        {"TEST DEMANDE RTC", "DIGITAL"}, {"ACCES INSTALL.", "DIGITAL"},  {"EXCLUSION", "DIGITAL 7"},
        {"ACCES DISTANT", "DIGITAL 7"},  {"DEF. RES. GSM", "DIGIT 204"}, {"TEST T.C. GSM", "DIGIT 204"},
        {"DEF. RES. RTC", "DIGIT 204"},  {"DEF. RES. LAN", "DIGIT 206"},
    };
    // events is static, so the lambda uses it without capturing it.
    return {QStringLiteral("COD_CENT.DBF"), c, QStringLiteral("NUM"), [c] {
                QList<CatalogueRow> rows;
                int n = 0;
                for (const Event &event : events) {
                    // ++n is a pre-increment, so the first event is "01" and the 17th is "17".
                    QVariantMap v{{QStringLiteral("NUM"), twoDigits(++n)},
                                  {QStringLiteral("DESCRIPTIF"), QString::fromLatin1(event.descriptif)},
                                  {QStringLiteral("PROT"), QString::fromLatin1(event.prot)}};
                    setCodesNotReported(v);
                    rows << makeRow(c, v);
                }
                return rows;
            }};
}

CatalogueTable codEntTable()
{
    QList<CatalogueColumn> c{text(QStringLiteral("ENT"), 3), text(QStringLiteral("FONCTION"), 16)};
    addReportingCodes(c);
    c << selector(QStringLiteral("MOD"));
    // The label that the inputs editor writes for the template's inputs:
    // main sector 1, function "01 IMMEDIATE".
    QVariantMap v{{QStringLiteral("FONCTION"), QStringLiteral("S1 IMMEDIATE")}};
    setCodesNotReported(v);
    return {QStringLiteral("COD_ENT.DBF"), c, QStringLiteral("ENT"), [c, v] {
                const CatalogueRow shared = makeRow(c, v);
                QList<CatalogueRow> rows;
                // The same input keys as ENTREE.DBF, so the two tables have the same keys in the
                // same row order.
                for (const QString &key : InputKeys())
                    rows << rowWith(c, shared,
                                    {{QStringLiteral("ENT"), key}, {QStringLiteral("MOD"), key.left(2).toInt()}});
                return rows;
            }};
}

CatalogueTable generTable()
{
    // PRF_DIST and TC_ASS are hidden here yet still get values below, since makeRow fills hidden
    // columns too.
    QList<CatalogueColumn> c{text(QStringLiteral("TG"), 1),
                             text(QStringLiteral("PG"), 1),
                             text(QStringLiteral("ACQUIT"), 10),
                             text(QStringLiteral("REAPPEL"), 16),
                             // Kept for the file layout; the program uses GENER1.DBF's.
                             {QStringLiteral("PRF_DIST"), ColumnType::Character, 1, 0, true},
                             text(QStringLiteral("REP_SON"), 2),
                             text(QStringLiteral("REP_2AP"), 1)};
    // REP_ASS1 to REP_ASS8 are 12 wide, like EV_ASS and MA_ASS below, and each is set to
    // "Indifférent".
    addSeries(c, QStringLiteral("REP_ASS"), 1, 8, 12);
    c << text(QStringLiteral("PREFIXE"), 4) << text(QStringLiteral("TC_CHXJH"), 1)
      << text(QStringLiteral("TC_DUR_J"), 2) << text(QStringLiteral("TC_DUR_H"), 4)
      << text(QStringLiteral("TC_DEBUT"), 4)
      << CatalogueColumn{QStringLiteral("TC_ASS"), ColumnType::Character, 12, 0, true}
      << text(QStringLiteral("RET_RTC"), 4);
    addSeries(c, QStringLiteral("EV_ASS"), 1, 8, 12);
    addSeries(c, QStringLiteral("MA_ASS"), 1, 8, 12);
    QVariantMap v{{QStringLiteral("TG"), QStringLiteral("N")},
                  {QStringLiteral("PG"), QStringLiteral("N")},
                  {QStringLiteral("ACQUIT"), QStringLiteral("Touche 0")},
                  {QStringLiteral("PRF_DIST"), QStringLiteral("N")},
                  {QStringLiteral("REP_SON"), QStringLiteral("08")},
                  {QStringLiteral("REP_2AP"), QStringLiteral("N")},
                  {QStringLiteral("TC_CHXJH"), QStringLiteral("J")},
                  {QStringLiteral("TC_DUR_J"), QStringLiteral("01")},
                  {QStringLiteral("TC_DUR_H"), QStringLiteral("1200")},
                  {QStringLiteral("TC_DEBUT"), QStringLiteral("1200")},
                  {QStringLiteral("TC_ASS"), QStringLiteral("Indifférent")},
                  {QStringLiteral("RET_RTC"), QStringLiteral("60")}};
    setSeries(v, QStringLiteral("REP_ASS"), 1, 8, QStringLiteral("Indifférent"));
    setSeries(v, QStringLiteral("EV_ASS"), 1, 8, QStringLiteral("Indifférent"));
    setSeries(v, QStringLiteral("MA_ASS"), 1, 8, QStringLiteral("Indifférent"));
    // A single row with no key. PREFIXE, REAPPEL and the REP_SON-style fields not named in the map
    // stay blank.
    return {QStringLiteral("GENER.DBF"), c, {}, oneRow(c, v)};
}

CatalogueTable gener1Table()
{
    const QList<CatalogueColumn> c{text(QStringLiteral("PRF_DIST"), 1), text(QStringLiteral("TC_ASS"), 12)};
    // The shown counterpart of GENER.DBF's hidden PRF_DIST and TC_ASS, with the same default
    // values.
    return {QStringLiteral("GENER1.DBF"),
            c,
            {},
            oneRow(c, {{QStringLiteral("PRF_DIST"), QStringLiteral("N")},
                       {QStringLiteral("TC_ASS"), QStringLiteral("Indifférent")}})};
}

CatalogueTable imprimeTable()
{
    const QList<CatalogueColumn> c{text(QStringLiteral("VALIDE"), 1), text(QStringLiteral("BUZZER"), 1),
                                   smallInt(QStringLiteral("INTERLIG")), text(QStringLiteral("FORMAT"), 1)};
    // INTERLIG is numeric and holds the number 1. The other three columns hold text.
    return {QStringLiteral("IMPRIME.DBF"),
            c,
            {},
            oneRow(c, {{QStringLiteral("VALIDE"), QStringLiteral("N")},
                       {QStringLiteral("BUZZER"), QStringLiteral("N")},
                       {QStringLiteral("INTERLIG"), 1},
                       {QStringLiteral("FORMAT"), QStringLiteral("8")}})};
}

CatalogueTable belcroneTable()
{
    QList<CatalogueColumn> c{text(QStringLiteral("VALIDE"), 1), text(QStringLiteral("NUM_CLIENT"), 10)};
    QVariantMap v{{QStringLiteral("VALIDE"), QStringLiteral("N")}};
    // Each flag adds its column and sets its value in the same pass, so every flag column holds
    // "N". The flags follow VALIDE and NUM_CLIENT in the order listed.
    for (const char *flag : {"ALARME", "INCENDIE", "ASSISTANCE", "BATTERIE", "ELECTRIQUE", "AUTOSURV", "DEF_RTC",
                             "MA_TOTAL", "MA_PARTIEL", "EXCLUSION", "ACCES_INST", "ACCES_DIST"}) {
        c << text(QString::fromLatin1(flag), 1);
        v[QString::fromLatin1(flag)] = QStringLiteral("N");
    }
    return {QStringLiteral("BELCRONE.DBF"), c, {}, oneRow(c, v)};
}

CatalogueTable sarbonelTable()
{
    const QList<CatalogueColumn> c{
        text(QStringLiteral("SECOURS"), 1),   text(QStringLiteral("RET_GSM"), 4),   text(QStringLiteral("TC_CHXJH"), 1),
        text(QStringLiteral("TC_DUR_J"), 2),  text(QStringLiteral("TC_DUR_H"), 4),  text(QStringLiteral("TC_DEBUT"), 4),
        text(QStringLiteral("TC_ASS"), 12),   text(QStringLiteral("NUM_LG"), 2),    text(QStringLiteral("NUM_PREF"), 1),
        text(QStringLiteral("NUM_INCOR"), 1), text(QStringLiteral("NUM_SUBST"), 1), text(QStringLiteral("NUM_TEL"), 16),
    };
    // A single row with no key; only NUM_TEL stays blank.
    return {QStringLiteral("SARBONEL.DBF"),
            c,
            {},
            oneRow(c, {{QStringLiteral("SECOURS"), QStringLiteral("N")},
                       {QStringLiteral("RET_GSM"), QStringLiteral("60")},
                       {QStringLiteral("TC_CHXJH"), QStringLiteral("J")},
                       {QStringLiteral("TC_DUR_J"), QStringLiteral("01")},
                       {QStringLiteral("TC_DUR_H"), QStringLiteral("1200")},
                       {QStringLiteral("TC_DEBUT"), QStringLiteral("1200")},
                       {QStringLiteral("TC_ASS"), QStringLiteral("Indifférent")},
                       {QStringLiteral("NUM_LG"), QStringLiteral("10")},
                       {QStringLiteral("NUM_PREF"), QStringLiteral("0")},
                       {QStringLiteral("NUM_INCOR"), QStringLiteral("N")},
                       {QStringLiteral("NUM_SUBST"), QStringLiteral("N")}})};
}

CatalogueTable proxTable()
{
    QList<CatalogueColumn> c{text(QStringLiteral("LECTEUR"), 20), text(QStringLiteral("BADGE"), 16),
                             text(QStringLiteral("LIBRE"), 10),   text(QStringLiteral("SECOURS"), 20),
                             text(QStringLiteral("SAS"), 3),      text(QStringLiteral("BUZ_AL"), 3)};
    addSeries(c, QStringLiteral("S"), 1, 8, 1);
    // TYPE is a plain small integer here, not a hidden selector, so it appears in fieldNames.
    c << smallInt(QStringLiteral("RELAIS")) << smallInt(QStringLiteral("CP_RET")) << smallInt(QStringLiteral("CP_AL"))
      << smallInt(QStringLiteral("LG")) << smallInt(QStringLiteral("LECT")) << smallInt(QStringLiteral("TYPE"))
      << text(QStringLiteral("FORCE"), 3);
    return {QStringLiteral("PROX.DBF"), c, QStringLiteral("LECTEUR"), [c] {
                QList<CatalogueRow> rows;
                // Eight readers. LECT matches the number in each reader's label.
                for (int n = 0; n <= 7; ++n) {
                    QVariantMap v{{QStringLiteral("LECTEUR"), QStringLiteral("Lecteur proximité %1").arg(n)},
                                  {QStringLiteral("LIBRE"), QStringLiteral("Aucune")},
                                  {QStringLiteral("SECOURS"), QStringLiteral("Badges compatibles")},
                                  {QStringLiteral("SAS"), QStringLiteral("NON")},
                                  {QStringLiteral("BUZ_AL"), QStringLiteral("NON")},
                                  {QStringLiteral("RELAIS"), 5},
                                  {QStringLiteral("CP_RET"), 10},
                                  {QStringLiteral("CP_AL"), 30},
                                  {QStringLiteral("LG"), 8},
                                  {QStringLiteral("LECT"), n},
                                  {QStringLiteral("TYPE"), 0},
                                  {QStringLiteral("FORCE"), QStringLiteral("NON")}};
                    setFirstSectorOnly(v);
                    rows << makeRow(c, v);
                }
                return rows;
            }};
}

CatalogueTable reseauTable()
{
    const QList<CatalogueColumn> c{
        text(QStringLiteral("DHCP"), 1),        text(QStringLiteral("ADRESSE_IP"), 15),
        text(QStringLiteral("MASQUE_IP"), 15),  text(QStringLiteral("PORT_IP"), 5),
        text(QStringLiteral("GESTION_IP"), 1),  text(QStringLiteral("PASSERELLE"), 15),
        text(QStringLiteral("DNS"), 15),        text(QStringLiteral("FIREWALL"), 15),
        text(QStringLiteral("PORT_GPRS"), 5),   text(QStringLiteral("PARAMETRAG"), 1),
        text(QStringLiteral("DDNS"), 32),       text(QStringLiteral("NOM_DDNS"), 32),
        text(QStringLiteral("UTIL_DDNS"), 32),  text(QStringLiteral("PASS_DDNS"), 16),
        text(QStringLiteral("MAJ_TIME"), 1),    text(QStringLiteral("SERV_MAIL"), 32),
        text(QStringLiteral("UTIL_MAIL"), 32),  text(QStringLiteral("PASS_MAIL"), 16),
        text(QStringLiteral("UTIL_GPRS"), 32),  text(QStringLiteral("PASS_GPRS"), 16),
        text(QStringLiteral("DEST1_MAIL"), 32), text(QStringLiteral("DEST2_MAIL"), 32),
        text(QStringLiteral("CENTRE_SMS"), 32), text(QStringLiteral("UTIL_SMS"), 24),
        text(QStringLiteral("PASS_SMS"), 16),   text(QStringLiteral("OBJET_MAIL"), 28),
        text(QStringLiteral("DEST1_SMS"), 16),  text(QStringLiteral("DEST2_SMS"), 16),
        text(QStringLiteral("RES_WIFI"), 65),   text(QStringLiteral("CLE_WIFI"), 65),
        text(QStringLiteral("APN_GPRS"), 33),   text(QStringLiteral("ENCRYPT"), 33),
        text(QStringLiteral("MODE_WIFI"), 1),
    };
    // A single row with no key; each text column not named stays blank.
    return {QStringLiteral("RESEAU.DBF"),
            c,
            {},
            oneRow(c, {{QStringLiteral("DHCP"), QStringLiteral("N")},
                       {QStringLiteral("GESTION_IP"), QStringLiteral("N")},
                       {QStringLiteral("PARAMETRAG"), QStringLiteral("N")},
                       {QStringLiteral("DDNS"), QStringLiteral("Aucun")},
                       {QStringLiteral("MAJ_TIME"), QStringLiteral("N")},
                       {QStringLiteral("MODE_WIFI"), QStringLiteral("K")}})};
}

CatalogueTable adrIpTable()
{
    const QList<CatalogueColumn> c{
        text(QStringLiteral("SERV_DDNS"), 32), text(QStringLiteral("IP_DYNAMIQ"), 1),
        text(QStringLiteral("IP_LOCAL"), 16),  text(QStringLiteral("UTIL_EXT"), 32),
        text(QStringLiteral("PASS_EXT"), 16),  text(QStringLiteral("SITE_EXT"), 32),
        text(QStringLiteral("PORT_EXT"), 5),   text(QStringLiteral("ADR_EXT"), 16),
        text(QStringLiteral("UTIL_GPRS"), 32), text(QStringLiteral("PASS_GPRS"), 16),
        text(QStringLiteral("SITE_GPRS"), 32), text(QStringLiteral("PORT_GPRS"), 5),
        text(QStringLiteral("ADR_GPRS"), 16),  text(QStringLiteral("CONNEXION"), 1),
        text(QStringLiteral("PORT_MONIT"), 5), text(QStringLiteral("CMPT_MONIT"), 4),
        text(QStringLiteral("VAL_ENCRYP"), 1), text(QStringLiteral("CLE_ENCRYP"), 32),
    };
    // A single row with no key. Only IP_DYNAMIQ, CONNEXION and VAL_ENCRYP are set.
    return {QStringLiteral("ADR_IP.DBF"),
            c,
            {},
            oneRow(c, {{QStringLiteral("IP_DYNAMIQ"), QStringLiteral("N")},
                       {QStringLiteral("CONNEXION"), QStringLiteral("L")},
                       {QStringLiteral("VAL_ENCRYP"), QStringLiteral("N")}})};
}

CatalogueTable destIpTable()
{
    const QList<CatalogueColumn> c{
        text(QStringLiteral("ADR_IP_TLS"), 32), text(QStringLiteral("PORT_TLS"), 5),
        text(QStringLiteral("UTIL_TLS"), 24),   text(QStringLiteral("PASS_TLS"), 16),
        text(QStringLiteral("MODE_TLS"), 1),    text(QStringLiteral("CMDE_T_TLS"), 1),
        text(QStringLiteral("ADR_T_TLS"), 32),  text(QStringLiteral("CODE_T_TLS"), 4),
        text(QStringLiteral("PORT_T_TLS"), 5),  text(QStringLiteral("MONITORING"), 33),
    };
    const QVariantMap v{{QStringLiteral("MODE_TLS"), QStringLiteral("D")},
                        {QStringLiteral("CMDE_T_TLS"), QStringLiteral("N")}};
    // Two identical rows with no key column.
    return {QStringLiteral("DEST_IP.DBF"), c, {}, [c, v] { return QList<CatalogueRow>(2, makeRow(c, v)); }};
}

CatalogueTable canalIpTable()
{
    const QList<CatalogueColumn> c{text(QStringLiteral("NUM"), 3), text(QStringLiteral("DESCRIPTIF"), 16),
                                   text(QStringLiteral("DEST_1"), 3), text(QStringLiteral("DEST_2"), 3)};
    // The network block sends the flags of sixteen channels.
    static const char *const events[] = {
        "INTRUSION",      "ASSISTANCE",    "INCENDIE",      "TECHNIQUE",      "BATTERIE",      "ELECTRIQUE",
        "AUTOPROTECTION", "M/A INTRUSION", "EXCLUSION",     "ACCES INSTALL.", "DEF. RES. RTC", "DEF. RES. GSM",
        "DEF. RES. LAN",  "ACCES DISTANT", "TEST CYCLIQUE", "DEF. SYSTEME",
    };
    // Sixteen rows, NUM "01" to "16", in array order, with both destinations "NON".
    return {QStringLiteral("CANAL_IP.DBF"), c, QStringLiteral("NUM"), [c] {
                QList<CatalogueRow> rows;
                int n = 0;
                for (const char *event : events) {
                    rows << makeRow(c, {{QStringLiteral("NUM"), twoDigits(++n)},
                                        {QStringLiteral("DESCRIPTIF"), QString::fromLatin1(event)},
                                        {QStringLiteral("DEST_1"), QStringLiteral("NON")},
                                        {QStringLiteral("DEST_2"), QStringLiteral("NON")}});
                }
                return rows;
            }};
}

CatalogueTable automateTable()
{
    const QList<CatalogueColumn> c{text(QStringLiteral("PAS"), 6),     text(QStringLiteral("EVENEMENT"), 16),
                                   text(QStringLiteral("NUM_EV"), 3),  text(QStringLiteral("CONDITION"), 10),
                                   text(QStringLiteral("ACTION"), 16), text(QStringLiteral("NUM_ACT"), 3),
                                   text(QStringLiteral("MODE"), 10),   text(QStringLiteral("TEMPO"), 3)};
    // 32 steps; characters 5 and 6 of the label are the step's number.
    return {QStringLiteral("AUTOMATE.DBF"), c, QStringLiteral("PAS"), [c] {
                QList<CatalogueRow> rows;
                // Thirty-two rows, "Pas 01" to "Pas 32", each marked unused with TEMPO "000".
                for (int n = 1; n <= 32; ++n) {
                    rows << makeRow(c, {{QStringLiteral("PAS"), QStringLiteral("Pas ") + twoDigits(n)},
                                        {QStringLiteral("EVENEMENT"), QStringLiteral("Inutilisé")},
                                        {QStringLiteral("CONDITION"), QStringLiteral("Inutilisé")},
                                        {QStringLiteral("ACTION"), QStringLiteral("Inutilisé")},
                                        {QStringLiteral("MODE"), QStringLiteral("Inutilisé")},
                                        {QStringLiteral("TEMPO"), QStringLiteral("000")}});
                }
                return rows;
            }};
}

// The central keys come first: "001" up to centralCount, kept three characters long only while
// centralCount stays below 10. Then come fifteen modules of eight, the two-digit module number
// followed by the point: "011".."018", ..., "151".."158", that is 120 keys.
QStringList moduleKeys(int centralCount)
{
    QStringList keys;
    for (int n = 1; n <= centralCount; ++n)
        keys << QStringLiteral("00%1").arg(n);
    for (int module = 1; module <= 15; ++module) {
        for (int n = 1; n <= 8; ++n)
            keys << twoDigits(module) + QString::number(n);
    }
    return keys;
}

} // namespace

// ---- CatalogueTable --------------------------------------------------------

// The rows a table and its copies share until one of them changes its own.
struct CatalogueTable::Rows {
    // once_flag makes the maker run at most once even when several threads call the const rows()
    // together.
    std::once_flag made;
    RowMaker make;
    QList<CatalogueRow> rows;
};

// m_rows is always allocated, so every table has a block to share. Copies of the table share it
// for as long as they copy the pointer.
CatalogueTable::CatalogueTable(QString fileName, QList<CatalogueColumn> columns, QString keyColumn, RowMaker makeRows)
    : fileName(std::move(fileName))
    , columns(std::move(columns))
    , keyColumn(std::move(keyColumn))
    , m_rows(std::make_shared<Rows>())
{
    m_rows->make = std::move(makeRows);
}

const QList<CatalogueRow> &CatalogueTable::rows() const
{
    // If the maker throws (makeRow's logic_error, for one), std::call_once does not mark the flag,
    // and the next call tries again.
    std::call_once(m_rows->made, [this] {
        // An empty maker, as for SITE.DBF and EXPORT.DBF, leaves the rows empty.
        if (m_rows->make)
            m_rows->rows = m_rows->make();
        // Dropping the maker releases the columns and values it captured once the rows exist.
        m_rows->make = nullptr;
    });
    return m_rows->rows;
}

QList<CatalogueRow> &CatalogueTable::rows()
{
    // The rows are made first, so a copy taken below holds them.
    const QList<CatalogueRow> &made = std::as_const(*this).rows();
    // Another table still shares the block, so this table takes its own block with a copy of the
    // rows before handing out a reference that can change them. The other tables keep the old
    // rows.
    if (m_rows.use_count() > 1) {
        auto own = std::make_shared<Rows>();
        own->rows = made;
        // Marks the new flag as done, so the lambda in the const rows() never runs on this block.
        std::call_once(own->made, [] {});
        m_rows = std::move(own);
    }
    // The reference stays valid only while this table keeps this block; copying the table and then
    // calling rows() again can replace it.
    return m_rows->rows;
}

int CatalogueTable::columnIndex(const QString &name) const
{
    return columnIndexIn(columns, name);
}

const CatalogueColumn &CatalogueTable::column(const QString &name) const
{
    // Unknown names throw std::out_of_range naming the file and the column, unlike columnIndex,
    // which returns -1.
    const int i = columnIndex(name);
    if (i < 0)
        throw std::out_of_range("no such column in " + fileName.toStdString() + ": " + name.toStdString());
    return columns[i];
}

QStringList CatalogueTable::fieldNames() const
{
    QStringList names;
    for (const CatalogueColumn &c : columns) {
        // Hidden columns such as MOD, TYPE, CLAV, and GENER.DBF's PRF_DIST and TC_ASS are left
        // out.
        if (!c.hidden)
            names << c.name;
    }
    return names;
}

QStringList CatalogueTable::keys() const
{
    QStringList result;
    // Empty when the table has no key column or names one it lacks. Otherwise this makes the rows
    // if they are not made yet.
    const int i = columnIndex(keyColumn);
    if (i < 0)
        return result;
    // Each key is the row's stored value as text: "001" for CODE_20.DBF's first row.
    for (const CatalogueRow &row : rows())
        result << row[i].toString();
    return result;
}

QVariant CatalogueTable::value(int row, const QString &columnName) const
{
    // The column is checked by name and throws std::out_of_range when unknown; row is a position
    // in rows().
    const int i = columnIndex(columnName);
    if (i < 0)
        throw std::out_of_range("no such column in " + fileName.toStdString() + ": " + columnName.toStdString());
    return rows().at(row).at(i);
}

// ---- The catalogue ---------------------------------------------------------

const QStringList &InputKeys()
{
    // Built once on the first call, as a function-local static. With 8 central inputs the list
    // holds 8 + 120 = 128 keys.
    static const QStringList keys = moduleKeys(8);
    return keys;
}

const QStringList &OutputKeys()
{
    // With 6 central outputs the list holds 6 + 120 = 126 keys.
    static const QStringList keys = moduleKeys(6);
    return keys;
}

const QList<CatalogueTable> &SiteTables()
{
    // Twenty-six tables, in the order of their files in SiteFileNames. Building the list defines
    // the tables; each one's rows are made only when first asked for.
    static const QList<CatalogueTable> tables{
        clavierTable(),  codeTable(20),   codeTable(100), entreeTable(),   familleTable(),  mesautoTable(),
        parametrTable(), secteurTable(),  sortieTable(),  destTable(),     codCentTable(),  codEntTable(),
        generTable(),    gener1Table(),   imprimeTable(), belcroneTable(), sarbonelTable(), proxTable(),
        badgeTable(20),  badgeTable(100), reseauTable(),  adrIpTable(),    destIpTable(),   canalIpTable(),
        automateTable(), horlogeTable(),
    };
    return tables;
}

const CatalogueTable &SiteIndexTable()
{
    // The backup below shares these columns and differs only by file name.
    static const CatalogueTable table = siteTable(QStringLiteral("SITE.DBF"));
    return table;
}

const CatalogueTable &SettingsTable()
{
    static const CatalogueTable table = settingsTable();
    return table;
}

const CatalogueTable &BackupTable()
{
    static const CatalogueTable table = siteTable(QStringLiteral("EXPORT.DBF"));
    return table;
}

const CatalogueTable *FindCatalogueTable(const QString &fileName)
{
    // Names are compared without regard to case, so "site.dbf" finds SITE.DBF. The three single
    // tables are checked before the site's.
    for (const CatalogueTable *t : {&SiteIndexTable(), &SettingsTable(), &BackupTable()}) {
        if (t->fileName.compare(fileName, Qt::CaseInsensitive) == 0)
            return t;
    }
    for (const CatalogueTable &t : SiteTables()) {
        if (t.fileName.compare(fileName, Qt::CaseInsensitive) == 0)
            return &t;
    }
    // Also nullptr for the .MDX and .TXT names, which have no catalogue table.
    return nullptr;
}

const QStringList &SiteFileNames()
{
    // The 32 files of a site: the 26 tables of SiteTables, the four indexes of ProductionIndexes,
    // and the two text files of SiteTextFiles.
    static const QStringList names{
        QStringLiteral("CLAVIER.DBF"),  QStringLiteral("CODE_20.DBF"),  QStringLiteral("CODE_20.MDX"),
        QStringLiteral("CODE_100.DBF"), QStringLiteral("CODE_100.MDX"), QStringLiteral("ENTREE.DBF"),
        QStringLiteral("FAMILLE.DBF"),  QStringLiteral("MESAUTO.DBF"),  QStringLiteral("PARAMETR.DBF"),
        QStringLiteral("SECTEUR.DBF"),  QStringLiteral("SORTIE.DBF"),   QStringLiteral("DEST.DBF"),
        QStringLiteral("COD_CENT.DBF"), QStringLiteral("COD_ENT.DBF"),  QStringLiteral("GENER.DBF"),
        QStringLiteral("GENER1.DBF"),   QStringLiteral("IMPRIME.DBF"),  QStringLiteral("BELCRONE.DBF"),
        QStringLiteral("SARBONEL.DBF"), QStringLiteral("PROX.DBF"),     QStringLiteral("BADG_20.DBF"),
        QStringLiteral("BADG_20.MDX"),  QStringLiteral("BADG_100.DBF"), QStringLiteral("BADG_100.MDX"),
        QStringLiteral("RESEAU.DBF"),   QStringLiteral("ADR_IP.DBF"),   QStringLiteral("DEST_IP.DBF"),
        QStringLiteral("CANAL_IP.DBF"), QStringLiteral("AUTOMATE.DBF"), QStringLiteral("HORLOGE.DBF"),
        QStringLiteral("HISTO.TXT"),    QStringLiteral("CEI.TXT"),
    };
    return names;
}

const QList<ProductionIndex> &ProductionIndexes()
{
    // Each entry gives the index file, the table it indexes and the column it is built on.
    static const QList<ProductionIndex> indexes{
        {QStringLiteral("CODE_20.MDX"), QStringLiteral("CODE_20.DBF"), QStringLiteral("CODE")},
        {QStringLiteral("CODE_100.MDX"), QStringLiteral("CODE_100.DBF"), QStringLiteral("CODE")},
        {QStringLiteral("BADG_20.MDX"), QStringLiteral("BADG_20.DBF"), QStringLiteral("BADGE")},
        {QStringLiteral("BADG_100.MDX"), QStringLiteral("BADG_100.DBF"), QStringLiteral("BADGE")},
    };
    return indexes;
}

const QStringList &SiteTextFiles()
{
    static const QStringList names{QStringLiteral("HISTO.TXT"), QStringLiteral("CEI.TXT")};
    return names;
}

QString MemoFileName(const QString &tableFileName)
{
    // completeBaseName drops the folder and only the last suffix, and the result has no folder:
    // "/x/EXPORT.DBF" gives "EXPORT.DBT" and "site.dbf" gives "site.DBT".
    return QFileInfo(tableFileName).completeBaseName() + QStringLiteral(".DBT");
}

std::optional<int> CentralRecordNumber(const QString &tableFileName, const QString &key)
{
    // Tables with no key column (INI.DBF, PARAMETR.DBF, DEST.DBF and others) and unknown names
    // give no number.
    const CatalogueTable *table = FindCatalogueTable(tableFileName);
    if (!table || table->keyColumn.isEmpty())
        return std::nullopt;
    // The key is matched exactly against the template rows, not against a file's rows.
    // COD_CENT.DBF's "03" gives 2.
    const qsizetype position = table->keys().indexOf(key);
    if (position < 0)
        return std::nullopt;
    // A zero-based position in the catalogue's rows, narrowed from qsizetype to int.
    return int(position);
}
