/*
 * Lists the live rows of one table file: each selection loads the file afresh from the dataset's
 * folder and keeps the number of every row not marked deleted.
 */
#include "table.h"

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
    selection.file = DbfFile::loadFromFolder(databaseName(), m_tableName, selection.path);
    for (int row = 0; row < selection.file.recordCount(); ++row) {
        if (!selection.file.isDeleted(row))
            selection.rows.append(row);
    }
    return selection;
}

} // namespace dbase
