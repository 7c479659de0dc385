#include "app/form_modif_site.h"

#include "app/sdi_app_form.h"
#include "link/link_globals.h"
#include "site/central_models.h"
#include "site/site_state.h"

#include <QAction>
#include <QToolButton>

TForm_modif_site *Form_modif_site = nullptr;

namespace {

// Tables that a later version uses and an older site may lack.
const QStringList VersionTables{QStringLiteral("GENER1.DBF"), QStringLiteral("SARBONEL.DBF")};

} // namespace

TForm_modif_site::TForm_modif_site(QWidget *owner)
    : SiteRecordForm(owner, SiteRecordPages::Mode::Editor)
{
    setObjectName(QStringLiteral("Form_modif_site"));
    setWindowTitle(QStringLiteral("Modification fiche Site."));

    m_stored = m_store.siteRecord(SiteCode);
    m_row = m_stored;
    const ModelChoice choice = ApplyModelEquipmentEditor(m_row, m_boxes);
    ModelCode = choice.modelCode;
    pages->setVersions(choice.versions);
    showRow();
}

void TForm_modif_site::DBComboBox_VersionChange(const QString &version)
{
    applyVersion(version);
    SiteFiles::copyMissing(m_store.templateDir(), m_store.siteFolder(SiteCode), VersionTables);
    if (RemoteSessionFlag != 1) {
        const bool remoteCall = RemoteCallVersion(version);
        SDIAppForm->SpeedButton_appellesite->setVisible(remoteCall);
        SDIAppForm->Menu_Site_Appeler->setEnabled(remoteCall);
    }
}

void TForm_modif_site::OKBtnClick()
{
    m_store.updateSite(SiteCode, m_row);
    m_saved = true;
    accept();
}

void TForm_modif_site::formClose()
{
    const SiteRecord &shown = m_saved ? m_row : m_stored;
    SDIAppForm->setWindowTitle(QStringLiteral(" Site: ") + shown.value(QStringLiteral("NOM")));
    SDIAppForm->ApplyMenuGating(shown.value(QStringLiteral("VERSION")), ModelCode);
}
