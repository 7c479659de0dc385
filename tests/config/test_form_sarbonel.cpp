// The GSM interface form.
#include "support/detection_site.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include "config/transmission/form_sarbonel.h"
#include "platform/ui/db_controls.h"
#include "platform/ui/db_time_edit.h"
#include "platform/ui/spin_edit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Name of the table the checks read back from. Store seeds the same file, so every test reads and
// writes the same row 1.
const QString Sarbonel = QStringLiteral("SARBONEL.DBF");

// Must run before the form is built, since the tests expect the seeded values to show as soon as
// the form opens.
void Store(const QHash<QString, QString> &values)
{
    StoreRow(QStringLiteral("SARBONEL.DBF"), 1, values);
}

// Reaches a choice through the radio group's button group so a test can click or query it. Item 0
// is the first option, for example "Jours" in the period group.
QAbstractButton *Item(QWidget &form, const QString &group, int item)
{
    return Child<ui::DbRadioGroup>(form, group)->buttons()->button(item);
}

// Types over a masked edit from its first position.
void TypeMasked(QLineEdit *edit, const QString &text)
{
    // Focus is needed so the key events reach the edit, and so a later focus move away from it
    // triggers its leave handling.
    edit->setFocus();
    edit->setCursorPosition(0);
    // Select-all then Delete clears the old digits. The cursor is put back to 0 afterwards so the
    // typed characters fill the mask from its first slot rather than from wherever the deletion
    // left it.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, text);
}

} // namespace

// Each slot builds its own DetectionSite, seeds row 1 of the table, opens a fresh form and drives
// it through its widgets, then reads back what the table holds once the close button has hidden
// the form.
class TestFormSarbonel : public QObject {
    Q_OBJECT
private slots:
    // Only the chosen unit's period shows; the hidden one holds its
    // default, from the opening of the form on.
    void periodChoice()
    {
        DetectionSite site;
        // The stored days value 42 is deliberately not the default. It shows that the hidden days
        // field opens on "01" whatever the row holds.
        Store({{"TC_CHXJH", "H"}, {"TC_DUR_J", "42"}, {"TC_DUR_H", "0300"}});
        TForm_sarbonel form(nullptr);
        ShowForm(form);
        QCOMPARE(form.windowTitle(), QStringLiteral("Interface GSM."));
        auto *days = Child<QLineEdit>(form, "DBEdit_TcJour");
        auto *hours = Child<ui::DbTimeEdit>(form, "DBEdit_TcHeure");
        QVERIFY(hours->isVisible());
        QVERIFY(!days->isVisible());
        QCOMPARE(days->text(), QStringLiteral("01"));
        QCOMPARE(hours->timeText(), QStringLiteral("0300"));

        // Switching the unit swaps which edit is shown. The now-hidden hours period is put back to
        // its default 1200 at once, not only when the form closes.
        Item(form, "DBRadioGroup_TcDuree", 0)->click(); // "Jours"
        QVERIFY(days->isVisible());
        QVERIFY(!hours->isVisible());
        QCOMPARE(hours->timeText(), QStringLiteral("1200"));
        // Typing "7" is stored as "07", so the days value is written zero-padded to two digits.
        Retype(days, QStringLiteral("7"));
        form.closeButton()->click();
        QVERIFY(!form.isVisible());
        // After the close the row carries the chosen unit "J", the typed days, and the default for
        // the unused hours period.
        QCOMPARE(site.stored(Sarbonel, 1, "TC_CHXJH"), QStringLiteral("J"));
        QCOMPARE(site.stored(Sarbonel, 1, "TC_DUR_J"), QStringLiteral("07"));
        QCOMPARE(site.stored(Sarbonel, 1, "TC_DUR_H"), QStringLiteral("1200"));
    }

    void periodIsRoundedWhenLeft()
    {
        DetectionSite site;
        Store({{"TC_CHXJH", "H"}});
        TForm_sarbonel form(nullptr);
        ShowForm(form);
        auto *hours = Child<ui::DbTimeEdit>(form, "DBEdit_TcHeure");
        TypeMasked(hours, QStringLiteral("0235"));
        // While the focus stays in the edit, the typed text is kept exactly as entered.
        QCOMPARE(hours->timeText(), QStringLiteral("0235"));
        // Leaving the edit applies the rounding. In this example 0235 becomes 0230, and that
        // rounded value is the one posted on close.
        Child<QLineEdit>(form, "DBEdit_Num_tel")->setFocus();
        QCOMPARE(hours->timeText(), QStringLiteral("0230"));
        form.closeButton()->click();
        QCOMPARE(site.stored(Sarbonel, 1, "TC_DUR_H"), QStringLiteral("0230"));
    }

    void closeChecks_data()
    {
        // "unit" decides which period edit gets typed into. "emptied" names the widget expected to
        // be cleared and focused after a refusal. An empty "message" means the close must succeed.
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("emptied");
        // 24h00 is refused as a start, and so are minutes of 60 in the next row.
        QTest::newRow("start 24h00") << "H"
                                     << "2400"
                                     << "0100"
                                     << ""
                                     << "Heure non valide."
                                     << "DBEdit_TcHeureDebut";
        QTest::newRow("start 19h60") << "H"
                                     << "1960"
                                     << "0100"
                                     << ""
                                     << "Heure non valide."
                                     << "DBEdit_TcHeureDebut";
        // A zero period is refused just like an invalid start hour.
        QTest::newRow("period 00h00") << "H"
                                      << "0800"
                                      << "0000"
                                      << ""
                                      << "Heure non valide."
                                      << "DBEdit_TcHeure";
        QTest::newRow("days 0") << "J"
                                << "0800"
                                << ""
                                << "0"
                                << "Durée en jour incorrect."
                                << "DBEdit_TcJour";
        QTest::newRow("days empty") << "J"
                                    << "0800"
                                    << ""
                                    << ""
                                    << "Durée en jour incorrect."
                                    << "DBEdit_TcJour";
        // Both the start and the days are bad here, yet only the days error is shown. Only the
        // days field is emptied, and the start keeps its text.
        QTest::newRow("bad start, days 0: the days only") << "J"
                                                          << "2400"
                                                          << ""
                                                          << "0"
                                                          << "Durée en jour incorrect."
                                                          << "DBEdit_TcJour";
        // 23h59 is the last start the form accepts, so this row takes the success branch.
        QTest::newRow("23h59 closes") << "H"
                                      << "2359"
                                      << "0010"
                                      << ""
                                      << ""
                                      << "";
    }

    // A refused close empties and focuses the failing field only; once it
    // is corrected the form closes.
    void closeChecks()
    {
        QFETCH(QString, unit);
        QFETCH(QString, start);
        QFETCH(QString, hours);
        QFETCH(QString, days);
        QFETCH(QString, message);
        QFETCH(QString, emptied);
        DetectionSite site;
        Store({{"TC_CHXJH", unit}});
        TForm_sarbonel form(nullptr);
        ShowForm(form);
        // The recorder is created after ShowForm, so only messages raised by the close are
        // captured.
        MessageRecorder recorder;
        auto *startEdit = Child<ui::DbTimeEdit>(form, "DBEdit_TcHeureDebut");
        auto *hourEdit = Child<ui::DbTimeEdit>(form, "DBEdit_TcHeure");
        auto *dayEdit = Child<QLineEdit>(form, "DBEdit_TcJour");
        TypeMasked(startEdit, start);
        // Only the edit of the chosen unit is typed into; the other one keeps its default.
        if (unit == QLatin1String("H"))
            TypeMasked(hourEdit, hours);
        else
            Retype(dayEdit, days);
        form.closeButton()->click();
        // On success nothing was shown, the form is hidden and the start time was posted as typed.
        if (message.isEmpty()) {
            QVERIFY(recorder.messages.isEmpty());
            QVERIFY(!form.isVisible());
            QCOMPARE(site.stored(Sarbonel, 1, "TC_DEBUT"), start);
            return;
        }
        // A refusal gives exactly one error message and exactly one beep, and the form stays open.
        QCOMPARE(recorder.texts(), QStringList{message});
        QCOMPARE(recorder.messages.first().kind, ui::MessageKind::Error);
        QCOMPARE(recorder.beeps, 1);
        QVERIFY(form.isVisible());
        QWidget *failing = Child<QWidget>(form, emptied);
        // QTRY_VERIFY keeps processing events until the condition holds or times out, so a focus
        // change queued behind the message is still seen.
        QTRY_VERIFY(failing->hasFocus());
        // The texts are trimmed, so an edit left holding only spaces counts as empty.
        const QHash<QWidget *, QString> texts{
            {startEdit, startEdit->timeText()}, {hourEdit, hourEdit->timeText()}, {dayEdit, dayEdit->text()}};
        for (auto it = texts.begin(); it != texts.end(); ++it) {
            // Only the failing widget is empty. A non-empty failing widget, or an emptied other
            // one, fails with that widget's name.
            if (it.key() == failing)
                QVERIFY(it.value().trimmed().isEmpty());
            else
                QVERIFY2(!it.value().trimmed().isEmpty(), qPrintable(it.key()->objectName()));
        }
    }

    // A typed delay is stored clamped, whichever way the form closes; a
    // stored one the range cannot hold (read from a central) shows whole and
    // stays as it is until the user types over it.
    void faultDelay_data()
    {
        // "stored" seeds RET_GSM, and an empty "typed" leaves the spin edit untouched. "shown" is
        // the text at opening, and "kept" is what the table holds after the close.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("kept");
        // 5000 is clamped to the top of the range, 3600.
        QTest::newRow("5000") << "60"
                              << "5000"
                              << "60"
                              << "3600";
        // 0 is clamped up to 1, the bottom of the range.
        QTest::newRow("0") << "60"
                           << "0"
                           << "60"
                           << "1";
        // A value that is not a number is shown and written back unchanged.
        QTest::newRow("damaged row") << "x1"
                                     << ""
                                     << "x1"
                                     << "x1";
        QTest::newRow("stored above") << "9999"
                                      << ""
                                      << "9999"
                                      << "9999";
        // Typing over an out-of-range stored value replaces it, and the typed 0 is then clamped to
        // 1.
        QTest::newRow("stored below, typed over") << "-1"
                                                  << "0"
                                                  << "-1"
                                                  << "1";
    }

    void faultDelay()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, kept);
        DetectionSite site;
        Store({{"RET_GSM", stored}, {"TC_CHXJH", "J"}});
        MessageRecorder recorder;
        TForm_sarbonel form(nullptr);
        ShowForm(form);
        auto *delay = Child<ui::SpinEdit>(form, "SpinEdit_retard");
        QCOMPARE(delay->text(), shown);
        // With the unit stored as "J", the hidden hours period opens on its default 1200.
        QCOMPARE(Child<ui::DbTimeEdit>(form, "DBEdit_TcHeure")->timeText(), QStringLiteral("1200"));
        if (!typed.isEmpty())
            Retype(delay, typed);
        // Escape does not close this form; its button does, with the focus
        // still in the delay.
        QTest::keyClick(delay, Qt::Key_Escape);
        QVERIFY(form.isVisible());
        form.closeButton()->click();
        QVERIFY(!form.isVisible());
        // Clamping happens silently, without any message.
        QVERIFY(recorder.messages.isEmpty());
        QCOMPARE(site.stored(Sarbonel, 1, "RET_GSM"), kept);
    }

    // Every field goes into SARBONEL.DBF as the module stores it and shows
    // again when the form opens next.
    void fieldsRoundTrip()
    {
        DetectionSite site;
        Store({{"TC_CHXJH", "H"}});
        {
            // The inner block destroys the first form before the second one is built, so the
            // second form can only show what the table holds.
            TForm_sarbonel form(nullptr);
            ShowForm(form);
            TypeMasked(Child<ui::DbTimeEdit>(form, "DBEdit_TcHeureDebut"), QStringLiteral("0715"));
            TypeMasked(Child<ui::DbTimeEdit>(form, "DBEdit_TcHeure"), QStringLiteral("0130"));
            Pick(Child<QComboBox>(form, "DBComboBox_TcAsservi"), QStringLiteral("Arrêt"));
            Retype(Child<ui::SpinEdit>(form, "SpinEdit_retard"), QStringLiteral("120"));
            // Item 0 of this group is stored as SECOURS "O", and the same holds for the two number
            // groups below.
            Item(form, "DBRadioGroup_ParaGen", 0)->click();
            TypeMasked(Child<QLineEdit>(form, "DBEdit_Num_tel"), QStringLiteral("0612345678"));
            Item(form, "DBRadioGroup_Num_incorrect", 0)->click();
            Item(form, "DBRadioGroup_Num_subst", 0)->click();
            Pick(Child<QComboBox>(form, "DBComboBox_Num_lg"), QStringLiteral("14"));
            Pick(Child<QComboBox>(form, "DBComboBox_Num_pref"), QStringLiteral("3"));
            form.closeButton()->click();
            QVERIFY(!form.isVisible());
        }
        // Values are trimmed before comparing, since stored fields may carry trailing padding.
        const QHash<QString, QString> expected{
            {"TC_CHXJH", "H"},   {"TC_DUR_J", "01"}, {"TC_DUR_H", "0130"}, {"TC_DEBUT", "0715"},
            {"TC_ASS", "Arrêt"}, {"RET_GSM", "120"}, {"SECOURS", "O"},     {"NUM_TEL", "0612345678"},
            {"NUM_INCOR", "O"},  {"NUM_SUBST", "O"}, {"NUM_LG", "14"},     {"NUM_PREF", "3"},
        };
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(site.stored(Sarbonel, 1, it.key()).trimmed(), it.value());

        TForm_sarbonel again(nullptr);
        ShowForm(again);
        QCOMPARE(Child<ui::DbTimeEdit>(again, "DBEdit_TcHeureDebut")->timeText(), QStringLiteral("0715"));
        QCOMPARE(Child<ui::DbTimeEdit>(again, "DBEdit_TcHeure")->timeText(), QStringLiteral("0130"));
        QCOMPARE(Child<QComboBox>(again, "DBComboBox_TcAsservi")->currentText(), QStringLiteral("Arrêt"));
        QCOMPARE(Child<ui::SpinEdit>(again, "SpinEdit_retard")->text(), QStringLiteral("120"));
        QVERIFY(Item(again, "DBRadioGroup_ParaGen", 0)->isChecked());
        // The edit displays the number through its mask: digit pairs separated by spaces, with
        // dots marking the unused positions.
        QCOMPARE(Child<QLineEdit>(again, "DBEdit_Num_tel")->displayText(), QStringLiteral("06 12 34 56 78 .. .. .."));
        QVERIFY(Item(again, "DBRadioGroup_Num_subst", 0)->isChecked());
        QCOMPARE(Child<QComboBox>(again, "DBComboBox_Num_lg")->currentText(), QStringLiteral("14"));
        QCOMPARE(Child<QComboBox>(again, "DBComboBox_Num_pref")->currentText(), QStringLiteral("3"));
        // Closing without changes writes the phone number back unchanged.
        again.closeButton()->click();
        QCOMPARE(site.stored(Sarbonel, 1, "NUM_TEL").trimmed(), QStringLiteral("0612345678"));
    }
};

VARNELIS_UI_TEST_MAIN(TestFormSarbonel)
#include "test_form_sarbonel.moc"
