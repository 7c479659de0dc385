// The program's faces on whatever fonts the machine has: Arial or its metric
// twin for the reports, and a face whose characters truly share one width
// for the keypad's display, even among faces that only claim to.
#include "platform/ui/program_fonts.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTest>

class TestProgramFonts : public QObject {
    Q_OBJECT
private slots:
    void sansFaceIsArialOrItsTwin()
    {
        const QFontInfo drawn(ui::SansFont(10));
        QVERIFY2(QStringList({"Arial", "Liberation Sans"}).contains(drawn.family()),
                 qPrintable(drawn.family() + " drawn: is fonts-liberation2 installed?"));
    }

    void fixedPitchFaceIsFixed_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<QFont::Weight>("weight");
        QTest::newRow("keypad display, bold") << 13.0 << QFont::Bold;
        QTest::newRow("regular") << 10.0 << QFont::Normal;
        QTest::newRow("small") << 7.0 << QFont::Normal;
    }

    void fixedPitchFaceIsFixed()
    {
        QFETCH(double, points);
        QFETCH(QFont::Weight, weight);
        const QFont font = ui::FixedPitchFont(points, weight);
        const QFontInfo drawn(font);
        QVERIFY2(drawn.fixedPitch(), qPrintable(drawn.family()));
        QCOMPARE(drawn.bold(), weight == QFont::Bold);
        const QFontMetricsF metrics(font);
        for (const QString &text : {QStringLiteral("iiiiiiiiiiiiiiii"), QStringLiteral("1.1.1.1.1.1.1.1."),
                                    QStringLiteral("ÉÈÀÇéèàç########")})
            QCOMPARE(metrics.horizontalAdvance(text), metrics.horizontalAdvance(QString(16, QLatin1Char('W'))));
        QVERIFY2(QStringList({"Terminal", "Courier New", "Liberation Mono"}).contains(drawn.family()),
                 qPrintable(drawn.family() + " drawn: is fonts-liberation2 installed?"));
    }
};

QTEST_MAIN(TestProgramFonts)
#include "test_program_fonts.moc"
