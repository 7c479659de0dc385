/*
 * Builds the family editor on top of ScheduleForm. The constructor lays out data-bound controls
 * beside the inherited step grid and navigator: name, rights, arming restriction, sector choice,
 * sectors and time-restriction mode. setUpRecords later selects the rows for the current model and
 * puts the table in edit state. The model code decides what is offered: for model 4 the
 * time-restriction group and the steps are disabled and the timed-arming entry leaves the
 * restriction list. Every control shares the one Table_famille query of the site database passed
 * in.
 */
#include "config/detection/form_famille.h"

#include "config/detection/sector_boxes.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/form_layout.h"
#include "site/selection_lists.h"
#include "site/site_state.h"

using namespace ui;

TForm_famille *Form_famille = nullptr;

namespace {

// The model whose central has no time restrictions and no timed arming.
constexpr int ModelWithoutTimeRestrictions = 4;

// This text is the restriction list's fourth item, and setUpRecords finds it by this text to
// remove it, so the literal in the list and this constant must stay equal.
const QString TimedArming = QStringLiteral("A.temp");

} // namespace

TForm_famille::TForm_famille(QWidget *owner, TSite_Bd &bd)
    : ScheduleForm(owner, QStringLiteral("Définition des familles"), bd.Table_famille,
                   {QStringLiteral("Restrictions horaires:"),
                    QStringLiteral("Validation."),
                    {QStringLiteral("OUI"), QStringLiteral("NON")},
                    QStringLiteral("Confirmer l'effacement des restrictions horaires ?"),
                    QStringLiteral("Choix d'une famille."),
                    ButtonsAfterSetUp::AllEnabled})
    , m_bd(bd)
{
    dbase::Query *table = &m_bd.Table_famille;

    // Shows the FAMILLE field as a read-only title above the editable fields.
    auto *title = Named(AsTitle(new DbText(table, QStringLiteral("FAMILLE"), this)), QStringLiteral("DBText1"));

    auto *name = Named(new DbEdit(table, QStringLiteral("NOM"), this), QStringLiteral("DBEdit_Nom"));
    // Restricts the keys typed into the name to the label key set.
    new KeyFilter(KeySet::Label, name);
    setAnchor(name);

    auto *rights = Named(new DbComboBox({QStringLiteral("Aucun"), QStringLiteral("Armement"),
                                         QStringLiteral("Consultation"), QStringLiteral("Modification")},
                                        table, QStringLiteral("DROIT"), this),
                         QStringLiteral("DBComboBox_Droits"));
    m_restriction =
        Named(new DbComboBox({QStringLiteral("M/A"), QStringLiteral("Marche"), QStringLiteral("Arrêt"), TimedArming},
                             table, QStringLiteral("REST_MES"), this),
              QStringLiteral("DBComboBox_Restrict"));
    // Stores O or N in CHOIX_SECT for OUI or NON, shown in two columns.
    auto *chooseSectors = Named(
        new DbRadioGroup(QStringLiteral(" &Choix des Secteurs "), {QStringLiteral("OUI"), QStringLiteral("NON")},
                         {QStringLiteral("O"), QStringLiteral("N")}, table, QStringLiteral("CHOIX_SECT"), this, 2),
        QStringLiteral("DBRadioGroup_Ch_Sect"));
    m_sectors = new SectorBoxes(QStringLiteral(" &Secteurs "), table, this, QStringLiteral("DBCheckBox_S"));
    // The four modes are stored in VAL_HORL as N, O, P and Q in list order: for example BADGE -
    // CODE is saved as Q and NON as N.
    m_timeRestriction =
        Named(new DbRadioGroup(QStringLiteral(" Restriction  &horaires "),
                               {QStringLiteral("NON"), QStringLiteral("BADGE"), QStringLiteral("CODE"),
                                QStringLiteral("BADGE - CODE")},
                               {QStringLiteral("N"), QStringLiteral("O"), QStringLiteral("P"), QStringLiteral("Q")},
                               table, QStringLiteral("VAL_HORL"), this, 2),
              QStringLiteral("DBRadioGroup_Restrict"));

    QWidget *left =
        Line(this,
             {Group(QStringLiteral(" &Nom "), this, {name}), Group(QStringLiteral(" &Droits "), this, {rights}),
              Group(QStringLiteral(" &Restriction M.E.S "), this, {m_restriction}), chooseSectors, m_sectors,
              m_timeRestriction},
             Qt::Vertical);
    // The stretch keeps the left column's groups packed at the top instead of spread over the
    // height of the step grid beside them.
    qobject_cast<QBoxLayout *>(left->layout())->addStretch();

    body()->addWidget(title);
    body()->addWidget(Line(this, {left, createSteps()}));
    body()->addWidget(navigation());
}

void TForm_famille::setUpRecords()
{
    dbase::Query &table = m_bd.Table_famille;
    table.setDatabaseName(SiteDir);
    table.setSql(FamilleSelection(ModelCode));
    // Example: ModelCode 4 gives false, which disables the time-restriction group and the steps.
    // Any other model gives true and leaves both enabled.
    const bool timeRestrictions = ModelCode != ModelWithoutTimeRestrictions;
    m_timeRestriction->setEnabled(timeRestrictions);
    enableSteps(timeRestrictions);
    // Before the first record shows: a family holding the timed arming then
    // shows no choice.
    if (!timeRestrictions)
        m_restriction->removeItem(m_restriction->findText(TimedArming));
    // The SQL is set and the list trimmed before the table opens. edit then puts the current
    // record in edit state so the bound controls write into it directly.
    table.open();
    table.edit();
    // The sector boxes follow the model code once the records are open.
    m_sectors->enableForModel(ModelCode);
}
