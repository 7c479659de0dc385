#include "platform/ui/dataset_grid_model.h"

#include "platform/dbase/dataset.h"

namespace ui {

DatasetGridModel::DatasetGridModel(dbase::Dataset *dataset, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dataset(dataset)
{
    connect(dataset, &dbase::Dataset::activeChanged, this, &DatasetGridModel::reload);
    // Editors never add or remove rows: a post changes values only, and the
    // grid keeps its selection.
    connect(dataset, &dbase::Dataset::posted, this, [this] {
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
    connect(dataset, &dbase::Dataset::fieldChanged, this, [this] {
        const int row = m_dataset->recNo() - 1;
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    reload();
}

void DatasetGridModel::reload()
{
    beginResetModel();
    m_positions.clear();
    if (m_dataset->isActive()) {
        for (int i = 0; i < m_dataset->fieldCount(); ++i) {
            if (m_dataset->field(i).isVisible())
                m_positions.append(i);
        }
    }
    endResetModel();
}

int DatasetGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dataset->isActive() ? 0 : m_dataset->recordCount();
}

int DatasetGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_positions.size());
}

QVariant DatasetGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_dataset->isActive())
        return {};
    const int position = m_positions.at(index.column());
    if (role == Qt::DisplayRole)
        return m_dataset->displayTextAt(index.row() + 1, position);
    if (role == Qt::TextAlignmentRole && m_rightAligned.contains(m_dataset->field(position).name()))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant DatasetGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_dataset->isActive())
        return {};
    if (orientation == Qt::Vertical)
        return {};
    return m_dataset->field(m_positions.at(section)).name();
}

void DatasetGridModel::setRightAligned(const QString &fieldName)
{
    m_rightAligned.append(fieldName);
}

} // namespace ui
