/*
 * Edits the central's inputs through the grid-and-zone cycle of GridEditForm. setUp reads the open
 * site row for the input modules and firmware version. It builds the statements for the input
 * query and the label query from the modules, resets the zone's controls, fits them and the grid
 * columns to the model, and then opens the inputs. loadZone and storeZone map each column to its
 * control. storeOnClose writes every input's label into the label table in one batch when the form
 * closes, and only if the inputs were opened.
 */
#include "config/detection/form_entree.h"

#include "config/detection/input_labels.h"
#include "config/detection/sector_checks.h"
#include "platform/dbase/dataset.h"
#include "platform/ui/choice_group.h"
#include "platform/ui/dataset_grid_model.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/key_filter.h"
#include "platform/ui/spin_edit.h"
#include "site/central_models.h"
#include "site/site_state.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QScopeGuard>

using namespace ui;

TForm_Entree *Form_Entree = nullptr;

namespace {

// The firmware versions whose inputs have a supervision zone.
const QStringList SupervisionZoneVersions = {"204/xxx", "205/xxx", "206/xxx", "305/xxx", "306/xxx", "307/xxx"};

const QStringList YesNo = {"OUI", "NON"};
const QStringList YesNoFlags = {"O", "N"};
const QStringList WiringCodes = {"EF", "EO", "NF", "NO"};

QStringList gridColumns(int modelCode)
{
    // Nine fixed columns, then one per sector, then ZS: a model with 4 sectors gives 14 columns,
    // S1 to S4 among them.
    QStringList columns = {"ENT", "FONCTION", "DESCRIPTIF", "CARIL", "EXCL", "PART", "SP", "ETAT", "RET"};
    for (int sector = 1; sector <= LimitsOfModel(modelCode).sectors; ++sector)
        columns << QStringLiteral("S%1").arg(sector);
    return columns << QStringLiteral("ZS");
}

SpinEdit *numberEdit(const QString &name, int min, int max, QWidget *parent)
{
    auto *spin = Named(new SpinEdit(parent), name);
    spin->setMinimum(min);
    spin->setMaximum(max);
    spin->setEnterRefused(true);
    // Five digits of width plus 30 pixels more.
    spin->setMinimumWidth(spin->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 30);
    return spin;
}

// An "OUI"/"NON" group: "O" shows OUI, anything else NON.
void showFlag(ChoiceGroup *group, const QString &stored)
{
    group->setIndex(stored == QLatin1String("O") ? 0 : 1);
}

} // namespace

const QStringList &TForm_Entree::Functions()
{
    // The stored FONCTION is this exact text; loadZone finds the item by it.
    static const QStringList functions = {"01 IMMEDIATE",     "02 TEMPORISEE",   "03 MIXTE",         "04 24/24H",
                                          "05 PANIQUE",       "06 AGRESSION",    "07 AUTOSURVEIL.",  "08 CLE M/A",
                                          "09 CLE MARCHE",    "10 CLE ARRET",    "11 CLE IMPULSION", "12 ANTIMASQUE",
                                          "13 EDC BARRIERES", "14 DEFAUT SECT.", "15 INCENDIE",      "16 TECHNIQUE",
                                          "17 ENREGISTRE.",   "18 EXCLUSION",    "19 INUTILISEE"};
    return functions;
}

TForm_Entree::TForm_Entree(QWidget *owner, TSite_Bd &bd)
    : GridEditForm(owner, QStringLiteral("Définition des entrées"), &bd.Table_entree,
                   {QStringLiteral("DBGrid_entree"), {}, QStringLiteral("Button_modifier"), {}, {}})
    , m_bd(bd)
{
    QWidget *zone = this->zone();
    m_function = Named(new QComboBox(zone), QStringLiteral("Combo_fonction"));
    m_function->addItems(Functions());
    m_label = Named(new QLineEdit(zone), QStringLiteral("Edit_descriptif"));
    m_label->setMaxLength(16);
    new KeyFilter(KeySet::Label, m_label);
    m_label->setMinimumWidth(m_label->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMMMMMM")));

    m_chime = Named(new ChoiceGroup(QStringLiteral(" Ca&rillon "), YesNo, YesNoFlags, zone, 2),
                    QStringLiteral("Radio_carillon"));
    m_exclusion = Named(new ChoiceGroup(QStringLiteral(" E&xclusion "), YesNo, YesNoFlags, zone, 2),
                        QStringLiteral("Radio_exclusion"));
    m_partial = Named(new ChoiceGroup(QStringLiteral(" &Partielle "), YesNo, YesNoFlags, zone, 2),
                      QStringLiteral("Radio_partielle"));
    m_wiring = Named(new ChoiceGroup(QStringLiteral(" E&tat de l'entrée "),
                                     {"Equilibrée Fermée", "Equilibrée Ouverte", "Normal. Fermée", "Normal. Ouverte"},
                                     WiringCodes, zone, 2),
                     QStringLiteral("Radio_etat"));

    m_mainSector = numberEdit(QStringLiteral("SpinEdit_secteur_P"), 1, 8, zone);
    m_delay = numberEdit(QStringLiteral("SpinEdit_retard"), 1, 3600, zone);
    m_supervision = numberEdit(QStringLiteral("SpinEdit_ecoute"), 0, 60, zone);
    m_keySectors = Named(new SectorChecks(QStringLiteral("Sect. C&lé "), zone), QStringLiteral("GroupBox_cle"));

    auto *layout = new QGridLayout(zone);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Group(QStringLiteral(" &Fonctions "), zone, {m_function}), 0, 0);
    layout->addWidget(Group(QStringLiteral(" &Descriptif "), zone, {m_label}), 0, 1);
    layout->addWidget(Group(QStringLiteral(" &Secteur principal "), zone, {m_mainSector}), 0, 2);
    layout->addWidget(Line(zone, {m_chime, m_exclusion, m_partial}), 1, 0, 1, 2);
    layout->addWidget(m_keySectors, 1, 2);
    layout->addWidget(m_wiring, 2, 0);
    layout->addWidget(Group(QStringLiteral(" &Retard "), zone,
                            {m_delay, Caption(QStringLiteral("Valeur de 1..3600s"), zone)}, Qt::Horizontal),
                      2, 1);
    layout->addWidget(Group(QStringLiteral(" &Zone surveillance "), zone,
                            {m_supervision, Caption(QStringLiteral("Valeur de 0..60"), zone)}, Qt::Horizontal),
                      2, 2);
}

void TForm_Entree::setUp()
{
    dbase::Query &site = m_bd.Query_site;
    OpenSiteRow(site);
    // The site row is closed on every way out of setUp, exceptions included.
    const auto closeRow = qScopeGuard([&] { site.close(); });
    // Both statements below select only the inputs of these modules.
    m_inputModules = BuildSelectionLists(RowReader(site)).inputModules;
    const QString version = RowReader(site)(QStringLiteral("VERSION"));

    dbase::Query &inputs = m_bd.Table_entree;
    inputs.setDatabaseName(SiteDir);
    inputs.setSql(EntreeSelection(m_inputModules));
    m_bd.Table_CodEnt.setDatabaseName(SiteDir);
    // The label query only gets its statement here; storeOnClose opens it.
    m_bd.Table_CodEnt.setSql(CodEntSelection(m_inputModules));

    m_function->setCurrentIndex(0);
    m_label->clear();
    // Defaults shown until a row is loaded.
    m_delay->setText(QStringLiteral("600"));
    m_supervision->setText(QStringLiteral("0"));
    m_chime->setCode(QStringLiteral("N"));
    m_exclusion->setCode(QStringLiteral("O"));
    m_partial->setCode(QStringLiteral("O"));
    m_mainSector->setText(QStringLiteral("1"));
    m_wiring->setCode(QStringLiteral("EF"));
    m_keySectors->setAllTicked(false);

    // The range 1 to 8 set in the constructor shrinks to the model's sector count.
    m_mainSector->setMaximum(LimitsOfModel(ModelCode).sectors);
    m_keySectors->enableForModel(ModelCode);
    // The supervision value can be edited only on the listed firmware versions.
    m_supervision->setEnabled(SupervisionZoneVersions.contains(version));

    // The columns depend on the model, so they are set before the rows are opened.
    grid()->gridModel()->setColumns(gridColumns(ModelCode));
    grid()->gridModel()->setRightAligned(QStringLiteral("RET"));
    grid()->gridModel()->setRightAligned(QStringLiteral("ZS"));
    inputs.open();
    showRows();
}

void TForm_Entree::loadZone(dbase::Dataset &row)
{
    SelectItemText(m_function, ColumnText(row, QStringLiteral("FONCTION")));
    m_label->setText(ColumnText(row, QStringLiteral("DESCRIPTIF")));
    // A stored value outside the spin range is passed to SpinEdit unchanged here.
    m_mainSector->setText(ColumnText(row, QStringLiteral("SP")));
    m_delay->setText(ColumnText(row, QStringLiteral("RET")));
    m_supervision->setText(ColumnText(row, QStringLiteral("ZS")));
    showFlag(m_chime, ColumnText(row, QStringLiteral("CARIL")));
    showFlag(m_exclusion, ColumnText(row, QStringLiteral("EXCL")));
    showFlag(m_partial, ColumnText(row, QStringLiteral("PART")));
    // Wiring is shown by its code ("EF", "EO", "NF" or "NO") directly, not through showFlag.
    m_wiring->setCode(ColumnText(row, QStringLiteral("ETAT")));
    m_keySectors->load(row);
}

void TForm_Entree::storeZone(dbase::Dataset &row)
{
    StoreChosen(row, QStringLiteral("FONCTION"), m_function->currentText());
    row.fieldByName(QStringLiteral("DESCRIPTIF")).setAsString(m_label->text());
    StoreChosen(row, QStringLiteral("CARIL"), m_chime->code());
    StoreChosen(row, QStringLiteral("EXCL"), m_exclusion->code());
    StoreChosen(row, QStringLiteral("PART"), m_partial->code());
    // The committed text is what the spin box last accepted, not a half-typed entry.
    StoreChosen(row, QStringLiteral("SP"), m_mainSector->committedText());
    StoreChosen(row, QStringLiteral("ETAT"), m_wiring->code());
    StoreChosen(row, QStringLiteral("RET"), m_delay->committedText());
    StoreChosen(row, QStringLiteral("ZS"), m_supervision->committedText());
    m_keySectors->store(row);
}

void TForm_Entree::storeOnClose()
{
    dbase::Query &inputs = m_bd.Table_entree;
    // A form whose setUp never opened the inputs writes no labels.
    if (inputs.isActive()) {
        dbase::Query &codes = m_bd.Table_CodEnt;
        codes.open();
        // The label query is closed even when the write throws.
        const auto closeCodes = qScopeGuard([&] { codes.close(); });
        // Every label in one write of the table.
        dbase::PostBatch labels(codes);
        WriteInputLabels(inputs, codes);
        // Reached only when WriteInputLabels returns normally.
        labels.commit();
    }
}
