/*
 * Builds the editor of the central's clocks on ScheduleForm with ON and OFF steps. The constructor
 * places the HORLOGE title in its own panel, then the in-force radio group beside the inherited
 * step grid, then the navigator. setUpRecords only opens Table_horloge from the site directory: it
 * sets no selection and does not call edit.
 */
#include "config/detection/form_horloge.h"

#include "platform/ui/db_controls.h"
#include "platform/ui/form_layout.h"
#include "site/site_state.h"

using namespace ui;

TForm_horloge *Form_horloge = nullptr;

TForm_horloge::TForm_horloge(QWidget *owner, TSite_Bd &bd)
    : ScheduleForm(owner, QStringLiteral("Horloges"), bd.Table_horloge,
                   {QStringLiteral("Cycles horaires:"),
                    QStringLiteral("Actions."),
                    {QStringLiteral("ON"), QStringLiteral("OFF")},
                    QStringLiteral("Confirmer l'effacement des cycles horaires ?"),
                    QStringLiteral("Choix d'une horloge."),
                    ButtonsAfterSetUp::AllEnabled})
    , m_bd(bd)
{
    dbase::Table *table = &m_bd.Table_horloge;

    // The title gets its own panel with zero margins so it sits flush with the body's other rows.
    auto *panel = Named(new QWidget(this), QStringLiteral("Panel_horloge"));
    auto *title = Named(AsTitle(new DbText(table, QStringLiteral("HORLOGE"), panel)), QStringLiteral("DBText_horloge"));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(title);

    // VAL_HOR holds O or N for OUI or NON, laid out in two columns.
    auto *inForce =
        Named(new DbRadioGroup(QStringLiteral(" &Valide horloge "), {QStringLiteral("OUI"), QStringLiteral("NON")},
                               {QStringLiteral("O"), QStringLiteral("N")}, table, QStringLiteral("VAL_HOR"), this, 2),
              QStringLiteral("DBRadioGroup_Val_Horl"));
    setAnchor(inForce);

    QWidget *left = Line(this, {inForce}, Qt::Vertical);
    // The stretch holds the radio group at the top of the column next to the taller step grid.
    qobject_cast<QBoxLayout *>(left->layout())->addStretch();

    body()->addWidget(panel);
    body()->addWidget(Line(this, {left, createSteps()}));
    body()->addWidget(navigation());
}

// The table stays in browse state: the user's first change edits the record.
void TForm_horloge::setUpRecords()
{
    dbase::Table &table = m_bd.Table_horloge;
    // The directory must be set before open so the table is read from the current site.
    table.setDatabaseName(SiteDir);
    table.open();
}
