#pragma once

// The catalogue of every dBase table the program keeps: the index of sites
// (SITE.DBF), the program settings (INI.DBF), the backup table (EXPORT.DBF)
// and the 30 tables of a site, with their columns in file order, their
// template rows and the keys that the transfers turn into the central's
// record numbers. The template generator writes the tables from it; the
// data module names its fields after it.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

enum class ColumnType : char {
    Character = 'C',
    Numeric = 'N',
    Date = 'D',
    Memo = 'M',
};

struct CatalogueColumn {
    QString name;
    ColumnType type = ColumnType::Character;
    int width = 1;
    int decimals = 0;
    // A hidden column has no field in the data module: the program names it
    // only in SQL (the selector columns MOD, TYPE and CLAV), or never uses it.
    bool hidden = false;
};

// One template row: a value per column, in column order. Character columns
// hold a QString, numeric columns an int (or a null QVariant for a blank
// number), date columns a QDate (null for no date), memo columns a QString.
using CatalogueRow = QVariantList;

class CatalogueTable {
public:
    using RowMaker = std::function<QList<CatalogueRow>()>;

    // Without a row maker the table has no rows.
    CatalogueTable(QString fileName, QList<CatalogueColumn> columns, QString keyColumn = {}, RowMaker makeRows = {});

    QString fileName; // upper case, with its extension
    QList<CatalogueColumn> columns;
    QString keyColumn; // empty when the rows have no key

    // The template rows, made at their first use and kept: the data module,
    // built at start-up, names the columns only.
    const QList<CatalogueRow> &rows() const;
    // This table's own rows, to change: a copy's changes stay its own.
    QList<CatalogueRow> &rows();

    int columnIndex(const QString &name) const;               // -1 when absent
    const CatalogueColumn &column(const QString &name) const; // throws when absent
    // The columns that the data module exposes as fields, in file order.
    QStringList fieldNames() const;
    // The key of every row, in file order (empty when the table has no key).
    QStringList keys() const;
    QVariant value(int row, const QString &columnName) const;

private:
    struct Rows;
    std::shared_ptr<Rows> m_rows;
};

// The 26 tables of a site, in the order of the site's file set.
const QList<CatalogueTable> &SiteTables();
const CatalogueTable &SiteIndexTable(); // SITE.DBF, no rows
const CatalogueTable &SettingsTable();  // INI.DBF, one row
const CatalogueTable &BackupTable();    // EXPORT.DBF, the columns of SITE.DBF, no rows

// Any table of the catalogue by file name, compared without regard to case;
// nullptr when the catalogue has no such table.
const CatalogueTable *FindCatalogueTable(const QString &fileName);

// The 32 files of a site, in the order they are copied from the template.
const QStringList &SiteFileNames();
// The production index files among them, each with the table it indexes and
// the column of its index tag.
struct ProductionIndex {
    QString fileName;
    QString tableFileName;
    QString tagColumn;
};
const QList<ProductionIndex> &ProductionIndexes();
// The text files of a site, which start empty.
const QStringList &SiteTextFiles();
// The memo file that goes with a table file: "SITE.DBF" gives "SITE.DBT".
QString MemoFileName(const QString &tableFileName);

// Row keys of the input and output tables, in file order.
const QStringList &InputKeys();  // 128: "001".."008", "011".."018", ..., "158"
const QStringList &OutputKeys(); // 126: "001".."006", "011".."018", ..., "158"

// The central's record number of a row: the position of its key among the
// template keys of its table (0 for the first). For the automaton steps, the
// position of the step label. Empty for a key that the table does not hold.
std::optional<int> CentralRecordNumber(const QString &tableFileName, const QString &key);
