#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

namespace dbase {
class Dataset;
}

namespace ui {

// The rows of a dataset as a table: one column per visible field (or per
// field of a chosen list), titled by the field's name unless given a title;
// cells hold the fields' display texts. The row header marks the dataset's
// current row. Cells are read-only, except those of the columns made
// editable: an edit there is handed to the owner (cellEdited), which decides
// what the row stores.
class DatasetGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetGridModel(dbase::Dataset *dataset, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Shows these fields, in this order (empty: every visible field).
    void setColumns(const QStringList &fieldNames);
    void setTitle(const QString &fieldName, const QString &title);
    // Right-aligns the cells of a column (numbers).
    void setRightAligned(const QString &fieldName);
    // Lets the user type into a column's cells; the other columns are then
    // drawn shaded, as read-only.
    void setEditable(const QString &fieldName);

    // The field shown in a column.
    QString fieldName(int column) const;
    int columnOf(const QString &fieldName) const; // -1 when not shown

signals:
    // The user committed a text in an editable cell (recNo from 1).
    void cellEdited(int recNo, const QString &fieldName, const QString &text);

private:
    void reload();
    void markCurrentRow();

    dbase::Dataset *m_dataset;
    QStringList m_columns;  // the chosen fields; empty for every visible one
    QList<int> m_positions; // field positions of the shown columns
    QHash<QString, QString> m_titles;
    QStringList m_rightAligned;
    QStringList m_editable;
    int m_markedRow = -1;
};

} // namespace ui
