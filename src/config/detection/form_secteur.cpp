/*
 * Builds the sector editor on Table_secteur, one record per sector: a title showing SECTEUR, the
 * VAL_SECT choice, the name, eight condition lists C1 to C8, the entry and exit delays, and the
 * record buttons. setUp() points the table at SiteDir, selects the sectors of ModelCode, opens it
 * and leaves it in edit mode. Each navigator move calls EnableConditions(), which settles which
 * condition lists may be used for the record now shown. EnableConditions() reads m_conditions, so
 * it depends on the constructor having filled all eight entries.
 */
#include "config/detection/form_secteur.h"

#include "platform/ui/db_controls.h"
#include "platform/ui/db_navigator.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/spin_button.h"
#include "site/central_models.h"
#include "site/selection_lists.h"
#include "site/site_bd.h"
#include "site/site_state.h"

#include <QGridLayout>

using namespace ui;

TForm_secteur *Form_secteur = nullptr;

TForm_secteur::TForm_secteur(QWidget *owner, TSite_Bd &bd)
    : EditorForm(owner, QStringLiteral("Définition des Secteurs."), CloseKind::Abort)
    , m_bd(bd)
{
    dbase::Query *table = &m_bd.Table_secteur;
    addDataset(table);

    auto *title = Named(AsTitle(new DbText(table, QStringLiteral("SECTEUR"), this)), QStringLiteral("DBText_Secteur"));
    title->setToolTip(QStringLiteral("Secteur en cours de modification."));

    auto *valid = new DbRadioGroup(QStringLiteral(" &Valide Secteur "), {"OUI", "NON"}, {"O", "N"}, table,
                                   QStringLiteral("VAL_SECT"), this, 2);
    valid->setToolTip(QStringLiteral("Valide l'utilisation du groupe"));

    auto *name = Named(new DbEdit(table, QStringLiteral("NOM"), this), QStringLiteral("DBEdit_Nom"));
    new KeyFilter(KeySet::Label, name);
    auto *nameGroup = Group(QStringLiteral(" &Nom "), this, {name}, Qt::Vertical, QStringLiteral("Nom du groupe"));

    auto *conditions =
        Named(new QGroupBox(QStringLiteral(" Co&ndition par Secteur "), this), QStringLiteral("GroupBox_condition"));
    conditions->setToolTip(QStringLiteral("Choix d'une condition par groupe"));
    auto *grid = new QGridLayout(conditions);
    // Lays the eight lists out as two bands of four, each caption on the row above its list; n = 6
    // gives caption row 2, list row 3, column 1.
    for (int n = 1; n <= 8; ++n) {
        auto *list =
            Named(new DbComboBox({"Indifférent", "Marche", "Arrêt"}, table, QStringLiteral("C%1").arg(n), this),
                  QStringLiteral("DBComboBox_C%1").arg(n));
        QLabel *caption = Caption(QStringLiteral("C%1").arg(n), this);
        caption->setBuddy(list);
        grid->addWidget(caption, ((n - 1) / 4) * 2, (n - 1) % 4);
        grid->addWidget(list, ((n - 1) / 4) * 2 + 1, (n - 1) % 4);
        // Kept so that EnableConditions() can switch each list on or off by its sector number.
        m_conditions[n - 1] = list;
    }

    // Builds one delay: a number field bound to `field`, limited to 1..240 and checked when the
    // user leaves it, with its own message for too high and for too low.
    const auto delay = [&](const QString &field, const QString &word, const QString &editName,
                           const QString &spinName) {
        auto *number = addNumberField(table, field,
                                      {{1, 240},
                                       BoundedNumberField::Check::OnLeave,
                                       QStringLiteral("Temporisation %1 > 240s").arg(word),
                                       QStringLiteral("Temporisation %1 < 1s").arg(word)},
                                      this);
        number->edit()->setObjectName(editName);
        // Three characters are enough for the top value, 240.
        number->edit()->limitLength(3);
        number->spinButton()->setObjectName(spinName);
        number->setCaption(QStringLiteral("Temporisation %1").arg(word));
        return Line(this, {Caption(word, this), number});
    };
    auto *delays = Group(QStringLiteral(" &Temporisation de 1..240s "), this,
                         {delay(QStringLiteral("TEMPO_ENT"), QStringLiteral("Entrée"),
                                QStringLiteral("DBEdit_Tempo_Ent"), QStringLiteral("SpinButton_Tempo_Entree")),
                          delay(QStringLiteral("TEMPO_SORT"), QStringLiteral("Sortie"),
                                QStringLiteral("DBEdit_Tempo_Sort"), QStringLiteral("CSpinButton_Tempo_Sortie"))},
                         Qt::Horizontal);

    DbNavigator *navigator = addNavigator(table, this);
    navigator->setButtonNames(QStringLiteral("SpeedButton_"));
    // Each move passes an int that EnableConditions() uses as the record number of the sector now
    // shown.
    connect(navigator, &DbNavigator::moved, this, &TForm_secteur::EnableConditions);

    body()->addWidget(title);
    body()->addWidget(Line(this, {valid, nameGroup}));
    body()->addWidget(conditions);
    body()->addWidget(delays);
    body()->addWidget(Line(this, {Caption(QStringLiteral("Choix d'un secteur."), this), navigator}, Qt::Vertical));
}

void TForm_secteur::setUp()
{
    dbase::Query &table = m_bd.Table_secteur;
    table.setDatabaseName(SiteDir);
    table.setSql(SecteurSelection(ModelCode));
    table.open();
    // Edit mode lets the bound controls write into the record without a separate edit step.
    table.edit();
    // Treats the freshly opened table as being on its first record, so the first sector has no
    // condition on itself.
    EnableConditions(1);
}

void TForm_secteur::EnableConditions(int recNo)
{
    // C1 to C4 are always enabled; C5 to C8 are enabled only when IsLargeModel(ModelCode) holds.
    for (int n = 1; n <= 8; ++n)
        m_conditions[n - 1]->setEnabled(n <= 4 || IsLargeModel(ModelCode));
    // The record's own condition is then disabled: on record 3, C3 is greyed out. A number outside
    // 1 to 8 disables none.
    if (recNo >= 1 && recNo <= 8)
        m_conditions[recNo - 1]->setEnabled(false);
}
