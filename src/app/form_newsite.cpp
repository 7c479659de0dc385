#include "app/form_newsite.h"

#include "app/form_ext_sorties.h"
#include "app/sdi_app_form.h"
#include "app/site_record_pages.h"
#include "app/site_state.h"
#include "link/link_globals.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

TForm_Newsite *Form_Newsite = nullptr;

QString DefaultRemoteAccessCode()
{
    const QSettings settings(QStringLiteral("QUILOR"), QStringLiteral("VARNELIS"));
    return settings.value(QStringLiteral("Paramétrage/CodeAccesDistant"), QStringLiteral("352617")).toString();
}

TForm_Newsite::TForm_Newsite(QWidget *owner)
    : ui::ModalForm(owner)
    , m_store(SitesFolder())
{
    setObjectName(QStringLiteral("Form_Newsite"));
    setWindowTitle(QStringLiteral("Création fiche Site."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    RemoteSessionFlag = 0;
    m_store.upgradeSiteIndex();

    m_row = m_store.blankRecord();
    m_row.setValue(QStringLiteral("DATE"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    m_row.setValue(QStringLiteral("CODE_DIST"), DefaultRemoteAccessCode());
    m_row.setValue(QStringLiteral("REF_CENT"), QStringLiteral("7420"));
    for (int address = 1; address <= 15; ++address)
        m_row.setValue(RelayField(address), QStringLiteral("4"));

    pages = new SiteRecordPages(SiteRecordPages::Mode::NewSite, this);
    Form_ext_sorties = new TForm_ext_sorties(this);
    Form_ext_sorties->bind(&m_row);

    applyModel(QStringLiteral("7420"));
    const QString absent = QStringLiteral("N");
    m_row.setValue(ModuleField(0), QStringLiteral("O"));
    for (const QString &field : {ModuleField(1), ModuleField(2), QStringLiteral("IMP"), QStringLiteral("COM"),
                                 QStringLiteral("GSM")})
        m_row.setValue(field, absent);
    for (int address = 0; address <= 3; ++address) {
        m_row.setValue(KeypadField(address), absent);
        m_row.setValue(ReaderField(address), absent);
    }
    pages->bind(&m_row);
    Form_ext_sorties->refresh();
    m_lastAppliedRefCent.clear();

    OKBtn = new QPushButton(QStringLiteral("&Valider"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->hide();
    CancelBtn = new QPushButton(QStringLiteral("&Fermer"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    connect(pages, &SiteRecordPages::nameChanged, this, [this](const QString &name) { OKBtn->setVisible(!name.isEmpty()); });
    connect(pages, &SiteRecordPages::referenceChosen, this, &TForm_Newsite::DBComboBox_Ref_CentChange);
    connect(pages, &SiteRecordPages::versionChosen, this, &TForm_Newsite::DBComboBox_VersionChange);
    connect(pages, &SiteRecordPages::extensionsClicked, Form_ext_sorties, [this] {
        Form_ext_sorties->refresh();
        Form_ext_sorties->exec();
        pages->refresh();
    });
    connect(OKBtn, &QPushButton::clicked, this, &TForm_Newsite::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);
}

void TForm_Newsite::applyModel(const QString &refCent)
{
    const ModelChoice choice = ApplyModelEquipmentNewSite(m_row, m_boxes, refCent);
    ModelCode = choice.modelCode;
    pages->setVersions(choice.versions);
    pages->applyBoxes(m_boxes);
    Form_ext_sorties->setGroupsEnabled(m_boxes.relays);
    pages->refresh();
}

void TForm_Newsite::DBComboBox_Ref_CentChange(const QString &refCent)
{
    if (refCent == m_lastAppliedRefCent)
        return;
    applyModel(refCent);
    m_lastAppliedRefCent = refCent;
}

void TForm_Newsite::DBComboBox_VersionChange(const QString &version)
{
    ApplyVersionEquipment(m_row, m_boxes, ModelCode, version);
    pages->applyBoxes(m_boxes);
    pages->refresh();
}

void TForm_Newsite::OKBtnClick()
{
    if (m_row.value(QStringLiteral("NOM")).isEmpty())
        return;
    const QString code = m_store.createSite(m_row);
    m_row.setValue(QStringLiteral("SITE"), code);
    m_created = true;
    SiteCode = code;
    SiteDir = m_store.siteFolder(code);
    SDIAppForm->ApplySiteOpenedState(m_row.value(QStringLiteral("NOM")), m_row.value(QStringLiteral("VERSION")));
    accept();
}

void TForm_Newsite::formClose()
{
    if (m_created)
        SDIAppForm->ApplyMenuGating(m_row.value(QStringLiteral("VERSION")), ModelCode);
}
