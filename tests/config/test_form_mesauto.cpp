/*
 * Tests of TForm_mesauto, whose records S1 to S4 in MESAUTO.DBF each hold two delays: PREAVIS in
 * DBEdit_Preavert, up to 60, and DIFFERE in DBEdit_differe, up to 90. A delay above its maximum
 * raises its message box and keeps the focus when the edit is left, on a record move, and on
 * closing by button or by window. It is not posted until corrected. The edits take digits only,
 * and the spin buttons stop at 1 and at the maximum and put the table into Edit on the record
 * shown.
 */
#include "support/detection_site.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"
#include "support/schedule_form_driver.h"

#include "config/detection/form_mesauto.h"
#include "platform/ui/spin_button.h"

#include <QPushButton>

namespace {

// Compared exactly against the texts of the form's boxes.
const QString WarningTooLong = QStringLiteral("Préavis superieur à 60 minutes.");
const QString DeferralTooLong = QStringLiteral("Différé superieur à 90 minutes.");

QString Title(QWidget &form)
{
    return Child<QLabel>(form, "DBText_MES")->text();
}

} // namespace

class TestFormMesauto : public QObject {
    Q_OBJECT
private slots:
    // A delay above its maximum is refused when the focus leaves it and at
    // every move until corrected; the maximum itself passes and is posted.
    void delayAboveMaximumBlocksTheMove_data()
    {
        // Each row names the edit, its column, a value one above the maximum, its message, and the
        // maximum itself.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("tooLong");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("maximum");
        QTest::newRow("warning") << "DBEdit_Preavert"
                                 << "PREAVIS"
                                 << "61" << WarningTooLong << "60";
        QTest::newRow("deferral") << "DBEdit_differe"
                                  << "DIFFERE"
                                  << "91" << DeferralTooLong << "90";
    }

    void delayAboveMaximumBlocksTheMove()
    {
        QFETCH(QString, edit);
        QFETCH(QString, column);
        QFETCH(QString, tooLong);
        QFETCH(QString, message);
        QFETCH(QString, maximum);
        DetectionSite site(QStringLiteral("7420"));
        TForm_mesauto form(nullptr);
        ShowForm(form);
        MessageRecorder recorder;
        auto *delay = Child<QLineEdit>(form, edit);
        Retype(delay, tooLong);
        // Leaving the edit with Tab runs the check; QTRY_COMPARE polls until the box has been
        // recorded.
        QTest::keyClick(delay, Qt::Key_Tab);
        QTRY_COMPARE(recorder.texts(), QStringList({message}));
        // The focus stays in the delay, and the refused text is left in place for correction.
        QVERIFY(delay->hasFocus());
        QCOMPARE(delay->text(), tooLong);
        // The move attempt raises the box again, and the record stays S1.
        Press(form, "Next");
        QCOMPARE(recorder.texts(), QStringList({message, message}));
        QCOMPARE(Title(form), QStringLiteral("MES automatique S1"));

        // The maximum passes: Next moves to S2, and row 1 holds the value.
        Retype(delay, maximum);
        Press(form, "Next");
        QCOMPARE(Title(form), QStringLiteral("MES automatique S2"));
        QCOMPARE(site.stored("MESAUTO.DBF", 1, column), maximum);
        // Still two boxes: none was raised for the maximum.
        QCOMPARE(recorder.messages.size(), 2);
    }

    // However the user tries to close, a delay typed out of its range keeps
    // the form open and is never posted.
    void closingChecksBothBounds_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("byWindow");
        // byWindow closes through QWidget::close, and so through the form's close event, instead
        // of clicking its close button.
        QTest::newRow("typed 61, button") << "5"
                                          << "61" << WarningTooLong << false;
        QTest::newRow("typed 61, window") << "5"
                                          << "61" << WarningTooLong << true;
    }

    void closingChecksBothBounds()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(bool, byWindow);
        DetectionSite site(QStringLiteral("7441"), QStringLiteral("307/xxx"));
        // PREAVIS is set to 5 before the form opens, so the byte copy taken next is the state that
        // must survive.
        StoreRow("MESAUTO.DBF", 1, {{"PREAVIS", stored}});
        const QByteArray before = site.bytes("MESAUTO.DBF");
        TForm_mesauto form(nullptr);
        ShowForm(form);
        MessageRecorder recorder;
        auto *warning = Child<QLineEdit>(form, "DBEdit_Preavert");
        Retype(warning, typed);
        QTest::keyClick(&form, Qt::Key_Escape); // not a way out of this form
        if (byWindow)
            form.close();
        else
            form.closeButton()->click();
        // Only the close raised a box; Escape added none.
        QTRY_COMPARE(recorder.texts(), QStringList({message}));
        QVERIFY(form.isVisible());
        QVERIFY(warning->hasFocus());
        // The file is unchanged byte for byte: 61 was not posted.
        QCOMPARE(site.bytes("MESAUTO.DBF"), before);

        // Corrected to 45, the next close succeeds and stores it.
        Retype(warning, QStringLiteral("45"));
        form.closeButton()->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(site.stored("MESAUTO.DBF", 1, "PREAVIS"), QStringLiteral("45"));
    }

    // The delays take digits only; an emptied or zero delay is 1 at once.
    void delaysTakeDigitsOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("beeps");
        // Refused characters beep and are dropped: "-5" shows "5" after one beep, and "1a" shows
        // "1". A zero or an emptied edit turns into 1 with no beep.
        QTest::newRow("sign") << "-5"
                              << "5" << 1;
        QTest::newRow("letter") << "1a"
                                << "1" << 1;
        QTest::newRow("zero") << "0"
                              << "1" << 0;
        QTest::newRow("emptied") << ""
                                 << "1" << 0;
        QTest::newRow("two digits") << "45"
                                    << "45" << 0;
    }

    void delaysTakeDigitsOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, beeps);
        DetectionSite site(QStringLiteral("7420"));
        TForm_mesauto form(nullptr);
        ShowForm(form);
        MessageRecorder recorder;
        auto *deferral = Child<QLineEdit>(form, "DBEdit_differe");
        Retype(deferral, typed);
        QCOMPARE(deferral->text(), shown);
        QCOMPARE(recorder.beeps, beeps);
    }

    // The spin buttons stay between 1 and the maximum, and a step right
    // after a move edits the record shown.
    void spinButtons()
    {
        DetectionSite site(QStringLiteral("7420"));
        TForm_mesauto form(nullptr);
        ShowForm(form);
        MessageRecorder recorder;
        auto *warning = Child<QLineEdit>(form, "DBEdit_Preavert");
        auto *spin = Child<ui::SpinButton>(form, "SpinButton_Preavert");
        Retype(warning, QStringLiteral("60"));
        // Up at 60 and down at 1 leave the value as it is.
        spin->upButton()->click();
        QCOMPARE(warning->text(), QStringLiteral("60"));
        Retype(warning, QStringLiteral("1"));
        spin->downButton()->click();
        QCOMPARE(warning->text(), QStringLiteral("1"));

        // After a move the table is in Browse, and record S2 shows PREAVIS 5. One up step makes 6
        // and puts the table into Edit on that record.
        Press(form, "Next");
        QCOMPARE(Site_Bd->Table_mesauto.state(), dbase::Dataset::State::Browse);
        QCOMPARE(warning->text(), QStringLiteral("5"));
        spin->upButton()->click();
        QCOMPARE(warning->text(), QStringLiteral("6"));
        QCOMPARE(Site_Bd->Table_mesauto.state(), dbase::Dataset::State::Edit);
        auto *deferral = Child<QLineEdit>(form, "DBEdit_differe");
        Retype(deferral, QStringLiteral("90"));
        // The DIFFERE spin stops at its own maximum of 90.
        Child<ui::SpinButton>(form, "SpinButton_differe")->upButton()->click();
        QCOMPARE(deferral->text(), QStringLiteral("90"));
        // Moving to the last record posts S2, the record that was edited.
        Press(form, "Last");
        QCOMPARE(Title(form), QStringLiteral("MES automatique S4"));
        QCOMPARE(site.stored("MESAUTO.DBF", 2, "PREAVIS"), QStringLiteral("6"));
        QCOMPARE(site.stored("MESAUTO.DBF", 2, "DIFFERE"), QStringLiteral("90"));
        QVERIFY(recorder.messages.isEmpty());
    }
};

VARNELIS_UI_TEST_MAIN(TestFormMesauto)
#include "test_form_mesauto.moc"
