#pragma once

#include "platform/dbase/table.h"

#include <QString>

// Writes one column of the first row of a table, as the program's forms
// write it.
inline void SetColumn(const QString &folder, const QString &file, const QString &column, const QString &value)
{
    dbase::Table table;
    table.setDatabaseName(folder);
    table.setTableName(file);
    table.open();
    table.edit();
    table.fieldByName(column).setAsString(value);
    table.post();
}
