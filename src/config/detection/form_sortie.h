#pragma once

#include "platform/ui/grid_edit_form.h"
#include "site/site_bd.h"

class QComboBox;
class SectorChecks;

namespace ui {
class ChoiceGroup;
class SpinEdit;
} // namespace ui

// The outputs of the central board, of the extension modules present and
// of their relay cards: function, mode and its time, polarity, sectors and
// the condition on each sector's arming state.
class TForm_sortie : public ui::GridEditForm {
    Q_OBJECT
public:
    explicit TForm_sortie(QWidget *owner, TSite_Bd &bd = *Site_Bd);

    // The 43 output functions, in list order.
    static const QStringList &Functions();

protected:
    void setUp() override;
    void loadZone(dbase::Dataset &row) override;
    void storeZone(dbase::Dataset &row) override;

private:
    void showTimeForMode();

    TSite_Bd &m_bd;
    QComboBox *m_function;
    ui::ChoiceGroup *m_mode;
    ui::SpinEdit *m_time;
    ui::ChoiceGroup *m_polarity;
    SectorChecks *m_sectors;
    QComboBox *m_conditions[8];
};

extern TForm_sortie *Form_sortie;
