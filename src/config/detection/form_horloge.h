#pragma once

#include "config/detection/schedule_form.h"
#include "site/site_bd.h"

// The central's two clocks: whether each is in force, and its weekly cycle
// of ON and OFF steps.
class TForm_horloge : public ScheduleForm {
    Q_OBJECT
public:
    explicit TForm_horloge(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void setUpRecords() override;

private:
    TSite_Bd &m_bd;
};

extern TForm_horloge *Form_horloge;
