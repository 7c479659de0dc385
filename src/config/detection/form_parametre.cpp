/*
 * Edits the system options in Table_parametre on a notebook with one tab. That tab holds a
 * mains-failure delay field and the label of the welcome banner. setUp opens the table in the site
 * directory and enters edit state. CloseKind::Cancel is passed to EditorForm, which decides what
 * closing does.
 */
#include "config/detection/form_parametre.h"

#include "platform/ui/db_controls.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/spin_button.h"
#include "site/site_bd.h"
#include "site/site_state.h"

#include <QTabWidget>
#include <QVBoxLayout>

using namespace ui;

TForm_parametre *Form_parametre = nullptr;

TForm_parametre::TForm_parametre(QWidget *owner, TSite_Bd &bd)
    : EditorForm(owner, QStringLiteral("Paramétres, Options systéme"), CloseKind::Cancel)
    , m_bd(bd)
{
    dbase::Table *table = &m_bd.Table_parametre;
    addDataset(table);
    auto *notebook = new QTabWidget(this);
    auto *page = new QWidget(notebook);
    notebook->addTab(page, QStringLiteral("&Options systéme"));

    // TP_EDF accepts 1 to 3600 s and is checked only when the form closes, not while the value is
    // typed.
    auto *delay = addNumberField(table, QStringLiteral("TP_EDF"),
                                 {{1, 3600},
                                  BoundedNumberField::Check::OnClose,
                                  QStringLiteral("Défaut superieur à 3600s."),
                                  QStringLiteral("Défaut inférieur à 1s."),
                                  false},
                                 page);
    delay->edit()->setObjectName(QStringLiteral("DBEdit_def_secteur"));
    // The delay text is centred in its edit.
    delay->edit()->setAlignment(Qt::AlignCenter);
    delay->spinButton()->setObjectName(QStringLiteral("CSpinButton1"));
    auto *delayGroup =
        Group(QStringLiteral(" &Tempo. défaut secteur "), page, {delay, Caption(QStringLiteral("1..3600s"), page)},
              Qt::Horizontal, QStringLiteral("Temporisation défaut EDF 0..60 minutes"));

    auto *banner = Named(new DbEdit(table, QStringLiteral("BANNIERE"), page), QStringLiteral("DBEdit_Banniere"));
    // Restricts the banner to the label key set.
    new KeyFilter(KeySet::Label, banner);
    // The banner edit is sized to sixteen W characters, the widest common letter.
    banner->setMinimumWidth(banner->fontMetrics().horizontalAdvance(QLatin1Char('W')) * 16);
    auto *bannerGroup = Group(QStringLiteral(" &Libellé bannière "), page, {banner}, Qt::Vertical,
                              QStringLiteral("Libellé de la bannière d'accueil"));

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(delayGroup);
    layout->addWidget(bannerGroup);
    body()->addWidget(notebook);
}

void TForm_parametre::setUp()
{
    dbase::Table &table = m_bd.Table_parametre;
    table.setDatabaseName(SiteDir);
    table.open();
    // Opening and then editing at once makes the record editable as soon as the form shows.
    table.edit();
}
