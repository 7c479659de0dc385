#pragma once

#include "app/site_record_form.h"

// "Modification fiche Site.": the open site's row. Every change stays in the
// form until Valider stores it; Fermer drops it.
class TForm_modif_site : public SiteRecordForm {
    Q_OBJECT
public:
    explicit TForm_modif_site(QWidget *owner);

protected:
    void formClose() override;
    void DBComboBox_VersionChange(const QString &version) override;
    void OKBtnClick() override;

private:
    SiteRecord m_stored; // the row as it was read
    bool m_saved = false;
};

extern TForm_modif_site *Form_modif_site;
