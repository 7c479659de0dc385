// The cyclic-test rules shared by the transmitter and the GSM interface.
#include "config/transmission/cyclic_test.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Table-driven checks of the cyclic-test helpers. Each case passes typed strings in and compares
// the results with fixed strings, so a change to a message text or to a padding rule shows up
// here.
class TestCyclicTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the typed start time, hour period and day period. It also gives the message
    // expected for the reported fault, empty when there is none, and the day period the check
    // hands back to be written.
    void closeChecks_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("daysWritten");
        // A valid day period comes back as typed when it already has two digits.
        QTest::newRow("all good") << "0730"
                                  << "1200"
                                  << "01"
                                  << ""
                                  << "01";
        // "2359" is accepted as a start, so 23 hours and 59 minutes are in range. A ten-minute
        // period and 99 days are accepted too.
        QTest::newRow("latest start") << "2359"
                                      << "0010"
                                      << "99"
                                      << ""
                                      << "99";
        QTest::newRow("midnight start") << "0000"
                                        << "2350"
                                        << "10"
                                        << ""
                                        << "10";
        // Hour 24 and hour 25 are both rejected, so the accepted hours stop at 23.
        QTest::newRow("start 2400") << "2400"
                                    << "1200"
                                    << "01"
                                    << "Heure non valide."
                                    << "01";
        QTest::newRow("start 2500") << "2500"
                                    << "1200"
                                    << "01"
                                    << "Heure non valide."
                                    << "01";
        // "1960" has a valid hour but minute 60, and it is rejected like an out-of-range hour.
        QTest::newRow("start 1960") << "1960"
                                    << "1200"
                                    << "01"
                                    << "Heure non valide."
                                    << "01";
        // An empty start, a blank start and a start shorter than four characters all give the same
        // start-time message as a bad hour.
        QTest::newRow("start empty") << ""
                                     << "1200"
                                     << "01"
                                     << "Heure non valide."
                                     << "01";
        QTest::newRow("start blank") << "    "
                                     << "1200"
                                     << "01"
                                     << "Heure non valide."
                                     << "01";
        QTest::newRow("start short") << "12"
                                     << "1200"
                                     << "01"
                                     << "Heure non valide."
                                     << "01";
        // A zero hour period is refused with the same text as a bad start. The two faults can only
        // be told apart through the fault value, as lastFaultWins does.
        QTest::newRow("no period") << "0730"
                                   << "0000"
                                   << "01"
                                   << "Heure non valide."
                                   << "01";
        QTest::newRow("period 2575") << "0730"
                                     << "2575"
                                     << "01"
                                     << "Heure non valide."
                                     << "01";
        // A one-digit day count is accepted and written back padded: "5" gives "05", and " 5" with
        // a leading blank also gives "05".
        QTest::newRow("days 5 padded") << "0730"
                                       << "1200"
                                       << "5"
                                       << ""
                                       << "05";
        QTest::newRow("days blank 5") << "0730"
                                      << "1200"
                                      << " 5"
                                      << ""
                                      << "05";
        // A rejected day period is handed back exactly as typed, unpadded ("0" stays "0" and "  "
        // stays "  "), so nothing is rewritten when it fails.
        QTest::newRow("days 0") << "0730"
                                << "1200"
                                << "0"
                                << "Durée en jour incorrect."
                                << "0";
        QTest::newRow("days 00") << "0730"
                                 << "1200"
                                 << "00"
                                 << "Durée en jour incorrect."
                                 << "00";
        QTest::newRow("days empty") << "0730"
                                    << "1200"
                                    << "  "
                                    << "Durée en jour incorrect."
                                    << "  ";
        QTest::newRow("days no number") << "0730"
                                        << "1200"
                                        << "x"
                                        << "Durée en jour incorrect."
                                        << "x";
        // Only the last fault found is reported.
        QTest::newRow("start and period") << "2500"
                                          << "0000"
                                          << "01"
                                          << "Heure non valide."
                                          << "01";
        // A bad start hidden by a later bad day period reports only the day fault's message.
        QTest::newRow("start and days") << "2400"
                                        << "1200"
                                        << "0"
                                        << "Durée en jour incorrect."
                                        << "0";
        QTest::newRow("period and days") << "0730"
                                         << "0000"
                                         << "0"
                                         << "Durée en jour incorrect."
                                         << "0";
    }

    // CyclicTestFaultMessage turns the fault into its text. The empty string in a row stands for
    // CyclicTestFault::None.
    void closeChecks()
    {
        QFETCH(QString, start);
        QFETCH(QString, hours);
        QFETCH(QString, days);
        QFETCH(QString, message);
        QFETCH(QString, daysWritten);
        const CyclicTestCheck check = CheckCyclicTest(start, hours, days);
        QCOMPARE(CyclicTestFaultMessage(check.fault), message);
        // Every row passes the days as a value, so dayPeriod is expected to be engaged here,
        // holding either the padded count or the rejected text.
        QCOMPARE(check.dayPeriod, std::optional(daysWritten));
    }

    // Which field the last fault names.
    void lastFaultWins()
    {
        // Only the start is bad, so StartTime is reported.
        QCOMPARE(CheckCyclicTest(u"2500"_s, u"1200"_s, u"01"_s).fault, CyclicTestFault::StartTime);
        // Start and period are both bad, and the period, checked after the start, is the one
        // named.
        QCOMPARE(CheckCyclicTest(u"2500"_s, u"0000"_s, u"01"_s).fault, CyclicTestFault::HourPeriod);
        // With all three fields bad, the day period, the last checked, wins. Here it is an empty
        // days field.
        QCOMPARE(CheckCyclicTest(u"2500"_s, u"0000"_s, u""_s).fault, CyclicTestFault::DayPeriod);
        // A midnight start with the shortest period seen in these cases passes with no fault.
        QCOMPARE(CheckCyclicTest(u"0000"_s, u"0010"_s, u"01"_s).fault, CyclicTestFault::None);
    }

    // A value the user did not enter (stored as read from a central) is
    // neither checked nor rewritten.
    void valuesNotEnteredAreNotChecked()
    {
        // An absent field is treated as nothing to check, so three absent fields give no fault.
        QCOMPARE(CheckCyclicTest(std::nullopt, std::nullopt, std::nullopt).fault, CyclicTestFault::None);
        // The days alone can still fail. "-1" is rejected even with no start or period given.
        const CyclicTestCheck check = CheckCyclicTest(std::nullopt, std::nullopt, u"-1"_s);
        QCOMPARE(check.fault, CyclicTestFault::DayPeriod);
        // A bad start is still caught when the period and days are absent.
        QCOMPARE(CheckCyclicTest(u"2500"_s, std::nullopt, std::nullopt).fault, CyclicTestFault::StartTime);
        // Absent start and period do not stop the given days from being padded: "7" comes back as
        // "07".
        QCOMPARE(CheckCyclicTest(std::nullopt, std::nullopt, u"7"_s).dayPeriod, std::optional(u"07"_s));
        // No days given means no day period handed back, even though the zero period makes the
        // check fail.
        QCOMPARE(CheckCyclicTest(u"0730"_s, u"0000"_s, std::nullopt).dayPeriod, std::nullopt);
    }

    // A valid typed period has its minutes brought down to a multiple of ten: "0125" gives "0120"
    // and "0235" gives "0230". A period that is out of range ("2575") or only partly typed ("01
    // 5") is returned untouched.
    void periodRounding_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("0125") << "0125"
                              << "0120";
        QTest::newRow("0235") << "0235"
                              << "0230";
        QTest::newRow("whole ten") << "1200"
                                   << "1200";
        QTest::newRow("invalid left") << "2575"
                                      << "2575";
        QTest::newRow("partly typed") << "01 5"
                                      << "01 5";
    }

    void periodRounding()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(RoundedHourPeriod(typed), kept);
    }

    // For each typed count, the data gives what TwoDigitCount makes of it and what
    // RingCountAsTyped keeps.
    void counts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("twoDigits");
        QTest::addColumn<QString>("rings");
        // TwoDigitCount pads a single digit to two and drops a trailing blank ("7 " gives "07").
        // Empty input gives no value at all.
        QTest::newRow("7") << "7"
                           << "07"
                           << "7";
        QTest::newRow("07") << "07"
                            << "07"
                            << "07";
        QTest::newRow("blank 7") << "7 "
                                 << "07"
                                 << "7 ";
        QTest::newRow("0") << "0"
                           << "00"
                           << "0";
        QTest::newRow("16") << "16"
                            << "16"
                            << "16";
        // RingCountAsTyped keeps the text as typed up to 16, blanks included. At 17 or above, as
        // with 99, it gives "00" instead.
        QTest::newRow("17") << "17"
                            << "17"
                            << "00";
        QTest::newRow("99") << "99"
                            << "99"
                            << "00";
        QTest::newRow("empty") << ""
                               << "none"
                               << "";
    }

    void counts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, twoDigits);
        QFETCH(QString, rings);
        // value_or turns the empty optional into "none", so the empty-input row can be compared as
        // a string.
        QCOMPARE(TwoDigitCount(typed).value_or(QStringLiteral("none")), twoDigits);
        QCOMPARE(RingCountAsTyped(typed), rings);
    }
};

QTEST_GUILESS_MAIN(TestCyclicTest)
#include "test_cyclic_test.moc"
