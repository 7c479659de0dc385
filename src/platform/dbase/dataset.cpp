/*
 * Keeps a DBF table in memory as m_file, with m_rows listing its physical record numbers in the
 * order of the active index. A cursor (m_current, m_bof, m_eof) runs over m_rows. Edit and insert
 * work on m_buffer, and m_touched marks the columns the caller set. post re-reads the file,
 * applies only the touched columns to that fresh copy and saves it, so changes written through
 * another dataset survive. PostBatch groups datasets: changes stay in memory until commit saves
 * them together, or are rolled back to the snapshot taken at the start.
 */
#include "dataset.h"

#include "dberror.h"

#include <QFileInfo>
#include <algorithm>

namespace dbase {

namespace {

[[noreturn]] void invalidState(const QString &message)
{
    throw DbError(DbError::Kind::InvalidState, message);
}

// Key comparison of the active index: numbers by value, the rest by text.
bool numericType(FieldType type)
{
    return type == FieldType::Numeric || type == FieldType::Float;
}

} // namespace

Dataset::Dataset(QObject *parent)
    : QObject(parent)
{
}

Dataset::~Dataset() = default;

void Dataset::requireInactive(const char *what) const
{
    if (isActive())
        invalidState(QStringLiteral("Opération impossible sur une table ouverte : %1").arg(QLatin1String(what)));
}

void Dataset::checkActive() const
{
    if (!isActive())
        invalidState(QStringLiteral("Opération impossible sur une table fermée"));
}

// Implies checkActive, so a closed table fails with the closed-table message first.
void Dataset::checkWritable(const char *what) const
{
    checkActive();
    if (m_readOnly)
        invalidState(QStringLiteral("Table en lecture seule : %1 impossible").arg(QLatin1String(what)));
}

void Dataset::setDatabaseName(const QString &folder)
{
    requireInactive("changer de dossier");
    m_databaseName = folder;
}

void Dataset::setPersistentFields(const QStringList &names)
{
    requireInactive("changer les champs");
    m_persistent.clear();
    m_fields.clear();
    for (const QString &name : names) {
        m_persistent.push_back(std::make_unique<Field>(this, name));
        m_fields.push_back(m_persistent.back().get());
        // Positions follow the list order; file columns are assigned only at open.
        m_fields.back()->m_position = int(m_fields.size()) - 1;
    }
}

QStringList Dataset::persistentFields() const
{
    QStringList names;
    for (const auto &field : m_persistent)
        names.append(field->name());
    return names;
}

void Dataset::setReadOnly(bool readOnly)
{
    requireInactive("changer la lecture seule");
    m_readOnly = readOnly;
}

void Dataset::open()
{
    if (isActive())
        return;
    Selection selection = select();
    const DbfFile &file = selection.file;

    std::vector<std::unique_ptr<Field>> dynamic;
    std::vector<Field *> fields;
    QList<int> columns;
    // Without persistent fields, each file column becomes a dynamic field at its own position.
    // With them, each must exist in the file, or NoSuchField is thrown and nothing of the dataset
    // has changed.
    if (m_persistent.empty()) {
        for (const FieldDef &def : file.fields()) {
            dynamic.push_back(std::make_unique<Field>(this, def.name));
            fields.push_back(dynamic.back().get());
            columns.append(int(fields.size()) - 1);
        }
    } else {
        for (const auto &field : m_persistent) {
            const int column = file.fieldIndex(field->name());
            if (column < 0)
                throw DbError(DbError::Kind::NoSuchField,
                              QStringLiteral("Champ introuvable : %1 (table %2)")
                                  .arg(field->name(), QFileInfo(selection.path).fileName()));
            fields.push_back(field.get());
            columns.append(column);
        }
    }
    // Checked before any member is assigned, so a throw leaves the dataset closed.
    if (!m_indexField.isEmpty() && file.fieldIndex(m_indexField) < 0)
        throw DbError(DbError::Kind::NoSuchField, QStringLiteral("Champ introuvable : %1").arg(m_indexField));

    for (size_t i = 0; i < fields.size(); ++i) {
        fields[i]->m_column = columns[int(i)];
        fields[i]->m_position = int(i);
    }
    m_dynamic = std::move(dynamic);
    m_fields = std::move(fields);
    m_path = selection.path;
    m_file = std::move(selection.file);
    m_rows = std::move(selection.rows);
    // The cursor is set before applyIndex, which tracks its physical row, then put back on the
    // first row of the new order. With rows [5,2,9] sorted to [2,9,5], applyIndex leaves the
    // cursor at index 2 and the next line resets it to 0.
    m_current = m_rows.isEmpty() ? -1 : 0;
    applyIndex();
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    setState(State::Browse);
    emit activeChanged(true);
    emit currentChanged();
}

void Dataset::close()
{
    if (!isActive())
        return;
    // A running batch is forgotten, not rolled back. Persistent fields survive the close; dynamic
    // ones go.
    m_buffer = {};
    m_insertAt = -1;
    m_batchStart.reset();
    if (m_persistent.empty())
        m_fields.clear();
    m_dynamic.clear();
    m_file = DbfFile();
    m_rows.clear();
    m_current = -1;
    m_bof = m_eof = true;
    setState(State::Inactive);
    emit activeChanged(false);
}

void Dataset::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

int Dataset::fieldCount() const
{
    return int(m_fields.size());
}

Field &Dataset::field(int position)
{
    if (position < 0 || position >= fieldCount())
        throw DbError(DbError::Kind::NoSuchField, QStringLiteral("Champ introuvable : n° %1").arg(position));
    return *m_fields[size_t(position)];
}

Field *Dataset::findField(const QString &name)
{
    for (Field *field : m_fields) {
        // Case-insensitive; the first match in position order wins.
        if (field->name().compare(name, Qt::CaseInsensitive) == 0)
            return field;
    }
    return nullptr;
}

Field &Dataset::fieldByName(const QString &name)
{
    if (Field *found = findField(name))
        return *found;
    throw DbError(DbError::Kind::NoSuchField, QStringLiteral("Champ introuvable : %1").arg(name));
}

QString Dataset::fieldText(const Field &field) const
{
    checkActive();
    // Edit and Insert read the buffer. Browse reads the current row, or gives an empty string when
    // there is none.
    if (m_state == State::Edit || m_state == State::Insert)
        return m_file.text(m_buffer, field.m_column);
    return m_current < 0 ? QString() : m_file.text(m_rows[m_current], field.m_column);
}

void Dataset::setFieldText(Field &field, const QString &text)
{
    if (m_state != State::Edit && m_state != State::Insert)
        invalidState(QStringLiteral("La table n'est pas en modification : champ %1").arg(field.name()));
    m_file.setText(m_buffer, field.m_column, text);
    // Only touched columns are copied by post, so columns left alone keep what the file holds at
    // post time.
    m_touched[field.m_column] = true;
    emit fieldChanged(field.name());
}

QString Dataset::displayTextAt(int recNo, int position) const
{
    checkActive();
    // recNo counts from 1; out-of-range rows or positions give an empty string. Only Edit shows
    // the buffer on its row, so Insert never shows it here.
    const int row = recNo - 1;
    if (row < 0 || row >= m_rows.size() || position < 0 || position >= fieldCount())
        return {};
    const Field &field = *m_fields[size_t(position)];
    const QString text = m_state == State::Edit && row == m_current ? m_file.text(m_buffer, field.m_column)
                                                                    : m_file.text(m_rows[row], field.m_column);
    return Field::displayText(m_file.fields().at(field.m_column), text);
}

void Dataset::postPending()
{
    // Every move posts a pending change first, so moving can throw a post's error.
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void Dataset::moveToIndex(int viewIndex)
{
    m_current = viewIndex;
    m_bof = m_eof = false;
    emit currentChanged();
}

void Dataset::first()
{
    checkActive();
    postPending();
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    emit currentChanged();
}

void Dataset::last()
{
    checkActive();
    postPending();
    // On an empty table the cursor becomes -1, and both bof and eof are true.
    m_current = int(m_rows.size()) - 1;
    m_eof = true;
    m_bof = m_rows.isEmpty();
    emit currentChanged();
}

void Dataset::next()
{
    checkActive();
    postPending();
    // At the last row only eof is set; the cursor stays put.
    if (m_current + 1 < m_rows.size())
        moveToIndex(m_current + 1);
    else
        m_eof = true;
}

void Dataset::prior()
{
    checkActive();
    postPending();
    if (m_current > 0)
        moveToIndex(m_current - 1);
    else
        m_bof = true;
}

void Dataset::moveTo(int recNo)
{
    checkActive();
    postPending();
    // Out-of-range numbers are clamped: on 3 rows, moveTo(0) goes to row 1 and moveTo(100) to row
    // 3. An empty table is left alone.
    if (!m_rows.isEmpty())
        moveToIndex(std::clamp(recNo - 1, 0, int(m_rows.size()) - 1));
}

int Dataset::recNo() const
{
    // During insert, the slot the row was opened at is reported, not where it lands after post.
    if (m_state == State::Insert)
        return m_insertAt + 1;
    return m_current + 1;
}

int Dataset::recordCount() const
{
    return int(m_rows.size());
}

void Dataset::edit()
{
    checkWritable("modification");
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    // Editing an empty table opens an insert instead.
    if (m_rows.isEmpty()) {
        insert();
        return;
    }
    m_buffer = m_file.record(m_rows[m_current]);
    m_touched.fill(false, m_file.fields().size());
    setState(State::Edit);
}

void Dataset::insert()
{
    // Inserts at the cursor, or at 0 when there is none. Post still appends the record and
    // re-sorts, so the slot only shows in recNo.
    beginInsert(std::max(m_current, 0));
}

void Dataset::append()
{
    beginInsert(-1);
}

void Dataset::beginInsert(int viewIndex)
{
    checkWritable("ajout");
    postPending();
    m_buffer = m_file.blankRecord();
    m_touched.fill(false, m_file.fields().size());
    m_insertAt = viewIndex < 0 ? int(m_rows.size()) : viewIndex;
    setState(State::Insert);
    emit currentChanged();
}

void Dataset::checkPostedRow(const DbfFile &, const DbfRecord &) const {}

// Re-reads the file so that a change posted meanwhile through another dataset
// is kept; refuses when the file no longer has the layout this dataset read.
DbfFile Dataset::reloadForChange()
{
    // Another program's save replaces the file by a rename, and may spell
    // its name otherwise: the table is looked for again as when it opened.
    const QFileInfo table(m_path);
    QString found;
    DbfFile fresh = DbfFile::loadFromFolder(table.path(), table.fileName(), found);
    // A different field layout, or fewer records than were read, means another writer restructured
    // the table, and the change is refused.
    if (fresh.fields() != m_file.fields() || fresh.recordCount() < m_file.recordCount())
        throw DbError(DbError::Kind::TableChanged,
                      QStringLiteral("La table %1 a été modifiée par ailleurs ; fermez-la et rouvrez-la")
                          .arg(QFileInfo(m_path).fileName()));
    // The name found may be spelt otherwise than before, so later saves use it.
    m_path = found;
    return fresh;
}

void Dataset::post()
{
    checkActive();
    if (m_state != State::Edit && m_state != State::Insert)
        invalidState(QStringLiteral("La table n'est pas en modification"));

    // Once a batch holds a change, m_file already carries the batch's edits and is used as is.
    // Otherwise the file is read again.
    DbfFile fresh = inBatchSince() ? m_file : reloadForChange();
    // Edit starts from the fresh stored record, so untouched columns keep any newer values.
    DbfRecord record = m_state == State::Edit ? fresh.record(m_rows[m_current]) : fresh.blankRecord();
    for (int column = 0; column < m_touched.size(); ++column) {
        if (m_touched[column])
            fresh.setText(record, column, m_file.text(m_buffer, column));
    }
    // Empty here: a hook on the finished record before it is written. A throw leaves the state and
    // buffer as they were.
    checkPostedRow(fresh, record);
    int physical;
    if (m_state == State::Edit) {
        physical = m_rows[m_current];
        fresh.setRecord(physical, record);
    } else {
        physical = fresh.appendRecord(record);
    }
    // Saved before m_file and the state change, so a failing save leaves the dataset still in Edit
    // or Insert with its buffer.
    writeChange(fresh);

    m_file = std::move(fresh);
    if (m_state == State::Insert) {
        m_rows.append(physical);
        m_current = int(m_rows.size()) - 1;
        m_insertAt = -1;
        // Puts the new row in its index place, and the cursor follows it.
        applyIndex();
    }
    m_buffer = {};
    m_bof = m_eof = false;
    setState(State::Browse);
    emit posted();
    emit currentChanged();
}

// Outside a batch every change is written at once.
void Dataset::writeChange(DbfFile &changed)
{
    // Inside a batch the change is only flagged; PostBatch::commit saves it.
    if (m_batchStart)
        m_batchStart->changed = true;
    else
        changed.save(m_path);
}

// A batch reads the file again at its first change only, so that a dataset
// it leaves unchanged costs nothing, and a missing table of one stops no
// save of the others.
bool Dataset::inBatchSince() const
{
    return m_batchStart && m_batchStart->changed;
}

void Dataset::beginBatch()
{
    checkWritable("écriture groupée");
    if (m_batchStart)
        invalidState(QStringLiteral("Une écriture groupée est déjà en cours"));
    // Snapshots the whole cursor and edit state, so dropBatch can restore it exactly.
    m_batchStart = BatchStart{m_file, m_rows, m_current, m_state, m_buffer, m_touched, m_insertAt};
}

void Dataset::dropBatch()
{
    if (!m_batchStart)
        return;
    BatchStart start = std::move(*m_batchStart);
    m_batchStart.reset();
    m_file = std::move(start.file);
    m_rows = std::move(start.rows);
    m_current = start.current;
    m_buffer = std::move(start.buffer);
    m_touched = std::move(start.touched);
    m_insertAt = start.insertAt;
    // Cursor 0 or -1 counts as beginning of file.
    m_bof = m_current <= 0;
    m_eof = m_rows.isEmpty();
    setState(start.state);
    emit currentChanged();
}

PostBatch::PostBatch(Dataset &dataset)
    : PostBatch(QList<Dataset *>{&dataset})
{
}

PostBatch::PostBatch(const QList<Dataset *> &datasets)
{
    try {
        for (Dataset *dataset : datasets) {
            dataset->beginBatch();
            for (const Dataset *other : std::as_const(m_datasets)) {
                // Two datasets on one file would each save their own copy, so this is refused. The
                // one just begun is dropped here, since it is not yet in m_datasets.
                if (other->m_path == dataset->m_path) {
                    dataset->dropBatch();
                    throw DbError(DbError::Kind::InvalidState,
                                  QStringLiteral("Écriture groupée impossible : deux tables sur le fichier %1")
                                      .arg(QFileInfo(dataset->m_path).fileName()));
                }
            }
            m_datasets.append(dataset);
        }
    } catch (...) {
        // Rolls back every dataset already begun before passing the error on.
        drop();
        throw;
    }
}

PostBatch::~PostBatch()
{
    // After a commit no batch is left, so this drop changes nothing.
    drop();
}

void PostBatch::drop()
{
    for (Dataset *dataset : std::as_const(m_datasets))
        dataset->dropBatch();
}

void PostBatch::commit()
{
    try {
        QList<std::pair<DbfFile *, QString>> changed;
        for (Dataset *dataset : std::as_const(m_datasets)) {
            if (!dataset->m_batchStart)
                continue; // closed meanwhile: its changes went with it
            // Pending edits are posted inside the batch and only flag their dataset as changed.
            dataset->postPending();
            if (dataset->m_batchStart->changed)
                changed.append({&dataset->m_file, dataset->m_path});
        }
        // A single changed file is saved alone; an empty list, or several files, go to
        // saveTogether.
        if (changed.size() == 1)
            changed.first().first->save(changed.first().second);
        else
            DbfFile::saveTogether(changed);
    } catch (...) {
        drop();
        throw;
    }
    // The batch is forgotten only after the saves succeed; if they fail, the catch above has
    // already rolled every dataset back.
    for (Dataset *dataset : std::as_const(m_datasets))
        dataset->m_batchStart.reset();
}

void Dataset::cancel()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    // The buffer is discarded, and the cursor stays where it was before the edit.
    m_buffer = {};
    m_insertAt = -1;
    setState(State::Browse);
    emit currentChanged();
}

void Dataset::deleteRecord()
{
    checkWritable("suppression");
    // Deleting an unposted insert just cancels it.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_rows.isEmpty())
        invalidState(QStringLiteral("Suppression impossible : la table est vide"));

    DbfFile fresh = inBatchSince() ? m_file : reloadForChange();
    // The record is only flagged as deleted in the file, and removed from the view.
    fresh.setDeleted(m_rows[m_current], true);
    writeChange(fresh);

    m_file = std::move(fresh);
    m_buffer = {};
    m_rows.removeAt(m_current);
    // The cursor keeps its index, so it lands on the following row, or on the new last row when
    // the last one went; -1 when the table empties.
    m_current = std::min(m_current, int(m_rows.size()) - 1);
    m_bof = m_current <= 0;
    m_eof = m_rows.isEmpty();
    setState(State::Browse);
    emit posted();
    emit currentChanged();
}

void Dataset::applyIndex()
{
    // The physical row is remembered so the cursor can be found again after sorting.
    const int physical = m_current >= 0 ? m_rows[m_current] : -1;
    const int column = m_file.fieldIndex(m_indexField);
    if (column < 0) {
        // With no index field, rows go back to physical order.
        std::sort(m_rows.begin(), m_rows.end());
    } else {
        // Keys are stored by physical row and read once each, rather than once per comparison. The
        // stable sort keeps the current order among equal keys.
        QList<QString> keys(m_file.recordCount());
        for (int row : std::as_const(m_rows))
            keys[row] = m_file.text(row, column);
        const bool numeric = numericType(m_file.fields().at(column).type);
        std::stable_sort(m_rows.begin(), m_rows.end(), [&](int a, int b) {
            // Numeric keys compare by value: "9" sorts before "10", which as text would come
            // after.
            return numeric ? keys[a].toDouble() < keys[b].toDouble() : keys[a] < keys[b];
        });
    }
    m_current = physical >= 0 ? int(m_rows.indexOf(physical)) : -1;
}

void Dataset::setIndexFieldNames(const QString &column)
{
    if (isActive()) {
        // An empty name is accepted and removes the index.
        if (!column.isEmpty() && m_file.fieldIndex(column) < 0)
            throw DbError(DbError::Kind::NoSuchField, QStringLiteral("Champ introuvable : %1").arg(column));
        postPending();
    }
    m_indexField = column;
    if (isActive()) {
        applyIndex();
        emit currentChanged();
    }
}

bool Dataset::findKey(const QString &key)
{
    checkActive();
    const int column = m_file.fieldIndex(m_indexField);
    if (column < 0)
        invalidState(QStringLiteral("Aucun index actif pour la recherche"));
    postPending();
    const bool numeric = numericType(m_file.fields().at(column).type);
    QString wanted = key;
    // Only the key's trailing spaces are cut; stored values are compared as the file gives them.
    while (wanted.endsWith(u' '))
        wanted.chop(1);
    // A linear scan in index order, so the first matching row wins.
    for (int i = 0; i < m_rows.size(); ++i) {
        const QString value = m_file.text(m_rows[i], column);
        // Empty numeric values never match, so a key of "0" skips blank fields.
        if (numeric ? (!value.isEmpty() && value.toDouble() == wanted.toDouble()) : value == wanted) {
            moveToIndex(i);
            return true;
        }
    }
    return false;
}

} // namespace dbase
