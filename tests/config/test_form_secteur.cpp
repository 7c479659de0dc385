/*
 * Tests drive the sector definition form on a detection site built for a given central reference.
 * They step through the sector records with the navigation buttons and check which condition lists
 * each sector enables. They also check that out-of-range entry and exit delays block both moves
 * and closes, while valid edits are posted to SECTEUR.DBF. The helpers read the current sector
 * title, press a navigation button by its suffix, and encode the enabled state of lists C1 to C8
 * as a string. Where messages matter, the recorder is created after ShowForm so only those raised
 * by the test's own actions are counted.
 */
#include "support/detection_site.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include "config/detection/form_secteur.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/spin_button.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QToolButton>

namespace {

// This is the refusal text for an entry delay above 240 seconds, and two tests expect it.
const QString EntryTooLong = QStringLiteral("Temporisation Entrée > 240s");

// Which of the lists C1 to C8 are enabled, as "01111111".
QString EnabledConditions(QWidget &form)
{
    QString state;
    for (int n = 1; n <= 8; ++n)
        state += Child<QWidget>(form, QStringLiteral("DBComboBox_C%1").arg(n))->isEnabled() ? '1' : '0';
    return state;
}

// The label shows "SECTEUR n" for the current record, so it tells the tests which record the form
// is on.
QString Title(QWidget &form)
{
    return Child<QLabel>(form, QStringLiteral("DBText_Secteur"))->text();
}

// The button suffix is one of First, Prior, Next or Last.
void Press(QWidget &form, const QString &button)
{
    Child<QToolButton>(form, QStringLiteral("SpeedButton_") + button)->click();
}

} // namespace

class TestFormSecteur : public QObject {
    Q_OBJECT
private slots:
    // The model decides the rows and the condition lists; a sector has no
    // condition on itself, from the first display on.
    void sectorsAndConditions_data()
    {
        QTest::addColumn<QString>("refCent");
        QTest::addColumn<QString>("lastTitle");
        QTest::addColumn<QString>("onFirst");
        QTest::addColumn<QString>("onThird");
        QTest::addColumn<QString>("onLast");
        // Model 7420 has four sectors. On the third sector its own list C3 is off, giving
        // "11010000".
        QTest::newRow("4 sectors") << "7420"
                                   << "SECTEUR 4"
                                   << "01110000"
                                   << "11010000"
                                   << "11100000";
        QTest::newRow("8 sectors") << "7441"
                                   << "SECTEUR 8"
                                   << "01111111"
                                   << "11011111"
                                   << "11111110";
    }

    void sectorsAndConditions()
    {
        QFETCH(QString, refCent);
        QFETCH(QString, lastTitle);
        QFETCH(QString, onFirst);
        QFETCH(QString, onThird);
        QFETCH(QString, onLast);
        DetectionSite site(refCent);
        TForm_secteur form(nullptr);
        ShowForm(form);
        QCOMPARE(form.windowTitle(), QStringLiteral("Définition des Secteurs."));
        QCOMPARE(Title(form), QStringLiteral("SECTEUR 1"));
        QCOMPARE(EnabledConditions(form), onFirst);
        // On the first record there is nothing before it, so First and Prior are disabled.
        QVERIFY(!Child<QToolButton>(form, "SpeedButton_First")->isEnabled());
        QVERIFY(!Child<QToolButton>(form, "SpeedButton_Prior")->isEnabled());
        Press(form, "Next");
        Press(form, "Next");
        QCOMPARE(Title(form), QStringLiteral("SECTEUR 3"));
        QCOMPARE(EnabledConditions(form), onThird);
        Press(form, "Last");
        QCOMPARE(Title(form), lastTitle);
        QCOMPARE(EnabledConditions(form), onLast);
        QVERIFY(!Child<QToolButton>(form, "SpeedButton_Next")->isEnabled());
        QVERIFY(!Child<QToolButton>(form, "SpeedButton_Last")->isEnabled());
    }

    // A refused delay blocks the move and repeats its error until it is
    // corrected; the move then posts it.
    void refusedDelayBlocksTheMove()
    {
        DetectionSite site(QStringLiteral("7420"));
        TForm_secteur form(nullptr);
        ShowForm(form);
        MessageRecorder recorder;
        auto *entry = Child<QLineEdit>(form, "DBEdit_Tempo_Ent");
        // 241 is one past the 240-second maximum. Both the Next and Last moves are refused, each
        // repeating the error, and the form stays on sector 1 with the focus back in the entry
        // delay.
        Retype(entry, QStringLiteral("241"));
        Press(form, "Next");
        Press(form, "Last");
        QCOMPARE(recorder.texts(), QStringList({EntryTooLong, EntryTooLong}));
        QCOMPARE(Title(form), QStringLiteral("SECTEUR 1"));
        QVERIFY(entry->hasFocus());

        // 240 is accepted, and the move both posts it to row 1 and advances without adding a third
        // message.
        Retype(entry, QStringLiteral("240"));
        Press(form, "Next");
        QCOMPARE(Title(form), QStringLiteral("SECTEUR 2"));
        QCOMPARE(site.stored("SECTEUR.DBF", 1, "TEMPO_ENT"), QStringLiteral("240"));
        QCOMPARE(recorder.messages.size(), 2);
    }

    // Whatever closes the form, an out-of-range delay is never posted.
    void closingChecksTheDelays_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("entry past max") << "DBEdit_Tempo_Ent"
                                        << "241" << EntryTooLong;
        QTest::newRow("exit past max") << "DBEdit_Tempo_Sort"
                                       << "999"
                                       << "Temporisation Sortie > 240s";
        QTest::newRow("exit below min") << "DBEdit_Tempo_Sort"
                                        << "-3"
                                        << "Temporisation Sortie < 1s";
    }

    void closingChecksTheDelays()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        DetectionSite site(QStringLiteral("7420"));
        // The file bytes are captured before any edit, to prove that a refused close writes
        // nothing at all.
        const QByteArray before = site.bytes("SECTEUR.DBF");
        TForm_secteur form(nullptr);
        ShowForm(form);
        MessageRecorder recorder;
        auto *edit = Child<QLineEdit>(form, field);
        Retype(edit, typed);
        // QTRY_COMPARE waits on the event loop, since the message triggered by the shortcut may
        // arrive after the key event returns.
        QTest::keyClick(edit, Qt::Key_F, Qt::AltModifier); // "&Fermer" by its shortcut
        QTRY_COMPARE(recorder.texts(), QStringList({message}));
        form.closeButton()->click();
        QCOMPARE(recorder.texts(), QStringList({message, message}));
        QVERIFY(form.isVisible());
        QCOMPARE(site.bytes("SECTEUR.DBF"), before);

        // Once corrected, the close succeeds, the sector table is closed and the typed value is
        // posted.
        Retype(edit, QStringLiteral("30"));
        form.closeButton()->click();
        QVERIFY(!form.isVisible());
        QVERIFY(!Site_Bd->Table_secteur.isActive());
        QCOMPARE(site.stored("SECTEUR.DBF", 1, field == "DBEdit_Tempo_Ent" ? "TEMPO_ENT" : "TEMPO_SORT"),
                 QStringLiteral("30"));
    }

    // The user's choices reach the record: delays stepped and cleared, the
    // use, the name and the conditions as shown.
    void choicesArePostedOnMove()
    {
        DetectionSite site(QStringLiteral("7440"));
        TForm_secteur form(nullptr);
        ShowForm(form);
        MessageRecorder recorder;
        auto *exit = Child<QLineEdit>(form, "DBEdit_Tempo_Sort");
        // Clearing the exit delay shows 1 at once. Stepping down from 1 stays at 1, and stepping
        // up from 240 stays at 240.
        Retype(exit, QString());
        QCOMPARE(exit->text(), QStringLiteral("1")); // an emptied delay is 1 at once
        Child<ui::SpinButton>(form, "CSpinButton_Tempo_Sortie")->downButton()->click();
        QCOMPARE(exit->text(), QStringLiteral("1"));
        Retype(exit, QStringLiteral("240"));
        Child<ui::SpinButton>(form, "CSpinButton_Tempo_Sortie")->upButton()->click();
        QCOMPARE(exit->text(), QStringLiteral("240"));

        auto *name = Child<QLineEdit>(form, "DBEdit_Nom");
        // The "$" is refused with a single beep, and the name is stored as "Bureaux" without it.
        Retype(name, QStringLiteral("Bureaux $"));
        QCOMPARE(recorder.beeps, 1); // "$" is no label character
        // Choosing the second use button is stored as VAL_SECT "N".
        form.findChild<ui::DbRadioGroup *>()->buttons()->button(1)->click();
        auto *c2 = Child<ui::DbComboBox>(form, "DBComboBox_C2");
        // setCurrentIndex alone does not emit activated, which Qt raises only on user interaction,
        // so the signal is emitted here to mimic a user's pick. Index 2 is stored as "Arrêt".
        c2->setCurrentIndex(2);
        emit c2->activated(2);
        Press(form, "Next");
        QCOMPARE(site.stored("SECTEUR.DBF", 1, "TEMPO_SORT"), QStringLiteral("240"));
        QCOMPARE(site.stored("SECTEUR.DBF", 1, "NOM"), QStringLiteral("Bureaux"));
        QCOMPARE(site.stored("SECTEUR.DBF", 1, "VAL_SECT"), QStringLiteral("N"));
        QCOMPARE(site.stored("SECTEUR.DBF", 1, "C2"), QStringLiteral("Arrêt"));
        QVERIFY(recorder.messages.isEmpty());
    }
};

VARNELIS_UI_TEST_MAIN(TestFormSecteur)
#include "test_form_secteur.moc"
