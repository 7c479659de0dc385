#pragma once

#include "dataset.h"
#include "localsql.h"

namespace dbase {

// A dataset over the rows that a SELECT of the local SQL chooses; its rows are
// live: a post writes back to that row of the file. Also runs the statements
// that return no rows (ALTER TABLE ... ADD ... CHAR(n)).
class Query : public Dataset {
    Q_OBJECT
public:
    explicit Query(QObject *parent = nullptr);

    // Set while closed; checked when the query opens or runs.
    void setSql(const QString &sql);
    QString sql() const { return m_sql; }

    // Runs a statement that returns no rows, in the folder of the dataset.
    void execSql();

    // When set, a post that takes a row out of the WHERE condition is refused.
    void setConstrained(bool constrained) { m_constrained = constrained; }
    bool isConstrained() const { return m_constrained; }

protected:
    Selection select() const override;
    void checkPostedRow(const DbfFile &file, const DbfRecord &record) const override;

private:
    QString m_sql;
    bool m_constrained = false;
};

} // namespace dbase
