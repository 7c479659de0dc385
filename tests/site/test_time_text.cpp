/*
 * Checks, in one data-driven table, how IsValidHeure and IsNoTime judge a time text in each
 * TimeTextForm: the form with a separator between hours and minutes, and the form of four bare
 * digits. Each row gives the text, the form and both expected answers. times() fetches a row and
 * checks both functions against it. A valid time has hours 00–23, minutes 00–59 and every digit
 * present. "No time" means an empty or all-blank text, or blanks around the separator in the
 * separator form.
 */
#include "site/time_text.h"

#include <QTest>

// Declaring the enum as a meta-type lets QTest hold it in a data column and QFETCH read it back.
Q_DECLARE_METATYPE(TimeTextForm)

class TestTimeText : public QObject {
    Q_OBJECT
private slots:
    // Both forms in one table: what is a time, and what is no time at all.
    void times_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TimeTextForm>("form");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("noTime");
        // The names give the length of a full time in each form, as in "19h45" and "0930".
        const auto five = TimeTextForm::WithSeparator;
        const auto four = TimeTextForm::WithoutSeparator;
        QTest::newRow("last minute") << "23h59" << five << true << false;
        QTest::newRow("midnight") << "00h00" << five << true << false;
        QTest::newRow("evening") << "19h45" << five << true << false;
        QTest::newRow("morning") << "07h05" << five << true << false;
        // Hours stop at 23: 24, 29 and 30 all fail, whichever tens digit they start with.
        QTest::newRow("hour 24") << "24h00" << five << false << false;
        QTest::newRow("hour 29") << "29h00" << five << false << false;
        QTest::newRow("hour 30") << "30h00" << five << false << false;
        QTest::newRow("minute 60") << "20h60" << five << false << false;
        QTest::newRow("blank hour tens") << " 7h30" << five << false << false;
        QTest::newRow("hour tens 2, blank units") << "2 h30" << five << false << false;
        QTest::newRow("hour tens 1, blank units") << "1 h30" << five << false << false;
        QTest::newRow("blank minute units") << "12h3 " << five << false << false;
        QTest::newRow("minute units dropped") << "12h3" << five << false << false;
        QTest::newRow("blank minute tens") << "12h 5" << five << false << false;
        QTest::newRow("letter for a digit") << "1xh30" << five << false << false;
        QTest::newRow("too long") << "12h300" << five << false << false;
        // Blanks around the separator count as an empty time, with or without the trailing blanks
        // ("  h" has three characters). A separator alone ("h") is neither a time nor an empty
        // one.
        QTest::newRow("empty edit") << "  h  " << five << false << true;
        QTest::newRow("empty edit as stored") << "  h" << five << false << true;
        QTest::newRow("erased") << "" << five << false << true;
        QTest::newRow("blanks") << "     " << five << false << true;
        QTest::newRow("lone separator") << "h" << five << false << false;

        QTest::newRow("four: morning") << "0930" << four << true << false;
        QTest::newRow("four: last minute") << "2359" << four << true << false;
        QTest::newRow("four: hour 24") << "2400" << four << false << false;
        QTest::newRow("four: minute 60") << "0960" << four << false << false;
        QTest::newRow("four: blank minute units") << "093 " << four << false << false;
        QTest::newRow("four: short") << "093" << four << false << false;
        QTest::newRow("four: with separator") << "09h30" << four << false << false;
        QTest::newRow("four: blanks") << "    " << four << false << true;
        QTest::newRow("four: empty") << "" << four << false << true;
        // Without a separator form, 'h' is just a wrong character, so "  h" is neither valid nor
        // empty.
        QTest::newRow("four: separator is no blank") << "  h" << four << false << false;
    }

    void times()
    {
        QFETCH(QString, text);
        QFETCH(TimeTextForm, form);
        QFETCH(bool, valid);
        QFETCH(bool, noTime);
        // Both functions are checked on every row, so a text can be invalid without being empty,
        // as "20h60" is.
        QCOMPARE(IsValidHeure(text, form), valid);
        QCOMPARE(IsNoTime(text, form), noTime);
    }
};

QTEST_APPLESS_MAIN(TestTimeText)
#include "test_time_text.moc"
