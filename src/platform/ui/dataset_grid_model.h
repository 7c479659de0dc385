#pragma once

#include <QAbstractTableModel>

namespace dbase {
class Dataset;
}

namespace ui {

// The rows of a dataset as a read-only table: one column per visible field,
// titled by the field's name; cells hold the fields' display texts.
class DatasetGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetGridModel(dbase::Dataset *dataset, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Right-aligns the cells of a column (numbers).
    void setRightAligned(const QString &fieldName);

private:
    void reload();

    dbase::Dataset *m_dataset;
    QList<int> m_positions; // field positions of the visible columns
    QStringList m_rightAligned;
};

} // namespace ui
