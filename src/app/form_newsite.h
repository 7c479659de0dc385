#pragma once

#include "app/site_record_form.h"

// "Création fiche Site.": a new row of the site index with the defaults of a
// new site. Valider gives it the next free code, makes its folder from the
// template and gives it in `created` for the main window to open; Fermer
// leaves the store as it was.
class TForm_Newsite : public SiteRecordForm {
    Q_OBJECT
public:
    TForm_Newsite(QWidget *owner, std::optional<OpenedSite> &created);

protected:
    void DBComboBox_VersionChange(const QString &version) override;
    void OKBtnClick() override;

private:
    QString m_lastAppliedRefCent;
    std::optional<OpenedSite> &m_created;

    void DBComboBox_Ref_CentChange(const QString &refCent);
    void applyModel(const QString &refCent);
};

extern TForm_Newsite *Form_Newsite;

// The remote-access code a new site starts with: a program setting.
QString DefaultRemoteAccessCode();
