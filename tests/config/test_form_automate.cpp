/*
 * Tests the automaton step editor over the AUTOMATE.DBF of a fixture site, whose central model is
 * chosen through the DetectionSite argument. Each test builds the site first, may store rows with
 * StoreRow or StoreStep, then shows a TForm_automate. It loads a step by moving the table cursor
 * and calling loadSelectedRow, drives the lists with Pick and Retype, and calls validateZone. It
 * then reads the table back through site.stored, often comparing the whole row with StoredStep
 * before and after. The cases cover which types each model lists, when "&Valider" shows, how
 * numbers and delays are written, and how values read from a central that no list carries survive
 * a load and a save.
 */
#include "config/transmission/form_automate.h"
#include "platform/ui/spin_edit.h"
#include "support/detection_site.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

const QString Steps = QStringLiteral("AUTOMATE.DBF");

// Loads step `row` (from 1) into the zone, as a double click does.
void LoadStep(TForm_automate &form, int row)
{
    // loadSelectedRow takes no row, so the step loaded is whichever row the cursor was just moved
    // to. stepMayNotStartItself relies on this when it moves the cursor away after loading.
    Site_Bd->Table_automate.moveTo(row);
    form.loadSelectedRow();
}

// StoreStep's values and StoredStep's result both follow this order, and both tables of data in
// the tests below list the seven fields the same way.
const QStringList StepColumns{"EVENEMENT", "NUM_EV", "CONDITION", "ACTION", "NUM_ACT", "MODE", "TEMPO"};

// A whole step, stored at a row (from 1) of the site's AUTOMATE.DBF.
void StoreStep(int row, const QStringList &values)
{
    QHash<QString, QString> step;
    // values needs one entry per column, in the order of StepColumns.
    for (int i = 0; i < StepColumns.size(); ++i)
        step.insert(StepColumns.at(i), values.at(i));
    StoreRow(Steps, row, step);
}

// What the site's AUTOMATE.DBF stores for a step (row from 1), label included.
QStringList StoredStep(const DetectionSite &site, int row)
{
    // The step's label comes first, so comparing before and after also catches a save that
    // rewrites the label.
    QStringList values{site.stored(Steps, row, "PAS")};
    for (const QString &column : StepColumns)
        values << site.stored(Steps, row, column);
    return values;
}

// This checks visibility only. Whether the button is enabled is a separate state, which
// loadedStepWritesBackUnchanged checks on its own.
bool ValiderShown(const TForm_automate &form)
{
    return form.validateButton()->isVisible();
}

} // namespace

// The automaton editor over a fixture site's AUTOMATE.DBF (32 steps, "Pas 01"
// to "Pas 32", all unused).
class TestFormAutomate : public QObject {
    Q_OBJECT
private slots:
    void eventTypesByModel();
    void validerShowsOnlyWhenComplete();
    void typeChoiceKeepsOrResetsTheNumber();
    void loadedStepWritesBackUnchanged();
    void stepMayNotStartItself();
    void delaysArePadded_data();
    void delaysArePadded();
    void storedDelayKeptWhole_data();
    void storedDelayKeptWhole();
    void delayTakesOnlyDigits();
    void unusedWritesNoNumber();
    void unknownStoredTextLoadsEmpty_data();
    void unknownStoredTextLoadsEmpty();
    void storedNoCodeSelectsTheEmptyEntry();
    void numbersOutsideTheListsKept_data();
    void numbersOutsideTheListsKept();
    void choicesKeepTheLayout();
};

void TestFormAutomate::eventTypesByModel()
{
    // Model 7411 lists 7 event types and 7440 lists 8, the extra one being "Badge utilisat.". A
    // fresh site and form are built for each model.
    for (const auto &[refCent, count] : {std::pair{QStringLiteral("7411"), 7}, std::pair{QStringLiteral("7440"), 8}}) {
        DetectionSite site(refCent);
        TForm_automate form(nullptr);
        ShowForm(form);
        QCOMPARE(form.ComboBox_ev_origine->count(), count);
        QCOMPARE(form.ComboBox_ev_origine->findText(QStringLiteral("Badge utilisat.")) >= 0, count == 8);
        // A new form preselects nothing. All four lists sit at -1, and both number lists stay
        // hidden until a type is chosen.
        QCOMPARE(form.ComboBox_ev_origine->currentIndex(), -1);
        for (QComboBox *list : {form.ComboBox_condition, form.ComboBox_action_cmde, form.ComboBox_mode_cmde})
            QCOMPARE(list->currentIndex(), -1);
        QVERIFY(!form.ComboBox_NUM_EV->isVisible());
        QVERIFY(!form.ComboBox_action_num->isVisible());
    }
}

// The delay shows "0" from the start, so the four lists are enough; the
// number lists take no part.
void TestFormAutomate::validerShowsOnlyWhenComplete()
{
    DetectionSite site;
    TForm_automate form(nullptr);
    ShowForm(form);
    // The delay starts at "0", so Valider shows once the four lists are chosen and no delay has to
    // be typed.
    QCOMPARE(form.SpinEdit_mode_tempo->text(), QStringLiteral("0"));
    QVERIFY(!ValiderShown(form));
    Pick(form.ComboBox_ev_origine, QStringLiteral("Télécommande"));
    Pick(form.ComboBox_condition, QStringLiteral("Asservi"));
    Pick(form.ComboBox_action_cmde, QStringLiteral("Sortie"));
    QVERIFY(!ValiderShown(form));
    Pick(form.ComboBox_mode_cmde, QStringLiteral("ON"));
    QVERIFY(ValiderShown(form));
    // An emptied delay hides Valider again, and a typed value brings it back.
    Retype(form.SpinEdit_mode_tempo, QString());
    QVERIFY(!ValiderShown(form));
    Retype(form.SpinEdit_mode_tempo, QStringLiteral("5"));
    QVERIFY(ValiderShown(form));
}

void TestFormAutomate::typeChoiceKeepsOrResetsTheNumber()
{
    DetectionSite site;
    // The fixture's first output is numbered "001". Giving it a function lets the action side show
    // a name once that number is picked.
    QCOMPARE(site.stored(QStringLiteral("SORTIE.DBF"), 1, "SORT"), QStringLiteral("001"));
    StoreRow(QStringLiteral("SORTIE.DBF"), 1, {{"FONCTION", "Sirène ext."}});
    TForm_automate form(nullptr);
    ShowForm(form);
    Pick(form.ComboBox_ev_origine, QStringLiteral("Télécommande"));
    QVERIFY(form.ComboBox_NUM_EV->isVisible());
    QVERIFY(form.Label_NUM_EV->isVisible());
    // Choosing "Télécommande" shows its number list with "0" selected.
    QCOMPARE(form.ComboBox_NUM_EV->currentText(), QStringLiteral("0"));
    Pick(form.ComboBox_NUM_EV, QStringLiteral("7"));
    // Picking the type already listed keeps the number chosen ("7"). Picking another type rebuilds
    // the list (three entries for "Horloge") and goes back to "0".
    Pick(form.ComboBox_ev_origine, QStringLiteral("Télécommande"));
    QCOMPARE(form.ComboBox_NUM_EV->currentText(), QStringLiteral("7"));
    Pick(form.ComboBox_ev_origine, QStringLiteral("Horloge"));
    QCOMPARE(form.ComboBox_NUM_EV->count(), 3);
    QCOMPARE(form.ComboBox_NUM_EV->currentText(), QStringLiteral("0"));
    // "Inutilisé" hides the list and its label and empties it.
    Pick(form.ComboBox_ev_origine, QStringLiteral("Inutilisé"));
    QVERIFY(!form.ComboBox_NUM_EV->isVisible());
    QVERIFY(!form.Label_NUM_EV->isVisible());
    QCOMPARE(form.ComboBox_NUM_EV->count(), 0);

    // The action side: an output's number shows its function.
    Pick(form.ComboBox_action_cmde, QStringLiteral("Sortie"));
    // An output list starts on "000", which names no function. Picking "001" shows the function
    // stored for that output.
    QCOMPARE(form.ComboBox_action_num->currentText(), QStringLiteral("000"));
    QVERIFY(form.Label_action_fnct->text().isEmpty());
    Pick(form.ComboBox_action_num, QStringLiteral("001"));
    QCOMPARE(form.Label_action_fnct->text(), QStringLiteral("Sirène ext."));
}

// Loading selects every stored text and number, names them, and "&Valider"
// stores the same texts again.
void TestFormAutomate::loadedStepWritesBackUnchanged()
{
    DetectionSite site;
    // These check that the fixture numbers input 2 as "002" and output 1 as "001", the numbers the
    // stored step then refers to.
    QCOMPARE(site.stored(QStringLiteral("ENTREE.DBF"), 2, "ENT"), QStringLiteral("002"));
    QCOMPARE(site.stored(QStringLiteral("SORTIE.DBF"), 1, "SORT"), QStringLiteral("001"));
    StoreRow(QStringLiteral("ENTREE.DBF"), 2, {{"FONCTION", "Porte garage"}});
    StoreStep(3, {"Entrée", "002", "Asservi", "Sortie", "001", "OFF", "045"});
    const QStringList before = StoredStep(site, 3);
    TForm_automate form(nullptr);
    ShowForm(form);
    // Validating is disabled before any step is loaded, since the zone has no step to be written
    // into.
    QVERIFY(!form.validateButton()->isEnabled()); // nothing loaded yet
    LoadStep(form, 3);
    // The label comes from the table's PAS column, "Pas 03" for row 3.
    QCOMPARE(form.DBText_Pas->text(), QStringLiteral("Pas 03"));
    QCOMPARE(form.ComboBox_ev_origine->currentText(), QStringLiteral("Entrée"));
    QCOMPARE(form.ComboBox_NUM_EV->currentText(), QStringLiteral("002"));
    QCOMPARE(form.Label_ev_fonction->text(), QStringLiteral("Porte garage"));
    QCOMPARE(form.ComboBox_condition->currentText(), QStringLiteral("Asservi"));
    QCOMPARE(form.ComboBox_action_cmde->currentText(), QStringLiteral("Sortie"));
    QCOMPARE(form.ComboBox_action_num->currentText(), QStringLiteral("001"));
    QCOMPARE(form.ComboBox_mode_cmde->currentText(), QStringLiteral("OFF"));
    QCOMPARE(form.SpinEdit_mode_tempo->text(), QStringLiteral("045"));
    QVERIFY(ValiderShown(form));
    // Validating the unchanged zone must rewrite each of the eight stored values, label included,
    // exactly as they were.
    form.validateZone();
    QCOMPARE(StoredStep(site, 3), before);

    // The type already listed keeps the loaded number.
    Pick(form.ComboBox_ev_origine, QStringLiteral("Entrée"));
    QCOMPARE(form.ComboBox_NUM_EV->currentText(), QStringLiteral("002"));
}

// Characters 5 and 6 of the step's label are its number. The error box comes
// without a beep and nothing is written; the zone is written into the step it
// was loaded from, whichever row the grid has moved to since.
void TestFormAutomate::stepMayNotStartItself()
{
    DetectionSite site;
    MessageRecorder recorder;
    TForm_automate form(nullptr);
    ShowForm(form);
    // Step 5 is loaded and the cursor then moved to 6. The save below must still go to step 5.
    LoadStep(form, 5);
    Site_Bd->Table_automate.moveTo(6);
    Pick(form.ComboBox_ev_origine, QStringLiteral("Horloge"));
    Pick(form.ComboBox_condition, QStringLiteral("ON"));
    Pick(form.ComboBox_action_cmde, QStringLiteral("Pas automate"));
    // "05" is the loaded step's own number, as read from characters 5 and 6 of "Pas 05", so this
    // action would start the step itself.
    Pick(form.ComboBox_action_num, QStringLiteral("05"));
    Pick(form.ComboBox_mode_cmde, QStringLiteral("OFF"));
    const QStringList before = StoredStep(site, 5);
    form.validateZone();
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Pas non valide.")});
    QCOMPARE(recorder.messages.first().kind, ui::MessageKind::Error);
    QCOMPARE(recorder.beeps, 0);
    // Focus goes to the action number list, the control to correct.
    QCOMPARE(QApplication::focusWidget(), form.ComboBox_action_num);
    QCOMPARE(StoredStep(site, 5), before);
    QCOMPARE(form.ComboBox_action_num->currentText(), QStringLiteral("05"));

    Pick(form.ComboBox_action_num, QStringLiteral("06"));
    form.validateZone();
    // The size stays at one, so the valid save showed no further message.
    QCOMPARE(recorder.messages.size(), 1);
    QCOMPARE(site.stored(Steps, 5, "ACTION"), QStringLiteral("Pas automate"));
    QCOMPARE(site.stored(Steps, 5, "NUM_ACT"), QStringLiteral("06"));
    QCOMPARE(site.stored(Steps, 5, "EVENEMENT"), QStringLiteral("Horloge"));
    // "Horloge" was chosen with its number list left on its first entry, "0", and that is what is
    // stored.
    QCOMPARE(site.stored(Steps, 5, "NUM_EV"), QStringLiteral("0"));
    // Row 6, where the cursor was, keeps its fixture value.
    QCOMPARE(site.stored(Steps, 6, "ACTION"), QStringLiteral("Inutilisé"));
}

// The delay is stored as three digits: "7" gives "007" and "0" gives "000". Values above 240 are
// brought down to "240", and extra leading zeros are dropped ("0099" gives "099").
void TestFormAutomate::delaysArePadded_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("7") << "7"
                       << "007";
    QTest::newRow("45") << "45"
                        << "045";
    QTest::newRow("240") << "240"
                         << "240";
    QTest::newRow("0") << "0"
                       << "000";
    QTest::newRow("above the range") << "300"
                                     << "240";
    QTest::newRow("leading zeros") << "0099"
                                   << "099";
}

// The stored form shows in the delay editor afterwards, and when the step is
// loaded again.
void TestFormAutomate::delaysArePadded()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    DetectionSite site;
    TForm_automate form(nullptr);
    ShowForm(form);
    LoadStep(form, 2);
    Retype(form.SpinEdit_mode_tempo, typed);
    form.validateZone();
    QCOMPARE(site.stored(Steps, 2, "TEMPO"), stored);
    QCOMPARE(form.SpinEdit_mode_tempo->text(), stored);
    // Loading another step first makes sure the editor shows what was read back from row 2, not
    // text left over from typing.
    LoadStep(form, 1);
    LoadStep(form, 2);
    QCOMPARE(form.SpinEdit_mode_tempo->text(), stored);
}

// Each delay is one the editor could not produce: above 240, not a number, or negative.
void TestFormAutomate::storedDelayKeptWhole_data()
{
    QTest::addColumn<QString>("delay");
    QTest::newRow("above the range") << "300";
    QTest::newRow("not a number") << "1a";
    QTest::newRow("below the range") << "-1";
}

// A delay the program cannot take (read from a central) shows whole, and a
// step stored without the user touching it keeps it.
void TestFormAutomate::storedDelayKeptWhole()
{
    QFETCH(QString, delay);
    DetectionSite site;
    StoreStep(2, {"Horloge", "1", "ON", "Sortie", "001", "ON", "010"});
    // StoreStep writes a complete step, and the delay is then overwritten alone.
    StoreRow(Steps, 2, {{"TEMPO", delay}});
    const QStringList before = StoredStep(site, 2);
    TForm_automate form(nullptr);
    ShowForm(form);
    LoadStep(form, 2);
    // The delay is shown exactly as stored, and Valider still shows for it.
    QCOMPARE(form.SpinEdit_mode_tempo->text(), delay);
    QVERIFY(ValiderShown(form));
    // Focus moves into the delay and out again without typing, which must not count as changing
    // it.
    form.SpinEdit_mode_tempo->setFocus();
    form.ComboBox_mode_cmde->setFocus();
    form.validateZone();
    QCOMPARE(StoredStep(site, 2), before);
}

// Whatever is typed or pasted, only digits reach the delay, silently.
void TestFormAutomate::delayTakesOnlyDigits()
{
    DetectionSite site;
    MessageRecorder recorder;
    TForm_automate form(nullptr);
    ShowForm(form);
    // Letters, a minus sign, a dot and a blank are dropped, leaving "123", with no beep.
    Retype(form.SpinEdit_mode_tempo, QStringLiteral("1a-2. 3"));
    QCOMPARE(form.SpinEdit_mode_tempo->text(), QStringLiteral("123"));
    QCOMPARE(recorder.beeps, 0);
    // Editing keys still work on the filtered text; Backspace removes the last digit.
    QTest::keyClick(form.SpinEdit_mode_tempo, Qt::Key_Backspace);
    QCOMPARE(form.SpinEdit_mode_tempo->text(), QStringLiteral("12"));
}

void TestFormAutomate::unusedWritesNoNumber()
{
    DetectionSite site;
    TForm_automate form(nullptr);
    ShowForm(form);
    LoadStep(form, 3);
    Pick(form.ComboBox_ev_origine, QStringLiteral("Famille"));
    Pick(form.ComboBox_action_cmde, QStringLiteral("Zone vidéo"));
    Pick(form.ComboBox_action_num, QStringLiteral("12"));
    form.validateZone();
    // A type with a number list, left on its first entry, stores "0", while the picked video zone
    // stores "12".
    QCOMPARE(site.stored(Steps, 3, "NUM_EV"), QStringLiteral("0"));
    QCOMPARE(site.stored(Steps, 3, "NUM_ACT"), QStringLiteral("12"));
    Pick(form.ComboBox_ev_origine, QStringLiteral("Inutilisé"));
    Pick(form.ComboBox_action_cmde, QStringLiteral("Inutilisé"));
    form.validateZone();
    // With both types set to "Inutilisé", both number columns are stored empty rather than keeping
    // the earlier "0" and "12".
    QCOMPARE(site.stored(Steps, 3, "EVENEMENT"), QStringLiteral("Inutilisé"));
    QCOMPARE(site.stored(Steps, 3, "NUM_EV"), QString());
    QCOMPARE(site.stored(Steps, 3, "ACTION"), QStringLiteral("Inutilisé"));
    QCOMPARE(site.stored(Steps, 3, "NUM_ACT"), QString());
}

void TestFormAutomate::unknownStoredTextLoadsEmpty_data()
{
    QTest::addColumn<QString>("refCent");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("control");
    // Each row stores a value that no entry of that list carries. "on" differs from "ON" only by
    // case, and "Badge utilisat." is stored on model 7411, whose list has no badge type.
    QTest::newRow("condition") << "7440"
                               << "CONDITION"
                               << "Peut-être"
                               << "ComboBox_condition";
    QTest::newRow("mode") << "7440"
                          << "MODE"
                          << "on"
                          << "ComboBox_mode_cmde";
    QTest::newRow("event type") << "7440"
                                << "EVENEMENT"
                                << "Clavier"
                                << "ComboBox_ev_origine";
    QTest::newRow("badge event without badges") << "7411"
                                                << "EVENEMENT"
                                                << "Badge utilisat."
                                                << "ComboBox_ev_origine";
    QTest::newRow("action type") << "7440"
                                 << "ACTION"
                                 << "Sirène"
                                 << "ComboBox_action_cmde";
}

// A step shown before must not stand in for a stored text that no entry
// carries: the control shows empty (a type, with its number list hidden), and
// "&Valider" stays hidden until the user chooses.
void TestFormAutomate::unknownStoredTextLoadsEmpty()
{
    QFETCH(QString, refCent);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, control);
    DetectionSite site(refCent);
    const QStringList complete{"Horloge", "1", "ON", "Sortie", "001", "ON", "010"};
    // Both steps are complete, and step 2 differs only in the one column. Step 1 is loaded first,
    // so a leftover selection would wrongly stand in for the unknown text.
    StoreStep(1, complete);
    StoreStep(2, complete);
    StoreRow(Steps, 2, {{column, value}});
    TForm_automate form(nullptr);
    ShowForm(form);
    LoadStep(form, 1);
    QVERIFY(ValiderShown(form));
    LoadStep(form, 2);
    QVERIFY(!ValiderShown(form));
    auto *widget = Child<QWidget>(form, control);
    // The control is found by object name and must be a combo box for the checks below.
    auto *list = qobject_cast<QComboBox *>(widget);
    QVERIFY(list);
    QCOMPARE(list->currentIndex(), -1);
    QVERIFY(list->currentText().isEmpty());
    const bool eventType = control == QLatin1String("ComboBox_ev_origine");
    const bool actionType = control == QLatin1String("ComboBox_action_cmde");
    // Only the type that failed to load hides its number list and label. The other side keeps its
    // list, since its stored type is known.
    QCOMPARE(form.ComboBox_NUM_EV->isVisible(), !eventType);
    QCOMPARE(form.Label_NUM_EV->isVisible(), !eventType);
    QCOMPARE(form.ComboBox_action_num->isVisible(), !actionType);
    QCOMPARE(form.Label_NUM_ACTION->isVisible(), !actionType);

    // Any type chosen then builds its list, even the one shown before.
    if (eventType) {
        // "Horloge" was not the type shown before this, so its list is built anew and starts on
        // "0".
        Pick(form.ComboBox_ev_origine, QStringLiteral("Horloge"));
        QCOMPARE(form.ComboBox_NUM_EV->currentText(), QStringLiteral("0"));
    }
}

// "00" stands for no code: with 100 codes it is also the last two digits of
// code "100", which the list leaves out; loading it selects the list's first
// entry without naming that code, and writes "00" back.
void TestFormAutomate::storedNoCodeSelectsTheEmptyEntry()
{
    // Model 7440 has CODE_100.DBF with 100 codes and 7410 has CODE_20.DBF with 20. In each, the
    // last code and code 5 are given names to tell apart what the list shows.
    for (const QString &refCent : {QStringLiteral("7440"), QStringLiteral("7410")}) {
        DetectionSite site(refCent);
        const QString codes =
            refCent == QLatin1String("7440") ? QStringLiteral("CODE_100.DBF") : QStringLiteral("CODE_20.DBF");
        const int lastRow = refCent == QLatin1String("7440") ? 100 : 20;
        StoreRow(codes, lastRow, {{"NOM", "Maître"}});
        StoreRow(codes, 5, {{"NOM", "Gardien"}});
        // Step 1 stores "00" and step 2 stores "05", both with unused actions, so only the event
        // number matters.
        StoreStep(1, {"Code utilisat.", "00", "ON", "Inutilisé", "", "ON", "000"});
        StoreStep(2, {"Code utilisat.", "05", "ON", "Inutilisé", "", "ON", "000"});
        const QStringList before = StoredStep(site, 1);
        TForm_automate form(nullptr);
        ShowForm(form);
        LoadStep(form, 2);
        QCOMPARE(form.ComboBox_NUM_EV->currentText(), QStringLiteral("05"));
        // A real code in the list shows the name stored for it.
        QCOMPARE(form.Label_ev_fonction->text(), QStringLiteral("Gardien"));
        LoadStep(form, 1);
        // "00" selects the first entry and names nothing. For 7440 this means "Maître", stored on
        // code 100, is not shown.
        QCOMPARE(form.ComboBox_NUM_EV->currentIndex(), 0);
        QCOMPARE(form.ComboBox_NUM_EV->currentText(), QStringLiteral("00"));
        QVERIFY(form.Label_ev_fonction->text().isEmpty());
        form.validateZone();
        QCOMPARE(StoredStep(site, 1), before);
    }
}

void TestFormAutomate::numbersOutsideTheListsKept_data()
{
    QTest::addColumn<QStringList>("step");
    // Each row stores an event number and an action number outside what the site lists: negative
    // values, values too large, or an input and output the site does not have.
    QTest::newRow("code -11, video zone 239")
        << QStringList{"Code utilisat.", "-11", "ON", "Zone vidéo", "239", "OFF", "010"};
    QTest::newRow("remote control 13, step -02")
        << QStringList{"Télécommande", "13", "Asservi", "Pas automate", "-02", "ON", "000"};
    QTest::newRow("an input the site lacks, an output the site lacks")
        << QStringList{"Entrée", "049", "OFF", "Sortie", "-01", "ON", "240"};
    QTest::newRow("family 239, input exclusion -11")
        << QStringList{"Famille", "239", "ON", "Exclus. entrée", "-11", "OFF", "001"};
}

// Numbers read from a central outside the lists: loaded, each list shows the
// number as it is stored without selecting an entry, and "&Valider" with
// nothing changed writes the step back as it was; a number chosen is
// written.
void TestFormAutomate::numbersOutsideTheListsKept()
{
    QFETCH(QStringList, step);
    DetectionSite site;
    StoreStep(4, step);
    const QStringList before = StoredStep(site, 4);
    TForm_automate form(nullptr);
    ShowForm(form);
    LoadStep(form, 4);
    QVERIFY(ValiderShown(form));
    // Each number list selects nothing and shows the stored number as its placeholder text.
    for (const auto &[list, number] : {std::pair{form.ComboBox_NUM_EV, step.at(1)}, {form.ComboBox_action_num, step.at(4)}}) {
        QCOMPARE(list->currentIndex(), -1);
        QCOMPARE(list->placeholderText(), number);
    }
    // With no entry selected, no event function is named.
    QVERIFY(form.Label_ev_fonction->text().isEmpty());
    form.validateZone();
    QCOMPARE(StoredStep(site, 4), before);

    // The type already listed chosen again: still the numbers loaded.
    Pick(form.ComboBox_ev_origine, step.at(0));
    Pick(form.ComboBox_action_cmde, step.at(3));
    form.validateZone();
    QCOMPARE(StoredStep(site, 4), before);

    // Picking a real entry stores it and clears the placeholder, while the event number nobody
    // touched is written back as loaded.
    Pick(form.ComboBox_action_num, form.ComboBox_action_num->itemText(1));
    form.validateZone();
    QCOMPARE(site.stored(Steps, 4, "NUM_ACT"), form.ComboBox_action_num->itemText(1));
    QCOMPARE(site.stored(Steps, 4, "NUM_EV"), step.at(1));
    QVERIFY(form.ComboBox_action_num->placeholderText().isEmpty());
}

// Whatever type or number is chosen, its number list and name line shown
// or hidden, the dialog keeps its size and its buttons their places.
void TestFormAutomate::choicesKeepTheLayout()
{
    DetectionSite site(QStringLiteral("7440"));
    // Two codes get a 16-letter name, so picking a code shows a wide name line.
    for (int row : {1, 2})
        StoreRow(QStringLiteral("CODE_100.DBF"), row, {{"NOM", "MMMMMMMMMMMMMMMM"}});
    TForm_automate form(nullptr);
    ShowForm(form);
    for (QComboBox *list : {form.ComboBox_condition, form.ComboBox_mode_cmde})
        Pick(list, QStringLiteral("ON"));
    // The baseline is taken with both types "Inutilisé", so neither number list nor name line
    // shows. Condition and mode are chosen so Valider shows too.
    Pick(form.ComboBox_action_cmde, AutomatonTexts::Unused);
    Pick(form.ComboBox_ev_origine, AutomatonTexts::Unused);
    const QStringList unused = SizeAndButtonPlaces(form);
    QVERIFY(ValiderShown(form));
    QStringList names;
    for (int type = 0; type < form.ComboBox_ev_origine->count(); ++type) {
        Pick(form.ComboBox_ev_origine, form.ComboBox_ev_origine->itemText(type));
        QCOMPARE(SizeAndButtonPlaces(form), unused);
        // A number is picked only when the list has more than its first entry, because the second
        // entry is the one that can name something.
        if (form.ComboBox_NUM_EV->count() > 1) {
            Pick(form.ComboBox_NUM_EV, form.ComboBox_NUM_EV->itemText(1));
            names << form.Label_ev_fonction->text();
            QCOMPARE(SizeAndButtonPlaces(form), unused);
        }
    }
    // Proves that at least one type actually showed the long name, so the size checks above
    // covered it.
    QVERIFY(names.contains(QStringLiteral("MMMMMMMMMMMMMMMM")));
    // Each action type is picked in turn, and none may change the size or move the buttons.
    for (int type = 0; type < form.ComboBox_action_cmde->count(); ++type) {
        Pick(form.ComboBox_action_cmde, form.ComboBox_action_cmde->itemText(type));
        QCOMPARE(SizeAndButtonPlaces(form), unused);
    }
}

VARNELIS_UI_TEST_MAIN(TestFormAutomate)
#include "test_form_automate.moc"
