/*
 * Tests ui::NumberRange and ui::NotAWholeNumberMessage through Qt Test's data-driven slots, where
 * each row added in a `_data` slot runs the matching slot once with that row's values fetched by
 * QFETCH. check sorts a text into NotANumber, BelowMin, InRange or AboveMax for a range. step
 * moves a value by a signed count of steps, clamped to the bounds, and never pushes an outside
 * value further away from the range.
 */
#include "platform/ui/whole_number.h"

#include <QTest>

#include <climits>

using ui::NumberRange;
using Verdict = ui::NumberRange::Verdict;

class TestWholeNumber : public QObject {
    Q_OBJECT
private slots:
    void check_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Verdict>("verdict");
        QTest::newRow("min") << 1 << 240 << "1" << Verdict::InRange;
        QTest::newRow("max") << 1 << 240 << "240" << Verdict::InRange;
        QTest::newRow("max + 1") << 1 << 240 << "241" << Verdict::AboveMax;
        QTest::newRow("min - 1") << 1 << 240 << "0" << Verdict::BelowMin;
        // Leading zeros still parse, so "0000" reads as 0 and is below a minimum of 1 rather than
        // not a number.
        QTest::newRow("zeros") << 1 << 3600 << "0000" << Verdict::BelowMin;
        QTest::newRow("negative") << 0 << 180 << "-1" << Verdict::BelowMin;
        QTest::newRow("zero allowed") << 0 << 180 << "0" << Verdict::InRange;
        QTest::newRow("below 4") << 4 << 16 << "3" << Verdict::BelowMin;
        QTest::newRow("17") << 4 << 16 << "17" << Verdict::AboveMax;
        // Blanks around the digits and a leading plus are accepted, as the next row shows.
        QTest::newRow("blanks") << 1 << 9 << " 5 " << Verdict::InRange;
        QTest::newRow("plus") << 1 << 9 << "+5" << Verdict::InRange;
        QTest::newRow("empty") << 1 << 9 << "" << Verdict::NotANumber;
        QTest::newRow("letters") << 1 << 9 << "a" << Verdict::NotANumber;
        QTest::newRow("decimal") << 1 << 9 << "1.5" << Verdict::NotANumber;
        QTest::newRow("sign only") << 1 << 9 << "-" << Verdict::NotANumber;
        // A text beyond the int range counts as not a number, not as above the maximum.
        QTest::newRow("overflow") << 1 << 9 << "99999999999" << Verdict::NotANumber;
    }

    void check()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QString, text);
        QFETCH(Verdict, verdict);
        QCOMPARE(NumberRange({min, max}).check(text), verdict);
    }

    // A step never moves a value against its direction: a value kept
    // outside the range moves only towards it.
    void step_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("stepped");
        QTest::newRow("up inside") << 5 << 1 << 6;
        QTest::newRow("down inside") << 2 << -1 << 1;
        QTest::newRow("up at max") << 240 << 1 << 240;
        QTest::newRow("down at min") << 1 << -1 << 1;
        // 235 + 10 gives 245, which is clamped down to the maximum, 240.
        QTest::newRow("page up near max") << 235 << 10 << 240;
        QTest::newRow("page down near min") << 6 << -10 << 1;
        // A value below the range stepped up lands on the minimum (-6 becomes 1), however small
        // the step.
        QTest::newRow("up below min") << -6 << 1 << 1;
        QTest::newRow("up from 0, min 1") << 0 << 1 << 1;
        QTest::newRow("page up below min") << -60 << 10 << 1;
        // Stepping down from below the range leaves the value unchanged instead of moving it
        // further out.
        QTest::newRow("down below min") << -6 << -1 << -6;
        QTest::newRow("page down below min") << -6 << -10 << -6;
        QTest::newRow("down above max") << 300 << -1 << 240;
        QTest::newRow("page down above max") << 241 << -10 << 240;
        QTest::newRow("up above max") << 300 << 1 << 300;
        QTest::newRow("page up above max") << 300 << 10 << 300;
        // INT_MAX is above the maximum of 240, so a step up keeps it, with no wrap past the
        // largest int.
        QTest::newRow("up at the largest number") << INT_MAX << 1 << INT_MAX;
    }

    void step()
    {
        QFETCH(int, value);
        QFETCH(int, steps);
        QFETCH(int, stepped);
        QCOMPARE(NumberRange({1, 240}).step(value, steps), stepped);
    }

    // Steps that would pass the largest number stop at the range's bound.
    void stepNearTheLargestNumber()
    {
        // Adding 10 to INT_MAX - 3 would overflow int, yet the result stops at the bound, INT_MAX;
        // the next line checks the same at INT_MIN.
        QCOMPARE(NumberRange({0, INT_MAX}).step(INT_MAX - 3, 10), INT_MAX);
        QCOMPARE(NumberRange({INT_MIN, 0}).step(INT_MIN + 3, -10), INT_MIN);
    }

    void notAWholeNumberMessage()
    {
        QCOMPARE(ui::NotAWholeNumberMessage(QStringLiteral("1a")),
                 QStringLiteral("'1a' n'est pas une valeur entière correcte"));
    }
};

// Runs without a QApplication, so none of the tested calls can need one.
QTEST_APPLESS_MAIN(TestWholeNumber)
#include "test_whole_number.moc"
