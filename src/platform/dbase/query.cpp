/*
 * Runs the local SQL for a Query, parsing m_sql afresh on each call. select loads the named file
 * from the dataset's folder and keeps the numbers of undeleted rows that meet the WHERE condition.
 * checkPostedRow, when constrained, refuses a posted record that falls outside that condition.
 * execSql adds a character field and saves the file back to the path it was loaded from. A
 * statement of the other kind raises SqlNotSupported.
 */
#include "query.h"

#include "dberror.h"

namespace dbase {

namespace {

[[noreturn]] void wrongKind(const QString &sql)
{
    throw DbError(DbError::Kind::SqlNotSupported, QStringLiteral("Requête SQL non permise ici : %1").arg(sql));
}

SelectStatement parseSelect(const QString &sql)
{
    const SqlStatement statement = parseSql(sql);
    if (!std::holds_alternative<SelectStatement>(statement))
        wrongKind(sql);
    return std::get<SelectStatement>(statement);
}

} // namespace

Query::Query(QObject *parent)
    : Dataset(parent)
{
}

void Query::setSql(const QString &sql)
{
    requireInactive("changer la requête");
    m_sql = sql;
}

Dataset::Selection Query::select() const
{
    const SelectStatement statement = parseSelect(m_sql);
    Selection selection;
    selection.file = DbfFile::loadFromFolder(databaseName(), statement.fileName, selection.path);
    const DbfFile &file = selection.file;
    // The column is checked before the loop, so an unknown column raises NoSuchField even when
    // every row is deleted or the file has none.
    if (statement.where && file.fieldIndex(statement.where->column) < 0)
        throw DbError(DbError::Kind::NoSuchField,
                      QStringLiteral("Champ introuvable : %1").arg(statement.where->column));
    for (int row = 0; row < file.recordCount(); ++row) {
        if (!file.isDeleted(row) && (!statement.where || statement.where->matches(file, row)))
            selection.rows.append(row);
    }
    return selection;
}

void Query::checkPostedRow(const DbfFile &file, const DbfRecord &record) const
{
    const SelectStatement statement = parseSelect(m_sql);
    if (m_constrained && statement.where && !statement.where->matches(file, record))
        throw DbError(DbError::Kind::InvalidState,
                      QStringLiteral("La ligne modifiée sortirait de la sélection : %1").arg(m_sql));
}

void Query::execSql()
{
    const SqlStatement statement = parseSql(m_sql);
    if (!std::holds_alternative<AlterAddStatement>(statement))
        wrongKind(m_sql);
    const auto &alter = std::get<AlterAddStatement>(statement);
    QString path;
    DbfFile file = DbfFile::loadFromFolder(databaseName(), alter.fileName, path);
    file.addField(FieldDef::character(alter.column, alter.width));
    // The path that loadFromFolder filled in is the one written back.
    file.save(path);
}

} // namespace dbase
