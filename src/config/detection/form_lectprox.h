#pragma once

#include "platform/ui/editor_form.h"

class SectorBoxes;

namespace ui {
class DbComboBox;
}

// The proximity readers present on the central's bus: sectors, door relay
// and door-contact timings, alarms, behaviour while the central is
// disconnected, badge number length and the free-access clock.
class TForm_LectProx : public ui::EditorForm {
    Q_OBJECT
public:
    explicit TForm_LectProx(QWidget *owner);

protected:
    void setUp() override;

private:
    QWidget *m_panel;
    SectorBoxes *m_sectors;
    ui::DbComboBox *m_freeAccess;
};

extern TForm_LectProx *Form_LectProx;
