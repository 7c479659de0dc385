#pragma once

#include "platform/ui/modal_form.h"

class QTableWidget;

// Which firmware versions each release of this program serves, by group of
// central models.
class TForm_Version : public ui::ModalForm {
    Q_OBJECT
public:
    explicit TForm_Version(QWidget *owner);

    QTableWidget *ListView;
};

extern TForm_Version *Form_Version;
