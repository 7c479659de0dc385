/*
 * Edits the automatic arming of sectors through ScheduleForm, with Marche and Arrêt steps. The
 * constructor binds to the Table_mesauto query the in-force and forced-arming radio groups and two
 * minute fields, the warning and the deferral. setUpRecords selects the rows for the current model
 * and opens them in edit state. ButtonsAfterSetUp::ByPosition is passed here, where the clock and
 * family forms pass AllEnabled; its effect is decided by ScheduleForm.
 */
#include "config/detection/form_mesauto.h"

#include "platform/ui/db_controls.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/spin_button.h"
#include "site/selection_lists.h"
#include "site/site_state.h"

using namespace ui;

TForm_mesauto *Form_mesauto = nullptr;

TForm_mesauto::TForm_mesauto(QWidget *owner, TSite_Bd &bd)
    : ScheduleForm(owner, QStringLiteral("Définition Mise en service automatique."), bd.Table_mesauto,
                   {QStringLiteral("Cycles horaires:"),
                    QStringLiteral("Actions."),
                    {QStringLiteral("Marche"), QStringLiteral("Arrêt")},
                    QStringLiteral("Confirmer l'effacement des cycles horaires ?"),
                    QStringLiteral("Choix d'un secteur."),
                    ButtonsAfterSetUp::ByPosition})
    , m_bd(bd)
{
    dbase::Query *table = &m_bd.Table_mesauto;

    auto *title = Named(AsTitle(new DbText(table, QStringLiteral("MES_HOR"), this)), QStringLiteral("DBText_MES"));

    // Both radio groups share these labels and stored codes: OUI saves O and NON saves N.
    const QStringList yesNo{QStringLiteral("OUI"), QStringLiteral("NON")};
    const QStringList yesNoCodes{QStringLiteral("O"), QStringLiteral("N")};
    auto *inForce = Named(new DbRadioGroup(QStringLiteral(" &Valide horloge "), yesNo, yesNoCodes, table,
                                           QStringLiteral("VAL_HOR"), this, 2),
                          QStringLiteral("DBRadioGroup_Val_Horl"));
    setAnchor(inForce);
    auto *forced = Named(new DbRadioGroup(QStringLiteral(" Armement &forçé "), yesNo, yesNoCodes, table,
                                          QStringLiteral("MES_FORC"), this, 2),
                         QStringLiteral("DBRadioGroup1"));

    // Digits only, checked at both bounds when the focus leaves the edit,
    // before a move and before the form closes.
    const auto minutes = [&](const QString &group, const QString &field, int max, const QString &word,
                             const QString &editName, const QString &spinName) {
        // The range is 1 to max, and the two messages are built from the word and max. For
        // example, word Préavis with max 60 gives "Préavis superieur à 60 minutes." and "Préavis
        // inférieur à 1 minute.".
        auto *number = addNumberField(table, field,
                                      {{1, max},
                                       BoundedNumberField::Check::OnLeave,
                                       QStringLiteral("%1 superieur à %2 minutes.").arg(word).arg(max),
                                       QStringLiteral("%1 inférieur à 1 minute.").arg(word)},
                                      this);
        number->edit()->setObjectName(editName);
        // Two characters hold both maxima, 60 and 90.
        number->edit()->limitLength(2);
        number->edit()->restrictToDigits();
        number->spinButton()->setObjectName(spinName);
        // The caption repeats the range: with max 90 it reads "1..90 minutes max".
        return Group(group, this, {number, Caption(QStringLiteral("1..%1 minutes max").arg(max), this)},
                     Qt::Horizontal);
    };
    // The arming warning accepts 1 to 60 minutes.
    auto *warning =
        minutes(QStringLiteral(" &Préavis armement "), QStringLiteral("PREAVIS"), 60, QStringLiteral("Préavis"),
                QStringLiteral("DBEdit_Preavert"), QStringLiteral("SpinButton_Preavert"));
    // The deferred arming accepts 1 to 90 minutes.
    auto *deferral =
        minutes(QStringLiteral(" Ar&mement différé "), QStringLiteral("DIFFERE"), 90, QStringLiteral("Différé"),
                QStringLiteral("DBEdit_differe"), QStringLiteral("SpinButton_differe"));

    QWidget *left = Line(this, {inForce, forced, warning, deferral}, Qt::Vertical);
    qobject_cast<QBoxLayout *>(left->layout())->addStretch();

    body()->addWidget(title);
    body()->addWidget(Line(this, {left, createSteps()}));
    body()->addWidget(navigation());
}

void TForm_mesauto::setUpRecords()
{
    dbase::Query &table = m_bd.Table_mesauto;
    table.setDatabaseName(SiteDir);
    // The selection depends on ModelCode and must be set before open for the right sectors to
    // load.
    table.setSql(MesautoSelection(ModelCode));
    table.open();
    // edit puts the current record in edit state, so the bound controls change it directly.
    table.edit();
}
