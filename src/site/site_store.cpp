#include "site/site_store.h"

#include "platform/dbase/dberror.h"
#include "platform/dbase/file_failure.h"
#include "platform/dbase/query.h"
#include "platform/dbase/save_journal.h"
#include "platform/dbase/staged_file.h"
#include "platform/dbase/table.h"
#include "site/table_catalogue.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

using SiteFiles::SiteFileError;

namespace {

const QString SiteIndexFile = QStringLiteral("SITE.DBF");
const QString SettingsFile = QStringLiteral("INI.DBF");
const QString BackupTableTemplate = QStringLiteral("EXPORT.DBF");
const QString BackupMemoTemplate = QStringLiteral("EXPORT.DBT");
const QString DateFormat = QStringLiteral("dd/MM/yyyy");

// Tables that sites of older releases lack, copied from the template when a
// site is opened, in this order.
const QStringList LaterTables{
    QStringLiteral("GENER1.DBF"),   QStringLiteral("SARBONEL.DBF"), QStringLiteral("ADR_IP.DBF"),
    QStringLiteral("RESEAU.DBF"),   QStringLiteral("CANAL_IP.DBF"), QStringLiteral("DEST_IP.DBF"),
    QStringLiteral("AUTOMATE.DBF"), QStringLiteral("HORLOGE.DBF"),
};
const QStringList BadgeTables{
    QStringLiteral("PROX.DBF"),     QStringLiteral("BADG_20.DBF"),  QStringLiteral("BADG_20.MDX"),
    QStringLiteral("BADG_100.DBF"), QStringLiteral("BADG_100.MDX"),
};

// Column counts of the older layouts.
constexpr int SiteIndexColumnsWithoutGsm = 67;
constexpr int InputColumnsWithoutZs = 18;
constexpr int InputColumnsWithoutZv = 19;

// COD_CENT.DBF of the first releases stops at event 13, that of the next
// ones at event 16; the later events are the catalogue's.
constexpr int CentralEventsFirstRelease = 13;
constexpr int CentralEventsSecondRelease = 16;

const QString IncompleteBackup = QStringLiteral("Fichiers de sauvegarde incomplets.");

// A site folder being made: its files are copied under the first name,
// which becomes the second once the folder is whole; an import over a site
// stages the files it brings under the first name too. An older release's
// import set the replaced folder aside under the third name; a deleted
// folder waits under the fourth until its files are gone. Each name carries
// the program's mark: a folder of the installer's is never taken for one of
// them.
const QString StagingSuffix = QString(dbase::TemporaryMark) + QStringLiteral("staging");
const QString StagedSuffix = QString(dbase::TemporaryMark) + QStringLiteral("new");
const QString ReplacedSuffix = QString(dbase::TemporaryMark) + QStringLiteral("old");
const QString DeletedSuffix = QString(dbase::TemporaryMark) + QStringLiteral("deleted");
const QStringList SetAsideSuffixes{StagingSuffix, StagedSuffix, ReplacedSuffix, DeletedSuffix};
// The row a staged site folder is to get, held in the folder until stored,
// under the program's mark: a file of any other name is the installer's (an
// older release's PENDING.DBF included, which nothing of the program's names).
const QString PendingRowTable = QString(QStringLiteral("PENDING")) + dbase::TemporaryMark + QStringLiteral("row.DBF");
const QString PendingRowMemo = QString(QStringLiteral("PENDING")) + dbase::TemporaryMark + QStringLiteral("row.DBT");
// Beside a folder set aside, the record of the site files it is to lose.
const QString RemovalRecordSuffix = QStringLiteral("-journal");
// The row a site has before an import over it, staged under this name.
const QString FormerRowTable = QStringLiteral("FORMER.DBF");

void removeFolder(const QString &folder)
{
    QDir(folder).removeRecursively();
    SiteFiles::reachStep(folder);
}

// The codes of the sites folder's entries named code + suffix.
QStringList codesWithSuffix(const QString &sitesDir, const QString &suffix)
{
    QStringList codes;
    for (const QString &entry : QDir(sitesDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.endsWith(suffix) && SiteFiles::isSiteCode(entry.chopped(suffix.size())))
            codes << entry.chopped(suffix.size());
    }
    return codes;
}

// Whether anything, a link included, has this path.
bool entryExists(const QString &path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// A folder itself, not a link to one.
bool isFolder(const QString &path)
{
    return QFileInfo(path).isDir() && !QFileInfo(path).isSymLink();
}

QString removalRecordOf(const QString &setAside)
{
    return setAside + RemovalRecordSuffix;
}

// The site's files in a folder set aside, by the exact names recorded beside
// it before the first of them went, so that a removal cut short is finished
// by those names alone and never takes an installer's file of a like name
// (entree.dbf beside ENTREE.DBF) once the site's own is gone. A folder
// without a record has lost none of them yet: they are found and recorded
// first, each catalogued name looked up without regard to case, its
// catalogued spelling first, as the site's tables are.
QStringList recordedSiteFiles(const QString &setAside)
{
    const QString record = removalRecordOf(setAside);
    if (const std::optional<QStringList> names = dbase::SaveJournal::recordedRemoval(record))
        return *names;
    QStringList names;
    for (const QString &name : SiteFileNames()) {
        const QString found = SiteFiles::findNoCase(setAside, name);
        if (!found.isEmpty() && !isFolder(found))
            names << QFileInfo(found).fileName();
    }
    dbase::SaveJournal::recordRemoval(record, names);
    return names;
}

void openTable(dbase::Table &table, const QString &folder, const QString &fileName)
{
    table.setDatabaseName(folder);
    table.setTableName(fileName);
    table.open();
}

int columnCount(const QString &folder, const QString &fileName)
{
    dbase::Table table;
    openTable(table, folder, fileName);
    return table.fieldCount();
}

// Adds a character column and gives it value on every row.
void addColumn(const QString &folder, const QString &fileName, const QString &column, int width, const QString &value)
{
    dbase::Query alter;
    alter.setDatabaseName(folder);
    alter.setSql(QStringLiteral("ALTER TABLE '%1' ADD %2 CHAR(%3)").arg(fileName, column).arg(width));
    alter.execSql();

    dbase::Table table;
    openTable(table, folder, fileName);
    dbase::PostBatch batch(table);
    for (table.first(); !table.eof(); table.next()) {
        table.edit();
        table.fieldByName(column).setAsString(value);
        table.post();
    }
    batch.commit();
}

// Moves to the first row whose column equals value; false when there is none.
bool findRow(dbase::Dataset &dataset, const QString &column, const QString &value)
{
    for (dataset.first(); !dataset.eof(); dataset.next()) {
        if (dataset.fieldByName(column).asString() == value)
            return true;
    }
    return false;
}

void openSiteRow(dbase::Table &table, const QString &sitesDir, const QString &code)
{
    openTable(table, sitesDir, SiteIndexFile);
    if (!findRow(table, QStringLiteral("SITE"), code))
        throw SiteFileError(QStringLiteral("Le site %1 n'est pas dans la liste des sites.").arg(code));
}

// The row of the site index that holds the site, deleted rows aside; -1
// when there is none.
int siteIndexRow(const dbase::DbfFile &index, const QString &code)
{
    const int column = index.fieldIndex(QStringLiteral("SITE"));
    for (int row = 0; column >= 0 && row < index.recordCount(); ++row) {
        if (!index.isDeleted(row) && index.text(row, column) == code)
            return row;
    }
    return -1;
}

// Stores the record into the row being edited or added; the row keeps the
// code it is given, whatever the record holds.
void postSiteRow(dbase::Table &table, const SiteRecord &record, const QString &code)
{
    record.writeTo(table);
    table.fieldByName(QStringLiteral("SITE")).setAsString(code);
    table.post();
}

// Removes the site's files from a folder set aside by their recorded names,
// with what a save or an import staged beside them (a save cut short there
// needs no undoing, whatever its journal holds); a link in the folder's
// place goes as a link, as what it points at is not the program's to
// delete. True once nothing is left of the folder. The record stays until
// the folder has left its set-aside name (dropRemovalRecord).
bool RemoveProgramFiles(const QString &setAside)
{
    if (QFileInfo(setAside).isSymLink()) {
        SiteFiles::removeEntry(setAside);
        return true;
    }
    const QStringList siteFiles = recordedSiteFiles(setAside);
    dbase::SaveJournal::discardInterrupted(setAside, SiteFileNames());
    SiteFiles::removeEntry(dbase::PathInFolder(setAside, PendingRowTable));
    SiteFiles::removeEntry(dbase::PathInFolder(setAside, PendingRowMemo));
    return SiteFiles::deleteFolderFiles(setAside, siteFiles);
}

void dropRemovalRecord(const QString &setAside)
{
    SiteFiles::removeEntry(removalRecordOf(setAside));
}

// Runs an operation on a site that undoes what it did when it fails: its
// failure then names the site and says that nothing was changed, before the
// cause; one whose undoing failed too names the files not put back instead.
template <typename Work>
auto refusedWhole(const QString &refusal, Work work)
{
    try {
        return work();
    } catch (const dbase::SaveJournal::NotUndone &error) {
        throw SiteFileError(QStringLiteral("%1 : %2").arg(refusal, error.message()));
    } catch (const UserError &error) {
        throw SiteFileError(QStringLiteral("%1, rien n'a été modifié : %2").arg(refusal, error.message()));
    }
}

// A site as the site list shows it.
QString siteLabel(const QString &name, const QString &code = {})
{
    if (name.isEmpty())
        return code;
    return code.isEmpty() ? QStringLiteral("« %1 »").arg(name) : QStringLiteral("« %1 » (%2)").arg(name, code);
}

} // namespace

SiteRecord SiteRecord::read(dbase::Dataset &dataset)
{
    SiteRecord record;
    for (int i = 0; i < dataset.fieldCount(); ++i) {
        const dbase::Field &field = dataset.field(i);
        record.setValue(field.name(), field.asString());
    }
    return record;
}

void SiteRecord::writeTo(dbase::Dataset &dataset) const
{
    for (const QString &column : m_columns) {
        dbase::Field &field = dataset.fieldByName(column);
        const QString &text = m_values[column];
        if (field.type() == dbase::FieldType::Date)
            field.setAsDate(QDate::fromString(text, DateFormat));
        else
            field.setAsString(text);
    }
}

void SiteRecord::setValue(const QString &column, const QString &text)
{
    if (!m_values.contains(column))
        m_columns << column;
    m_values.insert(column, text);
}

SiteStore::SiteStore(const QString &sitesDir)
    : m_sitesDir(sitesDir)
{
}

QString SiteStore::templateDir() const
{
    return QDir(m_sitesDir).filePath(QStringLiteral("modele"));
}

QString SiteStore::siteFolder(const QString &code) const
{
    return SiteFiles::siteFolder(m_sitesDir, code);
}

SiteRecord SiteStore::blankRecord() const
{
    SiteRecord record;
    for (const CatalogueColumn &column : SiteIndexTable().columns)
        record.setValue(column.name, QString());
    return record;
}

QList<SiteListEntry> SiteStore::sites() const
{
    dbase::Table table;
    openTable(table, m_sitesDir, SiteIndexFile);
    QList<SiteListEntry> list;
    for (table.first(); !table.eof(); table.next()) {
        list << SiteListEntry{table.fieldByName(QStringLiteral("SITE")).asString(),
                              table.fieldByName(QStringLiteral("NOM")).asString(),
                              table.fieldByName(QStringLiteral("REF_CENT")).asString(),
                              table.fieldByName(QStringLiteral("VERSION")).asString()};
    }
    return list;
}

SiteRecord SiteStore::siteRecord(const QString &code) const
{
    dbase::Table table;
    openSiteRow(table, m_sitesDir, code);
    return SiteRecord::read(table);
}

std::optional<QString> SiteStore::findSiteByName(const QString &name) const
{
    dbase::Table table;
    openTable(table, m_sitesDir, SiteIndexFile);
    if (!findRow(table, QStringLiteral("NOM"), name))
        return std::nullopt;
    return table.fieldByName(QStringLiteral("SITE")).asString();
}

qint64 SiteStore::siteCounter() const
{
    dbase::Table ini;
    openTable(ini, m_sitesDir, SettingsFile);
    return ini.fieldByName(QStringLiteral("NB_SITE")).asInteger();
}

void SiteStore::storeSiteCounter(const QString &code)
{
    dbase::Table ini;
    openTable(ini, m_sitesDir, SettingsFile);
    ini.edit();
    ini.fieldByName(QStringLiteral("NB_SITE")).setAsInteger(code.toInt());
    ini.post();
}

bool SiteStore::codeTaken(const QString &code) const
{
    // A folder set aside keeps its code: finishing its deletion removes the
    // row of that code.
    for (const QString &suffix : QStringList{QString()} + SetAsideSuffixes) {
        if (!SiteFiles::findNoCase(m_sitesDir, code + suffix).isEmpty())
            return true;
    }
    dbase::Table table;
    openTable(table, m_sitesDir, SiteIndexFile);
    return findRow(table, QStringLiteral("SITE"), code);
}

// After a reinstalled INI.DBF the counter may be behind the codes in use:
// a new site never takes over a code or a folder that exists.
QString SiteStore::nextFreeCode() const
{
    return SiteFiles::nextFreeSiteCode(siteCounter(), [this](const QString &code) { return codeTaken(code); });
}

QString SiteStore::registerNewSite(const QString &fromDir, const SiteRecord &record)
{
    const QString code = nextFreeCode();
    placeNewFolder(code, fromDir, record);
    return code;
}

void SiteStore::placeNewFolder(const QString &code, const QString &fromDir, const SiteRecord &record)
{
    const QString folder = siteFolder(code);
    // Whole, the folder takes its name in two renames: the start-up puts a
    // folder under the second name in place, and removes one under the first.
    const QString staged = folder + StagedSuffix;
    QDir(staged).removeRecursively();
    const QString staging = stageFiles(code, {fromDir, templateDir()}, SiteFileNames(), record);
    try {
        SiteFiles::renameEntry(staging, staged);
    } catch (...) {
        removeFolder(staging);
        throw;
    }
    try {
        SiteFiles::renameEntry(staged, folder);
    } catch (...) {
        removeFolder(staged);
        throw;
    }
    try {
        storePendingRow(code);
    } catch (...) {
        removeFolder(folder);
        throw;
    }
    forgetPendingRow(code);
}

void SiteStore::writeRecordTable(const QString &tableFile, const QString &memoFile, const SiteRecord &record) const
{
    SiteFiles::copyFile(QDir(templateDir()).filePath(BackupTableTemplate), tableFile, true);
    SiteFiles::copyFile(QDir(templateDir()).filePath(BackupMemoTemplate), memoFile, true);
    dbase::Table table;
    const QFileInfo tableInfo(tableFile);
    openTable(table, tableInfo.absolutePath(), tableInfo.fileName());
    table.first();
    if (table.eof())
        table.append();
    else
        table.edit();
    record.writeTo(table);
    table.post();
}

void SiteStore::writeFormerRow(const QString &tableFile, const QString &code) const
{
    QString indexPath;
    const dbase::DbfFile index = dbase::DbfFile::loadFromFolder(m_sitesDir, SiteIndexFile, indexPath);
    const int row = siteIndexRow(index, code);
    if (row < 0)
        throw SiteFileError(QStringLiteral("Le site %1 n'est pas dans la liste des sites.").arg(code));
    dbase::DbfFile former = index.emptyCopy();
    former.appendRecord(index.record(row));
    former.save(tableFile);
}

QString SiteStore::stageFiles(const QString &code, const QStringList &fromDirs, const QStringList &names,
                             const SiteRecord &record) const
{
    const QString staging = siteFolder(code) + StagingSuffix;
    QDir(staging).removeRecursively();
    SiteFiles::createFolderFrom(fromDirs, staging, names);
    try {
        // A table that does not load stops the import before the site changes.
        for (const QString &name : names) {
            if (name.endsWith(QStringLiteral(".DBF"), Qt::CaseInsensitive))
                dbase::DbfFile::load(QDir(staging).filePath(name));
        }
        SiteRecord row = record;
        row.setValue(QStringLiteral("SITE"), code);
        writeRecordTable(QDir(staging).filePath(PendingRowTable), QDir(staging).filePath(PendingRowMemo), row);
    } catch (...) {
        removeFolder(staging);
        throw;
    }
    return staging;
}

void SiteStore::storePendingRow(const QString &code)
{
    const QString pendingPath = dbase::PathInFolder(siteFolder(code), PendingRowTable);
    const dbase::DbfFile pending = dbase::DbfFile::load(pendingPath);
    if (pending.recordCount() == 0)
        throw SiteFileError(QStringLiteral("La fiche du site %1 attendue dans %2 est vide.")
                                .arg(code, QDir::toNativeSeparators(pendingPath)));
    QString indexPath;
    dbase::DbfFile index = dbase::DbfFile::loadFromFolder(m_sitesDir, SiteIndexFile, indexPath);
    const int row = siteIndexRow(index, code);
    // The values go as the pending row stores them: the site's own row, put
    // back after an import cut short, keeps a memo the installer did not
    // change as it was, even one holding 0x1A.
    const dbase::DbfRecord source = pending.record(0);
    dbase::DbfRecord stored = row >= 0 ? index.record(row) : index.blankRecord();
    for (int field = 0; field < pending.fields().size(); ++field) {
        const QString &name = pending.fields()[field].name;
        const int column = index.fieldIndex(name);
        if (column < 0)
            throw dbase::DbError(dbase::DbError::Kind::NoSuchField, QStringLiteral("Champ introuvable : %1").arg(name));
        index.copyValue(stored, column, pending, source, field);
    }
    index.setText(stored, index.fieldIndex(QStringLiteral("SITE")), code);
    // A row that holds the record already is not written again: a memo it
    // cannot read keeps its bytes.
    if (row < 0) {
        index.appendRecord(stored);
        index.save(indexPath);
    } else if (const dbase::DbfRecord before = index.record(row);
               stored.raw != before.raw || stored.memos != before.memos) {
        index.setRecord(row, stored);
        index.save(indexPath);
    }
    if (siteCounter() < code.toLongLong())
        storeSiteCounter(code);
}

void SiteStore::forgetPendingRow(const QString &code)
{
    const QString folder = siteFolder(code);
    QFile::remove(dbase::PathInFolder(folder, PendingRowTable));
    SiteFiles::reachStep(folder);
    QFile::remove(dbase::PathInFolder(folder, PendingRowMemo));
    SiteFiles::reachStep(folder);
}

void SiteStore::finishInterruptedSaves(const QString &code)
{
    const QString folder = siteFolder(code);
    try {
        dbase::SaveJournal::finishInterrupted(folder, SiteFileNames());
    } catch (const dbase::DbError &error) {
        throw SiteFileError(QStringLiteral("Le site %1 (dossier %2) n'a pas pu être remis dans son état d'avant "
                                           "une sauvegarde interrompue : %3")
                                .arg(code, QDir::toNativeSeparators(folder), error.message()));
    }
}

void SiteStore::finishInterruptedImports()
{
    QStringList failures;
    // The sites folder's own save cut short is undone first: undone later,
    // it would put back a site index without the rows written below.
    try {
        dbase::SaveJournal::finishInterrupted(m_sitesDir);
    } catch (const dbase::DbError &error) {
        failures << QStringLiteral("Le dossier des sites %1 n'a pas pu être remis dans son état d'avant une "
                                   "sauvegarde interrompue : %2")
                        .arg(QDir::toNativeSeparators(m_sitesDir), error.message());
    }
    for (const QString &code : codesWithSuffix(m_sitesDir, DeletedSuffix)) {
        try {
            // The folder was set aside before the row went.
            if (!entryExists(siteFolder(code)))
                deleteSiteRow(code);
            removeDeletedFolder(code);
        } catch (const UserError &error) {
            failures << QStringLiteral("La suppression du site %1 n'a pas pu être achevée : %2")
                            .arg(code, error.message());
        }
    }
    for (const QString &code : codesWithSuffix(m_sitesDir, StagingSuffix))
        removeFolder(siteFolder(code) + StagingSuffix);
    // A staged folder is whole: it takes its place when the old folder was
    // set aside, and is dropped when the swap had not begun.
    for (const QString &code : codesWithSuffix(m_sitesDir, StagedSuffix)) {
        if (QFileInfo::exists(siteFolder(code)))
            removeFolder(siteFolder(code) + StagedSuffix);
        else
            SiteFiles::renameEntry(siteFolder(code) + StagedSuffix, siteFolder(code));
    }
    for (const QString &code : codesWithSuffix(m_sitesDir, ReplacedSuffix)) {
        if (!QFileInfo::exists(siteFolder(code)))
            SiteFiles::renameEntry(siteFolder(code) + ReplacedSuffix, siteFolder(code));
    }
    // A site that cannot be repaired is reported once every other is.
    for (const QString &entry : QDir(m_sitesDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!SiteFiles::isSiteCode(entry))
            continue;
        const QDir folder(siteFolder(entry));
        try {
            // An import over the site cut short before its journal went is
            // undone first, the row it was to store with it.
            finishInterruptedSaves(entry);
            if (QFileInfo(dbase::PathInFolder(folder.path(), PendingRowTable)).isFile()) {
                storePendingRow(entry);
                forgetPendingRow(entry);
            }
            // The row's table goes first: its memo file alone is what a crash
            // between the two removals left.
            QFile::remove(dbase::PathInFolder(folder.path(), PendingRowMemo));
        } catch (const UserError &error) {
            failures << error.message();
        }
    }
    for (const QString &code : codesWithSuffix(m_sitesDir, ReplacedSuffix)) {
        try {
            settleReplacedFolder(code);
        } catch (const UserError &error) {
            failures << QStringLiteral("Le dossier %1, mis de côté par une importation, est gardé : %2")
                            .arg(QDir::toNativeSeparators(siteFolder(code) + ReplacedSuffix), error.message());
        }
    }
    // A record whose folder is gone (a kill as its work ended) names nothing
    // left to remove; one being written when a kill came is no record yet.
    for (const QString &suffix : {DeletedSuffix, ReplacedSuffix}) {
        const QStringList entries =
            QDir(m_sitesDir).entryList({QStringLiteral("*") + suffix + RemovalRecordSuffix + u'*'},
                                       QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive);
        for (const QString &entry : entries) {
            const QString code = entry.left(entry.indexOf(suffix));
            if (!SiteFiles::isSiteCode(code))
                continue;
            const QString setAside = siteFolder(code) + suffix;
            const QString record = QFileInfo(removalRecordOf(setAside)).fileName();
            const bool orphan = entry == record && !entryExists(setAside);
            if (!orphan && !dbase::IsStagingNameOf(entry, record))
                continue;
            try {
                SiteFiles::removeEntry(dbase::PathInFolder(m_sitesDir, entry));
            } catch (const UserError &error) {
                failures << error.message();
            }
        }
    }
    if (!failures.isEmpty())
        throw SiteFileError(failures.join(u'\n'));
}

QString SiteStore::createSite(const SiteRecord &record)
{
    return refusedWhole(
        QStringLiteral("Le site %1 n'est pas créé").arg(siteLabel(record.value(QStringLiteral("NOM")))),
        [&] { return registerNewSite(templateDir(), record); });
}

void SiteStore::updateSite(const QString &code, const SiteRecord &record)
{
    dbase::Table table;
    openSiteRow(table, m_sitesDir, code);
    table.edit();
    postSiteRow(table, record, code);
}

void SiteStore::deleteSite(const QString &code)
{
    const QString folder = siteFolder(code);
    // The folder is set aside under the program's mark before the row goes,
    // so that a deletion cut short is finished by the next start-up rather
    // than leaving a folder that no row names, pass phrase and all.
    const bool hasFolder = entryExists(folder);
    QString name;
    try {
        name = siteRecord(code).value(QStringLiteral("NOM"));
    } catch (const UserError &) {
        // A folder that no row names is deleted all the same.
    }
    refusedWhole(QStringLiteral("Le site %1 n'est pas supprimé").arg(siteLabel(name, code)), [&] {
        if (hasFolder)
            SiteFiles::renameEntry(folder, folder + DeletedSuffix);
        try {
            deleteSiteRow(code);
        } catch (...) {
            if (hasFolder)
                SiteFiles::renameEntry(folder + DeletedSuffix, folder);
            throw;
        }
    });
    if (hasFolder)
        removeDeletedFolder(code);
}

void SiteStore::deleteSiteRow(const QString &code)
{
    dbase::Table table;
    openTable(table, m_sitesDir, SiteIndexFile);
    if (findRow(table, QStringLiteral("SITE"), code))
        table.deleteRecord();
}

void SiteStore::removeDeletedFolder(const QString &code)
{
    const QString folder = siteFolder(code);
    const QString deleted = folder + DeletedSuffix;
    // Files of the installer's own stay where they were, in the site's folder;
    // when a folder has been put back there meanwhile, the installer is told
    // where they are.
    if (RemoveProgramFiles(deleted)) {
        dropRemovalRecord(deleted);
        return;
    }
    if (!entryExists(folder)) {
        SiteFiles::renameEntry(deleted, folder);
        dropRemovalRecord(deleted);
        return;
    }
    const QStringList kept =
        QDir(deleted).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    throw SiteFileError(QStringLiteral("le dossier du site a été remis en place, et des fichiers qui ne sont pas ceux "
                                       "du site restent dans le dossier %1 : %2.")
                            .arg(QDir::toNativeSeparators(deleted), kept.join(QStringLiteral(", "))));
}

void SiteStore::settleReplacedFolder(const QString &code)
{
    const QString folder = siteFolder(code);
    const QString replaced = folder + ReplacedSuffix;
    if (!entryExists(replaced)) {
        dropRemovalRecord(replaced);
        return;
    }
    // The site's files of before the import go.
    if (RemoveProgramFiles(replaced)) {
        dropRemovalRecord(replaced);
        return;
    }
    // That import copied the installer's entries into the new folder, but
    // not always all of them nor as they were: the originals whose names the
    // site lacks go back into it as they are, by renames. An entry whose
    // name the site has keeps the set-aside folder, and is told.
    SiteFiles::moveAbsentEntries(replaced, folder);
    if (QDir().rmdir(replaced)) {
        SiteFiles::reachStep(replaced);
        dropRemovalRecord(replaced);
        return;
    }
    // A folder the program cannot list keeps what it holds: it is told as
    // such, not as an entry the site already has.
    QStringList kept;
    QStringList unreadable;
    for (const QString &name : QDir(replaced).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                                            QDir::System,
                                                        QDir::Name)) {
        const QString path = dbase::PathInFolder(replaced, name);
        const bool listed = !isFolder(path) || ::access(QFile::encodeName(path).constData(), R_OK | X_OK) == 0;
        (listed ? kept : unreadable) << name;
    }
    QStringList told;
    if (!kept.isEmpty())
        told << QStringLiteral("le site a déjà des entrées de ces noms : %1").arg(kept.join(QStringLiteral(", ")));
    if (!unreadable.isEmpty())
        told << QStringLiteral("ces dossiers ne peuvent pas être lus : %1").arg(unreadable.join(QStringLiteral(", ")));
    throw SiteFileError(told.join(QStringLiteral(" ; ")) + u'.');
}

QString SiteStore::unreadableMemos() const
{
    QString path;
    const dbase::DbfFile index = dbase::DbfFile::loadFromFolder(m_sitesDir, SiteIndexFile, path);
    const int memo = index.fieldIndex(QStringLiteral("MEMO"));
    const int name = index.fieldIndex(QStringLiteral("NOM"));
    const int code = index.fieldIndex(QStringLiteral("SITE"));
    QStringList sites;
    for (int row = 0; memo >= 0 && name >= 0 && code >= 0 && row < index.recordCount(); ++row) {
        if (!index.isDeleted(row) && index.isMemoUnreadable(row, memo))
            sites << QStringLiteral("« %1 » (%2)").arg(index.text(row, name), index.text(row, code));
    }
    if (sites.isEmpty())
        return {};
    return QStringLiteral("Le mémo de ces sites ne peut pas être lu dans %1 : il est affiché vide, et n'est "
                          "remplacé que par un texte saisi.\n%2")
        .arg(QFileInfo(dbase::DbfFile::memoPathFor(path)).fileName(), sites.join(u'\n'));
}

void SiteStore::upgradeSiteIndex()
{
    if (columnCount(m_sitesDir, SiteIndexFile) == SiteIndexColumnsWithoutGsm)
        addColumn(m_sitesDir, SiteIndexFile, QStringLiteral("GSM"), 1, QStringLiteral("N"));
}

void SiteStore::upgradeSiteFolder(const QString &code)
{
    const QString folder = siteFolder(code);
    SiteFiles::copyMissing(templateDir(), folder, LaterTables);

    const QString inputs = QStringLiteral("ENTREE.DBF");
    if (columnCount(folder, inputs) == InputColumnsWithoutZs)
        addColumn(folder, inputs, QStringLiteral("ZS"), 2, QStringLiteral("0"));
    if (columnCount(folder, inputs) == InputColumnsWithoutZv)
        addColumn(folder, inputs, QStringLiteral("ZV"), 2, QStringLiteral("0"));

    dbase::Table events;
    openTable(events, folder, QStringLiteral("COD_CENT.DBF"));
    const int rows = events.recordCount();
    if (rows == CentralEventsFirstRelease || rows == CentralEventsSecondRelease) {
        dbase::PostBatch batch(events);
        const CatalogueTable &catalogue = *FindCatalogueTable(QStringLiteral("COD_CENT.DBF"));
        for (int row = rows; row < catalogue.rows().size(); ++row) {
            events.append();
            for (const CatalogueColumn &column : catalogue.columns)
                events.fieldByName(column.name).setAsString(catalogue.value(row, column.name).toString());
            events.post();
        }
        batch.commit();
    }
    events.close();

    SiteFiles::copyMissing(templateDir(), folder, BadgeTables);
}

SiteFiles::BackupPaths SiteStore::backupPaths(const QString &tableFile) const
{
    return SiteFiles::backupPaths(tableFile, m_sitesDir);
}

void SiteStore::exportSite(const QString &code, const QString &tableFile)
{
    const QString folder = siteFolder(code);
    const SiteRecord record = siteRecord(code);
    SiteFiles::BackupPaths backup;
    QStringList copies;
    QTemporaryDir made;
    const QString madeTable = made.filePath(BackupTableTemplate);
    const QString madeMemo = made.filePath(BackupMemoTemplate);
    // Folders this export makes, the deepest first: a refusal removes them.
    QStringList madeFolders;
    try {
        backup = backupPaths(tableFile);
        const QStringList missing = SiteFiles::missingFiles(folder, SiteFileNames());
        if (!missing.isEmpty())
            throw SiteFileError(QStringLiteral("il lui manque %1.").arg(missing.join(QStringLiteral(", "))));
        // A text that a dBase IV SITE.DBT holds may contain 0x1A, which ends
        // a memo of the backup's dBase III memo file; the memo is named as
        // its page in the site's record.
        if (record.value(QStringLiteral("MEMO")).contains(QChar(0x1A)))
            throw SiteFileError(
                QStringLiteral("le mémo contient le caractère 0x1A, qu'une sauvegarde ne peut pas enregistrer."));
        // The row's table is made apart, so that a failure to make it leaves
        // an older backup as it was.
        if (!made.isValid())
            throw SiteFileError(QStringLiteral("Impossible de créer un dossier temporaire : %1.").arg(made.errorString()));
        writeRecordTable(madeTable, madeMemo, record);

        for (QString dir = backup.folder; !entryExists(dir); dir = QFileInfo(dir).path())
            madeFolders << dir;
        if (!madeFolders.isEmpty()) {
            if (!QDir().mkpath(backup.folder))
                throw SiteFileError(QStringLiteral("Impossible de créer le dossier %1 : %2.")
                                        .arg(backup.folder, dbase::FileFailure(backup.folder, errno, true)));
            SiteFiles::restrictToOwner(backup.folder);
        }
        // Where the backup's files are to go, a folder at one of their names
        // or a protected folder stops the export before the older backup is
        // touched.
        for (const QString &name : SiteFileNames()) {
            const QString existing = SiteFiles::findNoCase(backup.folder, name);
            copies << (existing.isEmpty() ? QDir(backup.folder).filePath(name) : existing);
        }
        for (const QString &target : QStringList{backup.table, backup.memo} + copies)
            SiteFiles::checkReplaceable(target);
    } catch (const UserError &error) {
        for (const QString &dir : std::as_const(madeFolders))
            QDir().rmdir(dir);
        // The site is named as the site list shows it.
        throw SiteFileError(QStringLiteral("Le site « %1 » (%2) n'est pas exporté, rien n'a été modifié : %3")
                                .arg(record.value(QStringLiteral("NOM")), code, error.message()));
    }

    // The backup is written in place, with no name of its own beside it:
    // its table goes first and comes back last, so that until the export is
    // done, a kill leaves a backup that the import refuses as incomplete.
    SiteFiles::removeEntry(backup.table);
    for (int i = 0; i < SiteFileNames().size(); ++i)
        SiteFiles::copyFileInPlace(SiteFiles::findNoCase(folder, SiteFileNames()[i]), copies[i]);
    SiteFiles::copyFileInPlace(madeMemo, backup.memo);
    SiteFiles::copyFileInPlace(madeTable, backup.table);
}

SiteRecord SiteStore::readBackup(const QString &tableFile) const
{
    const SiteFiles::BackupPaths backup = backupPaths(tableFile);
    const QFileInfo folder(backup.folder);
    // An export killed as it began writing the table left it empty.
    if (!QFileInfo::exists(backup.table) || QFileInfo(backup.table).size() == 0 || !QFileInfo::exists(backup.memo) ||
        !folder.isDir())
        throw SiteFileError(IncompleteBackup);
    if (folder.isSymLink())
        throw SiteFileError(QStringLiteral("%1 n'est pas un dossier ordinaire.").arg(backup.folder));

    // The row is read from copies: only regular files are copied.
    QTemporaryDir copies;
    if (!copies.isValid())
        throw SiteFileError(QStringLiteral("Impossible de lire la sauvegarde %1.").arg(tableFile));
    // The copies keep the backup's names, which a damaged one is told by.
    const QString table = copies.filePath(QFileInfo(backup.table).fileName());
    const QString memo = dbase::DbfFile::memoPathFor(table);
    SiteFiles::copyFile(backup.table, table, true);
    SiteFiles::copyFile(backup.memo, memo, true);
    if (QFileInfo(table).size() > LargestBackupRow || QFileInfo(memo).size() > LargestBackupRow)
        throw SiteFileError(
            QStringLiteral("La sauvegarde %1 est trop grande pour une fiche de site.").arg(backup.table));
    dbase::Table rows;
    openTable(rows, copies.path(), QFileInfo(table).fileName());
    rows.first();
    if (rows.eof())
        throw SiteFileError(IncompleteBackup);
    return SiteRecord::read(rows);
}

QString SiteStore::importAsNewSite(const QString &tableFile)
{
    const SiteRecord record = readBackup(tableFile);
    return refusedWhole(
        QStringLiteral("Le site %1 n'est pas importé").arg(siteLabel(record.value(QStringLiteral("NOM")))),
        [&] { return registerNewSite(backupPaths(tableFile).folder, record); });
}

void SiteStore::importOverSite(const QString &tableFile, const QString &code)
{
    // A code outside the site index is refused before anything is made.
    const QString name = siteRecord(code).value(QStringLiteral("NOM"));
    const SiteRecord record = readBackup(tableFile);
    refusedWhole(QStringLiteral("Le site %1 n'est pas importé").arg(siteLabel(name, code)),
                 [&] { replaceSite(code, tableFile, record); });
}

void SiteStore::replaceSite(const QString &code, const QString &tableFile, const SiteRecord &record)
{
    const QString folder = siteFolder(code);
    const QString backupFolder = backupPaths(tableFile).folder;
    if (!entryExists(folder)) {
        placeNewFolder(code, backupFolder, record);
        return;
    }
    // A save cut short in the site is undone before the import's own journal.
    finishInterruptedSaves(code);

    // Only the site's own files are replaced, in its folder: the backup's,
    // and the template's that neither the backup nor the site has (a backup
    // of an older release lacks the later tables, and the site keeps its
    // own). Nothing else of the folder is read or changed.
    QStringList brought;
    QList<std::pair<QString, QString>> replacements;
    const QString staging = folder + StagingSuffix;
    for (const QString &name : SiteFileNames()) {
        const QString present = SiteFiles::findNoCase(folder, name);
        if (SiteFiles::findNoCase(backupFolder, name).isEmpty() && !present.isEmpty())
            continue;
        brought << name;
        replacements.append({present.isEmpty() ? dbase::PathInFolder(folder, name) : present,
                             QDir(staging).filePath(name)});
    }
    stageFiles(code, {backupFolder, templateDir()}, brought, record);
    replacements.append({QDir(folder).filePath(PendingRowMemo), QDir(staging).filePath(PendingRowMemo)});
    replacements.append({QDir(folder).filePath(PendingRowTable), QDir(staging).filePath(PendingRowTable)});
    try {
        // The site's row as it stands waits in its folder first: the journal
        // puts it back with the files, and the start-up that undoes an
        // import cut short stores it again.
        const QString formerTable = QDir(staging).filePath(FormerRowTable);
        writeFormerRow(formerTable, code);
        const QString formerMemo = dbase::DbfFile::memoPathFor(formerTable);
        SiteFiles::renameEntry(formerMemo, QDir(folder).filePath(PendingRowMemo));
        SiteFiles::renameEntry(formerTable, QDir(folder).filePath(PendingRowTable));
        dbase::SaveJournal::replaceTogether(replacements, [&] { storePendingRow(code); });
    } catch (...) {
        forgetPendingRow(code);
        removeFolder(staging);
        throw;
    }
    forgetPendingRow(code);
    removeFolder(staging);
}
