#pragma once

#include "dbffile.h"
#include "field.h"

#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace dbase {

// A cursor over the rows of one dBase table, the common ground of `Table`
// and `Query`. Only the GUI thread uses datasets.
//
// Rows are read into memory when the dataset opens. Every change (post,
// delete) re-reads the file, applies just that change and rewrites the whole
// file through a temporary file and a rename, so that two datasets open on
// the same file never undo each other's posts. Deleted rows are skipped but
// kept in the file.
//
// A PostBatch gathers many posts, on one dataset or several, into one save.
//
// Field references: persistent fields (setPersistentFields) live as long as
// the dataset and are found by name even while it is closed; the fields of a
// dataset without them live while it is open. A field reads and writes only
// while its dataset is open.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    ~Dataset() override;

    // The folder of the table; set while closed.
    void setDatabaseName(const QString &folder);
    QString databaseName() const { return m_databaseName; }

    // With a non-empty list the dataset exposes exactly these columns, in
    // this order; opening fails when the file lacks one of them. Other
    // columns stay reachable from the SQL text only.
    void setPersistentFields(const QStringList &names);
    QStringList persistentFields() const;

    // A read-only dataset refuses edit, insert, append and delete.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    void open();  // throws DbError; the dataset stays closed then
    void close(); // a pending edit is dropped
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    int fieldCount() const;
    Field &field(int position);
    Field &fieldByName(const QString &name); // DbError::NoSuchField when none
    Field *findField(const QString &name);   // nullptr when none

    // Cursor. Moving posts a pending edit first (and stays put if that fails).
    void first();
    void next();
    void prior();
    void last();
    void moveTo(int recNo); // 1-based, clamped to the rows
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recNo() const;       // 1-based; 0 with no row
    int recordCount() const; // rows in view (deleted rows excluded)

    // The display text of a column at a row, without moving the cursor (for
    // grids). The pending edit shows at its own row.
    QString displayTextAt(int recNo, int position) const;

    void edit(); // on an empty dataset, starts an insert
    // A new row; once posted it is appended to the file and takes its place
    // in the dataset's order (at the end without an index).
    void insert();
    void append();
    void post(); // writes the file; the state stays Edit/Insert when it fails
    void cancel();
    void deleteRecord();

    // Orders the rows by a column (empty: file order); the current row stays.
    void setIndexFieldNames(const QString &column);
    QString indexFieldNames() const { return m_indexField; }
    // Looks for a row whose indexed column equals `key` (trailing blanks
    // ignored); moves there and returns true, or returns false and stays.
    bool findKey(const QString &key);

signals:
    void activeChanged(bool active); // after open and after close
    void currentChanged();           // the cursor moved, or the rows changed
    void stateChanged(dbase::Dataset::State state);
    void fieldChanged(const QString &fieldName); // a value set through a Field
    void posted();                               // after a successful post or delete

protected:
    explicit Dataset(QObject *parent = nullptr);

    // Reads the file, chooses the rows in view (physical row numbers in file
    // order); throws DbError.
    struct Selection {
        QString path;
        DbfFile file;
        QList<int> rows;
    };
    virtual Selection select() const = 0;
    // Refuses a posted row that no longer belongs to the dataset (throws).
    virtual void checkPostedRow(const DbfFile &file, const DbfRecord &record) const;

    void requireInactive(const char *what) const;

private:
    friend class Field;
    friend class PostBatch;

    QString m_databaseName;
    bool m_readOnly = false;
    State m_state = State::Inactive;

    QString m_path;
    DbfFile m_file;
    QList<int> m_rows;  // physical row numbers in view order
    int m_current = -1; // index in m_rows
    bool m_eof = true;
    bool m_bof = true;

    std::vector<std::unique_ptr<Field>> m_persistent;
    std::vector<std::unique_ptr<Field>> m_dynamic;
    std::vector<Field *> m_fields; // the exposed ones, in order

    DbfRecord m_buffer;    // the pending edit or insert
    QList<bool> m_touched; // columns written in the pending edit
    int m_insertAt = -1;   // view index of a pending insert

    QString m_indexField;

    // What a batch of posts undoes when it is dropped: the dataset as it was
    // when the batch began, its pending edit included.
    struct BatchStart {
        DbfFile file;
        QList<int> rows;
        int current = -1;
        State state = State::Browse;
        DbfRecord buffer;
        QList<bool> touched;
        int insertAt = -1;
        bool changed = false; // a post or deletion since; the file was read again then
    };
    std::optional<BatchStart> m_batchStart;

    void beginBatch();
    void dropBatch();
    void writeChange(DbfFile &changed);
    bool inBatchSince() const;
    void checkActive() const;
    void setState(State state);
    DbfFile reloadForChange();
    void checkWritable(const char *what) const;
    void beginInsert(int viewIndex);
    void applyIndex();
    void moveToIndex(int viewIndex);
    void postPending();
    QString fieldText(const Field &field) const;
    void setFieldText(Field &field, const QString &text);
};

// Posts and deletions on the datasets of a PostBatch, while it lives, change
// their rows in memory only; commit() writes each table they changed once,
// those of several datasets as one save (DbfFile::saveTogether), so that a
// crash leaves the tables all as they were or all with every change of the
// batch. A pending edit when the batch begins is one of its changes. A batch
// dropped without commit() gives every dataset back as it was when the batch
// began, its pending edit included. A dataset holds its table from its first
// change in the batch: posts through other datasets meanwhile are lost.
class PostBatch {
public:
    explicit PostBatch(Dataset &dataset);
    // Open, writable datasets of one folder, each over a file of its own.
    explicit PostBatch(const QList<Dataset *> &datasets);
    ~PostBatch();
    PostBatch(const PostBatch &) = delete;
    PostBatch &operator=(const PostBatch &) = delete;

    // Posts the pending edits, then writes the tables changed; throws
    // DbError and drops the batch when an edit is refused or a table cannot
    // be written, and then every file is as it was.
    void commit();

private:
    void drop();

    QList<Dataset *> m_datasets;
};

} // namespace dbase
