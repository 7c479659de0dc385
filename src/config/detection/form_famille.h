#pragma once

#include "config/detection/schedule_form.h"
#include "site/site_bd.h"

class SectorBoxes;

namespace ui {
class DbComboBox;
class DbRadioGroup;
} // namespace ui

// The families of users: their rights, arming restriction and sectors, and
// the weekly time restrictions of their badges or codes.
class TForm_famille : public ScheduleForm {
    Q_OBJECT
public:
    explicit TForm_famille(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void setUpRecords() override;

private:
    TSite_Bd &m_bd;
    ui::DbComboBox *m_restriction;
    ui::DbRadioGroup *m_timeRestriction;
    SectorBoxes *m_sectors;
};

extern TForm_famille *Form_famille;
