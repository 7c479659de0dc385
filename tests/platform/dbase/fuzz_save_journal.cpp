// libFuzzer entry for the repair of an interrupted save of several tables
// or of files put in place together (built only with clang; see
// CMakeLists.txt). The input is the journal found in a folder that holds
// tables, their copies, a site file that is no table, the installer's files
// and a subfolder, beside a file outside it. Some copies are second names of
// their files, as a save keeps them until it renames a new file over one,
// and an installer's file is a second name of a table. The repair must do
// what a plain reading of the journal's rules says (save_journal_oracle.h):
// put back or remove the files it names, drop the journal and the copies it
// named for their files, or refuse it whole with the folder as it was; leave
// every other file but the program's temporary names as it was, the same
// file under the same name (the installer's SAUVEGARDE.JNL and PENDING.DBT,
// at names older releases used, included), and never touch anything
// outside the folder. The same bytes read as a removal's record must give
// the names a plain reading gives, or be refused.

#include "platform/dbase/dberror.h"
#include "platform/dbase/dbffile.h"
#include "platform/dbase/save_journal.h"
#include "save_journal_oracle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Journal = QStringLiteral("SAUVEGARDE.~varnelis-journal");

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

// The file behind each name of the folder, to tell a file left alone from
// one written anew with the same bytes.
QMap<QString, ino_t> inodes(const QString &folder)
{
    QMap<QString, ino_t> found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        struct stat info {};
        if (::lstat(QFile::encodeName(folder + u'/' + name).constData(), &info) != 0) // a name may start with ':'
            std::abort();
        found.insert(name, info.st_ino);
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
                                                   {QStringLiteral("C.MDX"), "c index"},
                                                   {QStringLiteral("C.MDX.~varnelis-Q7x2Lm"), "c staged"},
                                                   {QStringLiteral("NOTES.TXT"), "notes"},
                                                   // The installer's files at the names of older releases.
                                                   {QStringLiteral("SAUVEGARDE.JNL"), "A.DBF\t-"},
                                                   {QStringLiteral("PENDING.DBT"), "a memo of theirs"}};
    // Second names (a hard link) of a file of the fixture: the copies of the
    // files a save has not replaced yet, and an installer's file.
    static const QMap<QString, QString> secondNames{{QStringLiteral("A.DBT.~varnelis-undo"), QStringLiteral("A.DBT")},
                                                    {QStringLiteral("C.MDX.~varnelis-undo"), QStringLiteral("C.MDX")},
                                                    {QStringLiteral("PLAN.PDF"), QStringLiteral("B.DBF")}};
    // The site's files that are no table, which the start-up names.
    static const QStringList siteFiles{QStringLiteral("C.MDX")};
    static const bool made = [&] {
        writeBytes(outside, "outside");
        return QDir().mkpath(QDir(folder).filePath(QStringLiteral("SOUS")));
    }();
    if (!made)
        std::abort();
    // The folder as the last run left it is made anew: a file written into
    // would change its second names too.
    for (const QString &entry : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(folder + u'/' + entry); // a name may start with ':'
    for (auto file = fixture.cbegin(); file != fixture.cend(); ++file)
        writeBytes(QDir(folder).filePath(file.key()), file.value());
    for (auto name = secondNames.cbegin(); name != secondNames.cend(); ++name) {
        if (::link(QFile::encodeName(QDir(folder).filePath(name.value())).constData(),
                   QFile::encodeName(QDir(folder).filePath(name.key())).constData()) != 0)
            std::abort();
    }
    const QByteArray journal(reinterpret_cast<const char *>(data), qsizetype(size));
    writeBytes(QDir(folder).filePath(Journal), journal);

    journaloracle::Folder before{fixture, {QStringLiteral("SOUS")}};
    for (auto name = secondNames.cbegin(); name != secondNames.cend(); ++name)
        before.files.insert(name.key(), fixture[name.value()]);
    before.files.insert(Journal, journal);
    const QMap<QString, ino_t> inodesBefore = inodes(folder);
    const journaloracle::Outcome expected = journaloracle::repair(journal, before);
    bool refused = false;
    try {
        dbase::SaveJournal::finishInterrupted(folder, siteFiles);
    } catch (const dbase::DbError &) {
        refused = true;
    }
    if (refused != !expected)
        std::abort();
    const journaloracle::Folder after = folderAsFound(folder);
    if (refused && (after.files != before.files || after.folders != before.folders || inodes(folder) != inodesBefore))
        std::abort();
    if (!refused) {
        if (after.files.contains(Journal) || after.folders != before.folders)
            std::abort();
        // The files that the clean-up keeps (it removes the temporary names
        // of the site's files and of the tables left in the folder) hold what
        // the journal says.
        QStringList tables = siteFiles;
        for (const QString &name : after.files.keys()) {
            if (name.endsWith(QStringLiteral(".DBF"), Qt::CaseInsensitive))
                tables << name << name.chopped(1) + (name.back().isLower() ? QLatin1Char('t') : QLatin1Char('T'));
        }
        for (auto named = expected->cbegin(); named != expected->cend(); ++named) {
            if (named.key() == Journal || dbase::SaveJournal::isTemporaryName(named.key(), tables))
                continue;
            const std::optional<QByteArray> now =
                after.files.contains(named.key()) ? std::optional(after.files[named.key()]) : std::nullopt;
            if (now != named.value())
                std::abort();
        }
        // Any other file that is no temporary name of a table stays as it
        // was, the same file.
        const QMap<QString, ino_t> inodesAfter = inodes(folder);
        for (auto file = before.files.cbegin(); file != before.files.cend(); ++file) {
            if (file.key() == Journal || expected->contains(file.key()) ||
                dbase::SaveJournal::isTemporaryName(file.key(), tables))
                continue;
            if (after.files.value(file.key()) != file.value() || !after.files.contains(file.key()) ||
                inodesAfter.value(file.key()) != inodesBefore.value(file.key()))
                std::abort();
        }
    }
    // The same bytes as a removal's record give the names a plain reading
    // gives, or are refused.
    const QString record = root().filePath(QStringLiteral("record"));
    writeBytes(record, journal);
    std::optional<QStringList> recorded;
    try {
        recorded = dbase::SaveJournal::recordedRemoval(record);
        if (!recorded)
            std::abort();
    } catch (const dbase::DbError &) {
    }
    QFile::remove(record);
    if (recorded != journaloracle::removal(journal))
        std::abort();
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
