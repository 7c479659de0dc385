/*
 * Edits the printer settings held in Table_imprime. The constructor binds radio groups for VALIDE,
 * BUZZER and FORMAT, and a spin-only field for INTERLIG, all inside one panel. setUp points the
 * table at the site directory, opens it and starts editing. CloseKind::Abort is passed to
 * EditorForm, which decides what closing does.
 */
#include "config/detection/form_imprime.h"

#include "platform/ui/db_controls.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/spin_button.h"
#include "site/site_bd.h"
#include "site/site_state.h"

#include <QVBoxLayout>

using namespace ui;

TForm_imprime *Form_imprime = nullptr;

TForm_imprime::TForm_imprime(QWidget *owner, TSite_Bd &bd)
    : EditorForm(owner, QStringLiteral("Imprimante."), CloseKind::Abort)
    , m_bd(bd)
{
    dbase::Table *table = &m_bd.Table_imprime;
    addDataset(table);
    auto *panel = Named(new QWidget(this), QStringLiteral("Panel_imp"));

    // VALIDE and BUZZER each store O or N for OUI or NON.
    auto *valid = Named(new DbRadioGroup(QStringLiteral(" &Valide "), {"OUI", "NON"}, {"O", "N"}, table,
                                         QStringLiteral("VALIDE"), panel),
                        QStringLiteral("DBRadioGroup_Valide"));
    auto *buzzer = Named(new DbRadioGroup(QStringLiteral(" &Buzzer "), {"OUI", "NON"}, {"O", "N"}, table,
                                          QStringLiteral("BUZZER"), panel),
                         QStringLiteral("DBRadioGroup_Buzzer"));
    // Only the spin button changes the spacing, so it cannot leave 1..9.
    auto *spacing = addNumberField(table, QStringLiteral("INTERLIG"),
                                   {{1, 9}, BoundedNumberField::Check::None, {}, {}, false}, panel);
    spacing->edit()->setObjectName(QStringLiteral("DBEdit_Interligne"));
    // Together with the focus policy below, the edit can be neither typed into nor reached by Tab.
    spacing->edit()->setReadOnly(true);
    spacing->edit()->setFocusPolicy(Qt::NoFocus);
    spacing->spinButton()->setObjectName(QStringLiteral("CSpinButton_Interligne"));
    // FORMAT stores 4 for 40 columns and 8 for 80 columns.
    auto *format = Named(new DbRadioGroup(QStringLiteral(" &Format "), {"40 Colonnes", "80 Colonnes"}, {"4", "8"},
                                          table, QStringLiteral("FORMAT"), panel),
                         QStringLiteral("DBRadioGroup_Format"));

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // The first row holds the in-use and buzzer choices. The second holds the spacing group and
    // the format.
    layout->addWidget(Line(panel, {valid, buzzer}));
    layout->addWidget(Line(panel, {Group(QStringLiteral(" &Interligne "), panel, {spacing}), format}));
    body()->addWidget(panel);
}

void TForm_imprime::setUp()
{
    dbase::Table &table = m_bd.Table_imprime;
    table.setDatabaseName(SiteDir);
    table.open();
    // edit follows open at once, so the record is editable as soon as the form shows.
    table.edit();
}
