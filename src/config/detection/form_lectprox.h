#pragma once

#include "platform/ui/editor_form.h"
#include "site/site_bd.h"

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
    explicit TForm_LectProx(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void setUp() override;

private:
    TSite_Bd &m_bd;
    QWidget *m_panel;
    SectorBoxes *m_sectors;
    ui::DbComboBox *m_freeAccess;
};

extern TForm_LectProx *Form_LectProx;
