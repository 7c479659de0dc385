/*
 * Builds the keypad form. A single panel holds the controls bound to the keypad query, which are a
 * title, three OUI/NON groups, sector boxes and a navigator. The panel starts disabled. setUp
 * reads the open site's selection lists and hands the keypad list to OpenDeclaredDevices, which
 * enables the panel and opens the query only when keypads are declared. The sector boxes are then
 * limited to the model's sectors.
 */
#include "config/detection/form_clavier.h"

#include "config/detection/declared_devices.h"
#include "config/detection/sector_boxes.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_navigator.h"
#include "platform/ui/form_layout.h"
#include "site/selection_lists.h"
#include "site/site_bd.h"
#include "site/site_state.h"

#include <QVBoxLayout>

using namespace ui;

TForm_clavier *Form_clavier = nullptr;

TForm_clavier::TForm_clavier(QWidget *owner, TSite_Bd &bd)
    : EditorForm(owner, QStringLiteral("Détail des claviers."), CloseKind::Abort)
    , m_bd(bd)
    , m_panel(Named(new QWidget(this), QStringLiteral("Panel_clavier")))
{
    dbase::Query *table = &m_bd.Table_clavier;
    addDataset(table);

    auto *title = Named(AsTitle(new DbText(table, QStringLiteral("CLAVIER"), m_panel)), QStringLiteral("DBText1"));
    title->setToolTip(QStringLiteral("Clavier en cours de modification."));
    const auto yesNo = [&](const QString &caption, const QString &field, const QString &name, const QString &hint) {
        // Unlike the other forms, these columns store the words "OUI"/"NON" themselves.
        auto *group = Named(new DbRadioGroup(caption, {"OUI", "NON"}, {"OUI", "NON"}, table, field, m_panel), name);
        group->setToolTip(hint);
        return group;
    };
    auto *buzzer = yesNo(QStringLiteral(" &Buzzer "), QStringLiteral("BUZZER"), QStringLiteral("DBRadioGroup1"),
                         QStringLiteral("Active ou désactive le buzzer de clavier"));
    auto *lighting = yesNo(QStringLiteral(" &Eclairage "), QStringLiteral("ECLAIRAGE"), QStringLiteral("DBRadioGroup2"),
                           QStringLiteral("Active ou désactive l'éclairage permanent"));
    lighting->setEnabled(false); // shown, never edited here
    auto *display = yesNo(QStringLiteral(" &Aff. Secteurs "), QStringLiteral("AFFICH"), QStringLiteral("DBRadioGroup3"),
                          QStringLiteral("Affiche état des Secteur sur le clavier"));
    m_sectors = new SectorBoxes(QStringLiteral(" &Secteurs "), table, m_panel);
    m_sectors->setToolTip(QStringLiteral("Appartenance du clavier à un ou plusieurs secteurs"));
    // The navigator walks the declared keypads one by one.
    DbNavigator *navigator = Named(addNavigator(table, m_panel), QStringLiteral("DBNavigator1"));

    auto *panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(title);
    panel->addWidget(Line(m_panel, {buzzer, lighting, display}));
    panel->addWidget(m_sectors);
    panel->addWidget(Line(m_panel, {Caption(QStringLiteral("Choix d'un clavier."), m_panel), navigator}, Qt::Vertical));
    // Stays disabled until OpenDeclaredDevices finds at least one declared keypad.
    m_panel->setEnabled(false);
    body()->addWidget(m_panel);
}

void TForm_clavier::setUp()
{
    const SelectionLists lists = ReadOpenSiteSelection(m_bd);
    // The same list both decides whether to open and builds the statement that selects those
    // keypads.
    OpenDeclaredDevices(m_bd.Table_clavier, lists.keypads, ClavierSelection(lists.keypads), m_panel);
    // Runs whether or not keypads are declared, so the boxes always match the current model.
    m_sectors->enableForModel(ModelCode);
}
