#pragma once

#include "platform/ui/editor_form.h"

// The system options: mains-failure delay and the keypads' welcome banner.
class TForm_parametre : public ui::EditorForm {
    Q_OBJECT
public:
    explicit TForm_parametre(QWidget *owner);

protected:
    void setUp() override;
};

extern TForm_parametre *Form_parametre;
