#pragma once

#include "app/site_equipment.h"
#include "app/site_store.h"
#include "platform/ui/modal_form.h"

class QPushButton;
class SiteRecordPages;
class TForm_ext_sorties;

// "Modification fiche Site.": the open site's row. Every change stays in the
// form until Valider stores it; Fermer drops it.
class TForm_modif_site : public ui::ModalForm
{
    Q_OBJECT
public:
    explicit TForm_modif_site(QWidget *owner);

    const SiteRecord &row() const { return m_row; }

    SiteRecordPages *pages = nullptr;
    TForm_ext_sorties *Form_ext_sorties = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

protected:
    void formClose() override;

private:
    SiteStore m_store;
    SiteRecord m_stored; // the row as it was read
    SiteRecord m_row;    // the row being edited
    EquipmentBoxes m_boxes;
    bool m_saved = false;

    void DBComboBox_VersionChange(const QString &version);
    void OKBtnClick();
};

extern TForm_modif_site *Form_modif_site;
