#pragma once

#include "dbffile.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace dbase {

// The local SQL the program speaks, and nothing more:
//   SELECT * FROM <file> [WHERE <column> = "<text>" | <column> = <number>
//                         | <column> IN (<numbers or texts>)]
//   ALTER TABLE '<file>' ADD <column> CHAR(<n>)
// Keywords are case-insensitive; anything else raises DbError::SqlNotSupported
// naming the statement.

struct SqlCondition {
    QString column;
    bool numeric = false; // the constants are numbers (else texts)
    QStringList values;   // one value for "=", one or more for IN

    // Whether a row matches; throws DbError::NoSuchField for an unknown column.
    bool matches(const DbfFile &file, const DbfRecord &record) const;
    bool matches(const DbfFile &file, int row) const; // a row of the file

private:
    int columnIn(const DbfFile &file) const;
    bool matchesValue(const QString &value) const;
};

struct SelectStatement {
    QString fileName;
    std::optional<SqlCondition> where;
};

struct AlterAddStatement {
    QString fileName;
    QString column;
    int width = 0;
};

using SqlStatement = std::variant<SelectStatement, AlterAddStatement>;

SqlStatement parseSql(const QString &sql);

} // namespace dbase
