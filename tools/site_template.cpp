/*
 * Builds the site folders the program reads from catalogue descriptions, writing each table as a
 * dBase file. WriteSiteTemplate writes the site index and settings tables in a sites folder, plus
 * a "modele" folder of blank site files and the backup table. WriteFixtureDataRoot builds on that
 * template, then rewrites the index and settings from the given fixtures and gives each fixture
 * its own site folder. TableLayout, through TableInLayout, cuts tables back to an older column set
 * or row count before anything is written.
 */
#include "tools/site_template.h"

#include "platform/dbase/dbffile.h"
#include "site/central_models.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <stdexcept>

namespace {

dbase::FieldDef fieldDef(const CatalogueColumn &column)
{
    // Character, and any type not listed, becomes a character field of the column's width.
    switch (column.type) {
    case ColumnType::Numeric:
        return dbase::FieldDef::numeric(column.name, column.width, column.decimals);
    case ColumnType::Date:
        return dbase::FieldDef::date(column.name);
    case ColumnType::Memo:
        return dbase::FieldDef::memo(column.name);
    case ColumnType::Character:
        break;
    }
    return dbase::FieldDef::character(column.name, column.width);
}

// A catalogue value as the table layer stores it: numbers in decimal, dates
// as YYYYMMDD, blank for a null number or date.
QString storedText(const CatalogueColumn &column, const QVariant &value)
{
    switch (column.type) {
    case ColumnType::Numeric:
        return value.isNull() ? QString() : QString::number(value.toInt());
    case ColumnType::Date: {
        const QDate date = value.toDate();
        return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
    }
    case ColumnType::Character:
    case ColumnType::Memo:
        break;
    }
    return value.toString();
}

void requireFolder(const QString &folder)
{
    // mkpath creates missing parent folders too, and it also succeeds when the folder already
    // exists.
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create the folder " + folder.toStdString());
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and only replaces the target on commit, so a failed
    // write leaves any earlier file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// A dBase IV production index without tags. Key searches run over the rows
// in memory and the tables are written as dBase III+ (no index flag), so the
// program never reads it; it keeps the site's file set whole.
QByteArray emptyProductionIndex(const QString &tableFileName)
{
    constexpr int pageSize = 512;
    constexpr int pagesPerBlock = 2;
    constexpr int headerPages = 4;
    // The file is only this header: four 512-byte pages, 2048 bytes, all zero except the fields
    // set below.
    QByteArray header(headerPages * pageSize, '\0');
    const QDate today = QDate::currentDate();
    const auto putDate = [&](int offset) {
        // Each date is three bytes: the year modulo 100, the month and the day.
        header[offset] = char(today.year() % 100);
        header[offset + 1] = char(today.month());
        header[offset + 2] = char(today.day());
    };
    header[0] = 2; // dBase IV
    putDate(1);
    // The table name without its extension goes in at offset 4, cut to 16 Latin-1 bytes.
    const QByteArray baseName = QFileInfo(tableFileName).completeBaseName().toLatin1().left(16);
    header.replace(4, baseName.size(), baseName);
    qToLittleEndian<quint16>(pagesPerBlock, header.data() + 20);
    // The block length is in bytes: 2 pages of 512 gives 1024.
    qToLittleEndian<quint16>(pagesPerBlock * pageSize, header.data() + 22);
    header[24] = 1;                                  // production index
    header[25] = 48;                                 // entries of the tag table
    header[26] = 32;                                 // length of a tag entry
    qToLittleEndian<quint16>(0, header.data() + 28); // tags in use
    qToLittleEndian<quint32>(headerPages, header.data() + 32);
    // The first free page is 4, the page just after the header, because no tag pages follow it.
    qToLittleEndian<quint32>(headerPages, header.data() + 36); // first free page
    putDate(44);
    return header;
}

void removeColumn(CatalogueTable &table, const QString &name)
{
    // A name that is not in the table leaves it unchanged.
    const int i = table.columnIndex(name);
    if (i < 0)
        return;
    table.columns.removeAt(i);
    // The same index is removed from every row, so each value stays under its column.
    for (CatalogueRow &row : table.rows())
        row.removeAt(i);
}

QString address(int n)
{
    // Pads to two digits, so 3 gives "03" and 12 gives "12".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

int highestCode(const QList<SiteFixture> &sites)
{
    int highest = 0;
    for (const SiteFixture &site : sites)
        highest = std::max(highest, site.code.toInt());
    return highest;
}

} // namespace

CatalogueTable TableInLayout(const CatalogueTable &table, const TableLayout &layout)
{
    // Works on a copy, so the catalogue's own table is not changed.
    CatalogueTable older = table;
    if (table.fileName == SiteIndexTable().fileName && !layout.siteIndexWithGsm)
        removeColumn(older, QStringLiteral("GSM"));
    if (table.fileName == QLatin1String("ENTREE.DBF")) {
        // Fewer than 20 columns drops ZV, and fewer than 19 drops ZS as well.
        if (layout.entreeColumns < 20)
            removeColumn(older, QStringLiteral("ZV"));
        if (layout.entreeColumns < 19)
            removeColumn(older, QStringLiteral("ZS"));
    }
    if (table.fileName == QLatin1String("COD_CENT.DBF"))
        older.rows() = older.rows().mid(0, layout.codCentRows);
    return older;
}

void WriteCatalogueTable(const CatalogueTable &table, const QString &folder)
{
    requireFolder(folder);
    QList<dbase::FieldDef> fields;
    // Fields follow the column order, so field i in the file matches column i in each row.
    for (const CatalogueColumn &column : table.columns)
        fields << fieldDef(column);
    dbase::DbfFile file(fields);
    for (const CatalogueRow &values : table.rows()) {
        // Each record starts blank and is then filled column by column with the stored text.
        const int row = file.appendRecord(file.blankRecord());
        for (int i = 0; i < table.columns.size(); ++i)
            file.setText(row, i, storedText(table.columns[i], values[i]));
    }
    file.save(QDir(folder).filePath(table.fileName));
}

CatalogueRow SiteRow(const SiteFixture &site, const TableLayout &layout)
{
    const CatalogueTable table = TableInLayout(SiteIndexTable(), layout);
    // These defaults fill every new row. The fixture's own values replace them below.
    QHash<QString, QString> values{
        {QStringLiteral("NOM"), site.name},
        {QStringLiteral("DATE"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))},
        {QStringLiteral("CODE_DIST"), QStringLiteral("352617")},
        {QStringLiteral("REF_CENT"), site.refCent},
        {QStringLiteral("VERSION"), site.version},
        {QStringLiteral("NFA2P"), DeriveNfa2p(ModelCodeFromRefCent(site.refCent), site.version)},
        {QStringLiteral("ES_ADR00"), QStringLiteral("O")},
        {QStringLiteral("IMP"), QStringLiteral("N")},
        {QStringLiteral("COM"), QStringLiteral("N")},
        {QStringLiteral("SITE"), site.code},
        {QStringLiteral("GSM"), QStringLiteral("N")},
    };
    // Fills ES_ADR01 to ES_ADR15 and RL_ADR01 to RL_ADR15. The CL_ADR and LP_ADR loop below runs
    // from 00 to 07.
    for (int n = 1; n <= 15; ++n) {
        values[QStringLiteral("ES_ADR") + address(n)] = QStringLiteral("N");
        values[QStringLiteral("RL_ADR") + address(n)] = QStringLiteral("4");
    }
    for (int n = 0; n <= 7; ++n) {
        values[QStringLiteral("CL_ADR") + address(n)] = QStringLiteral("N");
        values[QStringLiteral("LP_ADR") + address(n)] = QStringLiteral("N");
    }
    for (auto it = site.values.constBegin(); it != site.values.constEnd(); ++it) {
        // A key that is not a column of the index table throws, so a misspelt fixture key stops
        // the run instead of being dropped.
        if (table.columnIndex(it.key()) < 0)
            throw std::invalid_argument("SITE.DBF has no column " + it.key().toStdString());
        values[it.key()] = it.value();
    }

    CatalogueRow row;
    // The row follows only the layout's columns. A column with no value gets empty text, and a
    // default whose column the layout removed, such as GSM, is left out.
    for (const CatalogueColumn &column : table.columns) {
        const QString text = values.value(column.name);
        // Date text is turned back into a QDate. Empty text gives an invalid date, which
        // storedText writes as blank.
        if (column.type == ColumnType::Date)
            row << QDate::fromString(text, QStringLiteral("yyyyMMdd"));
        else
            row << text;
    }
    return row;
}

void WriteSiteFiles(const QString &folder, const TableLayout &layout)
{
    requireFolder(folder);
    for (const CatalogueTable &table : SiteTables())
        WriteCatalogueTable(TableInLayout(table, layout), folder);
    for (const ProductionIndex &index : ProductionIndexes())
        writeBytes(QDir(folder).filePath(index.fileName), emptyProductionIndex(index.tableFileName));
    for (const QString &name : SiteTextFiles())
        writeBytes(QDir(folder).filePath(name), QByteArray());
}

void WriteSiteIndex(const QString &sitesFolder, const QList<SiteFixture> &sites, const TableLayout &layout)
{
    CatalogueTable table = TableInLayout(SiteIndexTable(), layout);
    for (const SiteFixture &site : sites)
        table.rows() << SiteRow(site, layout);
    WriteCatalogueTable(table, sitesFolder);
}

void WriteSettings(const QString &sitesFolder, int siteCounter)
{
    CatalogueTable table = SettingsTable();
    // The catalogue settings table must already hold a first row, and the site counter is set in
    // it.
    table.rows()[0][table.columnIndex(QStringLiteral("NB_SITE"))] = siteCounter;
    WriteCatalogueTable(table, sitesFolder);
}

void WriteSiteTemplate(const QString &sitesFolder, ExistingIndex existing)
{
    const QDir sites(sitesFolder);
    const bool keep = existing == ExistingIndex::Keep;
    // Keep writes the index or settings only when that file is missing. Replace always writes an
    // empty index and default settings.
    if (!keep || dbase::DbfFile::findFile(sitesFolder, SiteIndexTable().fileName).isEmpty())
        WriteSiteIndex(sitesFolder, {});
    if (!keep || dbase::DbfFile::findFile(sitesFolder, SettingsTable().fileName).isEmpty())
        WriteSettings(sitesFolder);
    // The "modele" folder is written every time, whatever the mode.
    const QString templateFolder = sites.filePath(QStringLiteral("modele"));
    WriteSiteFiles(templateFolder);
    WriteCatalogueTable(BackupTable(), templateFolder);
}

void WriteFixtureDataRoot(const QString &dataRoot, const QList<SiteFixture> &sites, const TableLayout &layout)
{
    const QString sitesFolder = QDir(dataRoot).filePath(QStringLiteral("sites"));
    // The template goes first. Its empty index and default settings are then overwritten with the
    // fixture sites and their counter.
    WriteSiteTemplate(sitesFolder);
    WriteSiteIndex(sitesFolder, sites, layout);
    // The counter is the highest numeric code, so codes "3" and "12" give 12.
    WriteSettings(sitesFolder, highestCode(sites));
    for (const SiteFixture &site : sites)
        WriteSiteFiles(QDir(sitesFolder).filePath(site.code), layout);
}
