#pragma once

#include <QTableView>

namespace dbase {
class Dataset;
}

namespace ui {

class DatasetGridModel;

// The grid of the editor forms over a dataset: one row selected at a time,
// whole rows, column titles, the current row marked in the row header,
// resizable columns and cell lines. Its current row and the dataset's cursor
// follow each other both ways; a move that the dataset refuses (a pending
// edit that cannot be posted) takes the selection back. Cells are read-only
// unless the model makes a column editable; no key adds or removes a row.
class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(dbase::Dataset *dataset, QWidget *parent = nullptr);

    DatasetGridModel *gridModel() const { return m_model; }

    // Widens every column to its title and to the width of its field, and
    // sets the grid's width to show them all; `visibleRows` rows show
    // without scrolling.
    void fitColumns(int visibleRows);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A double-click on a row (the editor forms' load).
    void rowActivated();

private:
    void followDataset();
    void moveDataset(const QModelIndex &current);

    dbase::Dataset *m_dataset;
    DatasetGridModel *m_model;
    int m_visibleRows = 10;
    bool m_syncing = false;
};

} // namespace ui
