#pragma once

#include "app/site_equipment.h"
#include "app/site_store.h"
#include "platform/ui/modal_form.h"

class QPushButton;
class SiteRecordPages;
class TForm_ext_sorties;

// "Création fiche Site.": a new row of the site index with the defaults of a
// new site. Valider gives it the next free code, makes its folder from the
// template and opens it; Fermer leaves the store as it was.
class TForm_Newsite : public ui::ModalForm
{
    Q_OBJECT
public:
    explicit TForm_Newsite(QWidget *owner);

    const SiteRecord &row() const { return m_row; }

    SiteRecordPages *pages = nullptr;
    TForm_ext_sorties *Form_ext_sorties = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

protected:
    void formClose() override;

private:
    SiteStore m_store;
    SiteRecord m_row;
    EquipmentBoxes m_boxes;
    QString m_lastAppliedRefCent;
    bool m_created = false;

    void DBComboBox_Ref_CentChange(const QString &refCent);
    void DBComboBox_VersionChange(const QString &version);
    void OKBtnClick();
    void applyModel(const QString &refCent);
};

extern TForm_Newsite *Form_Newsite;

// The remote-access code a new site starts with: a program setting.
QString DefaultRemoteAccessCode();
