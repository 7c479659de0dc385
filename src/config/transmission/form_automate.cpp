/*
 * Edits the automaton's steps. The grid-edit base loads the chosen grid row into the zone through
 * loadZone, checks it with zoneAccepted and writes it back with storeZone. Each side of a step,
 * the event and the action, is a Side. Its type list picks a NumberListBuilder that fills the
 * Side's NumberList, and showList copies that state into the number list, its caption and the name
 * label. loadSide keeps the stored number, so storeZone writes it back unchanged until the user
 * picks a type or number. UpdateValiderButton shows "&Valider" only while every required control
 * has text.
 */
#include "config/transmission/form_automate.h"

#include "platform/dbase/dataset.h"
#include "platform/ui/choice_group.h"
#include "platform/ui/dataset_grid_model.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/key_filter.h"
#include "platform/ui/messages.h"
#include "platform/ui/spin_edit.h"
#include "platform/ui/whole_number.h"
#include "site/central_models.h"
#include "site/site_state.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace ui;

TForm_automate *Form_automate = nullptr;

namespace {

// Shown by zoneAccepted when the action would start the step being edited.
const QString InvalidStep = QStringLiteral("Pas non valide.");
// Bounds the delay spin edit, as its caption "Temporisation 000..240s" says.
const NumberRange DelayRange{0, 240};
// The 7411 and 7412 have no badge reader, so no badge event.
constexpr int ModelWithoutBadges = 4;

// A named list with its items and no current entry (index -1), so it starts empty and the zone
// counts as incomplete until the user picks.
QComboBox *List(QWidget *parent, const QString &name, const QStringList &items = {})
{
    auto *list = Named(new QComboBox(parent), name);
    list->addItems(items);
    list->setCurrentIndex(-1);
    return list;
}

// A group of captioned controls; a control without caption spans the group.
// A grid rather than a form layout: a hidden control keeps its place there.
QGroupBox *FormGroup(QWidget *parent, const QString &name, const QString &caption,
                     const QList<std::pair<QWidget *, QWidget *>> &rows)
{
    auto *box = Named(new QGroupBox(caption, parent), name);
    auto *layout = new QGridLayout(box);
    // Captioned rows put the label in column 0 and the control in column 1; a row with a null
    // label puts its control in both columns.
    for (int row = 0; row < rows.size(); ++row) {
        const auto &[label, field] = rows.at(row);
        if (label) {
            layout->addWidget(label, row, 0);
            layout->addWidget(field, row, 1);
        } else {
            layout->addWidget(field, row, 0, 1, 2);
        }
    }
    return box;
}

// A step's delay as stored: three digits, 7 being "007".
QString StoredDelay(const QString &committed)
{
    // Pads the committed text to three digits. Text that does not parse as a whole number stores
    // as 0, giving "000". Example: "7" gives "007", and "240" stays "240".
    return QStringLiteral("%1").arg(ParseWholeNumber(committed).value_or(0), 3, 10, QLatin1Char('0'));
}

} // namespace

TForm_automate::TForm_automate(QWidget *owner, TSite_Bd &bd)
    : GridEditForm(owner, QStringLiteral("Automate"), &bd.Table_automate,
                   {QStringLiteral("DBGrid_automate"), QString(), QStringLiteral("Button_modifier"),
                    QStringLiteral("Modifie le pas dans la grille vers la zone de saisie"),
                    QStringLiteral("Valide le pas selectionné dans la grille")})
    , m_bd(bd)
{
    // The grid shows these columns in this order; the three titles below replace the raw column
    // names of the numbered and delay columns.
    DatasetGridModel *model = grid()->gridModel();
    model->setColumns({"PAS", "EVENEMENT", "NUM_EV", "CONDITION", "ACTION", "NUM_ACT", "MODE", "TEMPO"});
    model->setTitle(QStringLiteral("NUM_EV"), QStringLiteral("n° EV"));
    model->setTitle(QStringLiteral("NUM_ACT"), QStringLiteral("n° ACT"));
    model->setTitle(QStringLiteral("TEMPO"), QStringLiteral("Tempo."));
    // The delay is a number, so it is right-aligned in its column.
    model->setRightAligned(QStringLiteral("TEMPO"));

    QWidget *zone = this->zone();
    // The step that "&Valider" writes: the one loaded into the zone.
    DBText_Pas = Named(new QLabel(zone), QStringLiteral("DBText_Pas"));
    // Red, so the step that "&Valider" will write stands out from the grid's selection.
    DBText_Pas->setStyleSheet(QStringLiteral("color: red;"));
    auto *selected = Named(new QLabel(QStringLiteral("Pas sélectionné"), zone), QStringLiteral("Label_PasSelectionne"));

    const auto caption = [zone](const QString &text, const QString &name) {
        return Named(new QLabel(text, zone), name);
    };
    ComboBox_ev_origine = List(zone, QStringLiteral("ComboBox_ev_origine"));
    Label_NUM_EV = caption(QStringLiteral("Numéro"), QStringLiteral("Label_NUM_EV"));
    ComboBox_NUM_EV = List(zone, QStringLiteral("ComboBox_NUM_EV"));
    Label_ev_fonction = caption(QString(), QStringLiteral("Label_ev_fonction"));
    // The condition list offers ON, OFF, "Asservi" or unused. The stored text is matched against
    // these entries by SelectItemText in loadZone.
    ComboBox_condition =
        List(zone, QStringLiteral("ComboBox_condition"),
             {QStringLiteral("ON"), QStringLiteral("OFF"), QStringLiteral("Asservi"), AutomatonTexts::Unused});
    ComboBox_action_cmde = List(zone, QStringLiteral("ComboBox_action_cmde"),
                                {AutomatonTexts::Output, AutomatonTexts::Step, AutomatonTexts::VideoZone,
                                 AutomatonTexts::InputExclusion, AutomatonTexts::Unused});
    Label_NUM_ACTION = caption(QStringLiteral("Numéro"), QStringLiteral("Label_NUM_ACTION"));
    ComboBox_action_num = List(zone, QStringLiteral("ComboBox_action_num"));
    Label_action_fnct = caption(QString(), QStringLiteral("Label_action_fnct"));
    ComboBox_mode_cmde = List(zone, QStringLiteral("ComboBox_mode_cmde"),
                              {QStringLiteral("ON"), QStringLiteral("OFF"), AutomatonTexts::Unused});
    // The delay takes digits only, silently refusing other keys, within 0 to 240. It starts at "0"
    // so the zone is not incomplete before a row is loaded.
    SpinEdit_mode_tempo = Named(new SpinEdit(zone), QStringLiteral("SpinEdit_mode_tempo"));
    SpinEdit_mode_tempo->setMinimum(DelayRange.min);
    SpinEdit_mode_tempo->setMaximum(DelayRange.max);
    SpinEdit_mode_tempo->setText(QStringLiteral("0"));
    SpinEdit_mode_tempo->filterKeys(KeySet::Digits, KeyFilter::Refusal::Silent);

    // The fields follow the order of Side: type list, number list, number caption, name label,
    // builder lookup, clear function, then the types whose chosen number gets a name line. Last
    // comes an empty NumberList.
    m_event = {ComboBox_ev_origine,
               ComboBox_NUM_EV,
               Label_NUM_EV,
               Label_ev_fonction,
               EventListBuilder,
               ClearEvNumberList,
               {AutomatonTexts::Input, AutomatonTexts::Output, AutomatonTexts::Code, AutomatonTexts::Badge,
                AutomatonTexts::Family},
               {}};
    // On the action side only outputs and input exclusions get a name line for their chosen
    // number.
    m_action = {ComboBox_action_cmde,
                ComboBox_action_num,
                Label_NUM_ACTION,
                Label_action_fnct,
                ActionListBuilder,
                ClearActNumberList,
                {AutomatonTexts::Output, AutomatonTexts::InputExclusion},
                {}};
    for (Side *side : {&m_event, &m_action}) {
        // A type shows or hides its number list and names the number chosen
        // or not; the zone keeps room for both, so the dialog keeps its size.
        KeepPlaceWhenHidden(side->caption);
        KeepPlaceWhenHidden(side->numbers);
        // The name label keeps one text line of height even when its text is empty, so the groups
        // do not shrink as names come and go.
        side->name->setMinimumHeight(side->name->fontMetrics().height());
        // Shows the empty default list, so the number list and its caption start hidden or shown
        // as a default NumberList says.
        showList(*side);
        // activated fires only on user choices, not when loadSide or showList set the index, so
        // loading a row never counts as the user choosing a type or number.
        connect(side->types, &QComboBox::activated, this, [this, side] { typeChosen(*side); });
        connect(side->numbers, &QComboBox::activated, this, [this, side] { numberChosen(*side); });
    }
    // currentIndexChanged also fires on programmatic changes, so loading a row updates the button
    // too. The number lists are not watched, because completeness does not need a number.
    for (QComboBox *list : {ComboBox_ev_origine, ComboBox_condition, ComboBox_action_cmde, ComboBox_mode_cmde})
        connect(list, &QComboBox::currentIndexChanged, this, &TForm_automate::UpdateValiderButton);
    connect(SpinEdit_mode_tempo, &SpinEdit::textChanged, this, &TForm_automate::UpdateValiderButton);

    auto *event = FormGroup(zone, QStringLiteral("GroupBox_evenement"), QStringLiteral(" EVENEMENT "),
                            {{caption(QStringLiteral("Type"), QStringLiteral("Label_ev_origine")), ComboBox_ev_origine},
                             {Label_NUM_EV, ComboBox_NUM_EV},
                             {nullptr, Label_ev_fonction}});
    auto *condition = FormGroup(zone, QStringLiteral("GroupBox_condition"), QStringLiteral(" CONDITION "),
                                {{nullptr, ComboBox_condition}});
    auto *action =
        FormGroup(zone, QStringLiteral("GroupBox_action"), QStringLiteral(" ACTION "),
                  {{caption(QStringLiteral("Commande"), QStringLiteral("Label_action_cmde")), ComboBox_action_cmde},
                   {Label_NUM_ACTION, ComboBox_action_num},
                   {nullptr, Label_action_fnct}});
    auto *mode =
        FormGroup(zone, QStringLiteral("GroupBox_mode"), QStringLiteral(" MODE "),
                  {{caption(QStringLiteral("Etat commande"), QStringLiteral("Label_mode_cmde")), ComboBox_mode_cmde},
                   {caption(QStringLiteral("Temporisation 000..240s"), QStringLiteral("Label_mode_tempo")),
                    SpinEdit_mode_tempo}});

    // Row 0 holds the step label across both columns. Below it, the event and action groups sit on
    // the left and the condition and mode groups on the right, aligned to the top.
    auto *layout = new QGridLayout(zone);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *step = new QHBoxLayout;
    step->addWidget(selected);
    step->addWidget(DBText_Pas);
    step->addStretch();
    layout->addLayout(step, 0, 0, 1, 2);
    layout->addWidget(event, 1, 0);
    layout->addWidget(condition, 1, 1, Qt::AlignTop);
    layout->addWidget(action, 2, 0);
    layout->addWidget(mode, 2, 1, Qt::AlignTop);
    // Every list starts with no entry, so "&Valider" starts hidden.
    UpdateValiderButton();
}

void TForm_automate::setUp()
{
    // The event types depend on the model. Badge is left out for ModelWithoutBadges, so for that
    // model every type after Code sits one place earlier in the list.
    QStringList types{AutomatonTexts::Input, AutomatonTexts::Output, AutomatonTexts::Code};
    if (ModelCode != ModelWithoutBadges)
        types << AutomatonTexts::Badge;
    types << AutomatonTexts::Remote << AutomatonTexts::Clock << AutomatonTexts::Family << AutomatonTexts::Unused;
    ComboBox_ev_origine->addItems(types);
    ComboBox_ev_origine->setCurrentIndex(-1);

    dbase::Table &steps = m_bd.Table_automate;
    // Opens the steps table from the current site directory.
    steps.setDatabaseName(SiteDir);
    steps.open();
    showRows();
    // With the markers cleared, the first type chosen after set-up rebuilds its list from the
    // reopened tables. It is never taken as a type that is already listed.
    m_event.list.marker.clear();
    m_action.list.marker.clear();
}

void TForm_automate::typeChosen(Side &side)
{
    // A type already listed returns early, so picking the same type again keeps the user's number
    // rather than reselecting the first.
    const QString type = side.types->currentText();
    // The type already listed keeps the number chosen in its list.
    if (type == side.list.marker)
        return;
    // A type with a builder fills its numbers and selects the first one. A type without one, where
    // builderOf returns a null function, gets its list cleared.
    if (const NumberListBuilder builder = side.builderOf(type))
        builder(side.list, ListRequest::FillSelectFirst, m_bd);
    else
        side.clear(side.list);
    // From now on storeZone writes the number list's selection, not the number loaded with the
    // step.
    side.numberEntered = true;
    showList(side);
}

void TForm_automate::numberChosen(Side &side)
{
    // The index is kept in the list state because showList clears and refills the combo, which
    // would otherwise lose it.
    side.list.selected = side.numbers->currentIndex();
    side.numberEntered = true;
    const QString type = side.types->currentText();
    // Only types whose numbers carry a name ask the builder for the name line of the chosen
    // number.
    if (side.namedTypes.contains(type))
        side.builderOf(type)(side.list, ListRequest::ShowName, m_bd);
    showList(side);
}

void TForm_automate::showList(Side &side)
{
    // The combo is rebuilt from the list state every time, so the list state is the only source of
    // truth for the entries and the selection.
    side.numbers->clear();
    side.numbers->addItems(side.list.entries);
    side.numbers->setCurrentIndex(side.list.selected);
    // While the user has not chosen, a list with no selection shows the loaded number as
    // placeholder text. A stored number outside the list still appears this way.
    side.numbers->setPlaceholderText(side.numberEntered ? QString() : side.loadedNumber);
    side.numbers->setVisible(side.list.visible);
    side.caption->setVisible(side.list.visible);
    side.name->setText(side.list.name);
}

void TForm_automate::loadSide(Side &side, const QString &type, const QString &number)
{
    // Starts from an empty list, so nothing of the previously loaded step survives when the stored
    // type is not in the type list.
    side.list = NumberList{};
    side.loadedNumber = number;
    side.numberEntered = false;
    if (SelectItemText(side.types, type)) {
        if (const NumberListBuilder builder = side.builderOf(type)) {
            // Two passes: the first fills the entries, the second selects the entry matching the
            // stored number.
            builder(side.list, ListRequest::FillOnly, m_bd);
            builder(side.list, ListRequest::SelectStored, m_bd);
        } else {
            side.clear(side.list);
        }
    }
    // A number that no entry carries (one read from a central outside the
    // list) shows as it is stored, with no entry standing in for it.
    if (!number.isEmpty() && !side.list.entries.contains(number)) {
        // Placeholder mode: no entry is selected, so showList shows the stored number as
        // placeholder. storeZone writes it back unchanged because numberEntered is false.
        side.list.selected = -1;
        side.list.name.clear();
    }
    showList(side);
}

void TForm_automate::loadZone(dbase::Dataset &row)
{
    // Every control shows the loaded step alone: a stored text that no entry
    // carries leaves its control empty (a type, its number list hidden), so
    // the zone is incomplete and "&Valider" hidden until the user chooses,
    // and nothing of the step shown before can be written in its place.
    DBText_Pas->setText(ColumnText(row, QStringLiteral("PAS")));
    // The event side loads before the condition, and the action side before the mode, in the order
    // of the step's columns.
    loadSide(m_event, ColumnText(row, QStringLiteral("EVENEMENT")), ColumnText(row, QStringLiteral("NUM_EV")));
    SelectItemText(ComboBox_condition, ColumnText(row, QStringLiteral("CONDITION")));
    loadSide(m_action, ColumnText(row, QStringLiteral("ACTION")), ColumnText(row, QStringLiteral("NUM_ACT")));
    SelectItemText(ComboBox_mode_cmde, ColumnText(row, QStringLiteral("MODE")));
    // The delay is shown as stored. storeZone reformats it only if the user enters a new one.
    SpinEdit_mode_tempo->setText(ColumnText(row, QStringLiteral("TEMPO")));
}

bool TForm_automate::zoneAccepted()
{
    // A step may not start itself: its number is characters 5 and 6 of the
    // label of the step that the zone was loaded from and is written to.
    if (ComboBox_action_cmde->currentText() == AutomatonTexts::Step &&
        ComboBox_action_num->currentText() == DBText_Pas->text().mid(4, 2)) {
        ShowMessage(MessageKind::Error, InvalidStep);
        // Focus goes to the action number, the control the user must change.
        ComboBox_action_num->setFocus();
        return false;
    }
    return true;
}

void TForm_automate::storeZone(dbase::Dataset &row)
{
    const auto store = [&row](const QString &field, const QString &value) {
        row.fieldByName(field).setAsString(value);
    };
    // A number list without selection stores no number; a number the user
    // left as loaded stays as it was.
    const auto number = [](const Side &side) {
        if (!side.numberEntered)
            return side.loadedNumber;
        // A list with no selection stores an empty number, even if its placeholder shows text.
        return side.numbers->currentIndex() < 0 ? QString() : side.numbers->currentText();
    };
    store(QStringLiteral("EVENEMENT"), ComboBox_ev_origine->currentText());
    store(QStringLiteral("NUM_EV"), number(m_event));
    store(QStringLiteral("CONDITION"), ComboBox_condition->currentText());
    store(QStringLiteral("ACTION"), ComboBox_action_cmde->currentText());
    store(QStringLiteral("NUM_ACT"), number(m_action));
    store(QStringLiteral("MODE"), ComboBox_mode_cmde->currentText());
    // A delay the user did not enter stays as it was stored.
    if (SpinEdit_mode_tempo->entered())
        SpinEdit_mode_tempo->setText(StoredDelay(SpinEdit_mode_tempo->committedText()));
    store(QStringLiteral("TEMPO"), SpinEdit_mode_tempo->committedText());
}

void TForm_automate::UpdateValiderButton()
{
    // Only the type, condition, action, mode and delay are required; the number lists are not. The
    // button is hidden, not disabled, when anything is missing.
    const bool complete = !ComboBox_ev_origine->currentText().isEmpty() &&
                          !ComboBox_condition->currentText().isEmpty() &&
                          !ComboBox_action_cmde->currentText().isEmpty() &&
                          !ComboBox_mode_cmde->currentText().isEmpty() && !SpinEdit_mode_tempo->text().isEmpty();
    validateButton()->setVisible(complete);
}
