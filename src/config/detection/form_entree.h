#pragma once

#include "platform/ui/grid_edit_form.h"
#include "site/site_bd.h"

class QComboBox;
class QLineEdit;
class SectorChecks;

namespace ui {
class ChoiceGroup;
class SpinEdit;
} // namespace ui

// The detection inputs of the central board and of the extension modules
// present: function, label, chime, exclusion, partial arming, main sector,
// wiring state, delay, supervision zone and key sectors. Closing writes the
// inputs' sector-and-function labels into COD_ENT.DBF.
class TForm_Entree : public ui::GridEditForm {
    Q_OBJECT
public:
    explicit TForm_Entree(QWidget *owner, TSite_Bd &bd = *Site_Bd);

    // The 19 input functions, in list order.
    static const QStringList &Functions();

protected:
    void setUp() override;
    void loadZone(dbase::Dataset &row) override;
    void storeZone(dbase::Dataset &row) override;
    void storeOnClose() override;

private:
    TSite_Bd &m_bd;
    QString m_inputModules;
    QComboBox *m_function;
    QLineEdit *m_label;
    ui::ChoiceGroup *m_chime;
    ui::ChoiceGroup *m_exclusion;
    ui::ChoiceGroup *m_partial;
    ui::SpinEdit *m_mainSector;
    ui::ChoiceGroup *m_wiring;
    ui::SpinEdit *m_delay;
    ui::SpinEdit *m_supervision;
    SectorChecks *m_keySectors;
};

extern TForm_Entree *Form_Entree;
