/*
 * Edits the open site's row on a copy read from the store. The constructor applies the model's
 * equipment and versions before the row is shown. A version change also copies any missing version
 * tables into the site folder at once. OKBtnClick writes the row to the store; formClose puts the
 * read copy back when nothing was saved, and in either case sets m_edited from SiteCode.
 */
#include "app/form_modif_site.h"

#include "site/central_models.h"
#include "site/site_state.h"

TForm_modif_site *Form_modif_site = nullptr;

namespace {

// Tables that a later version uses and an older site may lack.
const QStringList VersionTables{QStringLiteral("GENER1.DBF"), QStringLiteral("SARBONEL.DBF")};

} // namespace

TForm_modif_site::TForm_modif_site(QWidget *owner, std::optional<OpenedSite> &edited)
    : SiteRecordForm(owner, SiteRecordPages::Mode::Editor)
    , m_edited(edited)
{
    setObjectName(QStringLiteral("Form_modif_site"));
    setWindowTitle(QStringLiteral("Modification fiche Site."));

    // The row as read is kept so that formClose can restore it.
    m_stored = m_store.siteRecord(SiteCode);
    m_row = m_stored;
    const ModelChoice choice = ApplyModelEquipmentEditor(m_row, m_boxes);
    m_modelCode = choice.modelCode;
    pages->setVersions(choice.versions);
    showRow();
}

void TForm_modif_site::DBComboBox_VersionChange(const QString &version)
{
    applyVersion(version);
    // The copy runs on every version change, even one later dropped by Fermer, so the copied
    // tables stay in the site folder.
    SiteFiles::copyMissing(m_store.templateDir(), m_store.siteFolder(SiteCode), VersionTables);
}

void TForm_modif_site::OKBtnClick()
{
    m_store.updateSite(SiteCode, m_row);
    m_saved = true;
    accept();
}

void TForm_modif_site::formClose()
{
    if (!m_saved)
        m_row = m_stored;
    // Set after the restore, so a close without Valider reports the site without the dropped
    // changes.
    m_edited = decidedSite(SiteCode);
}
