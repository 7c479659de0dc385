/*
 * Presents a dataset's records as a table for Qt views: one row per record, and one column per
 * entry of m_positions, which maps each column to a field position. reload rebuilds that map
 * inside a model reset whenever the dataset opens or closes or the column list changes. The
 * dataset's posted, fieldChanged and currentChanged signals only repaint cells or row headers.
 * Records count from 1 and rows from 0, so every crossing between them adds or subtracts one.
 */
#include "platform/ui/dataset_grid_model.h"

#include "platform/dbase/dataset.h"
#include "platform/dbase/windows1252.h"

#include <QGuiApplication>
#include <QPalette>

namespace ui {

namespace {
// The row header's mark of the current row.
const QString CurrentRowMark = QStringLiteral("\u25B6");
} // namespace

DatasetGridModel::DatasetGridModel(dbase::Dataset *dataset, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dataset(dataset)
{
    // Opening or closing changes both the rows and the fields, so the whole model is rebuilt.
    connect(dataset, &dbase::Dataset::activeChanged, this, &DatasetGridModel::reload);
    // Editors never add or remove rows: a post changes values only, and the
    // grid keeps its selection.
    connect(dataset, &dbase::Dataset::posted, this, [this] {
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
    connect(dataset, &dbase::Dataset::fieldChanged, this, [this] {
        // Only the current record's row repaints; recNo 3, for example, repaints row 2.
        const int row = m_dataset->recNo() - 1;
        if (row >= 0 && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(dataset, &dbase::Dataset::currentChanged, this, &DatasetGridModel::markCurrentRow);
    reload();
}

void DatasetGridModel::reload()
{
    beginResetModel();
    // Cleared before the active check, so a closed dataset leaves no columns.
    m_positions.clear();
    if (m_dataset->isActive()) {
        if (m_columns.isEmpty()) {
            // With no chosen list, columns follow field order and skip hidden fields: fields 0, 1
            // and 3 with field 2 hidden give columns 0, 1 and 2 showing positions 0, 1 and 3.
            for (int i = 0; i < m_dataset->fieldCount(); ++i) {
                if (m_dataset->field(i).isVisible())
                    m_positions.append(i);
            }
        } else {
            for (const QString &name : std::as_const(m_columns))
                m_positions.append(m_dataset->fieldByName(name).position());
        }
    }
    // No header signal is needed: the model reset makes views read every header again.
    m_markedRow = m_dataset->isActive() ? m_dataset->recNo() - 1 : -1;
    endResetModel();
}

void DatasetGridModel::markCurrentRow()
{
    const int row = m_dataset->isActive() ? m_dataset->recNo() - 1 : -1;
    if (row == m_markedRow)
        return;
    const int previous = m_markedRow;
    m_markedRow = row;
    // The row losing the mark and the row gaining it both repaint their headers. A side of -1
    // (closed dataset) or one past the last row is skipped. Moving from recNo 2 to 5 repaints
    // headers 1 and 4.
    for (const int changed : {previous, row}) {
        if (changed >= 0 && changed < rowCount())
            emit headerDataChanged(Qt::Vertical, changed, changed);
    }
}

void DatasetGridModel::setColumns(const QStringList &fieldNames)
{
    m_columns = fieldNames;
    reload();
}

void DatasetGridModel::setTitle(const QString &fieldName, const QString &title)
{
    m_titles.insert(fieldName, title);
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void DatasetGridModel::setRightAligned(const QString &fieldName)
{
    m_rightAligned.append(fieldName);
}

void DatasetGridModel::setEditable(const QString &fieldName)
{
    m_editable.append(fieldName);
}

QString DatasetGridModel::fieldName(int column) const
{
    if (column < 0 || column >= m_positions.size())
        return {};
    return m_dataset->field(m_positions.at(column)).name();
}

int DatasetGridModel::columnOf(const QString &fieldName) const
{
    // Returns the first column whose field has this name, found by walking the shown columns.
    for (int column = 0; column < m_positions.size(); ++column) {
        if (this->fieldName(column) == fieldName)
            return column;
    }
    return -1;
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
    const QString name = fieldName(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // The display role passes the text through ShownText, while the edit role below hands the
        // editor the text without that call.
        return dbase::ShownText(m_dataset->displayTextAt(index.row() + 1, m_positions.at(index.column())));
    case Qt::EditRole:
        return m_dataset->displayTextAt(index.row() + 1, m_positions.at(index.column()));
    case Qt::TextAlignmentRole:
        if (m_rightAligned.contains(name))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        // Shading starts only once some column is editable; with none, every cell keeps the
        // default background.
        if (!m_editable.isEmpty() && !m_editable.contains(name))
            return QGuiApplication::palette().window();
        return {};
    default:
        return {};
    }
}

QVariant DatasetGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_dataset->isActive())
        return {};
    if (orientation == Qt::Vertical)
        return section == m_markedRow ? CurrentRowMark : QString();
    const QString name = fieldName(section);
    // A field with no title set shows its own name.
    return m_titles.value(name, name);
}

Qt::ItemFlags DatasetGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && m_editable.contains(fieldName(index.column())))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DatasetGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Testing flags() lets only the columns passed to setEditable accept edits.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The row's value is not changed here; returning true only tells the view that the edit was
    // taken. Row 0 reports recNo 1.
    emit cellEdited(index.row() + 1, fieldName(index.column()), value.toString());
    return true;
}

} // namespace ui
