/*
 * Tests data-aware controls, a grid model and a navigator, each bound to a column of a
 * FixtureTable that a test builds afresh. Most controls are created before the table opens, so
 * opening fills them from the first row and each move refreshes them. A user's change puts the
 * table into edit state, and the next move posts it to the file, read back with stored().
 * MessageRecorder collects beeps and message boxes, so a silent refusal can be told from a
 * reported one. The navigator's buttons follow the record position and a leave check that the test
 * sets.
 */
#include "support/fixture_table.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include "platform/ui/dataset_grid_model.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_navigator.h"
#include "platform/ui/field_link.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using dbase::Dataset;

class TestDataAware : public QObject {
    Q_OBJECT
private slots:
    // Every control shows its column at the current row and follows moves.
    void controlsFollowTheCursor()
    {
        FixtureTable fixture;
        ui::DbEdit edit(&fixture.table, QStringLiteral("NOM"));
        ui::DbText title(&fixture.table, QStringLiteral("NOM"));
        // A stored value that is neither "O" nor "N" shows unchecked (third row), and clicking a
        // checked box writes "N" (userChangesReachTheFile).
        ui::DbCheckBox check(QStringLiteral("S1"), &fixture.table, QStringLiteral("FLAG"));
        // The checked id is the index of the item whose code equals the stored text, or -1 when no
        // code matches: "OUI" gives 0 and "NON" gives 1.
        ui::DbRadioGroup radio(QStringLiteral(" &Buzzer "), {"OUI", "NON"}, {"OUI", "NON"}, &fixture.table,
                               QStringLiteral("CODE"));
        // Entries are stored by their text: choosing index 0 writes "Indifférent" to CHOIX.
        ui::DbComboBox combo({"Indifférent", "Marche", "Arrêt"}, &fixture.table, QStringLiteral("CHOIX"));
        ui::DbMemo memo(&fixture.table, QStringLiteral("NOTE"));
        // Opening after the controls are bound is what fills them; none of them has been given a
        // value before this point.
        fixture.table.open();
        QCOMPARE(edit.maxLength(), 16);
        QCOMPARE(edit.text(), QStringLiteral("Entrée"));
        QCOMPARE(title.text(), QStringLiteral("Entrée"));
        QCOMPARE(title.textFormat(), Qt::PlainText); // a stored text is never read as markup
        QVERIFY(check.isChecked());
        QCOMPARE(radio.buttons()->checkedId(), 0);
        QCOMPARE(combo.currentText(), QStringLiteral("Marche"));
        QCOMPARE(memo.toPlainText(), QStringLiteral("ligne 1\nligne 2"));

        // One next() moves to the second row, and every bound control shows that row's values
        // without being asked.
        fixture.table.next();
        QCOMPARE(edit.text(), QStringLiteral("Garage"));
        QVERIFY(!check.isChecked());
        QCOMPARE(radio.buttons()->checkedId(), 1);
        // A stored text that no entry carries shows no entry, never the
        // previous row's.
        QCOMPARE(combo.currentIndex(), -1);
        QCOMPARE(memo.toPlainText(), QString());

        fixture.table.next();
        QVERIFY(!check.isChecked());                // neither "O" nor "N"
        QCOMPARE(radio.buttons()->checkedId(), -1); // no item's code
        QCOMPARE(combo.currentText(), QStringLiteral("Arrêt"));
        QCOMPARE(fixture.table.state(), Dataset::State::Browse); // showing writes nothing
    }

    // A user's change puts the row into edit state, and moving posts it.
    void userChangesReachTheFile()
    {
        FixtureTable fixture;
        ui::DbEdit edit(&fixture.table, QStringLiteral("NOM"));
        ui::DbCheckBox check(QStringLiteral("S1"), &fixture.table, QStringLiteral("FLAG"));
        ui::DbRadioGroup radio(QStringLiteral("Format"), {"40 Colonnes", "80 Colonnes"}, {"4", "8"}, &fixture.table,
                               QStringLiteral("CODE"));
        ui::DbComboBox combo({"Indifférent", "Marche", "Arrêt"}, &fixture.table, QStringLiteral("CHOIX"));
        ui::DbMemo memo(&fixture.table, QStringLiteral("NOTE"));
        fixture.table.open();

        // A single keystroke is enough to enter edit state; nothing is posted until the move
        // below.
        QTest::keyClicks(&edit, QStringLiteral("!"));
        QCOMPARE(fixture.table.state(), Dataset::State::Edit);
        check.click();
        radio.buttons()->button(1)->click();
        combo.setCurrentIndex(0);
        // In Qt, setCurrentIndex never emits activated, so the test emits it to stand for a user's
        // pick; a program change of index is not a user's choice.
        emit combo.activated(0);
        memo.setPlainText(QStringLiteral("note"));
        // Moving posts every pending change of row 1 together. stored() then reads the file by row
        // number, counting from 1.
        fixture.table.next();
        QCOMPARE(fixture.stored(1, "NOM"), QStringLiteral("Entrée!"));
        QCOMPARE(fixture.stored(1, "FLAG"), QStringLiteral("N"));
        QCOMPARE(fixture.stored(1, "CODE"), QStringLiteral("8"));
        QCOMPARE(fixture.stored(1, "CHOIX"), QStringLiteral("Indifférent"));
        QCOMPARE(fixture.stored(1, "NOTE"), QStringLiteral("note"));
    }

    // An edit over a numeric column takes digits and signs only.
    void numericEditTakesDigitsAndSigns()
    {
        FixtureTable fixture;
        ui::DbEdit edit(&fixture.table, QStringLiteral("TEMPO"));
        fixture.table.open();
        MessageRecorder recorder;
        edit.clear();
        // Worked through: "1" is accepted and written, "a" is dropped with a beep, "-" is kept,
        // and "2" is kept, so the edit shows "1-2".
        QTest::keyClicks(&edit, QStringLiteral("1a-2"));
        QCOMPARE(edit.text(), QStringLiteral("1-2"));
        // Only the letter beeps; a minus sign in the middle passes the key filter even though the
        // result is no number.
        QCOMPARE(recorder.beeps, 1);
        // The column refuses the text: the row keeps its value and the edit
        // remembers why, for the form's checks.
        QCOMPARE(fixture.table.fieldByName(QStringLiteral("TEMPO")).asString(), QStringLiteral("1"));
        // "1-" and "1-2" are refused by the column, so TEMPO keeps "1", the last text it accepted.
        QVERIFY(!edit.link()->writeError().isEmpty());
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        // Two Backspaces bring the text back to "1", which the column accepts, so the remembered
        // error is cleared.
        QVERIFY(edit.link()->writeError().isEmpty());
        // The refusal while typing is silent: no message box is shown.
        QVERIFY(recorder.messages.isEmpty());
    }

    void gridModelShowsVisibleColumns()
    {
        FixtureTable fixture;
        // Six persistent fields; once CODE is hidden, five columns remain in this order: NOM 0,
        // FLAG 1, CHOIX 2, TEMPO 3, NOTE 4.
        fixture.table.setPersistentFields({"NOM", "FLAG", "CHOIX", "CODE", "TEMPO", "NOTE"});
        ui::DatasetGridModel model(&fixture.table);
        // Before open, the model has no rows.
        QCOMPARE(model.rowCount(), 0);
        fixture.table.open();
        fixture.table.fieldByName(QStringLiteral("CODE")).setVisible(false);
        // Closing and reopening shows that the hidden flag set while open outlives a reopen of
        // persistent fields: columnCount is 5, not 6.
        fixture.table.close();
        fixture.table.open();
        // Only column 3 (TEMPO) takes right and vertical-centre alignment.
        model.setRightAligned(QStringLiteral("TEMPO"));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 5);
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("TEMPO"));
        QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("Garage"));
        QCOMPARE(model.data(model.index(1, 3)).toString(), QStringLiteral("240"));
        QCOMPARE(model.data(model.index(1, 3), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        // A memo cell shows the marker "(MEMO)", not its text.
        QCOMPARE(model.data(model.index(0, 4)).toString(), QStringLiteral("(MEMO)"));

        // A posted row shows its new values; the rows stay as they were.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // moveTo counts records from 1, while model rows count from 0: record 2 is model row 1.
        fixture.table.moveTo(2);
        fixture.table.edit();
        fixture.table.fieldByName(QStringLiteral("NOM")).setAsString(QStringLiteral("Atelier"));
        fixture.table.post();
        QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("Atelier"));
        // A posted row updates its cell in place, without a model reset.
        QCOMPARE(reset.count(), 0);
    }

    // A value a central holds outside a control's list: a list shows it
    // greyed, a control character by its code, and its hint says what it
    // is; a group of choices checks none and says it in its hint; a grid
    // shows a control character by its code, and edits the text itself.
    // On a value of the list, each control has its own hint back.
    void valuesOutsideTheLists()
    {
        FixtureTable fixture;
        ui::DbComboBox combo({"Indifférent", "Marche", "Arrêt"}, &fixture.table, QStringLiteral("CHOIX"));
        ui::DbRadioGroup radio(QStringLiteral(" &Buzzer "), {"OUI", "NON"}, {"OUI", "NON"}, &fixture.table,
                               QStringLiteral("CODE"));
        combo.setToolTip(QStringLiteral("Condition du secteur"));
        radio.setToolTip(QStringLiteral("Buzzer du clavier"));
        const QString outside = QStringLiteral("valeur lue sur la centrale, hors des listes du programme");
        fixture.table.open();
        fixture.table.edit();
        // A control character that no combo entry carries.
        fixture.table.fieldByName(QStringLiteral("CHOIX")).setAsString(QStringLiteral("\x05"));
        // A text that is neither radio code "OUI" nor "NON".
        fixture.table.fieldByName(QStringLiteral("CODE")).setAsString(QStringLiteral("#24"));
        fixture.table.post();
        QCOMPARE(combo.currentIndex(), -1);
        // The control character is shown as its hex code in the combo's placeholder; the combo's
        // hint names no value.
        QCOMPARE(combo.placeholderText(), QStringLiteral("<0x05>"));
        QCOMPARE(combo.toolTip(), outside);
        QCOMPARE(radio.buttons()->checkedId(), -1);
        // The radio group's hint appends the stored text after " : ".
        QCOMPARE(radio.toolTip(), outside + QStringLiteral(" : #24"));
        ui::DatasetGridModel model(&fixture.table);
        const QModelIndex choice = model.index(0, 2); // CHOIX
        QCOMPARE(model.data(choice).toString(), QStringLiteral("<0x05>"));
        // Display shows the escaped code, while the edit role gives the raw character back for
        // editing.
        QCOMPARE(model.data(choice, Qt::EditRole).toString(), QStringLiteral("\x05"));

        fixture.table.next();
        QCOMPARE(combo.toolTip(), outside); // "Indiferent" is no entry either
        QCOMPARE(radio.buttons()->checkedId(), 1);
        // On a matching code, the hint set by the program comes back.
        QCOMPARE(radio.toolTip(), QStringLiteral("Buzzer du clavier"));
        fixture.table.next();
        QCOMPARE(combo.currentText(), QStringLiteral("Arrêt"));
        QCOMPARE(combo.placeholderText(), QString());
        QCOMPARE(combo.toolTip(), QStringLiteral("Condition du secteur"));
        QCOMPARE(fixture.table.state(), Dataset::State::Browse);
    }

    void navigatorButtonsFollowThePosition()
    {
        FixtureTable fixture;
        ui::DbNavigator navigator(&fixture.table);
        // Builds a four-character string of enabled flags for First, Prior, Next and Last, in that
        // order, for example "0011" on the first row.
        const auto enabled = [&] {
            QString state;
            for (auto b :
                 {ui::DbNavigator::First, ui::DbNavigator::Prior, ui::DbNavigator::Next, ui::DbNavigator::Last})
                state += navigator.button(b)->isEnabled() ? '1' : '0';
            return state;
        };
        fixture.table.open();
        QCOMPARE(enabled(), QStringLiteral("0011"));
        navigator.button(ui::DbNavigator::Next)->click();
        QCOMPARE(fixture.table.recNo(), 2);
        QCOMPARE(enabled(), QStringLiteral("1111"));
        navigator.button(ui::DbNavigator::Last)->click();
        // The fixture has three rows, so Last lands on record 3 and disables First-side movement's
        // opposite: Next and Last.
        QCOMPARE(enabled(), QStringLiteral("1100"));

        bool mayLeave = false;
        // While the predicate returns false, a navigator move is refused and the record stays put,
        // as the click below shows.
        navigator.setMayLeave([&] { return mayLeave; });
        navigator.button(ui::DbNavigator::First)->click();
        QCOMPARE(fixture.table.recNo(), 3);
        mayLeave = true;
        navigator.button(ui::DbNavigator::First)->click();
        QCOMPARE(fixture.table.recNo(), 1);
        QCOMPARE(navigator.button(ui::DbNavigator::First)->toolTip(),
                 QStringLiteral("Premier, se positionne sur le premier enregistrement."));
    }
};

VARNELIS_UI_TEST_MAIN(TestDataAware)
#include "test_data_aware.moc"
