#pragma once

#include "platform/ui/modal_form.h"
#include "site/site_store.h"

class QPushButton;
class QTableWidget;

// "Ouvrir un site": the sites by name, in the site index's own order.
// Valider (or a double-click on a named site) opens the current one.
class TForm_OpenSite : public ui::ModalForm {
    Q_OBJECT
public:
    explicit TForm_OpenSite(QWidget *owner);

    QTableWidget *DBGrid_nom_site = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

private:
    SiteStore m_store;
    QList<SiteListEntry> m_sites;

    void OKBtnClick();
};

extern TForm_OpenSite *Form_OpenSite;

// Opens a site of the index: its folder is brought up to date first, then
// it becomes the open site and the main window follows its model and version.
void OpenSelectedSite(SiteStore &store, const SiteListEntry &site);
