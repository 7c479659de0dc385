#pragma once

#include "platform/dbase/dataset.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace ui {

// Binds one control to one column of a dataset, as the forms' data sources
// do: the control shows the column at the current row and, when the user
// changes it, the row goes into edit state by itself and takes the value.
class FieldLink : public QObject {
    Q_OBJECT
public:
    FieldLink(dbase::Dataset *dataset, const QString &fieldName, QObject *control);

    dbase::Dataset *dataset() const { return m_dataset; }
    QString fieldName() const { return m_fieldName; }

    // The field at the current row, or nullptr while there is none.
    dbase::Field *field() const;
    // The column's text at the current row; empty while there is no row.
    QString value() const;
    // Puts the row into edit state (when browsing) and writes the value.
    // A value the column refuses (a number being typed, "-") leaves the row
    // as it was and is kept as writeError() until the control shows the row
    // again or takes a value the column accepts.
    void write(const QString &value);
    QString writeError() const { return m_writeError; }

signals:
    // The control should show value() again.
    void changed();
    // The control shows a row anew (the dataset opened or moved): what the
    // user entered before was entered in another row.
    void rowShown();

private:
    QPointer<dbase::Dataset> m_dataset;
    QString m_fieldName;
    bool m_writing = false;
    QString m_writeError;
};

} // namespace ui
