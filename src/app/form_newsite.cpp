/*
 * Fills a blank index row with the defaults of a new site: today's date, the remote-access code
 * from the settings, the reference 7420, "4" outputs on all fifteen addresses, module 0 marked
 * "O", and the other modules, the printer, COM and GSM, keypads and readers marked "N". Choosing
 * another reference applies that model's equipment and versions again. Valider needs a name; it
 * then has the store create the site and returns the site's code in m_created.
 */
#include "app/form_newsite.h"

#include "link/modem_session.h"
#include "site/site_state.h"

#include <QDate>
#include <QSettings>

TForm_Newsite *Form_Newsite = nullptr;

QString DefaultRemoteAccessCode()
{
    // When the setting is absent, the literal fallback is returned as the code.
    const QSettings settings(QStringLiteral("QUILOR"), QStringLiteral("VARNELIS"));
    return settings.value(QStringLiteral("Paramétrage/CodeAccesDistant"), QStringLiteral("352617")).toString();
}

TForm_Newsite::TForm_Newsite(QWidget *owner, std::optional<OpenedSite> &created)
    : SiteRecordForm(owner, SiteRecordPages::Mode::NewSite)
    , m_created(created)
{
    setObjectName(QStringLiteral("Form_Newsite"));
    setWindowTitle(QStringLiteral("Création fiche Site."));

    // Any modem session is ended before the site index is upgraded and read.
    ModemSession::instance().end();
    m_store.upgradeSiteIndex();

    m_row = m_store.blankRecord();
    // Stored as text in day/month/year order, with zero-padded day and month and a four-digit
    // year.
    m_row.setValue(QStringLiteral("DATE"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    m_row.setValue(QStringLiteral("CODE_DIST"), DefaultRemoteAccessCode());
    m_row.setValue(QStringLiteral("REF_CENT"), QStringLiteral("7420"));
    for (int address = 1; address <= 15; ++address)
        m_row.setValue(RelayField(address), QStringLiteral("4"));
    // The fields written after this call keep the values set here, whatever the model application
    // put in them.
    applyModel(QStringLiteral("7420"));
    const QString absent = QStringLiteral("N");
    m_row.setValue(ModuleField(0), QStringLiteral("O"));
    for (const QString &field :
         {ModuleField(1), ModuleField(2), QStringLiteral("IMP"), QStringLiteral("COM"), QStringLiteral("GSM")})
        m_row.setValue(field, absent);
    for (int address = 0; address <= 3; ++address) {
        m_row.setValue(KeypadField(address), absent);
        m_row.setValue(ReaderField(address), absent);
    }
    showRow();
    // Cleared after the setup, so the first reference the user chooses is always applied, even if
    // it is 7420.
    m_lastAppliedRefCent.clear();

    connect(pages, &SiteRecordPages::referenceChosen, this, &TForm_Newsite::DBComboBox_Ref_CentChange);
}

void TForm_Newsite::applyModel(const QString &refCent)
{
    const ModelChoice choice = ApplyModelEquipmentNewSite(m_row, m_boxes, refCent);
    m_modelCode = choice.modelCode;
    pages->setVersions(choice.versions);
    showRow();
}

void TForm_Newsite::DBComboBox_Ref_CentChange(const QString &refCent)
{
    // Choosing the reference that was last applied does nothing, so picking it again does not
    // reset the equipment.
    if (refCent == m_lastAppliedRefCent)
        return;
    applyModel(refCent);
    m_lastAppliedRefCent = refCent;
}

void TForm_Newsite::DBComboBox_VersionChange(const QString &version)
{
    applyVersion(version);
}

void TForm_Newsite::OKBtnClick()
{
    // Without a NOM the dialog stays open and shows no message.
    if (m_row.value(QStringLiteral("NOM")).isEmpty())
        return;
    const QString code = m_store.createSite(m_row);
    // The code is known only after createSite, so it is written into the row afterwards.
    m_row.setValue(QStringLiteral("SITE"), code);
    m_created = decidedSite(code);
    accept();
}
