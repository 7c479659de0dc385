#pragma once

#include "platform/ui/editor_form.h"

// The reporting to the Belcastrone remote-monitoring service: in use, the
// site's customer code and the events transmitted.
class TForm_belcastrone : public ui::EditorForm {
    Q_OBJECT
public:
    explicit TForm_belcastrone(QWidget *owner);

protected:
    void setUp() override;
};

extern TForm_belcastrone *Form_belcastrone;
