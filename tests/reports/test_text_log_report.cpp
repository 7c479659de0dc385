// A read-out's log printed through the report engine: the PDF the renderer
// writes, read back with poppler, holds every line in order on as many
// pages as it takes; a line too wide for the page goes on the next line
// whole; the printer and its absence as the print chooser has them.

#include "pdf_reader.h"
#include "report_output_recorder.h"

#include "platform/dbase/user_error.h"
#include "reports/text_log_report.h"
#include "support/gui_test_main.h"
#include "support/message_recorder.h"

#include <QRegularExpression>

using namespace reports;

namespace {

const QString Title = QStringLiteral("Impression relevé historique.");

QStringList Log(int count)
{
    QStringList lines{QString(), QStringLiteral("Relevé historique du 12/12/2026"), QString()};
    for (int n = 1; n <= count; ++n)
        lines << QStringLiteral("12/12/26 08:%1 Défaut secteur 1 événement %2").arg(n % 60, 2, 10, QChar('0')).arg(n);
    return lines;
}

// The non-blank lines of the PDF's pages, spaces folded.
QStringList PdfLines(const QString &pdf)
{
    QStringList lines;
    for (const QString &page : PdfPageTexts(pdf))
        for (const QString &line : page.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines << line.simplified();
    return lines;
}

} // namespace

class TestTextLogReport : public QObject {
    Q_OBJECT
private slots:
    void pdfHoldsEveryLine();
    void wideLineGoesOnTheNextLine();
    void printer();
};

void TestTextLogReport::pdfHoldsEveryLine()
{
    const QStringList log = Log(300);
    const ReportPages pages = TextLogPages(Title, log, QFont(QStringLiteral("Arial"), 10));
    QCOMPARE(pages.title, Title);
    QVERIFY(pages.pages.size() > 1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("releve.pdf"));
    QVERIFY(WritePdf(pages, pdf));
    QCOMPARE(PdfInfo(pdf, QStringLiteral("Pages")).toInt(), pages.pages.size());
    QStringList expected;
    for (const QString &line : log)
        if (!line.isEmpty())
            expected << line;
    QCOMPARE(PdfLines(pdf), expected);

    QVERIFY(TextLogPages(Title, {}, QFont()).pages.isEmpty());
}

void TestTextLogReport::wideLineGoesOnTheNextLine()
{
    const QString wide = QStringLiteral("début ") + QStringLiteral("mot ").repeated(60) + QStringLiteral("fin");
    QFont large(QStringLiteral("Arial"), 14);
    const ReportPages pages = TextLogPages(Title, {wide, QStringLiteral("suivante")}, large);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("large.pdf"));
    QVERIFY(WritePdf(pages, pdf));
    const QStringList lines = PdfLines(pdf);
    QVERIFY2(lines.size() > 2, qPrintable(lines.join('|')));
    QCOMPARE(lines.join(QLatin1Char(' ')).simplified(), (wide + QStringLiteral(" suivante")).simplified());
    QVERIFY(lines.first().startsWith(QStringLiteral("début mot")));
    QCOMPARE(lines.last(), QStringLiteral("suivante"));
}

void TestTextLogReport::printer()
{
    MessageRecorder messages;
    ReportOutputRecorder output;
    PrintTextLog(nullptr, Title, Log(5), QFont());
    QCOMPARE(output.printedTitles(), QStringList{Title});

    output.printerAccepts = false;
    try {
        PrintTextLog(nullptr, Title, Log(5), QFont());
        QFAIL("a refused job passed for printed");
    } catch (const UserError &error) {
        QCOMPARE(error.message(), QStringLiteral("Impression impossible : l'imprimante a refusé l'impression."));
    }

    // No printer: the preview, when the user wants it.
    output.printerInstalled = false;
    messages.answers = {ui::Answer::Yes};
    PrintTextLog(nullptr, Title, Log(5), QFont());
    QCOMPARE(output.previews.size(), 1);
    QCOMPARE(output.previews[0][0].title, Title);
    QCOMPARE(messages.texts(), QStringList{"Aucune imprimante n'est installée.\nPrévisualiser le relevé ?"});
}

VARNELIS_UI_TEST_MAIN(TestTextLogReport)
#include "test_text_log_report.moc"
