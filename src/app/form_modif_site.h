#pragma once

#include "app/site_record_form.h"

// "Modification fiche Site.": the open site's row. Every change stays in the
// form until Valider stores it; Fermer drops it. However it closes, `edited`
// gives the site as stored then, for the main window to follow.
class TForm_modif_site : public SiteRecordForm {
    Q_OBJECT
public:
    TForm_modif_site(QWidget *owner, std::optional<OpenedSite> &edited);

protected:
    void formClose() override;
    void DBComboBox_VersionChange(const QString &version) override;
    void OKBtnClick() override;

private:
    SiteRecord m_stored; // the row as it was read
    bool m_saved = false;
    std::optional<OpenedSite> &m_edited;
};

extern TForm_modif_site *Form_modif_site;
