#pragma once

#include "dbffile.h"

#include <QDate>
#include <QString>

namespace dbase {

class Dataset;

// A column of an open dataset, seen at the dataset's current row. Reads come
// from the row (or from the pending edit); writes need the edit or insert
// state and are checked at once against the column's type and width.
class Field {
public:
    Field(Dataset *dataset, const QString &name);

    QString name() const { return m_name; }
    FieldType type() const;
    int width() const;
    int decimals() const;
    int position() const; // 0-based position among the dataset's fields

    // Character and numeric columns without trailing blanks; dates as
    // dd/MM/yyyy; logicals "T"/"F"; memos as their text; "" when null.
    QString asString() const;
    void setAsString(const QString &value);
    // Blank is 0; a text that is no whole number raises DbError::NotANumber.
    int asInteger() const;
    void setAsInteger(int value);
    QDate asDate() const; // null QDate when blank
    void setAsDate(const QDate &date);
    bool isNull() const;
    // What a grid shows: the text, or "(MEMO)" / "(Memo)" for a memo column.
    QString displayText() const;

    // Hides the column from a grid; the value stays reachable.
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

private:
    friend class Dataset;
    Dataset *m_dataset;
    QString m_name;
    int m_column = -1; // index in the file's columns while the dataset is open
    int m_position = -1;
    bool m_visible = true;

    const FieldDef &def() const;
    static QString shownText(const FieldDef &def, const QString &stored);
    static QString displayText(const FieldDef &def, const QString &stored);
};

} // namespace dbase
