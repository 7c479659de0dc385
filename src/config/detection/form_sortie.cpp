/*
 * Lists the outputs of Table_sortie in a grid and edits the selected one in the zone below it. The
 * zone holds the function list, mode, time, polarity, sector ticks and eight condition lists.
 * setUp() selects the outputs of the open site's output blocks and resets the zone to its
 * defaults. It also gives the grid one S and one C column per sector of the model, then opens the
 * table. loadZone() copies a row into the zone and storeZone() writes it back column by column;
 * showTimeForMode() shows the time only in timed mode.
 */
#include "config/detection/form_sortie.h"

#include "config/detection/sector_checks.h"
#include "platform/ui/choice_group.h"
#include "platform/ui/dataset_grid_model.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/spin_edit.h"
#include "platform/ui/whole_number.h"
#include "site/central_models.h"
#include "site/site_state.h"

#include <QComboBox>
#include <QGridLayout>

using namespace ui;

TForm_sortie *Form_sortie = nullptr;

namespace {

// The mode words serve as both the labels and the stored codes, so MODE holds the word itself.
const QStringList Modes = {"Asservie", "Mémorisée", "Temporisée"};
const QString TimedMode = QStringLiteral("Temporisée");
const QStringList Conditions = {"Indifférent", "Marche", "Arrêt"};
// Bounds of the time spin box; setUp() also uses the lower bound as the default time.
const NumberRange TimeRange{1, 240};

// For a model with 4 sectors, this gives SORT, FONCTION, MODE, TEMP, ETAT, S1 to S4 and then C1 to
// C4: 13 columns.
QStringList gridColumns(int modelCode)
{
    const int sectors = LimitsOfModel(modelCode).sectors;
    QStringList columns = {"SORT", "FONCTION", "MODE", "TEMP", "ETAT"};
    for (const char *series : {"S", "C"}) {
        for (int sector = 1; sector <= sectors; ++sector)
            columns << QStringLiteral("%1%2").arg(QLatin1String(series)).arg(sector);
    }
    return columns;
}

QString conditionColumn(int sector)
{
    return QStringLiteral("C%1").arg(sector);
}

// "I" is Indifférent and "M" Marche; anything else shows as Arrêt.
int conditionIndex(const QString &stored)
{
    if (stored == QLatin1String("I"))
        return 0;
    if (stored == QLatin1String("M"))
        return 1;
    return 2;
}

} // namespace

// Built once, on the first call, and shared by every later call.
const QStringList &TForm_sortie::Functions()
{
    static const QStringList functions = {
        "01 ARRET",        "02 TEMPO E/S",    "03 TEMPO SORTIE", "04 TEMPO ENTREE", "05 MARCHE TOTALE",
        "06 MARCHE PART.", "07 ALARME",       "08 MEM. ALARME",  "09 CONTROLE",     "10 SIRENE EXT.",
        "11 SIRENE INT.",  "12 TEST SIRENE",  "13 M.CONTROLEUR", "14 A.CONTROLEUR", "15 L.CONTROLEUR",
        "16 EXCLUSION",    "17 RAZ DETECT.",  "18 HORL ARMEMEN", "19 DEF. ARMEMEM", "20 ALARM 24/24H",
        "21 ECOUTE",       "22 PANIQUE",      "23 AGRESSION",    "24 CODE S.CONTR", "25 INCENDIE",
        "26 RAZ INCENDIE", "27 PRE-INCENDIE", "28 CARILLON",     "29 ANTIMASQUE",   "30 EDC BARRIERE",
        "31 CODE VALIDE",  "32 TECHNIQUE",    "33 PRES. SECT.",  "34 DEFAUT RTC",   "35 DEFAUT GSM",
        "36 ACCES DISTAN", "37 ENREGISTREM.", "38 FAUX CODE",    "39 EXCLUSION AS", "40 AUTOSURVEIL.",
        "41 ALIM. BASSE",  "42 DEF. SYSTEME", "43 INUTILISEE"};
    return functions;
}

TForm_sortie::TForm_sortie(QWidget *owner, TSite_Bd &bd)
    : GridEditForm(owner, QStringLiteral("Définition des sorties"), &bd.Table_sortie,
                   {QStringLiteral("DBGrid_sortie"), {}, QStringLiteral("Button_modifier"), {}, {}})
    , m_bd(bd)
{
    QWidget *zone = this->zone();
    m_function = Named(new QComboBox(zone), QStringLiteral("ComboBox_fonction"));
    m_function->addItems(Functions());
    m_mode = Named(new ChoiceGroup(QStringLiteral(" &Modes "), Modes, Modes, zone), QStringLiteral("RadioGroup_mode"));
    m_time = Named(new SpinEdit(zone), QStringLiteral("SpinEdit_temp"));
    m_time->setMinimum(TimeRange.min);
    m_time->setMaximum(TimeRange.max);
    // Wide enough for four digits plus 30 pixels.
    m_time->setMinimumWidth(m_time->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 30);
    m_polarity =
        Named(new ChoiceGroup(QStringLiteral(" &Etat sortie "), {"Positive", "Négative"}, {"POS", "NEG"}, zone),
              QStringLiteral("RadioGroup_etat"));
    m_sectors = Named(new SectorChecks(QStringLiteral(" &Secteur "), zone), QStringLiteral("GroupBox_secteur"));

    auto *conditions =
        Named(new QGroupBox(QStringLiteral(" Co&ndition par Secteur "), zone), QStringLiteral("GroupBox_condition"));
    auto *conditionGrid = new QGridLayout(conditions);
    for (int sector = 1; sector <= 8; ++sector) {
        auto *list = Named(new QComboBox(conditions), QStringLiteral("ComboBox_C%1").arg(sector));
        list->addItems(Conditions);
        // Same banding as the sector form: sector 7 puts its caption on row 2 and its list on row
        // 3, column 2.
        const int row = ((sector - 1) / 4) * 2;
        QLabel *caption = Caption(conditionColumn(sector), conditions);
        caption->setBuddy(list);
        conditionGrid->addWidget(caption, row, (sector - 1) % 4);
        conditionGrid->addWidget(list, row + 1, (sector - 1) % 4);
        m_conditions[sector - 1] = list;
    }
    // Switching the mode shows or hides the time at once.
    connect(m_mode, &ChoiceGroup::chosen, this, &TForm_sortie::showTimeForMode);

    auto *layout = new QGridLayout(zone);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Group(QStringLiteral(" &Fonctions "), zone, {m_function}), 0, 0);
    layout->addWidget(Line(zone, {m_mode, m_time}), 1, 0);
    layout->addWidget(m_polarity, 2, 0);
    layout->addWidget(m_sectors, 0, 1);
    layout->addWidget(conditions, 1, 1, 2, 1);
}

void TForm_sortie::setUp()
{
    const SelectionLists lists = ReadOpenSiteSelection(m_bd);
    dbase::Query &outputs = m_bd.Table_sortie;
    outputs.setDatabaseName(SiteDir);
    outputs.setSql(SortieSelection(lists.outputBlocks));

    // Defaults for a fresh zone: the first function, Asservie, a time of 1, positive polarity,
    // every sector ticked and every condition Indifférent.
    m_function->setCurrentIndex(0);
    m_mode->setIndex(0);
    m_time->setText(QString::number(TimeRange.min));
    m_polarity->setCode(QStringLiteral("POS"));
    m_sectors->setAllTicked(true);
    for (QComboBox *list : m_conditions)
        list->setCurrentIndex(0);
    // With Asservie chosen, this hides the time.
    showTimeForMode();

    m_sectors->enableForModel(ModelCode);
    // Only C5 to C8 depend on the model here; C1 to C4 keep the enabled state they already have.
    for (int sector = 5; sector <= 8; ++sector)
        m_conditions[sector - 1]->setEnabled(IsLargeModel(ModelCode));

    // The columns are set before the table opens, so the grid is built from the model's sector
    // count.
    grid()->gridModel()->setColumns(gridColumns(ModelCode));
    grid()->gridModel()->setRightAligned(QStringLiteral("TEMP"));
    outputs.open();
    showRows();
}

void TForm_sortie::showTimeForMode()
{
    m_time->setVisible(m_mode->code() == TimedMode);
}

void TForm_sortie::loadZone(dbase::Dataset &row)
{
    SelectItemText(m_function, ColumnText(row, QStringLiteral("FONCTION")));
    m_mode->setCode(ColumnText(row, QStringLiteral("MODE")));
    // The time's visibility follows the loaded mode before its value is filled in.
    showTimeForMode();
    m_time->setText(ColumnText(row, QStringLiteral("TEMP")));
    // Any ETAT other than POS, empty included, loads as NEG.
    m_polarity->setCode(ColumnText(row, QStringLiteral("ETAT")) == QLatin1String("POS") ? QStringLiteral("POS")
                                                                                        : QStringLiteral("NEG"));
    m_sectors->load(row);
    for (int sector = 1; sector <= 8; ++sector)
        m_conditions[sector - 1]->setCurrentIndex(conditionIndex(ColumnText(row, conditionColumn(sector))));
}

void TForm_sortie::storeZone(dbase::Dataset &row)
{
    StoreChosen(row, QStringLiteral("FONCTION"), m_function->currentText());
    StoreChosen(row, QStringLiteral("MODE"), m_mode->code());
    // Takes the spin box's committed text, not text still being typed.
    StoreChosen(row, QStringLiteral("TEMP"), m_time->committedText());
    StoreChosen(row, QStringLiteral("ETAT"), m_polarity->code());
    m_sectors->store(row);
    for (int sector = 1; sector <= 8; ++sector)
        row.fieldByName(conditionColumn(sector)).setAsString(m_conditions[sector - 1]->currentText().left(1));
}
