/*
 * Implements the grid-and-zone editor: loadSelectedRow() remembers the current record number and
 * fills the zone. validateZone() later returns to that record, puts it in edit state and writes
 * the zone into it through storeZone(). m_loadedRow ties the two calls together and is what lets
 * Valider be enabled. The free functions serve the forms' loadZone and storeZone.
 */
#include "platform/ui/grid_edit_form.h"

#include "platform/dbase/dataset.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form_layout.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

QString ColumnText(dbase::Dataset &row, const QString &column)
{
    return row.fieldByName(column).asString();
}

bool HeldByAnotherRow(dbase::Dataset &dataset, const QString &column, const QString &value, int recNo)
{
    const int position = dataset.fieldByName(column).position();
    // Records count from 1 and the row recNo is skipped, so recNo 0 compares every row; with the
    // value only at row 3 and recNo 3, the answer is false.
    for (int row = 1; row <= dataset.recordCount(); ++row) {
        if (row != recNo && dataset.displayTextAt(row, position) == value)
            return true;
    }
    return false;
}

void StoreChosen(dbase::Dataset &row, const QString &column, const QString &value)
{
    if (!value.isEmpty())
        row.fieldByName(column).setAsString(value);
}

// With the abort kind, Escape does nothing here; the dataset is registered so that formClose()
// posts and closes it.
GridEditForm::GridEditForm(QWidget *owner, const QString &caption, dbase::Dataset *dataset, const Names &names)
    : EditorForm(owner, caption, CloseKind::Abort)
    , m_dataset(dataset)
    , m_grid(Named(new DbGrid(dataset, this), names.grid))
    , m_zone(Named(new QWidget(this), QStringLiteral("Panel_detail")))
    , m_modify(Named(new QPushButton(QStringLiteral("&Modifier"), this), names.modifyButton))
    , m_validate(Named(new QPushButton(QStringLiteral("&Valider"), this), QStringLiteral("Button_valider")))
{
    addDataset(dataset);
    m_grid->setToolTip(names.gridHint);
    m_modify->setToolTip(names.modifyHint);
    m_validate->setToolTip(names.validateHint);
    // There is nothing to validate until a row is loaded.
    m_validate->setEnabled(false);
    connect(m_grid, &DbGrid::rowActivated, this, &GridEditForm::loadSelectedRow);
    connect(m_modify, &QPushButton::clicked, this, &GridEditForm::loadSelectedRow);
    connect(m_validate, &QPushButton::clicked, this, &GridEditForm::validateZone);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_modify);
    buttons->addWidget(m_validate);
    buttons->addStretch();
    auto *lower = new QHBoxLayout;
    lower->addWidget(m_zone);
    lower->addLayout(buttons);
    body()->addWidget(m_grid);
    body()->addLayout(lower);
}

void GridEditForm::showRows(int visibleRows)
{
    m_grid->fitColumns(visibleRows);
    m_grid->setFocus();
}

void GridEditForm::loadSelectedRow()
{
    // Without a current row, nothing is loaded and Valider keeps its state.
    if (!m_dataset->isActive() || m_dataset->recNo() < 1)
        return;
    m_loadedRow = m_dataset->recNo();
    loadZone(*m_dataset);
    m_validate->setEnabled(true);
}

void GridEditForm::validateZone()
{
    // The zone is checked before the cursor moves, so a refused zone leaves the selection where it
    // is.
    if (m_loadedRow < 1 || !m_dataset->isActive() || !zoneAccepted())
        return;
    // Goes back to the loaded row, wherever the selection has gone since.
    m_dataset->moveTo(m_loadedRow);
    m_dataset->edit();
    try {
        storeZone(*m_dataset);
        m_dataset->post();
    } catch (...) {
        // Cancels the edit so the row keeps its stored values, then lets the error go on to the
        // caller.
        m_dataset->cancel();
        throw;
    }
    // Only a successful store gives the grid the focus back.
    m_grid->setFocus();
}

} // namespace ui
