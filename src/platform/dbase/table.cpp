#include "table.h"

#include "dberror.h"

namespace dbase {

Table::Table(QObject *parent)
    : Dataset(parent)
{
}

void Table::setTableName(const QString &fileName)
{
    requireInactive("changer de table");
    m_tableName = fileName;
}

Dataset::Selection Table::select() const
{
    Selection selection;
    selection.path = DbfFile::findFile(databaseName(), m_tableName);
    if (m_tableName.isEmpty() || selection.path.isEmpty())
        throw DbError(DbError::Kind::FileMissing, QStringLiteral("Table introuvable : %1").arg(m_tableName));
    selection.file = DbfFile::load(selection.path);
    for (int row = 0; row < selection.file.recordCount(); ++row) {
        if (!selection.file.record(row).isDeleted())
            selection.rows.append(row);
    }
    return selection;
}

} // namespace dbase
