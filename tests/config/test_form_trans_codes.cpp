// The transmitter's reporting codes: the code grid and its editor, the
// factory reset and the copy of a destination.
#include "support/detection_site.h"
#include "support/file_helpers.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"
#include "support/modal_driver.h"

#include "config/transmission/form_recopie_choix_dest.h"
#include "config/transmission/form_trans.h"
#include "platform/dbase/dberror.h"
#include "platform/ui/choice_group.h"
#include "platform/ui/dataset_grid_model.h"
#include "platform/ui/db_grid.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

namespace {

// Writes a value into a column of every row of a site table, the value
// given by the row's key (first column).
void FillColumn(const QString &file, const QString &column, const std::function<QString(const QString &)> &value)
{
    // The table is loaded from and saved back to the path findFile returns, so the form opened
    // afterwards reads these changed rows; the text of column 0 of each row is what the value
    // function receives as the key.
    const QString path = dbase::DbfFile::findFile(SiteDir, file);
    dbase::DbfFile table = dbase::DbfFile::load(path);
    for (int row = 0; row < table.recordCount(); ++row)
        table.setText(row, table.fieldIndex(column), value(table.text(row, 0)));
    table.save(path);
}

// Returns the column's text for every record in record order, so two calls on the same table line
// up row for row and can be compared or concatenated, as factoryReset and copy do.
QStringList ColumnValues(const QString &file, const QString &column)
{
    const dbase::DbfFile table = dbase::DbfFile::load(dbase::DbfFile::findFile(SiteDir, file));
    QStringList values;
    for (int row = 0; row < table.recordCount(); ++row)
        values << table.text(row, table.fieldIndex(column));
    return values;
}

// Builds the expected content of a column whose every row should hold one value, count being that
// table's row count as read by ColumnValues.
QStringList Repeated(const QString &value, qsizetype count)
{
    return QStringList(count, value);
}

// The grid on view in the code group, its fields and its rows' first cells.
ui::DbGrid *ShownGrid(TForm_Trans &form)
{
    // The first visible grid in findChildren order is taken, since the form holds several grids
    // and only the one of the current code choice is shown; with none visible the test stops
    // through qFatal instead of returning null.
    for (ui::DbGrid *grid : form.findChildren<ui::DbGrid *>()) {
        if (grid->isVisible())
            return grid;
    }
    qFatal("no grid shown");
}

// These are the model's field names, not the header titles: the titles are checked apart through
// headerData, as in gridColumnsAndRows and inputsOfPresentModules.
QStringList GridColumns(TForm_Trans &form)
{
    ui::DatasetGridModel *model = ShownGrid(form)->gridModel();
    QStringList columns;
    for (int column = 0; column < model->columnCount(); ++column)
        columns << model->fieldName(column);
    return columns;
}

// Each cell is read through the model's display data and trimmed, so comparisons ignore any blanks
// around the shown text.
QStringList GridCells(TForm_Trans &form, int column)
{
    ui::DatasetGridModel *model = ShownGrid(form)->gridModel();
    QStringList cells;
    for (int row = 0; row < model->rowCount(); ++row)
        cells << model->index(row, column).data().toString().trimmed();
    return cells;
}

// The click on button 1 of RadioGroup_ChxCode1 runs the form's handlers and brings up the inputs'
// grid ("ENT", "FONCTION" and the code columns); validateNeedsALoadedRow also uses it as a refresh
// that forgets the loaded row.
void ChooseInputs(TForm_Trans &form)
{
    Child<ui::ChoiceGroup>(form, "RadioGroup_ChxCode1")->buttons()->button(1)->click();
}

void ChooseTransmitted(TForm_Trans &form, bool transmitted)
{
    // Button 0 means transmitted and button 1 not transmitted; a click, rather than setting the
    // check state, makes the form react as it would to the user.
    Child<ui::ChoiceGroup>(form, "RadioGroup_Transmis")->buttons()->button(transmitted ? 0 : 1)->click();
}

// The row is the grid's 0-based row, while site.stored counts from 1, so selecting grid row 2 is
// checked as stored row 3 in voiceWords.
void SelectRow(TForm_Trans &form, int row)
{
    ui::DbGrid *grid = ShownGrid(form);
    grid->setCurrentIndex(grid->gridModel()->index(row, 0));
}

// The edit is emptied by selecting all and pressing Delete, then the cursor goes to position 0, so
// the typed digits fill the edit from its start whatever mask or text it held; the keys go through
// key events, so the edit's own filtering of what is typed applies.
void TypeCode(QLineEdit *edit, const QString &digits)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, digits);
}

// Destination n's settings, as the factory reset and the copy read them.
QStringList DestRow(int n)
{
    // Reads row n - 1, destinations being numbered from 1, of each of the nine columns in this
    // order: telephone, protocol, client field, three acknowledgements, end of event, listening
    // and network; the expected lists in factoryReset and copy follow this order.
    QStringList row;
    for (const char *column :
         {"TELEPHONE", "PROTOCOLE", "NU_CLIENT", "ACQ_TEL1", "ACQ_TEL2", "ACQ_TEL3", "FIN_EV", "ECOUTE", "RESEAU"})
        row << ColumnValues(QStringLiteral("DEST.DBF"), QString::fromLatin1(column)).at(n - 1);
    return row;
}

// Codes for destinations 1 and 2 in every row of both code tables, the
// inputs of absent modules included, so that every cell tells its origin.
void StoreCodesEverywhere()
{
    // Fills destinations 1 and 2 in both tables: COD_Dn from the row's key, COD_Fn as n + 10 ("11"
    // or "12"), MOT_1n as "Alarme" or "Zone"; MOT_2n is left as it was.
    for (const QString &file : {QStringLiteral("COD_CENT.DBF"), QStringLiteral("COD_ENT.DBF")}) {
        for (int n : {1, 2}) {
            FillColumn(file, QStringLiteral("COD_D%1").arg(n),
                       [n](const QString &key) { return QString::number((key.toInt() + n) % 90 + 10); });
            FillColumn(file, QStringLiteral("COD_F%1").arg(n),
                       [n](const QString &) { return QString::number(n + 10); });
            FillColumn(file, QStringLiteral("MOT_1%1").arg(n),
                       [n](const QString &) { return n == 1 ? QStringLiteral("Alarme") : QStringLiteral("Zone"); });
        }
    }
}

QByteArray Tables(const DetectionSite &site)
{
    // The three tables' bytes joined in a fixed order; comparing this before and after an action
    // shows that none of the three changed.
    return site.bytes("DEST.DBF") + site.bytes("COD_CENT.DBF") + site.bytes("COD_ENT.DBF");
}

} // namespace

// Each slot builds its own DetectionSite, stores the rows it needs before creating TForm_Trans,
// since the form reads the tables when shown, and closes the form with its close button; the
// checks after that click see what the close writes.
class TestFormTransCodes : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the version, the 1-based destination, its protocol, the expected field names
    // (their suffix is the destination's number) and the expected row count; "DIGITAL 1" has 13
    // rows with 203 but 17 with 204, so the count depends on the version as well as the protocol.
    void gridColumnsAndRows_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<int>("rows");
        // The template's events: 6 "PHONIQUE", 5 "DIGITAL", 2 "DIGITAL 7",
        // 3 "DIGIT 204", 1 "DIGIT 206".
        QTest::newRow("voice, 206") << "206/xxx" << 2 << "PHONIQUE"
                                    << QStringList{"NUM", "DESCRIPTIF", "COD_D2", "COD_F2", "MOT_12", "MOT_22"} << 6;
        QTest::newRow("voice, 203") << "203/xxx" << 1 << "PHONIQUE"
                                    << QStringList{"NUM", "DESCRIPTIF", "COD_D1", "COD_F1", "MOT_11", "MOT_21"} << 6;
        QTest::newRow("DIGITAL 7, 203") << "203/xxx" << 3 << "DIGITAL 7"
                                        << QStringList{"NUM", "DESCRIPTIF", "COD_D3", "COD_F3"} << 13;
        QTest::newRow("DIGITAL 1, 203") << "203/xxx" << 4 << "DIGITAL 1" << QStringList{"NUM", "DESCRIPTIF", "COD_D4"}
                                        << 13;
        QTest::newRow("DIGITAL 1, 204") << "204/xxx" << 4 << "DIGITAL 1" << QStringList{"NUM", "DESCRIPTIF", "COD_D4"}
                                        << 17;
        QTest::newRow("SIA, 307") << "307/xxx" << 1 << "DIGIT SIA N1" << QStringList{"NUM", "DESCRIPTIF", "COD_D1"}
                                  << 17;
        QTest::newRow("DIGITAL 3, 206") << "206/xxx" << 1 << "DIGITAL 3" << QStringList{"NUM", "DESCRIPTIF", "COD_D1"}
                                        << 14;
    }

    // A destination sees its own code columns, as many as its protocol uses,
    // and the central's events of its protocol and version.
    void gridColumnsAndRows()
    {
        QFETCH(QString, version);
        QFETCH(int, destination);
        QFETCH(QString, protocol);
        QFETCH(QStringList, columns);
        QFETCH(int, rows);
        // The site is made with the central and the version of the data row; StoreRow then writes
        // the destination's protocol into its DEST.DBF before the form opens.
        DetectionSite site(QStringLiteral("7440"), version);
        StoreRow("DEST.DBF", destination, {{"PROTOCOLE", protocol}});
        TForm_Trans form(nullptr);
        ShowForm(form);
        // The tabs count from 0 and the destinations from 1.
        Child<QTabBar>(form, "TabSet_Dest")->setCurrentIndex(destination - 1);
        QCOMPARE(GridColumns(form), columns);
        QCOMPARE(ShownGrid(form)->gridModel()->rowCount(), rows);
        // Column 2 is the first code column; its title is "1 Code" for every data row, whatever
        // the destination's number.
        const QString title = ShownGrid(form)->gridModel()->headerData(2, Qt::Horizontal).toString();
        QCOMPARE(title, QStringLiteral("1 Code"));
        form.closeButton()->click();
    }

    // "Points Détection" lists the inputs of the modules present, with the
    // destination's columns.
    void inputsOfPresentModules()
    {
        // ES_ADR03 is stored as "O"; with it the grid lists 16 inputs, each numbered from "00" or
        // "03", and none of another prefix.
        DetectionSite site(QStringLiteral("7440"), QStringLiteral("206/xxx"), {{"ES_ADR03", "O"}});
        StoreRow("DEST.DBF", 1, {{"PROTOCOLE", "DIGITAL 7"}});
        TForm_Trans form(nullptr);
        ShowForm(form);
        ChooseInputs(form);
        QCOMPARE(GridColumns(form), (QStringList{"ENT", "FONCTION", "COD_D1", "COD_F1"}));
        const QStringList inputs = GridCells(form, 0);
        QCOMPARE(inputs.size(), 16);
        for (const QString &input : inputs)
            QVERIFY2(input.startsWith(QStringLiteral("00")) || input.startsWith(QStringLiteral("03")),
                     qPrintable(input));
        // Column 1 holds the field "FONCTION" but is titled "Sect + Fonction".
        QCOMPARE(ShownGrid(form)->gridModel()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Sect + Fonction"));
        form.closeButton()->click();
    }

    // Voice: the words chosen are stored as their numbers and texts and show
    // again when the row is loaded; emptying the first word hides the second.
    void voiceWords()
    {
        DetectionSite site;
        StoreRow("DEST.DBF", 1, {{"PROTOCOLE", "PHONIQUE"}});
        TForm_Trans form(nullptr);
        ShowForm(form);
        auto *first = Child<QComboBox>(form, "ComboBox_1Mot1");
        auto *second = Child<QComboBox>(form, "ComboBox_2Mot1");
        // Grid row 2 is stored row 3, where the written values are checked below.
        SelectRow(form, 2);
        // "Button_modifier" loads the selected row into the editor; "Button_valider" writes only
        // after such a load, as validateNeedsALoadedRow checks.
        Child<QPushButton>(form, "Button_modifier")->click();
        ChooseTransmitted(form, true);
        QVERIFY(first->isVisible());
        QCOMPARE(Child<QLabel>(form, "Label_Debut")->text(), QStringLiteral("1er Mot"));
        // The second word stays hidden until a first word is chosen.
        QVERIFY(!second->isVisible());
        Pick(first, QStringLiteral("Alarme"));
        QVERIFY(second->isVisible());
        Pick(second, QStringLiteral("Zone"));
        Child<QPushButton>(form, "Button_valider")->click();
        // COD_D1 and COD_F1 get the two words' numbers as the form stores them, MOT_11 and MOT_21
        // their texts.
        QCOMPARE(site.stored("COD_CENT.DBF", 3, "COD_D1"), QStringLiteral("105"));
        QCOMPARE(site.stored("COD_CENT.DBF", 3, "COD_F1"), QStringLiteral("54"));
        QCOMPARE(site.stored("COD_CENT.DBF", 3, "MOT_11"), QStringLiteral("Alarme"));
        QCOMPARE(site.stored("COD_CENT.DBF", 3, "MOT_21"), QStringLiteral("Zone"));

        // Loading row 0, which holds no word, empties the first combo; loading row 2 again then
        // shows its stored words, so the editor takes its content from the loaded row.
        SelectRow(form, 0);
        Child<QPushButton>(form, "Button_modifier")->click();
        QCOMPARE(first->currentText(), QString());
        SelectRow(form, 2);
        Child<QPushButton>(form, "Button_modifier")->click();
        QCOMPARE(first->currentText(), QStringLiteral("Alarme"));
        QCOMPARE(second->currentText(), QStringLiteral("Zone"));
        // Emptying the first word also hides and empties the second.
        Pick(first, QString());
        QVERIFY(!second->isVisible());
        QCOMPARE(second->currentText(), QString());

        // A word with no number is refused and nothing is written.
        Pick(first, QStringLiteral("ZEPHORT"));
        // The recorder is created after the pick, so the refusal is the only message counted; row
        // 3 still holding "105" shows that nothing was written.
        MessageRecorder recorder;
        Child<QPushButton>(form, "Button_valider")->click();
        QCOMPARE(recorder.messages.size(), 1);
        QVERIFY(recorder.texts().first().contains(QStringLiteral("ZEPHORT")));
        QCOMPARE(site.stored("COD_CENT.DBF", 3, "COD_D1"), QStringLiteral("105"));
        form.closeButton()->click();
    }

    // A "DIGITAL 3" destination, which the protocol list does not offer:
    // its arming and RTC test events are reported or not, without a code.
    void digital3Events()
    {
        DetectionSite site;
        StoreRow("DEST.DBF", 1, {{"PROTOCOLE", "DIGITAL 3"}});
        TForm_Trans form(nullptr);
        ShowForm(form);
        // Grid row 6 is "M/A TOTALE", stored row 7; transmitted, it has no code edit and is stored
        // as "OUI".
        QCOMPARE(GridCells(form, 1).at(6), QStringLiteral("M/A TOTALE"));
        SelectRow(form, 6);
        Child<QPushButton>(form, "Button_modifier")->click();
        ChooseTransmitted(form, true);
        QVERIFY(!Child<QLineEdit>(form, "MaskEdit_Debut")->isVisible());
        Child<QPushButton>(form, "Button_valider")->click();
        QCOMPARE(site.stored("COD_CENT.DBF", 7, "COD_D1"), QStringLiteral("OUI"));

        SelectRow(form, 7);
        Child<QPushButton>(form, "Button_modifier")->click();
        ChooseTransmitted(form, true);
        // Grid row 7, stored row 8, does show the code edit and keeps the typed "42".
        TypeCode(Child<QLineEdit>(form, "MaskEdit_Debut"), QStringLiteral("42"));
        Child<QPushButton>(form, "Button_valider")->click();
        QCOMPARE(site.stored("COD_CENT.DBF", 8, "COD_D1"), QStringLiteral("42"));
        form.closeButton()->click();
        // The close writes the destination back and keeps "DIGITAL 3" even though the protocol
        // list does not offer it.
        QCOMPARE(site.stored("DEST.DBF", 1, "PROTOCOLE"), QStringLiteral("DIGITAL 3"));
    }

    // The code edits of the digital protocols.
    void digitalCodes()
    {
        DetectionSite site;
        StoreRow("DEST.DBF", 1, {{"PROTOCOLE", "DIGITAL 7"}});
        StoreRow("DEST.DBF", 2, {{"PROTOCOLE", "DIGITAL 1"}});
        StoreRow("DEST.DBF", 3, {{"PROTOCOLE", "DIGIT CID"}});
        TForm_Trans form(nullptr);
        ShowForm(form);
        auto *start = Child<QLineEdit>(form, "MaskEdit_Debut");
        auto *end = Child<QLineEdit>(form, "MaskEdit_Fin");
        auto *validate = Child<QPushButton>(form, "Button_valider");

        // No row is selected, so the grid's current row 0 is loaded, stored row 1 of destination 1
        // ("DIGITAL 7").
        Child<QPushButton>(form, "Button_modifier")->click();
        ChooseTransmitted(form, true);
        QCOMPARE(Child<QLabel>(form, "Label_Debut")->text(), QStringLiteral("Code début"));
        QCOMPARE(Child<QLabel>(form, "Label_Fin")->text(), QStringLiteral("Code Fin"));
        // The end code shows "09" before anything is typed.
        QCOMPARE(end->text(), QStringLiteral("09"));
        TypeCode(start, QStringLiteral("00"));
        // "00" is not kept in the start edit, which stays empty, while the end edit keeps its
        // "09".
        QCOMPARE(start->text(), QString());
        TypeCode(end, QStringLiteral("00"));
        QCOMPARE(end->text(), QStringLiteral("09"));
        validate->click();
        // Validating with an empty start code stores "NON", although "transmitted" was chosen.
        QCOMPARE(site.stored("COD_CENT.DBF", 1, "COD_D1"), QStringLiteral("NON"));
        TypeCode(start, QStringLiteral("4"));
        // Typing "4" and validating stores "04": the start code is padded to two digits when the
        // edit is left.
        validate->click(); // leaving the edit makes it 04
        QCOMPARE(start->text(), QStringLiteral("04"));
        QCOMPARE(site.stored("COD_CENT.DBF", 1, "COD_D1"), QStringLiteral("04"));
        QCOMPARE(site.stored("COD_CENT.DBF", 1, "COD_F1"), QStringLiteral("09"));

        Child<QTabBar>(form, "TabSet_Dest")->setCurrentIndex(1);
        Child<QPushButton>(form, "Button_modifier")->click();
        ChooseTransmitted(form, true);
        // "DIGITAL 1" shows only the start code, and here "00" is accepted and stored as typed.
        QVERIFY(start->isVisible());
        QVERIFY(!end->isVisible());
        TypeCode(start, QStringLiteral("00"));
        validate->click();
        QCOMPARE(site.stored("COD_CENT.DBF", 1, "COD_D2"), QStringLiteral("00"));

        Child<QTabBar>(form, "TabSet_Dest")->setCurrentIndex(2);
        Child<QPushButton>(form, "Button_modifier")->click();
        ChooseTransmitted(form, true);
        // "DIGIT CID" shows no code edit; a transmitted row is stored as "OUI", as for "DIGITAL
        // 3".
        QVERIFY(!start->isVisible());
        validate->click();
        QCOMPARE(site.stored("COD_CENT.DBF", 1, "COD_D3"), QStringLiteral("OUI"));
        form.closeButton()->click();
    }

    // "&Valider" writes only a row that was loaded; a refresh (another
    // destination, another table) forgets the load, so nothing left in the
    // editor reaches another row.
    void validateNeedsALoadedRow()
    {
        DetectionSite site;
        StoreCodesEverywhere();
        // The code tables are saved before the form opens; every cell of both destinations holds a
        // known code, so any stray write would change these bytes.
        const QByteArray before = site.bytes("COD_CENT.DBF") + site.bytes("COD_ENT.DBF");
        TForm_Trans form(nullptr);
        ShowForm(form);
        auto *validate = Child<QPushButton>(form, "Button_valider");
        // Before any load "&Valider" is disabled and the transmitted choice is hidden.
        QVERIFY(!validate->isEnabled());
        QVERIFY(!Child<QWidget>(form, "RadioGroup_Transmis")->isVisible());

        Child<QPushButton>(form, "Button_modifier")->click();
        QVERIFY(validate->isEnabled());
        // "Not transmitted" is chosen in the editor so that a write, should one happen, would
        // change the loaded row's cells.
        ChooseTransmitted(form, false);
        // Two refreshes run in turn: switching to destination 2's tab, then switching to the
        // inputs' table.
        for (const auto &refresh : QList<std::function<void()>>{
                 [&] { Child<QTabBar>(form, "TabSet_Dest")->setCurrentIndex(1); },
                 [&] { ChooseInputs(form); },
             }) {
            refresh();
            QVERIFY(!validate->isEnabled());
            QVERIFY(!Child<QWidget>(form, "RadioGroup_Transmis")->isVisible());
            // The click on the disabled button tries a write anyway; the bytes compared after the
            // close show that nothing reached any row.
            validate->click();
        }
        form.closeButton()->click();
        QCOMPARE(site.bytes("COD_CENT.DBF") + site.bytes("COD_ENT.DBF"), before);
    }

    // The factory reset: destination 2's defaults, and "NON" in its cells of
    // every row, the events it does not see and the absent inputs included;
    // the other destinations keep theirs.
    void factoryReset()
    {
        DetectionSite site;
        StoreRow("DEST.DBF", 2,
                 {{"PROTOCOLE", "DIGITAL 7"},
                  {"NU_CLIENT", "1234"},
                  {"ACQ_TEL1", "N"},
                  {"ACQ_TEL3", "N"},
                  {"FIN_EV", "O"},
                  {"ECOUTE", "O"},
                  {"TELEPHONE", "0102030405"},
                  {"RESEAU", "GSM VOIX"}});
        StoreCodesEverywhere();
        // Destination 1's start codes of both tables, inputs first, kept to show that the reset
        // leaves them as they were.
        const QStringList codes1 = ColumnValues("COD_ENT.DBF", "COD_D1") + ColumnValues("COD_CENT.DBF", "COD_D1");
        TForm_Trans form(nullptr);
        ShowForm(form);
        Child<QTabBar>(form, "TabSet_Dest")->setCurrentIndex(1);

        MessageRecorder recorder;
        const QByteArray before = Tables(site);
        // No answer is queued yet, so the confirmation is not taken as yes and the tables stay
        // byte for byte as they were.
        Child<QPushButton>(form, "BitBtn_RazUsine1")->click();
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Confirmer RAZ codes usine")});
        QCOMPARE(Tables(site), before);

        recorder.answers << ui::Answer::Yes;
        Child<QPushButton>(form, "BitBtn_RazUsine1")->click();
        // In DestRow's order: telephone, protocol and network are kept, the client field is
        // emptied, the three acknowledgements become "O", and end of event and listening become
        // "N".
        QCOMPARE(DestRow(2), (QStringList{"0102030405", "DIGITAL 7", "", "O", "O", "O", "N", "N", "GSM VOIX"}));
        for (const QString &file : {QStringLiteral("COD_CENT.DBF"), QStringLiteral("COD_ENT.DBF")}) {
            // The row count is taken from the column itself, so the expectation fits however many
            // rows each table has, the absent inputs and unseen events included.
            const qsizetype rows = ColumnValues(file, "COD_D2").size();
            QCOMPARE(ColumnValues(file, "COD_D2"), Repeated("NON", rows));
            for (const char *column : {"COD_F2", "MOT_12", "MOT_22"})
                QCOMPARE(ColumnValues(file, column), Repeated("", rows));
        }
        // Destination 1's start codes are the same in both tables and in the same order.
        QCOMPARE(ColumnValues("COD_ENT.DBF", "COD_D1") + ColumnValues("COD_CENT.DBF", "COD_D1"), codes1);
        form.closeButton()->click();
        // After the close the client field is still empty: the close does not bring back its old
        // value.
        QCOMPARE(DestRow(2).at(2), QString());
    }

    // A voice destination's greeting after a reset.
    void factoryResetOfAVoiceDestination()
    {
        DetectionSite site;
        // The client field "Aucun" of a voice destination becomes "Par défaut" after the reset,
        // both in DEST.DBF and in the greeting combo, and stays so after the close.
        StoreRow("DEST.DBF", 1, {{"PROTOCOLE", "PHONIQUE"}, {"NU_CLIENT", "Aucun"}});
        TForm_Trans form(nullptr);
        ShowForm(form);
        MessageRecorder recorder;
        recorder.answers << ui::Answer::Yes;
        Child<QPushButton>(form, "BitBtn_RazUsine1")->click();
        QCOMPARE(DestRow(1).at(2), QStringLiteral("Par défaut"));
        QCOMPARE(Child<QComboBox>(form, "DBComboBox_Synthese")->currentText(), QStringLiteral("Par défaut"));
        form.closeButton()->click();
        QCOMPARE(DestRow(1).at(2), QStringLiteral("Par défaut"));
    }

    // The copy of destination 1 to 4: protocol, client field, end of event,
    // listening-in and every code cell; destination 4 keeps its network,
    // number and acknowledgements, and the form still shows destination 1.
    void copy()
    {
        DetectionSite site;
        StoreRow("DEST.DBF", 1,
                 {{"PROTOCOLE", "PHONIQUE"}, {"NU_CLIENT", "Enregistré"}, {"FIN_EV", "O"}, {"ECOUTE", "O"}});
        StoreRow("DEST.DBF", 4, {{"TELEPHONE", "0499887766"}, {"ACQ_TEL2", "N"}, {"RESEAU", "Prive AUTOCOM"}});
        StoreCodesEverywhere();
        TForm_Trans form(nullptr);
        ShowForm(form);

        MessageRecorder recorder;
        recorder.answers << ui::Answer::Yes;
        QStringList captions;
        // The callback runs when the chooser opens: it records the three buttons' captions, which
        // skip destination 1 shown on the form, and clicks index 2, destination 4.
        WhenModalShown([&](QWidget *shown) {
            auto *chooser = qobject_cast<TForm_RecopieChoixDest *>(shown);
            QVERIFY(chooser);
            QCOMPARE(chooser->windowTitle(), QStringLiteral("Choix d'un destinataire"));
            for (int i = 0; i < 3; ++i)
                captions << chooser->destinationButton(i)->text();
            chooser->destinationButton(2)->click();
        });
        Child<QPushButton>(form, "BitBtn_Recopie")->click();
        QCOMPARE(captions, (QStringList{"Destinataire &2", "Destinataire &3", "Destinataire &4"}));
        // The confirmation naming destination 4 is the only message, answered Yes from the queue.
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Destinataire 4")});

        // Protocol, client field, end of event and listening come from destination 1; telephone,
        // network and the acknowledgements, "N" for the second included, stay as destination 4 had
        // them.
        QCOMPARE(DestRow(4),
                 (QStringList{"0499887766", "PHONIQUE", "Enregistré", "O", "N", "O", "O", "O", "Prive AUTOCOM"}));
        for (const QString &file : {QStringLiteral("COD_CENT.DBF"), QStringLiteral("COD_ENT.DBF")}) {
            for (const char *prefix : {"COD_D", "COD_F", "MOT_1", "MOT_2"}) {
                // Each code and word column of destination 4 equals destination 1's row for row,
                // in both tables.
                QCOMPARE(ColumnValues(file, QLatin1String(prefix) + QLatin1Char('4')),
                         ColumnValues(file, QLatin1String(prefix) + QLatin1Char('1')));
            }
        }
        // The form stays on destination 1's tab; switching to tab 3 then shows the copied protocol
        // and the kept number.
        QCOMPARE(Child<QTabBar>(form, "TabSet_Dest")->currentIndex(), 0);
        QCOMPARE(Child<QComboBox>(form, "DBComboBox_Protocole1")->currentText(), QStringLiteral("PHONIQUE"));
        Child<QTabBar>(form, "TabSet_Dest")->setCurrentIndex(3);
        QCOMPARE(Child<QComboBox>(form, "DBComboBox_Protocole1")->currentText(), QStringLiteral("PHONIQUE"));
        // Spaces are removed before comparing, so any spacing the edit shows in the number does
        // not count.
        QCOMPARE(Child<QLineEdit>(form, "DBEdit_Telephone1")->text().remove(u' '), QStringLiteral("0499887766"));
        form.closeButton()->click();
        QCOMPARE(DestRow(4).at(1), QStringLiteral("PHONIQUE"));
    }

    // "&Non" brings the chooser back with nothing chosen; "&Fermer" then
    // copies nothing.
    void copyRefused()
    {
        DetectionSite site;
        StoreCodesEverywhere();
        TForm_Trans form(nullptr);
        ShowForm(form);
        // With destination 2 shown, the chooser offers 1, 3 and 4, so button 1 is "Destinataire
        // &3".
        Child<QTabBar>(form, "TabSet_Dest")->setCurrentIndex(1);
        const QByteArray before = Tables(site);
        MessageRecorder recorder;
        recorder.answers << ui::Answer::No;
        WhenModalShown([&](QWidget *shown) {
            auto *chooser = qobject_cast<TForm_RecopieChoixDest *>(shown);
            QVERIFY(chooser);
            QCOMPARE(chooser->destinationButton(1)->text(), QStringLiteral("Destinataire &3"));
            chooser->destinationButton(1)->click();
            // After "&Non" the chooser is still open and reports destination 0, nothing chosen;
            // its cancel button then closes it.
            QVERIFY(chooser->isVisible());
            QCOMPARE(chooser->chosenDestination(), 0);
            chooser->CancelBtn->click();
        });
        Child<QPushButton>(form, "BitBtn_Recopie")->click();
        // The confirmation for destination 3 is the only message, and no table changed.
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Destinataire 3")});
        QCOMPARE(Tables(site), before);
        form.closeButton()->click();
    }

    // A copy whose last table cannot be written reports it and leaves the
    // three tables as they were.
    void copyFailingHalfWayChangesNothing()
    {
        DetectionSite site;
        StoreRow("DEST.DBF", 1, {{"PROTOCOLE", "DIGITAL 7"}, {"NU_CLIENT", "5678"}});
        StoreCodesEverywhere();
        TForm_Trans form(nullptr);
        ShowForm(form);
        const QByteArray before = Tables(site);
        // A read-only COD_ENT.DBF: the tests run as root, whom file modes do
        // not stop, so the table's save is refused where it would fail.
        dbase::DbfFile::setSaveObserver([](const QString &path, dbase::DbfFile::SaveStep step) {
            if (path.endsWith(QStringLiteral("COD_ENT.DBF"), Qt::CaseInsensitive) &&
                step == dbase::DbfFile::SaveStep::TableStaged)
                throw dbase::DbError(dbase::DbError::Kind::FileUnreadable,
                                     QStringLiteral("Écriture impossible : COD_ENT.DBF (lecture seule)"));
        });
        MessageRecorder recorder;
        recorder.answers << ui::Answer::Yes;
        WhenModalShown(
            [](QWidget *shown) { qobject_cast<TForm_RecopieChoixDest *>(shown)->destinationButton(0)->click(); });
        Child<QPushButton>(form, "BitBtn_Recopie")->click();
        // The observer is cleared right after the copy, so the later saves, the close included,
        // are not refused.
        dbase::DbfFile::setSaveObserver({});
        // Two messages: the confirmation, then the failure, which joins the form's text to the
        // DbError's text.
        QCOMPARE(recorder.texts().size(), 2);
        QCOMPARE(recorder.texts().at(1), QStringLiteral("Recopie impossible, rien n'a été modifié : Écriture "
                                                        "impossible : COD_ENT.DBF (lecture seule)"));
        // All three tables are as before, the two handled before COD_ENT.DBF included.
        QCOMPARE(Tables(site), before);
        form.closeButton()->click();
    }

    // The events' table taken away when the destination is switched (by
    // another program, or a copy of the site's folder put back): the failure
    // is reported, the page shows the destination switched to, and once the
    // file is back that destination's codes are loaded and saved.
    void codeTableTakenAwayAndBack()
    {
        DetectionSite site;
        StoreRow("DEST.DBF", 1, {{"PROTOCOLE", "DIGITAL 7"}});
        StoreRow("DEST.DBF", 2, {{"PROTOCOLE", "DIGITAL 1"}});
        TForm_Trans form(nullptr);
        ShowForm(form);
        const QString path = dbase::DbfFile::findFile(SiteDir, QStringLiteral("COD_CENT.DBF"));
        // The bytes are kept before the file is removed, so the exact table can be written back
        // later.
        const QByteArray stored = site.bytes("COD_CENT.DBF");
        QVERIFY(QFile::remove(path));
        MessageRecorder recorder;
        auto *tabs = Child<QTabBar>(form, "TabSet_Dest");
        // A mouse click on tab 1 switches the destination as the user would, rather than setting
        // the index.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Table introuvable : COD_CENT.DBF")});
        // The acknowledgement check box still shows its caption after the failed switch.
        QCOMPARE(Child<QCheckBox>(form, "DBCheckBox_AcqTel11")->text(), QStringLiteral("Tel 1"));

        writeFile(path, stored);
        // Cleared so that the final check sees only messages from here on, and there are none.
        recorder.clear();
        auto *modify = Child<QPushButton>(form, "Button_modifier");
        // The first click only lists the rows again, with none loaded, so "&Valider" stays
        // disabled; the second click, after selecting row 0, loads it.
        modify->click(); // the rows again, none loaded yet
        QVERIFY(!GridCells(form, 0).isEmpty());
        QVERIFY(!Child<QPushButton>(form, "Button_valider")->isEnabled());
        SelectRow(form, 0);
        modify->click();
        ChooseTransmitted(form, true);
        TypeCode(Child<QLineEdit>(form, "MaskEdit_Debut"), QStringLiteral("00"));
        Child<QPushButton>(form, "Button_valider")->click();
        form.closeButton()->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(recorder.texts(), QStringList());
        // The code lands in COD_D2 of row 1, destination 2's column, so the form is on the
        // destination switched to.
        QCOMPARE(site.stored("COD_CENT.DBF", 1, "COD_D2"), QStringLiteral("00"));
    }

    // The destinations' table taken away right after a copy has written the
    // three tables: the failure is reported, and once the file is back the
    // next switch shows the copied destination and its codes, and the form
    // saves and closes.
    void destinationTableTakenAwayAfterCopy()
    {
        DetectionSite site;
        StoreRow("DEST.DBF", 1, {{"PROTOCOLE", "DIGITAL 7"}});
        TForm_Trans form(nullptr);
        ShowForm(form);
        const QString path = dbase::DbfFile::findFile(SiteDir, QStringLiteral("DEST.DBF"));
        QByteArray copied;
        // At each JournalRemoved step of the copy, the observer keeps DEST.DBF's current bytes and
        // then deletes the file, so the copy has written but the table is gone when the form next
        // reads it.
        dbase::DbfFile::setSaveObserver([&](const QString &, dbase::DbfFile::SaveStep step) {
            if (step == dbase::DbfFile::SaveStep::JournalRemoved) {
                copied = site.bytes("DEST.DBF");
                QFile::remove(path);
            }
        });
        MessageRecorder recorder;
        recorder.answers << ui::Answer::Yes;
        WhenModalShown(
            [](QWidget *shown) { qobject_cast<TForm_RecopieChoixDest *>(shown)->destinationButton(0)->click(); });
        Child<QPushButton>(form, "BitBtn_Recopie")->click();
        dbase::DbfFile::setSaveObserver({});
        // The confirmation for destination 2, then the missing table.
        QCOMPARE(recorder.texts(),
                 (QStringList{QStringLiteral("Destinataire 2"), QStringLiteral("Table introuvable : DEST.DBF")}));

        // DEST.DBF is put back with the bytes kept after the copy; the next click on tab 1 shows
        // destination 2 with the copied "DIGITAL 7".
        writeFile(path, copied);
        recorder.clear();
        auto *tabs = Child<QTabBar>(form, "TabSet_Dest");
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCOMPARE(Child<QComboBox>(form, "DBComboBox_Protocole1")->currentText(), QStringLiteral("DIGITAL 7"));
        ChooseInputs(form);
        QVERIFY(!GridCells(form, 0).isEmpty());
        // The telephone typed here is written when the form closes, with no message.
        TypeCode(Child<QLineEdit>(form, "DBEdit_Telephone1"), QStringLiteral("0388776655"));
        form.closeButton()->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(recorder.texts(), QStringList());
        // Compared trimmed, leaving out any blanks around the stored number.
        QCOMPARE(DestRow(2).at(0).trimmed(), QStringLiteral("0388776655"));
    }
};

VARNELIS_UI_TEST_MAIN(TestFormTransCodes)
#include "test_form_trans_codes.moc"
