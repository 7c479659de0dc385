#pragma once

#include "platform/ui/editor_form.h"
#include "site/site_bd.h"

class SectorBoxes;

// The keypads present on the central's bus: buzzer, lighting (shown only),
// sector display and the sectors each keypad belongs to.
class TForm_clavier : public ui::EditorForm {
    Q_OBJECT
public:
    explicit TForm_clavier(QWidget *owner, TSite_Bd &bd = *Site_Bd);

protected:
    void setUp() override;

private:
    TSite_Bd &m_bd;
    QWidget *m_panel;
    SectorBoxes *m_sectors;
};

extern TForm_clavier *Form_clavier;
