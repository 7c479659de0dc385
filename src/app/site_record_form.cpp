/*
 * Builds the dialog shared by the new-site form and the site editor. The tab pages and the
 * relay-extension dialog are both bound to m_row, and the page signals and buttons are wired to
 * the subclass hooks DBComboBox_VersionChange and OKBtnClick. Valider runs OKBtnClick through
 * ui::RunCommand. A bad-character error on a typed column becomes an error box at that control, on
 * its page. showRow and applyVersion show the row again after a rule has changed it, and
 * decidedSite packs the edited row for the main window.
 */
#include "app/site_record_form.h"

#include "app/form_ext_sorties.h"
#include "platform/dbase/dberror.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"
#include "site/site_state.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SiteRecordForm::SiteRecordForm(QWidget *owner, SiteRecordPages::Mode mode)
    : ui::ModalForm(owner)
    , m_store(SitesFolder())
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    pages = new SiteRecordPages(mode, this);
    pages->bind(&m_row);
    Form_ext_sorties = new TForm_ext_sorties(this);
    Form_ext_sorties->bind(&m_row);

    OKBtn = new QPushButton(QStringLiteral("&Valider"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    // Hidden at first. The nameChanged handler and showRow show it only while the name is not
    // empty.
    OKBtn->hide();
    CancelBtn = new QPushButton(QStringLiteral("&Fermer"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    connect(pages, &SiteRecordPages::nameChanged, this,
            [this](const QString &name) { OKBtn->setVisible(!name.isEmpty()); });
    connect(pages, &SiteRecordPages::versionChosen, this,
            [this](const QString &version) { ui::RunCommand([&] { DBComboBox_VersionChange(version); }); });
    connect(pages, &SiteRecordPages::extensionsClicked, this, [this] {
        // Refreshed before it opens, so the dialog shows the row as edited so far.
        Form_ext_sorties->refresh();
        Form_ext_sorties->exec();
    });
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        ui::RunCommand([this] {
            try {
                OKBtnClick();
            } catch (const dbase::BadCharacterError &error) {
                // The field as the installer sees it, on its page.
                QWidget *control = pages->typedIn(error.field());
                // An error on a column that no control types in is rethrown unchanged.
                if (!control)
                    throw;
                pages->showPageOf(control);
                ui::ErrorBox(error.messageFor(ui::CaptionOf(control)), control);
            }
        });
    });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    QHBoxLayout *buttons = ui::ButtonRow({OKBtn, CancelBtn});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);
}

void SiteRecordForm::showRow()
{
    pages->refresh();
    // refresh() only shows values. The enabled state of each box then follows m_boxes.
    pages->applyBoxes(m_boxes);
    Form_ext_sorties->setGroupsEnabled(m_boxes.relays);
    Form_ext_sorties->refresh();
    // Set here because nameChanged is muted while the pages refresh with their signals blocked.
    OKBtn->setVisible(!pages->DBEdit_Nom->text().isEmpty());
}

void SiteRecordForm::applyVersion(const QString &version)
{
    ApplyVersionEquipment(m_row, m_boxes, m_modelCode, version);
    // Shows the row afterwards, so the pages reflect whatever the version rule changed.
    showRow();
}

OpenedSite SiteRecordForm::decidedSite(const QString &code) const
{
    // The folder is derived from the store for the code, and the name and version are read from
    // the row as edited.
    return {code, m_store.siteFolder(code), m_row.value(QStringLiteral("NOM")), m_row.value(QStringLiteral("VERSION")),
            m_modelCode};
}
