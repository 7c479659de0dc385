/*
 * Drives the three schedule editors (families, automatic arming and clocks) through one table of
 * per-form facts, so each test body runs unchanged on any of them. CaseOf supplies the table, key
 * column, control names, title pattern, state words and erase question. Create builds the matching
 * form, and Title reads the record title from the control CaseOf names. Each test first builds a
 * DetectionSite for a central model, then creates and shows the form, and only then starts a
 * MessageRecorder. It then checks both the widgets and the rows the site has stored.
 */
#include "support/detection_site.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"
#include "support/schedule_form_driver.h"

#include "config/detection/form_famille.h"
#include "config/detection/form_horloge.h"
#include "config/detection/form_mesauto.h"
#include "platform/ui/db_controls.h"

#include <QComboBox>
#include <QPushButton>

#include <memory>

namespace {

// Selects the form under test; registered as a metatype below so it can fill a QTest data column.
enum class Schedule { Famille, Mesauto, Horloge };

// The exact text the tests expect as the error message when a time is refused on leaving its edit.
const QString RefusedTime = QStringLiteral("Heure non valide.");

// What the tests need to know of each form.
struct ScheduleCase {
    // File name given to StoreRow and site.stored for this form's rows.
    QString table;
    QString key;        // the column naming the record
    QString title;      // the control showing the record's name
    QString anchor;     // the control that has the focus after a move
    QString firstTitle; // "%1" stands for the record number
    // Words of the state column: one Down key on an empty state box must store the first, and the
    // erase test seeds the last.
    QStringList stateWords;
    // The confirmation text expected when Efface is pressed.
    QString eraseQuestion;
    // Whether all four record buttons are enabled right after the form is shown: RecordButtons
    // then reads "1111", otherwise "0011".
    bool allButtonsAfterSetUp;
};

// Values outside the three cases leave the switch and get the clock facts, the same as Horloge
// itself.
ScheduleCase CaseOf(Schedule schedule)
{
    switch (schedule) {
    case Schedule::Famille:
        return {"FAMILLE.DBF",
                "FAMILLE",
                "DBText1",
                "DBEdit_Nom",
                "Famille %1",
                {"OUI", "NON"},
                "Confirmer l'effacement des restrictions horaires ?",
                true};
    case Schedule::Mesauto:
        return {"MESAUTO.DBF",
                "MES_HOR",
                "DBText_MES",
                "DBRadioGroup_Val_Horl",
                "MES automatique S%1",
                {"Marche", "Arrêt"},
                "Confirmer l'effacement des cycles horaires ?",
                false};
    case Schedule::Horloge:
        break;
    }
    return {"HORLOGE.DBF",
            "HORLOGE",
            "DBText_horloge",
            "DBRadioGroup_Val_Horl",
            "Horloge %1",
            {"ON", "OFF"},
            "Confirmer l'effacement des cycles horaires ?",
            true};
}

// Builds the form without a parent and hands ownership to the caller; it falls through to the
// clock form in the same way as CaseOf.
std::unique_ptr<ui::EditorForm> Create(Schedule schedule)
{
    switch (schedule) {
    case Schedule::Famille:
        return std::make_unique<TForm_famille>(nullptr);
    case Schedule::Mesauto:
        return std::make_unique<TForm_mesauto>(nullptr);
    case Schedule::Horloge:
        break;
    }
    return std::make_unique<TForm_horloge>(nullptr);
}

// Text of the label that shows the current record's name, found by the control name from CaseOf.
QString Title(QWidget &form, Schedule schedule)
{
    return Child<QLabel>(form, CaseOf(schedule).title)->text();
}

// The three forms on a small and a large model, with their record counts.
void AddFormsAndModels()
{
    // Each row names the form, the central model the site is built for, and how many records that
    // model gives the form; recordButtons walks exactly that many.
    QTest::addColumn<Schedule>("schedule");
    QTest::addColumn<QString>("refCent");
    QTest::addColumn<int>("rows");
    // Families have 5 records on 7420 and 9 on 7441, arming 4 and 8, and clocks 2 on both, so the
    // clock rows see a Prior from the last record land on the first.
    QTest::newRow("families, 7420") << Schedule::Famille << "7420" << 5;
    QTest::newRow("families, 7441") << Schedule::Famille << "7441" << 9;
    QTest::newRow("arming, 7420") << Schedule::Mesauto << "7420" << 4;
    QTest::newRow("arming, 7441") << Schedule::Mesauto << "7441" << 8;
    QTest::newRow("clocks, 7420") << Schedule::Horloge << "7420" << 2;
    QTest::newRow("clocks, 7441") << Schedule::Horloge << "7441" << 2;
}

} // namespace

// Lets QFETCH and addColumn carry Schedule values.
Q_DECLARE_METATYPE(Schedule)

class TestScheduleForms : public QObject {
    Q_OBJECT
private slots:
    // A refused time shows the error, is emptied and keeps the focus; the
    // record stays. The next press moves and posts the emptied step; a good
    // time and a day chosen by keys are posted with their record.
    void refusedTimeBlocksTheMove_data() { AddFormsAndModels(); }

    void refusedTimeBlocksTheMove()
    {
        QFETCH(Schedule, schedule);
        QFETCH(QString, refCent);
        const ScheduleCase c = CaseOf(schedule);
        DetectionSite site(refCent, QStringLiteral("307/xxx"));
        const auto form = Create(schedule);
        ShowForm(*form);
        MessageRecorder recorder;

        // Hour 25 is out of range, so leaving step 3 through Next must be refused.
        TypeTime(*form, 3, QStringLiteral("2500"));
        Press(*form, "Next");
        // The refusal is the only message so far: the record is not moved (the title is still
        // number 1), and H3 keeps the focus, emptied to the mask "..h..".
        QCOMPARE(recorder.texts(), QStringList({RefusedTime}));
        QCOMPARE(recorder.messages.first().kind, ui::MessageKind::Error);
        QCOMPARE(Title(*form, schedule), c.firstTitle.arg(1));
        auto *h3 = Child<QLineEdit>(*form, "DBEdit_H3");
        QVERIFY(h3->hasFocus());
        QCOMPARE(h3->displayText(), QStringLiteral("..h.."));

        // A second Next with the emptied edit is accepted: the form reaches record 2 with no new
        // message, and record 1 stores H3 as "  h".
        Press(*form, "Next");
        QCOMPARE(Title(*form, schedule), c.firstTitle.arg(2));
        QCOMPARE(recorder.messages.size(), 1);
        QCOMPARE(site.stored(c.table, 1, "H3"), QStringLiteral("  h"));
        QWidget *anchor = Child<QWidget>(*form, c.anchor);
        // The focus may sit on a child of the anchor, as with a radio group whose buttons take it.
        QVERIFY(anchor == QApplication::focusWidget() || anchor->isAncestorOf(QApplication::focusWidget()));

        // Step 1 of record 2 gets 07h30; two Down keys on the empty day box choose Mardi and one
        // on the state box chooses the first state word; Prior then posts all three with record 2.
        TypeTime(*form, 1, QStringLiteral("0730"));
        auto *day = Child<QComboBox>(*form, "DBComboBox_J1");
        day->setFocus();
        QTest::keyClick(day, Qt::Key_Down);
        QTest::keyClick(day, Qt::Key_Down);
        auto *state = Child<QComboBox>(*form, "DBComboBox_V1");
        state->setFocus();
        QTest::keyClick(state, Qt::Key_Down);
        Press(*form, "Prior");
        QCOMPARE(Title(*form, schedule), c.firstTitle.arg(1));
        QCOMPARE(site.stored(c.table, 2, "H1"), QStringLiteral("07h30"));
        QCOMPARE(site.stored(c.table, 2, "J1"), QStringLiteral("Mardi"));
        QCOMPARE(site.stored(c.table, 2, "E1"), c.stateWords.first());
        // Still only the first refusal: the good entries raised nothing.
        QCOMPARE(recorder.messages.size(), 1);
    }

    // The leaving check of a time edit: what it refuses, and that it takes
    // an empty time silently.
    void leavingTheTimeChecksIt_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("shownAfter");
        QTest::addColumn<bool>("refused");
        // Each row gives the typed digits, the text shown after leaving and whether it was
        // refused: 2400 and 2060 exceed 23 and 59, 123 and 07 are incomplete, an emptied edit
        // shows the mask and passes, and 2359 is kept as 23h59.
        QTest::newRow("hour 24") << "2400"
                                 << "..h.." << true;
        QTest::newRow("minute 60") << "2060"
                                   << "..h.." << true;
        QTest::newRow("minute units missing") << "123"
                                              << "..h.." << true;
        QTest::newRow("hours only") << "07"
                                    << "..h.." << true;
        QTest::newRow("emptied") << ""
                                 << "..h.." << false;
        QTest::newRow("last minute") << "2359"
                                     << "23h59" << false;
    }

    void leavingTheTimeChecksIt()
    {
        QFETCH(QString, digits);
        QFETCH(QString, shownAfter);
        QFETCH(bool, refused);
        DetectionSite site(QStringLiteral("7420"));
        TForm_famille form(nullptr);
        ShowForm(form);
        MessageRecorder recorder;
        // Uses step 20, the last one of the families form; Backtab leaves the edit without any
        // record move, so only the leaving check runs.
        TypeTime(form, 20, digits);
        auto *h20 = Child<QLineEdit>(form, "DBEdit_H20");
        QTest::keyClick(h20, Qt::Key_Backtab);
        // Retried until it holds, so a message raised later in the event loop still counts.
        QTRY_COMPARE(recorder.texts(), refused ? QStringList({RefusedTime}) : QStringList());
        QCOMPARE(h20->displayText(), shownAfter);
        QCOMPARE(h20->hasFocus(), refused);
        // A refusal beeps once; an accepted or emptied time never beeps.
        QCOMPARE(recorder.beeps, refused ? 1 : 0);
    }

    // The erase command asks first: "Non" changes nothing; "Oui" empties the
    // twenty steps of the record shown (reached by a move, not yet changed),
    // which the next move or the close posts, and nothing else.
    void eraseAsksThenEmptiesTheSteps_data()
    {
        QTest::addColumn<Schedule>("schedule");
        QTest::addColumn<QString>("refCent");
        QTest::addColumn<bool>("closeAfter");
        QTest::newRow("families, Prior") << Schedule::Famille << "7420" << false;
        QTest::newRow("families, close") << Schedule::Famille << "7441" << true;
        QTest::newRow("arming, Prior") << Schedule::Mesauto << "7441" << false;
        QTest::newRow("arming, close") << Schedule::Mesauto << "7420" << true;
        QTest::newRow("clocks, Prior") << Schedule::Horloge << "7441" << false;
        QTest::newRow("clocks, close") << Schedule::Horloge << "7420" << true;
    }

    void eraseAsksThenEmptiesTheSteps()
    {
        QFETCH(Schedule, schedule);
        QFETCH(QString, refCent);
        QFETCH(bool, closeAfter);
        const ScheduleCase c = CaseOf(schedule);
        DetectionSite site(refCent, QStringLiteral("307/xxx"));
        // Record 1 gets a time that must survive, which proves Efface writes only the record
        // shown.
        StoreRow(c.table, 1, {{"H1", "06h00"}});
        QHash<QString, QString> firstAndLastSteps;
        // Record 2 fills steps 1 and 20, the first and the last, so the erase is checked at both
        // ends.
        for (int step : {1, 20}) {
            firstAndLastSteps.insert(QStringLiteral("J%1").arg(step), "Dimanche");
            firstAndLastSteps.insert(QStringLiteral("E%1").arg(step), c.stateWords.last());
            firstAndLastSteps.insert(QStringLiteral("H%1").arg(step), "23h59");
        }
        StoreRow(c.table, 2, firstAndLastSteps);
        const auto form = Create(schedule);
        ShowForm(*form);
        MessageRecorder recorder;
        // Next reaches record 2 without editing it, so the erase is the first change to that
        // record.
        Press(*form, "Next");

        // With the No reply, the question is asked and beeps once, and J20 still shows Dimanche.
        recorder.answers = {ui::Answer::No};
        Press(*form, "Efface");
        QCOMPARE(recorder.texts(), QStringList({c.eraseQuestion}));
        QCOMPARE(recorder.messages.first().kind, ui::MessageKind::Confirmation);
        QCOMPARE(recorder.beeps, 1);
        QCOMPARE(Child<QComboBox>(*form, "DBComboBox_J20")->currentText(), QStringLiteral("Dimanche"));

        recorder.answers = {ui::Answer::Yes};
        Press(*form, "Efface");
        // The Yes round adds only its own question.
        QCOMPARE(recorder.messages.size(), 2);
        // An index of -1 means that no entry is chosen.
        for (const QString name : {"DBComboBox_J1", "DBComboBox_V1", "DBComboBox_J20", "DBComboBox_V20"})
            QCOMPARE(Child<QComboBox>(*form, name)->currentIndex(), -1);
        QCOMPARE(Child<QLineEdit>(*form, "DBEdit_H20")->displayText(), QStringLiteral("..h.."));
        QCOMPARE(site.stored(c.table, 2, "H20"), QStringLiteral("23h59")); // nothing posted yet

        // Either way of leaving the record must post the emptied steps.
        if (closeAfter)
            form->closeButton()->click();
        else
            Press(*form, "Prior");
        // All six seeded columns now hold empty strings in the table.
        for (int step : {1, 20}) {
            for (const QString &column : {QStringLiteral("J%1"), QStringLiteral("E%1"), QStringLiteral("H%1")})
                QCOMPARE(site.stored(c.table, 2, column.arg(step)), QString());
        }
        // The key column still holds the record's name, and record 1 keeps 06h00, so nothing else
        // was written.
        QCOMPARE(site.stored(c.table, 2, c.key), c.firstTitle.arg(2));
        QCOMPARE(site.stored(c.table, 1, "H1"), QStringLiteral("06h00"));
        QCOMPARE(recorder.messages.size(), 2);
    }

    // The record buttons: their state after set-up, First at once, and the
    // walk through the rows that the model selects.
    void recordButtons_data() { AddFormsAndModels(); }

    void recordButtons()
    {
        QFETCH(Schedule, schedule);
        QFETCH(QString, refCent);
        QFETCH(int, rows);
        const ScheduleCase c = CaseOf(schedule);
        DetectionSite site(refCent, QStringLiteral("307/xxx"));
        const auto form = Create(schedule);
        ShowForm(*form);
        // At the first record the first two digits read 0, and at the last record the last two do.
        QCOMPARE(RecordButtons(*form), c.allButtonsAfterSetUp ? QStringLiteral("1111") : QStringLiteral("0011"));
        Press(*form, "First");
        QCOMPARE(Title(*form, schedule), c.firstTitle.arg(1));
        QCOMPARE(RecordButtons(*form), QStringLiteral("0011"));
        // Next from record 2 up to rows checks each title, so the walk ends exactly on the model's
        // last record.
        for (int record = 2; record <= rows; ++record) {
            Press(*form, "Next");
            QCOMPARE(Title(*form, schedule), c.firstTitle.arg(record));
        }
        QCOMPARE(RecordButtons(*form), QStringLiteral("1100"));
        Press(*form, "Prior");
        // One step back from the last record: with more than 2 rows all four buttons are on; with
        // 2 rows it is the first record again, hence "0011".
        QCOMPARE(RecordButtons(*form), rows > 2 ? QStringLiteral("1111") : QStringLiteral("0011"));
        Press(*form, "Last");
        QCOMPARE(Title(*form, schedule), c.firstTitle.arg(rows));
    }

    // The clocks are not edited until the user changes something: opening,
    // moving and closing leave the file as it was, byte for byte.
    void clocksUnchangedWriteNothing()
    {
        // Model 7412 is used here only; row 2 holds the emptied time "  h".
        DetectionSite site(QStringLiteral("7412"), QStringLiteral("307/xxx"));
        StoreRow("HORLOGE.DBF", 2, {{"H1", "  h"}});
        // Raw file bytes, compared after the close so that any write shows.
        const QByteArray before = site.bytes("HORLOGE.DBF");
        TForm_horloge form(nullptr);
        ShowForm(form);
        // Showing the form leaves the table in Browse, with no edit started.
        QCOMPARE(Site_Bd->Table_horloge.state(), dbase::Dataset::State::Browse);
        // Focusing H1 without typing must not count as a change.
        Child<QLineEdit>(form, "DBEdit_H1")->setFocus();
        Press(form, "Next");
        Press(form, "Prior");
        form.closeButton()->click();
        QVERIFY(!form.isVisible());
        // Closing the form also closes the table.
        QVERIFY(!Site_Bd->Table_horloge.isActive());
        QCOMPARE(site.bytes("HORLOGE.DBF"), before);
    }
};

// Runs the slots under the project's GUI test main.
VARNELIS_UI_TEST_MAIN(TestScheduleForms)
#include "test_schedule_forms.moc"
