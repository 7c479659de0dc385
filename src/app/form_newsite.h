#pragma once

#include "app/site_record_form.h"

// "Création fiche Site.": a new row of the site index with the defaults of a
// new site. Valider gives it the next free code, makes its folder from the
// template and opens it; Fermer leaves the store as it was.
class TForm_Newsite : public SiteRecordForm {
    Q_OBJECT
public:
    explicit TForm_Newsite(QWidget *owner);

protected:
    void formClose() override;
    void DBComboBox_VersionChange(const QString &version) override;
    void OKBtnClick() override;

private:
    QString m_lastAppliedRefCent;
    bool m_created = false;

    void DBComboBox_Ref_CentChange(const QString &refCent);
    void applyModel(const QString &refCent);
};

extern TForm_Newsite *Form_Newsite;

// The remote-access code a new site starts with: a program setting.
QString DefaultRemoteAccessCode();
