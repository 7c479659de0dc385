// libFuzzer entry for the table loader (built only with clang; see
// CMakeLists.txt). The input is a table file and its memo file: its first two
// bytes give the table's length, the rest after the table is the memo. What
// loads is saved and loaded again, and must read back the same (a memo that
// could not be read, as empty). It is then saved over itself with its memos
// changed: it must read back with them, a memo still unreadable keeping its
// cell's bytes and reading as empty or, in a dBase III table, as the tail of
// a text the file held (its text moved away), never as a text written since;
// and the table as it was, read with the new memo file (what a crash between
// the save's two renames leaves), must read as it did, unless the memo file
// was written anew under the journal of a joint save, or the table is a
// dBase IV one (see below). The memo file grows by the texts the save
// writes, never by what a damaged block's length claims past its end.

#include "platform/dbase/dberror.h"
#include "platform/dbase/dbffile.h"
#include "platform/dbase/staged_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdlib>

namespace {

void writeBytes(const QString &path, const char *data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data, qint64(size)) != qint64(size))
        std::abort();
}

// A folder in memory when the system has one: each run writes four files.
const QTemporaryDir &folder()
{
    static const QTemporaryDir dir(QDir(QDir("/dev/shm").exists() ? "/dev/shm" : QDir::tempPath())
                                       .filePath(QStringLiteral("fuzz_table_loader-XXXXXX")));
    return dir;
}

// The largest memo file a save of `table` over `onDisk` and its memo file
// may write: the file as it was (or as far as the next free block its header
// names, within the bound), plus the blocks of every text once for the save
// and once more for each unreadable memo of either table, whose block or
// claimed length a text may have to go behind, with its end mark and block
// header.
qint64 largestMemoAfterSave(const dbase::DbfFile &table, const dbase::DbfFile &onDisk, QByteArrayView memo, bool dbase4)
{
    qint64 blockSize = 512;
    if (dbase4 && memo.size() >= 22 && qFromLittleEndian<quint16>(memo.data() + 20) > 0)
        blockSize = qFromLittleEndian<quint16>(memo.data() + 20);
    const auto blocks = [&](qint64 bytes) { return (bytes + blockSize - 1) / blockSize * blockSize; };
    qint64 largest = blocks(std::max<qint64>(memo.size(), 512));
    if (memo.size() >= 4) {
        const qint64 headerFree = qFromLittleEndian<quint32>(memo.data()) * blockSize;
        if (headerFree <= dbase::LargestSiteFile)
            largest = std::max(largest, headerFree);
    }
    qint64 texts = 0;
    qint64 unreadable = 0;
    for (int row = 0; row < table.recordCount(); ++row) {
        for (int field = 0; field < table.fields().size(); ++field) {
            if (table.fields().at(field).type != dbase::FieldType::Memo)
                continue;
            texts += blocks(table.text(row, field).size() + 9);
            unreadable += table.isMemoUnreadable(row, field) + onDisk.isMemoUnreadable(row, field);
        }
    }
    return largest + (unreadable + 1) * texts + unreadable * (blocks(8) + blocks(2)) + blocks(2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const quint8 *data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t tableLength = std::min<size_t>(size - 2, size_t(data[0]) | size_t(data[1]) << 8);
    const char *bytes = reinterpret_cast<const char *>(data) + 2;
    const QString table = folder().filePath(QStringLiteral("FUZZ.DBF"));
    const QString copy = folder().filePath(QStringLiteral("COPY.DBF"));
    writeBytes(table, bytes, tableLength);
    writeBytes(folder().filePath(QStringLiteral("FUZZ.DBT")), bytes + tableLength, size - 2 - tableLength);
    QFile::remove(copy);
    QFile::remove(folder().filePath(QStringLiteral("COPY.DBT")));

    const QString before = folder().filePath(QStringLiteral("BEFORE.DBF"));
    writeBytes(before, bytes, tableLength);

    dbase::DbfFile loaded;
    try {
        loaded = dbase::DbfFile::load(table);
    } catch (const dbase::DbError &) {
        return 0;
    }
    // Every text read can be written back in the table's own layout.
    try {
        loaded.save(copy);
    } catch (const dbase::DbError &) {
        std::abort();
    }
    const dbase::DbfFile reloaded = dbase::DbfFile::load(copy);
    if (reloaded.fields() != loaded.fields() || reloaded.recordCount() != loaded.recordCount())
        std::abort();
    for (int row = 0; row < loaded.recordCount(); ++row) {
        if (reloaded.record(row).isDeleted() != loaded.record(row).isDeleted())
            std::abort();
        for (int field = 0; field < loaded.fields().size(); ++field) {
            if (reloaded.text(row, field) != loaded.text(row, field))
                std::abort();
        }
    }

    // Every memo changed: the first emptied, the others cut by one
    // character or given one more.
    dbase::DbfFile changed = loaded;
    bool first = true;
    for (int row = 0; row < changed.recordCount(); ++row) {
        for (int field = 0; field < changed.fields().size(); ++field) {
            if (changed.fields().at(field).type != dbase::FieldType::Memo)
                continue;
            const QString text = changed.text(row, field);
            if (text.contains(QChar(0x1A)))
                continue; // a dBase IV text holding 0x1A, which no one can type
            changed.setText(row, field, first ? QString() : text.size() % 2 ? text.chopped(1) : text + u'+');
            first = false;
        }
    }
    bool rewritten = false;
    dbase::DbfFile::setSaveObserver([&](const QString &, dbase::DbfFile::SaveStep step) {
        rewritten = rewritten || step == dbase::DbfFile::SaveStep::JournalWritten;
    });
    try {
        changed.save(table);
    } catch (const dbase::DbError &) {
        std::abort();
    }
    dbase::DbfFile::setSaveObserver({});
    const dbase::DbfFile saved = dbase::DbfFile::load(table);
    const bool dbase4 = tableLength > 0 && (bytes[0] & 0x08);
    const QByteArrayView memoBefore(bytes + tableLength, qsizetype(size - 2 - tableLength));
    if (QFileInfo(folder().filePath(QStringLiteral("FUZZ.DBT"))).size() > largestMemoAfterSave(changed, loaded, memoBefore, dbase4))
        std::abort();
    const auto heldBefore = [&](const QString &text) {
        for (int row = 0; row < loaded.recordCount(); ++row) {
            for (int field = 0; field < loaded.fields().size(); ++field) {
                if (loaded.fields().at(field).type == dbase::FieldType::Memo && loaded.text(row, field).endsWith(text))
                    return true;
            }
        }
        return false;
    };
    for (int row = 0; row < changed.recordCount(); ++row) {
        int offset = 1; // behind the deletion flag
        for (int field = 0; field < changed.fields().size(); ++field) {
            const QString text = saved.text(row, field);
            const int width = changed.fields().at(field).width;
            offset += width;
            if (!changed.isMemoUnreadable(row, field)) {
                if (text != changed.text(row, field))
                    std::abort();
                continue;
            }
            if (saved.record(row).raw.mid(offset - width, width) != loaded.record(row).raw.mid(offset - width, width))
                std::abort();
            if (!text.isEmpty() && !dbase4 && !heldBefore(text))
                std::abort();
        }
    }
    // A dBase IV block whose length claims bytes past the file's end reads
    // once a save takes the file past its claim (new texts then go behind
    // it), and the texts of the table on disk inside it with it.
    if (rewritten || dbase4)
        return 0;
    QFile::remove(folder().filePath(QStringLiteral("BEFORE.DBT")));
    if (!QFile::copy(folder().filePath(QStringLiteral("FUZZ.DBT")), folder().filePath(QStringLiteral("BEFORE.DBT"))))
        std::abort();
    const dbase::DbfFile old = dbase::DbfFile::load(before);
    for (int row = 0; row < loaded.recordCount(); ++row) {
        for (int field = 0; field < loaded.fields().size(); ++field) {
            if (old.text(row, field) != loaded.text(row, field))
                std::abort();
        }
    }
    return 0;
}
