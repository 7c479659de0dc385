/*
 * Edits the proximity readers declared on the site. The constructor builds a disabled panel bound
 * to the Table_prox query: sectors, door-contact timings and alarms, behaviour while the central
 * is disconnected, badge length, stored badge and airlock, plus a navigator between readers. setUp
 * reads the site row for the selection lists and the firmware version, then closes it. It opens
 * the declared readers into the table and hands the panel to OpenDeclaredDevices. The free-access
 * choice is enabled for one version only, and the sector boxes follow the model code.
 */
#include "config/detection/form_lectprox.h"

#include "config/detection/declared_devices.h"
#include "config/detection/sector_boxes.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_navigator.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/spin_button.h"
#include "site/selection_lists.h"
#include "site/site_bd.h"
#include "site/site_state.h"

#include <QGridLayout>
#include <QScopeGuard>
#include <QVBoxLayout>

using namespace ui;

TForm_LectProx *Form_LectProx = nullptr;

namespace {

// The only firmware whose readers offer the free access by a clock.
const QString FreeAccessVersion = QStringLiteral("307/xxx");

} // namespace

TForm_LectProx::TForm_LectProx(QWidget *owner, TSite_Bd &bd)
    : EditorForm(owner, QStringLiteral("Détail lecteurs Proximités."), CloseKind::Abort)
    , m_bd(bd)
    , m_panel(Named(new QWidget(this), QStringLiteral("Panel_lecteur")))
{
    dbase::Query *table = &m_bd.Table_prox;
    addDataset(table);
    QWidget *panel = m_panel;

    auto *title =
        Named(AsTitle(new DbText(table, QStringLiteral("LECTEUR"), panel)), QStringLiteral("DBText_Nom_Lecteur"));
    title->setToolTip(QStringLiteral("Clavier en cours de modification."));
    m_sectors = new SectorBoxes(QStringLiteral(" &Secteurs "), table, panel);
    m_sectors->setToolTip(QStringLiteral("Appartenance du clavier à un ou plusieurs secteurs"));

    // Controls are made in the order of the layout, which the Tab key follows.
    const auto number = [&](const QString &field, NumberRange range, BoundedNumberField::Check check,
                            const QString &above, const QString &below, const QString &editName,
                            const QString &spinName, int maxLength) {
        // Adds a bound numeric field with its range, its check moment and its over and under
        // messages. It then names the edit and spin button and caps the text length. For example,
        // the relay field is capped at 3 characters, enough for 180.
        auto *edit = addNumberField(table, field, {range, check, above, below}, panel);
        edit->edit()->setObjectName(editName);
        edit->edit()->limitLength(maxLength);
        edit->spinButton()->setObjectName(spinName);
        return edit;
    };
    const auto yesNo = [&](const QString &caption, const QString &field, const QString &name, int columns) {
        // Unlike the printer form's O/N codes, these groups store the words OUI and NON
        // themselves.
        return Named(new DbRadioGroup(caption, {"OUI", "NON"}, {"OUI", "NON"}, table, field, panel, columns), name);
    };
    // The door timings are checked at every change of their text.
    const auto onChange = BoundedNumberField::Check::OnChange;
    // The relay delay runs from 0 to 180 s. A text of 200 is above range and draws the "> 180s"
    // message.
    auto *relay = number(QStringLiteral("RELAIS"), {0, 180}, onChange, QStringLiteral("Temporisation relais > 180s"),
                         QStringLiteral("Temporisation relais < 0s"), QStringLiteral("DBEdit_Relais"),
                         QStringLiteral("CSpinButton_Relais"), 3);
    // Passage must last at least 1 s, while the relay and open-door alarm accept 0.
    auto *passage = number(QStringLiteral("CP_RET"), {1, 240}, onChange, QStringLiteral("Autorisation passage > 240s"),
                           QStringLiteral("Autorisation passage < 1s"), QStringLiteral("DBEdit_Retard_Porte"),
                           QStringLiteral("CSpinButton_Retard_Porte"), 3);
    auto *openAlarm = number(QStringLiteral("CP_AL"), {0, 180}, onChange, QStringLiteral("Alarme porte ouverte > 180s"),
                             QStringLiteral("Alarme porte ouverte < 0s"), QStringLiteral("DBEdit_CtAl"),
                             QStringLiteral("CSpinButton_CtAl"), 3);
    // Their captions stand in a column of their own.
    passage->setCaption(QStringLiteral("Autorisation passage"));
    openAlarm->setCaption(QStringLiteral("Alarme porte ouverte"));
    auto *doorBuzzer = yesNo(QStringLiteral("&Buzzer porte ouverte"), QStringLiteral("BUZ_AL"),
                             QStringLiteral("DBRadioGroup_Buzzer_Porte"), 2);
    auto *forced = yesNo(QStringLiteral("&Porte forcée"), QStringLiteral("FORCE"), QStringLiteral("DBRadioGroup1"), 2);

    auto *door = new QGroupBox(QStringLiteral(" &Contact de porte "), panel);
    auto *doorGrid = new QGridLayout(door);
    // The relay group spans both grid columns in row 0. Rows 1 and 2 put a caption in column 0 and
    // the field with its range in column 1, so the two edits line up.
    doorGrid->addWidget(Group(QStringLiteral("&Tempo. relais ouverture "), door,
                              {relay, Caption(QStringLiteral("0 à 180s"), door)}, Qt::Horizontal),
                        0, 0, 1, 2);
    doorGrid->addWidget(Caption(QStringLiteral("Autorisation passage"), door), 1, 0);
    doorGrid->addWidget(Line(door, {passage, Caption(QStringLiteral("1 à 240s"), door)}), 1, 1);
    doorGrid->addWidget(Caption(QStringLiteral("Alarme porte ouverte"), door), 2, 0);
    doorGrid->addWidget(Line(door, {openAlarm, Caption(QStringLiteral("0 à 180s"), door)}), 2, 1);
    // The buzzer and forced-door choices share row 3 across both columns.
    doorGrid->addWidget(Line(door, {doorBuzzer, forced}), 3, 0, 1, 2);

    // LIBRE picks no clock, clock 1 or clock 2. setUp enables it only for FreeAccessVersion.
    m_freeAccess = Named(new DbComboBox({"Aucune", "Horloge 1", "Horloge 2"}, table, QStringLiteral("LIBRE"), panel),
                         QStringLiteral("DBComboBox_Acces_Libre"));
    // SECOURS chooses how the door opens while the central is disconnected.
    auto *fallback = Named(new DbComboBox({"Badges compatibles", "Accés libre", "Accés bloqué", "Badge mémorisé"},
                                          table, QStringLiteral("SECOURS"), panel),
                           QStringLiteral("DBComboBox_Secours"));
    // A length of two digits is typed one digit at a time: it is checked
    // when the field is left, not at each key.
    auto *length = number(QStringLiteral("LG"), {4, 16}, BoundedNumberField::Check::OnLeave,
                          QStringLiteral("Longueur n° badge > 16"), QStringLiteral("Longueur n° badge < 4"),
                          QStringLiteral("DBEdit_Lg_Badge"), QStringLiteral("CSpinButton_Lg"), 2);
    auto *badge = Named(new DbEdit(table, QStringLiteral("BADGE"), panel), QStringLiteral("DBEdit_Badge"));
    // Only digits can be typed into the stored badge number.
    new KeyFilter(KeySet::Digits, badge);
    // The edit is wide enough for 18 zero digits, which covers the largest badge length of 16.
    badge->setMinimumWidth(badge->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 18);
    auto *airlock = yesNo(QStringLiteral("&SAS"), QStringLiteral("SAS"), QStringLiteral("DBRadioGroup_Sas"), 1);

    // The navigator moves between the declared readers. All the bound controls show the reader it
    // selects.
    DbNavigator *navigator = Named(addNavigator(table, panel), QStringLiteral("DBNavigator_lecteur"));

    auto *right = Line(panel,
                       {Group(QStringLiteral(" &Accés libre "), panel,
                              {Caption(QStringLiteral("Choix d'une horloge"), panel), m_freeAccess}),
                        Group(QStringLiteral("&Centrale  déconnectée"), panel,
                              {Caption(QStringLiteral("Choix d'ouverture par :"), panel), fallback}),
                        Group(QStringLiteral("&Longueur N° badge "), panel,
                              {length, Caption(QStringLiteral("4 à 16 chiffres"), panel)}, Qt::Horizontal),
                        Group(QStringLiteral("N° badge mémorisé"), panel,
                              {Caption(QStringLiteral("N° du badge complet."), panel), badge}),
                        airlock},
                       Qt::Vertical);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addWidget(Line(panel, {Line(panel, {m_sectors, door}, Qt::Vertical), right}));
    layout->addWidget(Line(panel, {Caption(QStringLiteral("Choix d'un lecteur."), panel), navigator}, Qt::Vertical));
    // Disabled at construction, so none of the reader controls can be used before setUp has opened
    // the readers.
    panel->setEnabled(false);
    body()->addWidget(panel);
}

void TForm_LectProx::setUp()
{
    dbase::Query &site = m_bd.Query_site;
    OpenSiteRow(site);
    // The guard closes the site query when setUp leaves, whether it returns or throws, so the row
    // stays open for the two reads below.
    const auto closeRow = qScopeGuard([&] { site.close(); });
    // The selection lists and the version both come from the site row opened above, so they must
    // be read before the guard closes it.
    const SelectionLists lists = BuildSelectionLists(RowReader(site));
    const QString version = RowReader(site)(QStringLiteral("VERSION"));

    // The readers list gives both the devices declared and the SQL selection of Table_prox rows.
    OpenDeclaredDevices(m_bd.Table_prox, lists.readers, ProxSelection(lists.readers), m_panel);
    // The comparison is exact: any version text other than FreeAccessVersion disables the
    // free-access combo.
    m_freeAccess->setEnabled(version == FreeAccessVersion);
    m_sectors->enableForModel(ModelCode);
}
