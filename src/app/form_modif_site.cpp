#include "app/form_modif_site.h"

#include "app/central_models.h"
#include "app/form_ext_sorties.h"
#include "app/sdi_app_form.h"
#include "app/site_record_pages.h"
#include "app/site_state.h"
#include "link/link_globals.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TForm_modif_site *Form_modif_site = nullptr;

namespace {

// Tables that a later version uses and an older site may lack.
const QStringList VersionTables{QStringLiteral("GENER1.DBF"), QStringLiteral("SARBONEL.DBF")};

} // namespace

TForm_modif_site::TForm_modif_site(QWidget *owner)
    : ui::ModalForm(owner)
    , m_store(SitesFolder())
{
    setObjectName(QStringLiteral("Form_modif_site"));
    setWindowTitle(QStringLiteral("Modification fiche Site."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    pages = new SiteRecordPages(SiteRecordPages::Mode::Editor, this);
    Form_ext_sorties = new TForm_ext_sorties(this);

    m_stored = m_store.siteRecord(SiteCode);
    m_row = m_stored;
    Form_ext_sorties->bind(&m_row);

    const ModelChoice choice = ApplyModelEquipmentEditor(m_row, m_boxes);
    ModelCode = choice.modelCode;
    pages->bind(&m_row);
    pages->setVersions(choice.versions);
    pages->applyBoxes(m_boxes);
    Form_ext_sorties->setGroupsEnabled(m_boxes.relays);
    Form_ext_sorties->refresh();

    OKBtn = new QPushButton(QStringLiteral("&Valider"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->setVisible(!m_row.value(QStringLiteral("NOM")).isEmpty());
    CancelBtn = new QPushButton(QStringLiteral("&Fermer"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    connect(pages, &SiteRecordPages::nameChanged, this, [this](const QString &name) { OKBtn->setVisible(!name.isEmpty()); });
    connect(pages, &SiteRecordPages::versionChosen, this, &TForm_modif_site::DBComboBox_VersionChange);
    connect(pages, &SiteRecordPages::extensionsClicked, Form_ext_sorties, [this] {
        Form_ext_sorties->refresh();
        Form_ext_sorties->exec();
    });
    connect(OKBtn, &QPushButton::clicked, this, &TForm_modif_site::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);
}

void TForm_modif_site::DBComboBox_VersionChange(const QString &version)
{
    ApplyVersionEquipment(m_row, m_boxes, ModelCode, version);
    SiteFiles::copyMissing(m_store.templateDir(), m_store.siteFolder(SiteCode), VersionTables);
    if (RemoteSessionFlag != 1) {
        const bool remoteCall = RemoteCallVersion(version);
        SDIAppForm->SpeedButton_appellesite->setVisible(remoteCall);
        SDIAppForm->Menu_Site_Appeler->setEnabled(remoteCall);
    }
    pages->applyBoxes(m_boxes);
    pages->refresh();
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
