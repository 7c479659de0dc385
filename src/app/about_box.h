#pragma once

#include "platform/ui/modal_form.h"

// "A propos": the program, its version and the centrals it serves.
class TAboutBox : public ui::ModalForm {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *owner);
};

extern TAboutBox *AboutBox;
