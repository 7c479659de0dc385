#pragma once

#include "platform/ui/editor_form.h"

class SectorBoxes;

// The keypads present on the central's bus: buzzer, lighting (shown only),
// sector display and the sectors each keypad belongs to.
class TForm_clavier : public ui::EditorForm {
    Q_OBJECT
public:
    explicit TForm_clavier(QWidget *owner);

protected:
    void setUp() override;

private:
    QWidget *m_panel;
    SectorBoxes *m_sectors;
};

extern TForm_clavier *Form_clavier;
