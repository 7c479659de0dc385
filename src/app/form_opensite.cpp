/*
 * Lists the names from the site index in a one-column, read-only grid with one row per entry of
 * m_sites, so a grid row number indexes m_sites directly. Before the list is read, any modem
 * session is ended and the index is upgraded. Valider, or a double-click on a named site, passes
 * the current entry to OpenSelectedSite. That finishes interrupted saves, upgrades the site's
 * folder and builds an OpenedSite, which goes into m_opened before the dialog accepts.
 */
#include "app/form_opensite.h"

#include "link/modem_session.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"
#include "site/central_models.h"
#include "site/site_state.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TForm_OpenSite *Form_OpenSite = nullptr;

OpenedSite OpenSelectedSite(SiteStore &store, const SiteListEntry &site)
{
    // The folder is named only by a code of eight digits, checked before any
    // file is touched.
    const QString folder = store.siteFolder(site.code);
    // Both steps run before the site is handed back: interrupted saves are finished first, then
    // the folder is upgraded.
    store.finishInterruptedSaves(site.code);
    store.upgradeSiteFolder(site.code);
    // The model code is derived from the site's reference text.
    return {site.code, folder, site.name, site.version, ModelCodeFromRefCent(site.reference)};
}

TForm_OpenSite::TForm_OpenSite(QWidget *owner, std::optional<OpenedSite> &opened)
    : ui::ModalForm(owner)
    , m_store(SitesFolder())
    , m_opened(opened)
{
    setObjectName(QStringLiteral("Form_OpenSite"));
    setWindowTitle(QStringLiteral("Ouvrir un site"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    ModemSession::instance().end();
    m_store.upgradeSiteIndex();
    m_sites = m_store.sites();

    // The row count is fixed from the list read above. The list is not read again while the dialog
    // is open.
    DBGrid_nom_site = new QTableWidget(int(m_sites.size()), 1, this);
    DBGrid_nom_site->setObjectName(QStringLiteral("DBGrid_nom_site"));
    DBGrid_nom_site->setHorizontalHeaderLabels({QStringLiteral("NOM")});
    DBGrid_nom_site->horizontalHeader()->setStretchLastSection(true);
    DBGrid_nom_site->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid_nom_site->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid_nom_site->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int row = 0; row < m_sites.size(); ++row)
        DBGrid_nom_site->setItem(row, 0, new QTableWidgetItem(m_sites[row].name));
    // With no sites there is no current cell, and Valider is disabled just below.
    if (!m_sites.isEmpty())
        DBGrid_nom_site->setCurrentCell(0, 0);

    OKBtn = new QPushButton(QStringLiteral("&Valider"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->setEnabled(!m_sites.isEmpty());
    CancelBtn = new QPushButton(QStringLiteral("&Fermer"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // Valider runs OKBtnClick wrapped in ui::RunCommand, as the double-click does.
    connect(OKBtn, &QPushButton::clicked, this, [this] { ui::RunCommand([this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid_nom_site, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        // QList::value returns a default entry for a row out of range, and its name is empty. Such
        // rows, and sites without a name, do not open.
        if (!m_sites.value(row).name.isEmpty())
            ui::RunCommand([this] { OKBtnClick(); });
    });

    QHBoxLayout *buttons = ui::ButtonRow({OKBtn, CancelBtn});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid_nom_site);
    layout->addLayout(buttons);
}

void TForm_OpenSite::OKBtnClick()
{
    // currentRow is -1 when no cell is current, and the range check then returns without opening
    // anything.
    const int row = DBGrid_nom_site->currentRow();
    if (row < 0 || row >= m_sites.size())
        return;
    m_opened = OpenSelectedSite(m_store, m_sites[row]);
    accept();
}
