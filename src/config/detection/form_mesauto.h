#pragma once

#include "config/detection/schedule_form.h"
#include "site/site_bd.h"

// The automatic arming of each sector: whether it is in force, its warning,
// deferral and forced arming, and the weekly cycle of arming and disarming.
class TForm_mesauto : public ScheduleForm {
    Q_OBJECT
public:
    explicit TForm_mesauto(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void setUpRecords() override;

private:
    TSite_Bd &m_bd;
};

extern TForm_mesauto *Form_mesauto;
