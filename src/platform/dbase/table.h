#pragma once

#include "dataset.h"

namespace dbase {

// A dataset over every row of one table file.
class Table : public Dataset {
    Q_OBJECT
public:
    explicit Table(QObject *parent = nullptr);

    // The file name with its extension, found in the folder without regard
    // to case; set while closed.
    void setTableName(const QString &fileName);
    QString tableName() const { return m_tableName; }

protected:
    Selection select() const override;

private:
    QString m_tableName;
};

} // namespace dbase
