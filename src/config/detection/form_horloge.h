#pragma once

#include "config/detection/schedule_form.h"

// The central's two clocks: whether each is in force, and its weekly cycle
// of ON and OFF steps.
class TForm_horloge : public ScheduleForm {
    Q_OBJECT
public:
    explicit TForm_horloge(QWidget *owner);

protected:
    void setUpRecords() override;
};

extern TForm_horloge *Form_horloge;
