/*
 * Shows a dataset through a DatasetGridModel in a table view and keeps the view's current row and
 * the dataset's record in step. moveDataset carries a user's row change to the dataset, and
 * followDataset carries the dataset's position to the view. m_syncing stops each from setting off
 * the other. fitColumns sizes the columns from the fields' widths and sets how many rows sizeHint
 * leaves room for.
 */
#include "platform/ui/db_grid.h"

#include "platform/dbase/dataset.h"
#include "platform/ui/dataset_grid_model.h"

#include <QHeaderView>
#include <QScrollBar>

namespace ui {

DbGrid::DbGrid(dbase::Dataset *dataset, QWidget *parent)
    : QTableView(parent)
    , m_dataset(dataset)
    , m_model(new DatasetGridModel(dataset, this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setShowGrid(true);
    setWordWrap(false);
    // Tab leaves the grid for the next widget instead of walking its cells.
    setTabKeyNavigation(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Leaves room for the current-row mark that the model puts in the row header.
    verticalHeader()->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("\u25B6")) + 12);
    verticalHeader()->setHighlightSections(false);

    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { moveDataset(current); });
    connect(dataset, &dbase::Dataset::currentChanged, this, &DbGrid::followDataset);
    // After a reset, such as opening or a new column list, the selection returns to the dataset's
    // record.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DbGrid::followDataset);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // A double-click on an editable cell opens its editor instead.
        if (!(m_model->flags(index) & Qt::ItemIsEditable))
            emit rowActivated();
    });
}

void DbGrid::followDataset()
{
    if (m_syncing || !m_dataset->isActive())
        return;
    const int row = m_dataset->recNo() - 1;
    // recNo 4 selects row 3, in the current column or in column 0.
    if (row < 0 || row == currentIndex().row())
        return;
    // setCurrentIndex raises currentRowChanged, which reaches moveDataset; the flag makes that
    // call return.
    m_syncing = true;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(m_model->index(row, column));
    m_syncing = false;
}

void DbGrid::moveDataset(const QModelIndex &current)
{
    if (m_syncing || !current.isValid() || !m_dataset->isActive())
        return;
    m_syncing = true;
    // The flag also stops the dataset's currentChanged from calling followDataset in the middle of
    // the move.
    m_dataset->moveTo(current.row() + 1);
    m_syncing = false;
    // A refused move leaves the dataset where it was: show that row again.
    followDataset();
}

void DbGrid::fitColumns(int visibleRows)
{
    m_visibleRows = visibleRows;
    resizeColumnsToContents();
    // Wide enough for the longest text the column can hold, with a little
    // air after it, so that values typed later are not clipped either.
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const int characters = m_dataset->fieldByName(m_model->fieldName(column)).width();
        // A 10-wide field measures ten capital A's.
        const int widest = fontMetrics().horizontalAdvance(QString(characters, QLatin1Char('A')));
        setColumnWidth(column, qMax(columnWidth(column), widest) + 8);
    }
    updateGeometry();
}

QSize DbGrid::sizeHint() const
{
    const int rowHeader = qMax(verticalHeader()->sizeHint().width(), verticalHeader()->minimumWidth());
    int width = 2 * frameWidth() + rowHeader + verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < m_model->columnCount(); ++column)
        width += isColumnHidden(column) ? 0 : columnWidth(column);
    // With 10 visible rows of 20 pixels, 200 pixels go to rows, plus the header, scroll bar and
    // frame.
    const int height = 2 * frameWidth() + horizontalHeader()->sizeHint().height() +
                       m_visibleRows * verticalHeader()->defaultSectionSize() +
                       horizontalScrollBar()->sizeHint().height();
    return {width, height};
}

QSize DbGrid::minimumSizeHint() const
{
    // Layouts cannot shrink the grid below its fitted size.
    return sizeHint();
}

} // namespace ui
