#pragma once

#include "platform/ui/modal_form.h"

class QPushButton;
class QRadioButton;

// "Importer un site.": asked when a backup bears the name of an existing
// site. Replace it, or add the backup as another site of the same name. The
// dialog's result is the choice; closing it otherwise gives 0.
class TForm_Confirm_Import : public ui::ModalForm {
    Q_OBJECT
public:
    enum Choice { Replace = 1, Add = 2, Abandon = 3 };

    explicit TForm_Confirm_Import(QWidget *owner);

    QRadioButton *replaceItem = nullptr; // "Remplacer le site existant."
    QRadioButton *addItem = nullptr;     // "Ajouter à la liste des sites."
    QPushButton *BitBtn_OUI = nullptr;
    QPushButton *BitBtn_Abandon = nullptr;
};

extern TForm_Confirm_Import *Form_Confirm_Import;
