#pragma once

#include "app/site_record_pages.h"
#include "platform/ui/modal_form.h"
#include "site/site_equipment.h"
#include "site/site_state.h"
#include "site/site_store.h"

#include <optional>

class QPushButton;
class TForm_ext_sorties;

// What the new-site form and the site record editor share: the four pages
// and the relay-extension dialog, both bound to the row being edited, which
// is stored only by Valider; Valider shows while the name is not empty.
class SiteRecordForm : public ui::ModalForm {
    Q_OBJECT
public:
    const SiteRecord &row() const { return m_row; }

    SiteRecordPages *pages = nullptr;
    TForm_ext_sorties *Form_ext_sorties = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

protected:
    SiteRecordForm(QWidget *owner, SiteRecordPages::Mode mode);

    // Shows the row again, with the boxes its model and version allow.
    void showRow();
    // A version chosen by the user: what it allows of the equipment.
    void applyVersion(const QString &version);
    // The site as the row now describes it, for the main window.
    OpenedSite decidedSite(const QString &code) const;

    virtual void DBComboBox_VersionChange(const QString &version) = 0;
    virtual void OKBtnClick() = 0;

    SiteStore m_store;
    SiteRecord m_row;
    EquipmentBoxes m_boxes;
    int m_modelCode = 1; // of the reference the form applied
};
