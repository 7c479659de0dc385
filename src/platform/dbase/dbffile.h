#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace dbase {

enum class FieldType { Character, Numeric, Float, Date, Logical, Memo };

// One column of a table as its header declares it.
struct FieldDef {
    QString name;
    FieldType type = FieldType::Character;
    int width = 0;
    int decimals = 0;

    static FieldDef character(const QString &name, int width);
    static FieldDef numeric(const QString &name, int width, int decimals = 0);
    static FieldDef date(const QString &name);
    static FieldDef logical(const QString &name);
    static FieldDef memo(const QString &name);

    bool operator==(const FieldDef &) const = default;
};

// One row apart from its table: its bytes as stored in the .DBF (deletion
// flag first) and the texts of its memo columns (Windows-1252 bytes, indexed
// like the fields).
struct DbfRecord {
    QByteArray raw;
    QList<QByteArray> memos;

    bool isDeleted() const { return !raw.isEmpty() && raw.at(0) == '*'; }
};

// A dBase table held in memory: reads dBase III and IV (.DBF with its .DBT),
// writes dBase III+ (0x03, or 0x83 with a .DBT), but for a table read with a
// dBase IV memo file, which keeps that layout (0x8B) so that a text its
// blocks hold stays as it is, 0x1A included. Every parse is bounded by the
// bytes of the file; a file that does not hold together raises DbError and is
// left untouched. A memo that cannot be read (its block past the memo file's
// end, inside another row's text, or no number) costs only its cell: it
// reads as empty, isMemoUnreadable() tells it, and a save leaves its
// cell, and the bytes it points at, as they were until a text is set in it.
// The rows are kept as the file holds them, one block of
// bytes, so that a table costs little more memory than its file.
//
// Values cross this class as "stored text": a character column without its
// trailing blanks, a number as written, a date as YYYYMMDD, a logical as "T"
// or "F", a memo as its text; an empty text is a blank (null) value.
class DbfFile {
public:
    explicit DbfFile(const QList<FieldDef> &fields = {});

    // Loads a table; `path` must name an existing file (see findFile).
    static DbfFile load(const QString &path);
    // Finds the table in the folder (findFile) and loads it; sets `path` to
    // the file loaded. A missing table is looked for once more before
    // DbError::FileMissing: another program's save replaces the file by a
    // rename, and a lookup at that very moment may miss it.
    static DbfFile loadFromFolder(const QString &folder, const QString &fileName, QString &path);

    // Writes the table to `path` (and its memo file beside it) through
    // temporary files and renames, the memo file first. A memo whose text
    // its block already holds keeps its block (an empty one too, where an
    // end mark gives it); a new text goes into blocks
    // that neither the table on disk nor the rows saved point at, and blocks
    // added to the file come behind both its end and the next free block its
    // header names, so a crash between the two renames leaves the old table
    // with its own texts. No new text starts at or runs over a block that an
    // unreadable memo's cell names: inside the file such a block keeps its
    // bytes; past its end, once the file grows over it, it gets an end mark,
    // so that the row reads as empty and never as another row's text. When
    // more than half of a memo file past MemoRewriteFloor is blocks nothing
    // points at, it is written anew with the rows' texts alone, but for the
    // bytes unreadable memos point at and the texts they lie inside, which
    // stay in place; as a save of
    // several tables (saveTogether) so that a crash leaves it old or new.
    // Every byte of the memo file that is no header, text or end mark is
    // zero or the byte that was there.
    // Throws DbError before writing anything when a memo holds a 0x1A, which
    // the dBase III layout cannot store.
    void save(const QString &path);
    static constexpr qint64 MemoRewriteFloor = 64 * 1024;

    // Saves tables of one folder that change together, in order: when one
    // cannot be written, the files that the save replaced get their bytes
    // back, every table is as it was before the call and the error is thrown,
    // so that the files hold every change or none. Against a crash, the
    // save runs under a SaveJournal (save_journal.h) of the folder.
    static void saveTogether(const QList<std::pair<DbfFile *, QString>> &tables);

    // The steps of a save, in their order: each file is written under a
    // temporary name (staged), then renamed over its target (committed).
    // A save of several tables first keeps a copy of each file (UndoKept)
    // and writes its journal (JournalWritten); it removes the journal
    // (JournalRemoved), then each copy (UndoRemoved), once every table is saved.
    // SaveJournal::replaceTogether renames each ready file over its target
    // (FileReplaced) between JournalWritten and JournalRemoved.
    enum class SaveStep {
        MemoStaged,
        TableStaged,
        MemoCommitted,
        TableCommitted,
        UndoKept,
        JournalWritten,
        JournalRemoved,
        UndoRemoved,
        FileReplaced,
    };
    using SaveObserver = std::function<void(const QString &tablePath, SaveStep step)>;
    // Called at every step of every save; tests count rewrites with it and
    // stop the program between two steps. An empty observer removes it.
    static void setSaveObserver(SaveObserver observer);
    // Tells the observer of a step; the save journal's steps go through it.
    static void reachSaveStep(const QString &tablePath, SaveStep step);

    // The existing file named `fileName` in `folder`, found without regard to
    // case; empty when there is none.
    static QString findFile(const QString &folder, const QString &fileName);
    // The memo file that belongs to a table file, found without regard to
    // case; when none exists, the name it would get.
    static QString memoPathFor(const QString &tablePath);

    const QList<FieldDef> &fields() const { return m_fields; }
    int fieldIndex(const QString &name) const; // case-insensitive; -1 when none
    bool hasMemo() const;

    // Adds a column at the end; every row gets a blank value.
    void addField(const FieldDef &field);
    // A table of the same columns and memo layout, without rows.
    DbfFile emptyCopy() const;

    int recordCount() const { return m_recordCount; } // deleted rows included
    // Whether the memo of that row and column could not be read (it reads
    // as empty).
    bool isMemoUnreadable(int row, int field) const { return m_unreadMemos.contains(memoKey(row, field)); }
    // A copy of the row, to change and set back.
    DbfRecord record(int row) const;
    void setRecord(int row, const DbfRecord &record);
    DbfRecord blankRecord() const;
    int appendRecord(const DbfRecord &record);
    bool isDeleted(int row) const { return m_rows.at(qsizetype(row) * m_recordLength) == '*'; }
    void setDeleted(int row, bool deleted);

    QString text(int row, int field) const;
    void setText(int row, int field, const QString &value);

    // The same on a detached record (the edit buffer of a dataset).
    QString text(const DbfRecord &record, int field) const;
    // Validates and stores; throws DbError (ValueTooWide, NotANumber, BadDate,
    // BadCharacterError for a character outside Windows-1252, or a 0x1A in a
    // memo of the dBase III layout) and leaves the record unchanged when the
    // value is refused. A memo of the dBase IV layout takes 0x1A as any byte.
    void setText(DbfRecord &record, int field, const QString &value) const;
    // Copies a value of a row read from another table into a record of this
    // one. A column of the same definition takes the bytes as stored, a memo
    // its text as it was, 0x1A included (a save still refuses what the
    // layout cannot hold); another one takes the stored text through
    // setText.
    void copyValue(DbfRecord &record, int field, const DbfFile &from, const DbfRecord &source, int fromField) const;

private:
    // The memo file a save writes and the block reference of each memo
    // cell (indexed as m_memos).
    struct MemoPlacement {
        QByteArray memo;
        QList<QByteArray> refs;
        bool changed = false; // whether the file on disk differs
        // Whether the file is to be written anew instead: more than half of
        // it dead past MemoRewriteFloor, or a text of the table on disk that
        // runs to the end of the file (no end mark) would run on into bytes
        // written behind it.
        bool rewrite = false;
    };
    // `whole`: every text laid out anew in a memo file of its own, ignoring
    // what the file on disk holds.
    MemoPlacement placeMemos(const QString &path, bool whole) const;
    // journaled: within a save of several tables of the folder, whose
    // journal puts the files back after a crash.
    void save(const QString &path, bool journaled);

    QList<FieldDef> m_fields;
    QList<int> m_offsets; // byte offset of each field in a record
    int m_recordLength = 1;
    int m_recordCount = 0;
    // Every row's bytes, one row after another.
    QByteArray m_rows;
    // The fields of the memo columns, and each row's texts in them, row
    // after row.
    QList<int> m_memoFields;
    QList<QByteArray> m_memos;
    // The memo file whose blocks the rows point at (absolute); empty when
    // they point at none: every text is then written anew.
    QString m_memoFile;
    // The block size of a memo file of the dBase IV layout, which the table
    // keeps when it is saved; 0 for the dBase III layout.
    int m_dbase4BlockSize = 0;
    // Rows often point at one memo block and share its bytes: a large text
    // is decoded once, keyed by those shared bytes (held here, so the key
    // stays theirs).
    mutable QHash<const char *, std::pair<QByteArray, QString>> m_decodedMemos;
    // The memo cells (memoKey) whose text could not be read and has not
    // been set since: a save keeps the block number they hold.
    QSet<quint64> m_unreadMemos;
    static quint64 memoKey(int row, int field) { return quint64(row) << 32 | quint32(field); }

    void layout();
    QByteArrayView rowBytes(int row) const;
    // The place of a memo column's cell in m_memos.
    qsizetype memoCell(int row, int field) const;
    // The stored text of a field other than a memo, from its row's bytes.
    QString valueText(QByteArrayView rowBytes, int field) const;
    QString memoText(const QByteArray &memo) const;
    // Sets a memo cell's text; a text makes an unreadable memo an ordinary one.
    void setMemo(int row, int field, const QByteArray &text);
    // What the field stores for value: its bytes in the row, or a memo's
    // text. Throws DbError when the value is refused.
    QByteArray storedBytes(int field, const QString &value) const;
};

} // namespace dbase
