/*
 * Builds the group box for viewing and editing one destination's reporting codes in COD_CENT.DBF
 * or COD_ENT.DBF, and leaves every rule about what is shown, loaded and stored to the widget-free
 * functions of reporting_codes. RefreshCodeGrid picks the table from the choice group, reselects
 * or opens it, shows one grid with the destination's code columns and resets the editor.
 * LoadCodeEditor passes the selected row through LoadedCode into the editor and remembers the row
 * number and its cells. StoreCodeEditor turns the editor back into cells through StoredCode and
 * writes them to that same row. m_rowKind, set by each refresh and each load, decides which editor
 * fields appear, and m_destination and m_protocol come from the last refresh, which a load of a
 * closed table runs itself.
 */
#include "config/transmission/reporting_code_group.h"

#include "platform/dbase/query.h"
#include "platform/ui/choice_group.h"
#include "platform/ui/dataset_grid_model.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/form_layout.h"
#include "platform/ui/messages.h"
#include "site/voice_words.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ui;

namespace {

// Passed to fitColumns each time a grid's column list changes.
constexpr int VisibleRows = 6;
// Indexes of the OUI and NON buttons of RadioGroup_Transmis, in the order its captions are given.
constexpr int Oui = 0;
constexpr int Non = 1;

// Identity columns that come before the code columns, both for a grid's titles in CodeGrid and for
// its column list in RefreshCodeGrid.
const QStringList CentraleIdentity{QStringLiteral("NUM"), QStringLiteral("DESCRIPTIF")};
const QStringList InputIdentity{QStringLiteral("ENT"), QStringLiteral("FONCTION")};

// The grid of one code table, with the column titles of every destination.
DbGrid *CodeGrid(dbase::Query *table, const QStringList &identity, const QStringList &identityTitles, QWidget *parent)
{
    // Titles are set for the code columns of all four destinations here, so a change of
    // destination in RefreshCodeGrid only changes which columns are listed. identityTitles must
    // have at least as many entries as identity.
    auto *grid = new DbGrid(table, parent);
    grid->setToolTip(QStringLiteral("Grille de consultation"));
    DatasetGridModel *model = grid->gridModel();
    for (int i = 0; i < identity.size(); ++i)
        model->setTitle(identity.at(i), identityTitles.at(i));
    // Ordered like CodeColumns (COD_Dn, COD_Fn, MOT_1n, MOT_2n), so index i pairs a title with a
    // column, e.g. COD_F2 of destination 2 gets "2 Code".
    static const QStringList codeTitles{"1 Code", "2 Code", "1 Mot phonique", "2 Mot phonique"};
    for (int destination = 1; destination <= 4; ++destination) {
        const QStringList columns = CodeColumns(destination);
        for (int i = 0; i < columns.size(); ++i)
            model->setTitle(columns.at(i), codeTitles.at(i));
    }
    return grid;
}

// A two-digit code edit: digits only, blanks shown as dots.
QLineEdit *CodeEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    // Both digits are optional, so a single digit such as "5" can be typed; editingFinished then
    // pads it through TwoDigitCode.
    edit->setInputMask(QStringLiteral("00;."));
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    return edit;
}

// Lists the word texts of MotListTexts; LoadCodeEditor selects an item by text, and StoredCode
// turns the chosen text back into a word number.
QComboBox *WordList(QWidget *parent)
{
    auto *list = new QComboBox(parent);
    list->addItems(MotListTexts());
    list->setMaxVisibleItems(20);
    return list;
}

} // namespace

ReportingCodeGroup::ReportingCodeGroup(dbase::Query *codCent, dbase::Query *codEnt, QWidget *parent)
    : QGroupBox(QStringLiteral("Codes centrale et points détection "), parent)
    , m_codCent(codCent)
    , m_codEnt(codEnt)
{
    setObjectName(QStringLiteral("GroupBox_CodCentPts"));
    // Index 0 is Centrale (COD_CENT.DBF) and index 1 is Points Détection (COD_ENT.DBF);
    // currentTable relies on this order.
    RadioGroup_ChxCode1 = Named(new ChoiceGroup(QStringLiteral(" Choix codes "), {"Centrale", "Points Détection"},
                                                {"Centrale", "Points Détection"}, this, 2),
                                QStringLiteral("RadioGroup_ChxCode1"));
    RadioGroup_ChxCode1->setIndex(0);
    // A click only emits tableChosen. The grids switch at the next RefreshCodeGrid, which reads
    // the choice through currentTable.
    connect(RadioGroup_ChxCode1->buttons(), &QButtonGroup::idClicked, this, &ReportingCodeGroup::tableChosen);

    DBGrid_CodCent =
        Named(CodeGrid(codCent, CentraleIdentity, {"N°", "Désignation"}, this), QStringLiteral("DBGrid_CodCent"));
    m_inputsGrid =
        Named(CodeGrid(codEnt, InputIdentity, {"Ent", "Sect + Fonction"}, this), QStringLiteral("DBGrid_CodEnt"));
    // Activating a row in either grid loads it, as Modifier does.
    for (DbGrid *grid : {DBGrid_CodCent, m_inputsGrid})
        connect(grid, &DbGrid::rowActivated, this, &ReportingCodeGroup::LoadCodeEditor);

    Button_modifier = Named(new QPushButton(QStringLiteral("&Modifier"), this), QStringLiteral("Button_modifier"));
    Button_modifier->setToolTip(QStringLiteral("Copie de l'entrée dans la grille vers la zone de saisie"));
    connect(Button_modifier, &QPushButton::clicked, this, &ReportingCodeGroup::LoadCodeEditor);
    Button_valider = Named(new QPushButton(QStringLiteral("&Valider"), this), QStringLiteral("Button_valider"));
    Button_valider->setToolTip(QStringLiteral("valide l'entrée selectionner dans la grille"));
    // Enabled only once LoadCodeEditor has recorded a row; StoreCodeEditor also checks m_loadedRow
    // itself.
    Button_valider->setEnabled(false);
    connect(Button_valider, &QPushButton::clicked, this, &ReportingCodeGroup::StoreCodeEditor);

    auto *editor = Named(new QGroupBox(this), QStringLiteral("GroupBox_Ev1"));
    RadioGroup_Transmis = KeepPlaceWhenHidden(
        Named(new ChoiceGroup(QStringLiteral(" Transmission  Evénement "), {"OUI", "NON"}, {"OUI", "NON"}, editor, 2),
              QStringLiteral("RadioGroup_Transmis")));
    connect(RadioGroup_Transmis->buttons(), &QButtonGroup::idClicked, this,
            &ReportingCodeGroup::RadioGroup_TransmisClick);
    Label_Debut = KeepPlaceWhenHidden(Named(new QLabel(editor), QStringLiteral("Label_Debut")));
    ComboBox_1Mot1 = KeepPlaceWhenHidden(Named(WordList(editor), QStringLiteral("ComboBox_1Mot1")));
    // An empty first word hides the second list and resets it to its first item.
    connect(ComboBox_1Mot1, &QComboBox::currentIndexChanged, this, &ReportingCodeGroup::ComboBox_1Mot1Change);
    MaskEdit_Debut = KeepPlaceWhenHidden(Named(CodeEdit(editor), QStringLiteral("MaskEdit_Debut")));
    Label_Fin = KeepPlaceWhenHidden(Named(new QLabel(editor), QStringLiteral("Label_Fin")));
    ComboBox_2Mot1 = KeepPlaceWhenHidden(Named(WordList(editor), QStringLiteral("ComboBox_2Mot1")));
    MaskEdit_Fin = KeepPlaceWhenHidden(Named(CodeEdit(editor), QStringLiteral("MaskEdit_Fin")));

    // "DIGITAL 7" has no code 00: a start code 00 is none, an end code 00
    // the default end code.
    connect(MaskEdit_Debut, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (kind() == ProtocolKind::Digital7 && text == QLatin1String("00"))
            MaskEdit_Debut->clear();
    });
    connect(MaskEdit_Fin, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (kind() == ProtocolKind::Digital7 && text == QLatin1String("00"))
            MaskEdit_Fin->setText(Digital7EndCode(text));
    });
    for (QLineEdit *edit : {MaskEdit_Debut, MaskEdit_Fin}) {
        // On leaving an edit, its text is padded, e.g. "7" becomes "07"; an empty edit stays
        // empty.
        connect(edit, &QLineEdit::editingFinished, this, [edit] { edit->setText(TwoDigitCode(edit->text())); });
    }

    // A row's word list and code edit share one grid cell; showFirstField and showSecondWord show
    // only the one that fits the row's kind.
    auto *editorLayout = new QGridLayout(editor);
    editorLayout->addWidget(RadioGroup_Transmis, 0, 0, 1, 2);
    editorLayout->addWidget(Label_Debut, 1, 0);
    editorLayout->addWidget(ComboBox_1Mot1, 1, 1);
    editorLayout->addWidget(MaskEdit_Debut, 1, 1, Qt::AlignLeft);
    editorLayout->addWidget(Label_Fin, 2, 0);
    editorLayout->addWidget(ComboBox_2Mot1, 2, 1);
    editorLayout->addWidget(MaskEdit_Fin, 2, 1, Qt::AlignLeft);
    editorLayout->setRowStretch(3, 1);
    // The editor starts with even the OUI/NON choice hidden, until a row is loaded.
    HideCodeEditor(true);

    auto *left = new QVBoxLayout;
    left->addWidget(RadioGroup_ChxCode1);
    // One grid shows at a time; the hidden one takes no room.
    left->addWidget(DBGrid_CodCent, 1);
    left->addWidget(m_inputsGrid, 1);
    auto *right = new QVBoxLayout;
    right->addLayout(ButtonRow({Button_modifier, Button_valider}));
    right->addWidget(editor, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);
}

dbase::Query *ReportingCodeGroup::currentTable() const
{
    // Only index 1 selects COD_ENT.DBF; any other index, including none, selects COD_CENT.DBF.
    return RadioGroup_ChxCode1->index() == 1 ? m_codEnt : m_codCent;
}

void ReportingCodeGroup::RefreshCodeGrid(int destination, const QString &protocol)
{
    // LoadCodeEditor reads the destination's columns and the protocol from these. m_rowKind holds
    // the protocol's kind until a loaded row refines it through EventKind.
    m_destination = destination;
    m_protocol = protocol;
    m_rowKind = ProtocolKindOf(protocol);
    const bool inputs = currentTable() == m_codEnt;
    HideCodeEditor(true);
    // Index -1 leaves no OUI/NON button checked from the previous row.
    RadioGroup_Transmis->setIndex(-1);
    m_loadedRow = 0;
    Button_valider->setEnabled(false);

    // The table's file may have been taken away: the open fails then, no
    // row of another destination stays loaded, and a table left closed
    // opens again at the next refresh or load, once the file is back.
    if (!inputs)
        SelectCentraleRows();
    else if (!m_codEnt->isActive())
        m_codEnt->open();
    DbGrid *grid = inputs ? m_inputsGrid : DBGrid_CodCent;
    DBGrid_CodCent->setVisible(!inputs);
    m_inputsGrid->setVisible(inputs);
    // For example, DIGITAL 7 on destination 3 gives NUM, DESCRIPTIF, COD_D3, COD_F3 for the
    // central's events.
    grid->gridModel()->setColumns((inputs ? InputIdentity : CentraleIdentity) +
                                  ShownCodeColumns(m_rowKind, destination));
    grid->fitColumns(VisibleRows);
}

void ReportingCodeGroup::SelectCentraleRows()
{
    // The query is reopened even when it is active, so that a new protocol or site version
    // reselects the rows.
    m_codCent->close();
    m_codCent->setSql(CentraleRowsSql(m_protocol, m_siteVersion));
    m_codCent->open();
}

void ReportingCodeGroup::HideCodeEditor(bool withChoice)
{
    // withChoice false keeps OUI/NON visible, as when OUI is clicked for a SiaOrCid row, which has
    // nothing more to enter.
    if (withChoice)
        RadioGroup_Transmis->hide();
    for (QWidget *control : QList<QWidget *>{Label_Debut, ComboBox_1Mot1, MaskEdit_Debut})
        control->hide();
    // The fields are reset as well as hidden, because editorValues reads every field whether it is
    // visible or not.
    ComboBox_1Mot1->setCurrentIndex(0);
    MaskEdit_Debut->clear();
    showSecondWord(false);
    MaskEdit_Fin->hide();
    MaskEdit_Fin->clear();
}

void ReportingCodeGroup::showFirstField()
{
    // Voice shows the word list and every other kind shows the start-code edit; Digital7 also uses
    // Label_Fin for its end code.
    const bool voice = kind() == ProtocolKind::Voice;
    Label_Debut->setText(voice ? QStringLiteral("1er Mot") : QStringLiteral("Code début"));
    Label_Debut->show();
    ComboBox_1Mot1->setVisible(voice);
    MaskEdit_Debut->setVisible(!voice);
    if (kind() == ProtocolKind::Digital7) {
        Label_Fin->setText(QStringLiteral("Code Fin"));
        Label_Fin->show();
        MaskEdit_Fin->show();
    }
}

void ReportingCodeGroup::showSecondWord(bool shown)
{
    // Label_Fin also captions the Digital7 end code, so its text is set back here every time.
    Label_Fin->setText(QStringLiteral("2eme Mot"));
    Label_Fin->setVisible(shown);
    ComboBox_2Mot1->setVisible(shown);
    if (!shown)
        ComboBox_2Mot1->setCurrentIndex(0);
}

void ReportingCodeGroup::LoadCodeEditor()
{
    RunCommand([this] {
        dbase::Query *table = currentTable();
        // When the table is closed (for example, its file could not be opened at the last
        // refresh), a refresh runs instead of a load, and the user must load again.
        if (!table->isActive()) {
            RefreshCodeGrid(m_destination, m_protocol);
            return;
        }
        // A record number below 1 means there is no current row, as in an empty table.
        if (table->recNo() < 1)
            return;
        const QStringList columns = CodeColumns(m_destination);
        const auto cell = [&](int i) { return table->fieldByName(columns.at(i)).asString(); };
        // The central's events refine the kind per event: under DIGITAL 3, the event M/A TOTALE is
        // SiaOrCid, so only OUI/NON is offered. Inputs use the protocol's kind.
        const ProtocolKind rowKind =
            table == m_codCent ? EventKind(m_protocol, table->fieldByName(QStringLiteral("DESCRIPTIF")).asString())
                               : ProtocolKindOf(m_protocol);
        const ReportingCode stored{cell(0), cell(1), cell(2), cell(3)};
        // LoadedCode may throw UserError for a voice code that is not a number. It runs before any
        // member or widget changes, so the editor keeps its previous state.
        const CodeEditorValues values = LoadedCode(rowKind, stored);
        m_rowKind = rowKind;
        // StoredCode returns these cells unchanged for a voice row whose first word the list
        // cannot show.
        m_loadedCode = stored;

        HideCodeEditor(true);
        RadioGroup_Transmis->show();
        RadioGroup_Transmis->setIndex(values.transmitted ? Oui : Non);
        m_loadedRow = table->recNo();
        Button_valider->setEnabled(true);
        // A row that is not transmitted, or a SiaOrCid row, shows only OUI/NON.
        if (!values.transmitted || kind() == ProtocolKind::SiaOrCid)
            return;
        // This must come before the first word is selected: the selection's change handler shows
        // the second list only while the first list is visible.
        showFirstField();
        SelectItemText(ComboBox_1Mot1, values.firstWord);
        SelectItemText(ComboBox_2Mot1, values.secondWord);
        MaskEdit_Debut->setText(values.startCode);
        MaskEdit_Fin->setText(values.endCode);
    });
}

void ReportingCodeGroup::RadioGroup_TransmisClick()
{
    // Clicking NON leaves the fields as they are; editorValues then reports the row as not
    // transmitted, and StoredCode ignores the fields.
    if (RadioGroup_Transmis->index() != Oui)
        return;
    if (kind() == ProtocolKind::SiaOrCid) {
        HideCodeEditor(false);
        return;
    }
    showFirstField();
    // The end code starts at "09", which Digital7EndCode gives for an empty text. This replaces
    // any end code shown before the click.
    if (kind() == ProtocolKind::Digital7)
        MaskEdit_Fin->setText(Digital7EndCode({}));
}

void ReportingCodeGroup::ComboBox_1Mot1Change()
{
    // The isHidden check keeps the second list hidden when a non-voice row's hidden first list
    // changes, e.g. when HideCodeEditor resets it to item 0.
    showSecondWord(!ComboBox_1Mot1->currentText().isEmpty() && !ComboBox_1Mot1->isHidden());
}

CodeEditorValues ReportingCodeGroup::editorValues() const
{
    // The values are given in the field order of CodeEditorValues: transmitted, firstWord,
    // secondWord, startCode, endCode.
    return {RadioGroup_Transmis->index() == Oui, ComboBox_1Mot1->currentText(), ComboBox_2Mot1->currentText(),
            MaskEdit_Debut->text(), MaskEdit_Fin->text()};
}

void ReportingCodeGroup::StoreCodeEditor()
{
    RunCommand([this] {
        if (m_loadedRow < 1)
            return;
        // Refused words stop here, before the row is touched.
        const ReportingCode code = StoredCode(kind(), editorValues(), m_loadedCode);
        dbase::Query *table = currentTable();
        // The table moves back to the loaded row, because the grid's current row may have moved
        // since loading.
        table->moveTo(m_loadedRow);
        table->edit();
        // If setting a field or posting throws, cancel drops the pending edit before the error is
        // rethrown.
        try {
            const QStringList columns = CodeColumns(m_destination);
            // In the order of CodeColumns: COD_Dn gets the code, COD_Fn the end code, and MOT_1n
            // and MOT_2n the word texts.
            const QStringList cells{code.code, code.endCode, code.firstWord, code.secondWord};
            for (int i = 0; i < columns.size(); ++i)
                table->fieldByName(columns.at(i)).setAsString(cells.at(i));
            table->post();
        } catch (...) {
            table->cancel();
            throw;
        }
        (currentTable() == m_codEnt ? m_inputsGrid : DBGrid_CodCent)->setFocus();
    });
}
