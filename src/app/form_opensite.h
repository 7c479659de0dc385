#pragma once

#include "platform/ui/modal_form.h"
#include "site/site_state.h"
#include "site/site_store.h"

#include <optional>

class QPushButton;
class QTableWidget;

// "Ouvrir un site": the sites by name, in the site index's own order.
// Valider (or a double-click on a named site) brings the current one up to
// date and gives it in `opened`; the main window then opens it.
class TForm_OpenSite : public ui::ModalForm {
    Q_OBJECT
public:
    TForm_OpenSite(QWidget *owner, std::optional<OpenedSite> &opened);

    QTableWidget *DBGrid_nom_site = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

private:
    SiteStore m_store;
    QList<SiteListEntry> m_sites;
    std::optional<OpenedSite> &m_opened;

    void OKBtnClick();
};

extern TForm_OpenSite *Form_OpenSite;

// A site of the index to be opened: its folder brought up to date, its
// model taken from its reference.
OpenedSite OpenSelectedSite(SiteStore &store, const SiteListEntry &site);
