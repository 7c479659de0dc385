/*
 * Tests EditorForm with a BoundedNumberField over the fixture's TEMPO column, whose Rule gives a
 * range, when it is checked (OnChange, OnLeave or OnClose) and the messages for a value above or
 * below. DelayForm assembles a name edit, the delay field and a navigator over the fixture table,
 * in a form that closes by abort or cancel. MessageRecorder records every message box and answers
 * them from a queue, so the tests can count the messages that a refused value, a blocked move, a
 * close or a failed save produces. ShowForm, Retype and TabWalk drive the shown form the way a
 * user would.
 */
#include "support/file_helpers.h"
#include "support/fixture_table.h"
#include "support/form_driver.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include "platform/ui/db_controls.h"
#include "platform/ui/db_navigator.h"
#include "platform/ui/editor_form.h"
#include "platform/ui/spin_button.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using Check = ui::BoundedNumberField::Check;
using Rule = ui::BoundedNumberField::Rule;

namespace {

// These texts are given to the Rule and compared literally with the recorded messages.
const QString Above = QStringLiteral("Temporisation > 240s");
const QString Below = QStringLiteral("Temporisation < 1s");

// A record form over the fixture table: one bounded delay, a name edit and
// the record buttons.
class DelayForm : public ui::EditorForm {
public:
    DelayForm(FixtureTable &fixture, Check check, CloseKind kind = CloseKind::Abort)
        : EditorForm(nullptr, QStringLiteral("Essai"), kind)
        , fixture(fixture)
    {
        name = new ui::DbEdit(&fixture.table, QStringLiteral("NOM"), this);
        name->setObjectName(QStringLiteral("DBEdit_Nom"));
        // Range 1 to 240; the first message is used above the range and the second below it.
        delay = addNumberField(&fixture.table, QStringLiteral("TEMPO"), Rule{{1, 240}, check, Above, Below}, this);
        delay->edit()->setObjectName(QStringLiteral("DBEdit_Tempo"));
        navigator = addNavigator(&fixture.table, this);
        body()->addWidget(name);
        body()->addWidget(delay);
        body()->addWidget(navigator);
        addDataset(&fixture.table);
    }

    // The table is opened here, not in the constructor.
    void setUp() override { fixture.table.open(); }

    FixtureTable &fixture;
    ui::DbEdit *name;
    ui::BoundedNumberField *delay;
    ui::DbNavigator *navigator;
};

} // namespace

class TestEditorForm : public QObject {
    Q_OBJECT
private slots:
    // What the user types, and what the field holds and says at once.
    void typing_data()
    {
        QTest::addColumn<Check>("check");
        QTest::addColumn<int>("min");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        // Emptying puts the minimum in at once, whatever the check mode, and says nothing.
        QTest::newRow("emptied, min 1") << Check::OnLeave << 1 << ""
                                        << "1"
                                        << "";
        QTest::newRow("zero, min 1") << Check::OnLeave << 1 << "0"
                                     << "1"
                                     << "";
        QTest::newRow("emptied, min 0") << Check::OnChange << 0 << ""
                                        << "0"
                                        << "";
        QTest::newRow("zero, min 0") << Check::OnChange << 0 << "0"
                                     << "0"
                                     << "";
        QTest::newRow("emptied, min 4") << Check::OnChange << 4 << ""
                                        << "4"
                                        << "";
        QTest::newRow("max, on change") << Check::OnChange << 0 << "240"
                                        << "240"
                                        << "";
        // On change, "241" is cut back to 240 as it is typed, with the above message.
        QTest::newRow("past max, on change") << Check::OnChange << 0 << "241"
                                             << "240" << Above;
        // Typing "3" with a minimum of 4 is refused at the first key: the field shows 4 with the
        // below message.
        QTest::newRow("past min, on change") << Check::OnChange << 4 << "3"
                                             << "4" << Below;
        QTest::newRow("past max, on leave") << Check::OnLeave << 1 << "241"
                                            << "241"
                                            << "";
        // On close nothing is checked while typing; the edit keeps "3601".
        QTest::newRow("past max, on close") << Check::OnClose << 1 << "3601"
                                            << "3601"
                                            << "";
    }

    void typing()
    {
        QFETCH(Check, check);
        QFETCH(int, min);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        FixtureTable fixture;
        ui::BoundedNumberField field(&fixture.table, QStringLiteral("TEMPO"), Rule{{min, 240}, check, Above, Below});
        fixture.table.open();
        MessageRecorder recorder;
        field.edit()->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(field.edit(), Qt::Key_Backspace);
        else
            QTest::keyClicks(field.edit(), typed);
        QCOMPARE(field.edit()->text(), shown);
        // The column holds three characters, so the field keeps the first three shown: "3601"
        // becomes "360".
        QCOMPARE(fixture.table.fieldByName(QStringLiteral("TEMPO")).asString(), shown.left(3));
        // Joined with '|', so several messages would be visible; an empty string means none.
        QCOMPARE(recorder.texts().join('|'), message);
    }

    // The spin button and the arrow keys in the edit step alike, never
    // against their direction: a value kept outside the range moves only
    // towards it, and a step that goes nowhere leaves it as stored.
    void spinNeverGoesAgainstItsDirection_data()
    {
        QTest::addColumn<bool>("keys");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("stepped");
        struct From {
            const char *stored;
            const char *up;
            const char *down;
        };
        // Worked through: -6 stepped up jumps to the minimum 1, and stepped down stays -6; 300
        // stepped down falls to the maximum 240, and stepped up stays 300.
        const From froms[] = {{"-6", "1", "-6"},    {"0", "1", "0"},       {"1", "2", "1"},
                              {"120", "121", "119"}, {"240", "240", "239"}, {"300", "300", "240"}};
        for (const bool keys : {false, true}) {
            for (const From &from : froms) {
                const char *by = keys ? "arrow key" : "spin button";
                // Row names read like "-6, up spin button".
                QTest::addRow("%s, up %s", from.stored, by) << keys << +1 << from.stored << from.up;
                QTest::addRow("%s, down %s", from.stored, by) << keys << -1 << from.stored << from.down;
            }
        }
    }

    void spinNeverGoesAgainstItsDirection()
    {
        QFETCH(bool, keys);
        QFETCH(int, direction);
        QFETCH(QString, stored);
        QFETCH(QString, stepped);
        FixtureTable fixture;
        // The first row's delay as a central may have left it.
        dbase::DbfFile file = dbase::DbfFile::load(fixture.path());
        // Written to the file before the form opens, so the out-of-range value is loaded as it is.
        file.setText(0, file.fieldIndex(QStringLiteral("TEMPO")), stored);
        file.save(fixture.path());
        // With OnClose, a step is never checked on its own; only the stepping rule applies.
        DelayForm form(fixture, Check::OnClose);
        ShowForm(form);
        ui::BoundedNumberField &field = *form.delay;
        QCOMPARE(field.edit()->text(), stored);
        field.edit()->setFocus();
        if (keys)
            QTest::keyClick(field.edit(), direction > 0 ? Qt::Key_Up : Qt::Key_Down);
        else
            QTest::mouseClick(direction > 0 ? field.spinButton()->upButton() : field.spinButton()->downButton(),
                              Qt::LeftButton);
        QCOMPARE(field.edit()->text(), stepped);
        // A step that goes nowhere leaves the edit unmodified.
        QCOMPARE(field.edit()->isModified(), stepped != stored);
        QCOMPARE(field.problem(), QString());
        // The stepped value reaches the field at once, before any move or close.
        QCOMPARE(fixture.table.fieldByName(QStringLiteral("TEMPO")).asString(), stepped);
    }

    // A refused value blocks every move, with the error box each time, until
    // it is corrected; then the move posts it.
    void refusedValueBlocksTheMove()
    {
        FixtureTable fixture;
        DelayForm form(fixture, Check::OnLeave);
        ShowForm(form);
        MessageRecorder recorder;
        Retype(form.delay->edit(), QStringLiteral("241"));
        auto *next = form.navigator->button(ui::DbNavigator::Next);
        next->click();
        // Each click tries the move again and shows the error again; the record stays 1 and the
        // focus goes back to the field.
        next->click();
        QCOMPARE(recorder.texts(), QStringList({Above, Above}));
        QCOMPARE(fixture.table.recNo(), 1);
        QVERIFY(form.delay->edit()->hasFocus());

        Retype(form.delay->edit(), QStringLiteral("240"));
        next->click();
        QCOMPARE(fixture.table.recNo(), 2);
        QCOMPARE(fixture.stored(1, "TEMPO"), QStringLiteral("240"));
        // The corrected move adds no message to the two already recorded.
        QCOMPARE(recorder.messages.size(), 2);
    }

    // Leaving the field for another control checks it at once.
    void leavingTheFieldChecksIt()
    {
        FixtureTable fixture;
        DelayForm form(fixture, Check::OnLeave);
        ShowForm(form);
        MessageRecorder recorder;
        Retype(form.delay->edit(), QStringLiteral("-5"));
        form.name->setFocus(Qt::TabFocusReason);
        // QTRY_COMPARE keeps the event loop running until the message is recorded or the time runs
        // out.
        QTRY_COMPARE(recorder.texts(), QStringList({Below}));
        QVERIFY(form.delay->edit()->hasFocus());
    }

    // However the form is asked to close, a value out of range is never
    // posted: the error box shows and the form stays open.
    void closeChecksTheFields_data()
    {
        QTest::addColumn<Check>("check");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("past max, on leave") << Check::OnLeave << "241" << Above;
        QTest::newRow("past min, on leave") << Check::OnLeave << "-1" << Below;
        QTest::newRow("past max, on close") << Check::OnClose << "999" << Above;
        QTest::newRow("no number") << Check::OnClose << "-"
                                   << "'-' n'est pas une valeur entière correcte";
    }

    void closeChecksTheFields()
    {
        QFETCH(Check, check);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        FixtureTable fixture;
        DelayForm form(fixture, check, ui::EditorForm::CloseKind::Cancel);
        ShowForm(form);
        MessageRecorder recorder;
        Retype(form.delay->edit(), typed);
        // "&Fermer" by its shortcut (the button's press is animated), the
        // focus staying in the field
        QTest::keyClick(form.delay->edit(), Qt::Key_F, Qt::AltModifier);
        QTRY_COMPARE(recorder.messages.size(), 1);
        // Escape on a Cancel form asks to close, giving a second message.
        QTest::keyClick(form.delay->edit(), Qt::Key_Escape);
        form.closeButton()->click();
        // The shortcut, Escape and the button each give the same message.
        QCOMPARE(recorder.texts(), QStringList({message, message, message}));
        QVERIFY(form.isVisible());
        // Row 1's delay in the file is still its first value, 10.
        QCOMPARE(fixture.stored(1, "TEMPO"), QStringLiteral("10"));

        Retype(form.delay->edit(), QStringLiteral("12"));
        form.closeButton()->click();
        QVERIFY(!form.isVisible());
        // A close that succeeds posts the edit and leaves the table inactive.
        QVERIFY(!fixture.table.isActive());
        QCOMPARE(fixture.stored(1, "TEMPO"), QStringLiteral("12"));
    }

    // The form opens on its first control and the Tab key ends on "&Fermer",
    // as the layout reads.
    void tabOrderFollowsTheLayout()
    {
        FixtureTable fixture;
        DelayForm form(fixture, Check::OnLeave);
        ShowForm(form);
        // TabWalk gives the object names in the order the Tab key visits them.
        const QStringList walk = TabWalk();
        QCOMPARE(walk.value(0), QStringLiteral("DBEdit_Nom"));
        QCOMPARE(walk.value(1), QStringLiteral("DBEdit_Tempo"));
        QCOMPARE(walk.last(), QStringLiteral("Button_abandon"));
    }

    void escapeLeavesOnlyACancelForm()
    {
        FixtureTable fixture;
        DelayForm abortForm(fixture, Check::OnLeave, ui::EditorForm::CloseKind::Abort);
        ShowForm(abortForm);
        // On an Abort form, Escape neither closes nor cancels; only its button closes it.
        QTest::keyClick(abortForm.name, Qt::Key_Escape);
        QVERIFY(abortForm.isVisible());
        QCOMPARE(abortForm.closeButton()->objectName(), QStringLiteral("Button_abandon"));
        abortForm.closeButton()->click();
        QVERIFY(!abortForm.isVisible());

        DelayForm cancelForm(fixture, Check::OnLeave, ui::EditorForm::CloseKind::Cancel);
        ShowForm(cancelForm);
        // On a Cancel form, Escape closes, and the button is named CancelBtn instead.
        QTest::keyClick(cancelForm.name, Qt::Key_Escape);
        QVERIFY(!cancelForm.isVisible());
        QCOMPARE(cancelForm.closeButton()->objectName(), QStringLiteral("CancelBtn"));
    }

    // A save that fails when the form closes is reported, then the user
    // chooses: "&Non" stays with the edit pending, "&Oui" closes without it.
    // Either way the form never traps the user.
    void failedSaveAsksBeforeClosing_data()
    {
        QTest::addColumn<ui::Answer>("answer");
        QTest::newRow("Non: stays") << ui::Answer::No;
        QTest::newRow("Oui: closes unsaved") << ui::Answer::Yes;
    }

    void failedSaveAsksBeforeClosing()
    {
        QFETCH(ui::Answer, answer);
        FixtureTable fixture;
        DelayForm form(fixture, Check::OnLeave, ui::EditorForm::CloseKind::Cancel);
        ShowForm(form);
        MessageRecorder recorder;
        // Answers are taken in order: first the error box, then the question.
        recorder.answers << ui::Answer::Yes << answer; // the error box, then the question
        Retype(form.name, QStringLiteral("Cave"));
        const QByteArray stored = fixture.bytes();
        // Removing the table's file makes the save on close fail; its bytes are kept to put back
        // later.
        QVERIFY(QFile::remove(fixture.path()));
        QTest::keyClick(form.name, Qt::Key_Escape);

        QCOMPARE(recorder.messages.size(), 2);
        QCOMPARE(recorder.messages[0].kind, ui::MessageKind::Error);
        QCOMPARE(recorder.messages[1].kind, ui::MessageKind::Confirmation);
        QCOMPARE(recorder.messages[1].buttons, ui::Buttons::YesNo);
        const bool closes = answer == ui::Answer::Yes;
        QCOMPARE(form.isVisible(), !closes);
        // "Oui" closes and deactivates the table without the edit; "Non" keeps the row in edit
        // state.
        QCOMPARE(fixture.table.state(), closes ? dbase::Dataset::State::Inactive : dbase::Dataset::State::Edit);
        // Neither answer writes the file back.
        QVERIFY(!QFile::exists(fixture.path()));
        if (closes)
            return;

        // The next try, once the table is back, saves the edit.
        writeFile(fixture.path(), stored);
        // With the file restored, the same close saves "Cave" and asks nothing more.
        form.closeButton()->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(recorder.messages.size(), 2);
        QCOMPARE(fixture.stored(1, "NOM"), QStringLiteral("Cave"));
    }
};

VARNELIS_UI_TEST_MAIN(TestEditorForm)
#include "test_editor_form.moc"
