#pragma once

#include "platform/ui/editor_form.h"

// The printer module: in use, buzzer, line spacing and paper width.
class TForm_imprime : public ui::EditorForm {
    Q_OBJECT
public:
    explicit TForm_imprime(QWidget *owner);

protected:
    void setUp() override;
};

extern TForm_imprime *Form_imprime;
