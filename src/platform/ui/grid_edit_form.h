#pragma once

#include "platform/ui/editor_form.h"

class QPushButton;

namespace dbase {
class Dataset;
}

namespace ui {

class DbGrid;

// A column's text at the dataset's current row.
QString ColumnText(dbase::Dataset &row, const QString &column);
// Writes a control's value into a column of a row in edit state. An empty
// value, that of a control a load left empty because it could not show the
// stored one, keeps what the row holds.
void StoreChosen(dbase::Dataset &row, const QString &column, const QString &value);
// Whether a row other than `recNo` holds `value` in a column (trailing
// blanks ignored); the cursor does not move.
bool HeldByAnotherRow(dbase::Dataset &dataset, const QString &column, const QString &value, int recNo);

// Base of the editor forms that show a table in a read-only grid above an
// edit zone of plain controls:
// - "&Modifier" (and a double-click in the grid) loads the selected row into
//   the zone (loadZone);
// - "&Valider" checks the zone (zoneAccepted: the first fault shows its
//   error box and nothing is written), then writes it into the row that was
//   loaded and posts it (storeZone). It stays disabled until a row is
//   loaded, and it writes into the loaded row even when the selection has
//   moved since, so a zone never lands in a row it was not loaded from.
//   A write that fails leaves the row as it was.
// The zone keeps its values between operations: it is neither cleared by
// "&Valider" nor reloaded when the selection moves; what "&Valider" did not
// store is lost at closing.
class GridEditForm : public EditorForm {
    Q_OBJECT
public:
    // The designer names and hints of the grid and the two buttons.
    struct Names {
        QString grid;
        QString gridHint;
        QString modifyButton;
        QString modifyHint;
        QString validateHint;
    };

    DbGrid *grid() const { return m_grid; }
    QPushButton *modifyButton() const { return m_modify; }
    QPushButton *validateButton() const { return m_validate; }
    // The row (from 1) that the zone was loaded from; 0 before any load.
    int loadedRow() const { return m_loadedRow; }

    void loadSelectedRow();
    void validateZone();

protected:
    GridEditForm(QWidget *owner, const QString &caption, dbase::Dataset *dataset, const Names &names);

    // The panel of the edit zone ("Panel_detail"), for the form's controls.
    QWidget *zone() const { return m_zone; }
    dbase::Dataset *dataset() const { return m_dataset; }

    // Once the dataset is open: fits the grid to its columns and gives it
    // the focus on its first row.
    void showRows(int visibleRows = 12);

    // Copies the current row into the zone. A stored value that a control
    // cannot show leaves it empty (or unchecked): the load never stops
    // half-way, and storeZone keeps such a value unless the user chose one.
    virtual void loadZone(dbase::Dataset &row) = 0;
    virtual bool zoneAccepted() { return true; }
    // Writes the zone into the loaded row, which is in edit state.
    virtual void storeZone(dbase::Dataset &row) = 0;

private:
    dbase::Dataset *m_dataset;
    DbGrid *m_grid;
    QWidget *m_zone;
    QPushButton *m_modify;
    QPushButton *m_validate;
    int m_loadedRow = 0;
};

} // namespace ui
