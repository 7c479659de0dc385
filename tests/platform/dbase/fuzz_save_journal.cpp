// libFuzzer entry for the repair of an interrupted save of several tables
// (built only with clang; see CMakeLists.txt). The input is the journal found
// in a folder that holds tables, their copies, another file and a subfolder,
// beside a file outside it. The repair must do what a plain reading of the
// journal's rules says (save_journal_oracle.h): put back or remove the files
// it names, drop the journal and the copies it named for their files, or
// refuse it whole with the folder as it was; leave every other file but the
// program's temporary names, and never touch anything outside the folder.

#include "platform/dbase/dberror.h"
#include "platform/dbase/dbffile.h"
#include "save_journal_oracle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

const QString Journal = QStringLiteral("SAUVEGARDE.JNL");

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

// A folder in memory when the system has one.
const QTemporaryDir &root()
{
    static const QTemporaryDir dir(QDir(QDir("/dev/shm").exists() ? "/dev/shm" : QDir::tempPath())
                                       .filePath(QStringLiteral("fuzz_save_journal-XXXXXX")));
    return dir;
}

journaloracle::Folder folderAsFound(const QString &folder)
{
    journaloracle::Folder found;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                                             QDir::System)) {
        if (entry.isDir() && !entry.isSymLink())
            found.folders << entry.fileName();
        else if (entry.isFile() && !entry.isSymLink()) {
            QFile file(entry.filePath());
            if (!file.open(QIODevice::ReadOnly))
                std::abort();
            found.files.insert(entry.fileName(), file.readAll());
        } else
            std::abort(); // the fixture makes no other kind
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const quint8 *data, size_t size)
{
    const QString folder = root().filePath(QStringLiteral("site"));
    const QString outside = root().filePath(QStringLiteral("OUTSIDE.DBF"));
    static const QMap<QString, QByteArray> fixture{{QStringLiteral("A.DBF"), "a now"},
                                                   {QStringLiteral("A.DBF.~varnelis-undo"), "a before"},
                                                   {QStringLiteral("A.DBF.undo~"), "a older"},
                                                   {QStringLiteral("A.DBT"), "a memo"},
                                                   {QStringLiteral("B.DBF"), "b now"},
                                                   {QStringLiteral("B.DBF.~varnelis-undo"), ""},
                                                   {QStringLiteral("NOTES.TXT"), "notes"}};
    static const bool made = [&] {
        writeBytes(outside, "outside");
        return QDir().mkpath(QDir(folder).filePath(QStringLiteral("SOUS")));
    }();
    if (!made)
        std::abort();
    // The folder as the last run left it is brought back to the fixture.
    for (const QString &entry : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!fixture.contains(entry))
            QFile::remove(folder + u'/' + entry); // a name may start with ':'
    }
    for (auto file = fixture.cbegin(); file != fixture.cend(); ++file)
        writeBytes(QDir(folder).filePath(file.key()), file.value());
    const QByteArray journal(reinterpret_cast<const char *>(data), qsizetype(size));
    writeBytes(QDir(folder).filePath(Journal), journal);

    journaloracle::Folder before{fixture, {QStringLiteral("SOUS")}};
    before.files.insert(Journal, journal);
    const journaloracle::Outcome expected = journaloracle::repair(journal, before);
    bool refused = false;
    try {
        dbase::DbfFile::finishInterruptedSaves(folder);
    } catch (const dbase::DbError &) {
        refused = true;
    }
    if (refused != !expected)
        std::abort();
    const journaloracle::Folder after = folderAsFound(folder);
    if (refused && (after.files != before.files || after.folders != before.folders))
        std::abort();
    if (!refused) {
        if (after.files.contains(Journal) || after.folders != before.folders)
            std::abort();
        // The files that the clean-up keeps (it removes the temporary names
        // of the tables left in the folder) hold what the journal says.
        QStringList tables;
        for (const QString &name : after.files.keys()) {
            if (name.endsWith(QStringLiteral(".DBF"), Qt::CaseInsensitive))
                tables << name << name.chopped(1) + (name.back().isLower() ? QLatin1Char('t') : QLatin1Char('T'));
        }
        for (auto named = expected->cbegin(); named != expected->cend(); ++named) {
            if (named.key() == Journal || dbase::DbfFile::isTemporaryName(named.key(), tables))
                continue;
            const std::optional<QByteArray> now =
                after.files.contains(named.key()) ? std::optional(after.files[named.key()]) : std::nullopt;
            if (now != named.value())
                std::abort();
        }
        // Any other file that is no temporary name of a table stays as it was.
        for (auto file = before.files.cbegin(); file != before.files.cend(); ++file) {
            if (file.key() == Journal || expected->contains(file.key()) ||
                dbase::DbfFile::isTemporaryName(file.key(), tables))
                continue;
            if (after.files.value(file.key()) != file.value() || !after.files.contains(file.key()))
                std::abort();
        }
    }
    // A path that slipped out of the folder as a relative one (a name taken
    // for another kind of path) lands in the current folder.
    static const QStringList current = QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    if (QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::System) != current)
        std::abort();
    QFile file(outside);
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != "outside" ||
        QDir(root().path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System) !=
            QStringList({QStringLiteral("OUTSIDE.DBF"), QStringLiteral("site")}))
        std::abort();
    return 0;
}
