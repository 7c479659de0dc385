// The report engine: pagination of a detail band over a dataset, the bands
// that repeat, masked and hidden elements, and the PDF as poppler reads it.
#include "reports/report_checks.h"

#include "platform/dbase/dbffile.h"
#include "platform/dbase/table.h"
#include "reports/report.h"
#include "reports/report_renderer.h"
#include "support/message_recorder.h"
#include "support/modal_driver.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGraphicsView>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QToolBar>

#include <algorithm>

using namespace reports;

namespace {


// A table of `rows` users: NUM "001" upward, NOM, and CODE cycling through
// empty, one digit and six digits.
class UserTable {
public:
    explicit UserTable(int rows)
    {
        using dbase::FieldDef;
        dbase::DbfFile file(
            {FieldDef::character("NUM", 3), FieldDef::character("NOM", 16), FieldDef::character("CODE", 6)});
        const QString codes[] = {QString(), QStringLiteral("1"), QStringLiteral("123456")};
        for (int n = 1; n <= rows; ++n) {
            const int row = file.appendRecord(file.blankRecord());
            file.setText(row, 0, QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')));
            file.setText(row, 1, QStringLiteral("Usager %1").arg(n));
            file.setText(row, 2, codes[n % 3]);
        }
        file.save(QDir(folder.path()).filePath(QStringLiteral("USERS.DBF")));
        table.setDatabaseName(folder.path());
        table.setTableName(QStringLiteral("USERS.DBF"));
    }

    QTemporaryDir folder;
    dbase::Table table;
};

// A tabular report over the users, with a page footer and a summary.
class UserReport : public Report {
public:
    UserReport(dbase::Table &users, bool printIfEmpty = false, bool openData = true)
        : Report(nullptr, QStringLiteral("Liste des usagers"))
        , m_users(users)
        , m_openData(openData)
    {
        document().printIfEmpty = printIfEmpty;
        addPageHeader(QStringLiteral("Impression du "), {}, 24);
        addColumns(users, 19,
                   {{QStringLiteral("N°"), QStringLiteral("NUM"), 15},
                    {QStringLiteral("Nom"), QStringLiteral("NOM"), 60},
                    {QStringLiteral("Code"), QStringLiteral("CODE"), 30, true}});
        document()
            .addBand(BandKind::PageFooter, QStringLiteral("PageFooterBand"), 6)
            .label(QStringLiteral("QRLabel_Pied"), {0, 1, 60, 5}, QStringLiteral("Pied de page"));
        document()
            .addBand(BandKind::Summary, QStringLiteral("SummaryBand"), 8)
            .label(QStringLiteral("QRLabel_Fin"), {0, 2, 60, 5}, QStringLiteral("Fin de liste"));
    }

    int afterPrints = 0;

protected:
    void QuickRepBeforePrint() override
    {
        if (m_openData)
            m_users.open();
    }
    void QuickRepAfterPrint() override
    {
        m_users.close();
        ++afterPrints;
    }

private:
    dbase::Table &m_users;
    bool m_openData;
};

QString Pdf(const QTemporaryDir &dir, const ReportPages &pages)
{
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    if (!WritePdf(pages, path))
        return {};
    return path;
}

// The texts of a page's items, in the order they were laid out.
QStringList Texts(const ReportPage &page)
{
    QStringList texts;
    for (const PlacedItem &item : page.items)
        if (!item.text.isEmpty())
            texts << item.text;
    return texts;
}

// The preview's Fermer button, shown; none without one.
QAbstractButton *CloseButton(QWidget *dialog)
{
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        if (button->text() == QLatin1String("Fermer") && button->isVisible())
            return button;
    return nullptr;
}

// The preview's page number: the edit of its own, beside the zoom's.
QLineEdit *PageNumber(QWidget *dialog)
{
    for (QLineEdit *edit : dialog->findChildren<QLineEdit *>())
        if (!qobject_cast<QComboBox *>(edit->parentWidget()))
            return edit;
    return nullptr;
}

} // namespace

class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    // The C locale of a server or a container: the reports still print
    // French dates.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // 100 rows of 6 mm under a 24 mm header and over a 6 mm footer: 41 rows
    // fit on an A4 page with 10 mm margins, so three pages; every page
    // repeats the header, the captions and the footer, numbers itself, and
    // the summary follows the last row.
    void detailRowsRunOverPagesUnderTheirHeader()
    {
        UserTable users(100);
        UserReport report(users.table);
        QTemporaryDir dir;
        const QString pdf = Pdf(dir, report.Render(PrintDay));
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(report.afterPrints, 1);
        QVERIFY(!users.table.isActive());

        QCOMPARE(PdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("3"));
        const QStringList pages = PdfPageTexts(pdf);
        QCOMPARE(pages.size(), 3);
        for (int p = 0; p < 3; ++p) {
            const QString &text = pages.at(p);
            QVERIFY2(text.contains(QStringLiteral("Impression du 14/12/2026")), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("Liste des usagers")));
            QVERIFY(text.contains(QRegularExpression(QStringLiteral("N°\\s+Nom\\s+Code"))));
            QVERIFY(text.contains(QStringLiteral("Pied de page")));
            QCOMPARE(text.contains(QStringLiteral("Fin de liste")), p == 2);
        }

        const QList<PdfWord> words = PdfWords(pdf);
        const double pageRight = 595.28 - 10 * PointsPerMm;
        for (int p = 1; p <= 3; ++p) {
            const PdfWord number = FindWord(words, QString::number(p), p);
            QVERIFY2(number.box.top() < 20 * PointsPerMm && qAbs(number.box.right() - pageRight) < 2,
                     qPrintable(QString::number(p)));
        }
        // Every row once, in order, cut after row 41 and row 82.
        double lastTop = 0;
        int lastPage = 1;
        for (int n = 1; n <= 100; ++n) {
            const QString num = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
            const int expectedPage = n <= 41 ? 1 : n <= 82 ? 2 : 3;
            const PdfWord word = FindWord(words, num);
            QCOMPARE(word.page, expectedPage);
            QVERIFY(word.page > lastPage || word.box.top() > lastTop);
            lastTop = word.box.top();
            lastPage = word.page;
        }
        // The footer sits at the bottom of the printable area.
        const PdfWord footer = FindWord(words, QStringLiteral("Pied"), 2);
        QVERIFY(footer.box.bottom() > 841.89 - 16 * PointsPerMm);
        QVERIFY(footer.box.bottom() < 841.89 - 10 * PointsPerMm);
    }

    // A text too wide or too tall for its box prints whole and within the
    // box: smaller first, then wrapped; a text that fits keeps its size.
    void textsFitTheirBoxes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRectF>("box"); // millimetres
        QTest::addColumn<bool>("smaller");
        QTest::newRow("fits as it is") << "Secteur 1" << QRectF(20, 20, 40, 5) << false;
        QTest::newRow("a little too wide: smaller") << "Enregistrement 1" << QRectF(20, 30, 24, 5) << true;
        QTest::newRow("much too wide: wrapped")
            << "Société de télésurveillance des Alpes" << QRectF(20, 40, 30, 10) << true;
        QTest::newRow("right-aligned, smaller") << "Enregistrement 9" << QRectF(120, 60, 24, 5) << true;
        QTest::newRow("short, but lower than its line: smaller") << "Secteur 1" << QRectF(20, 80, 40, 3.2) << true;
    }

    void textsFitTheirBoxes()
    {
        QFETCH(QString, text);
        QFETCH(QRectF, box);
        QFETCH(bool, smaller);
        ReportPages pages;
        pages.title = QStringLiteral("Essai");
        pages.margins = QMarginsF(10, 10, 10, 10);
        const QFont font = ReportDocument().font;
        const Qt::Alignment alignment = box.x() > 100 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter;
        pages.pages.append(ReportPage{{PlacedItem{ElementKind::DataField, box, text, font, alignment}}});
        QCOMPARE(Overruns(pages), QString());

        QPdfWriter device(QStringLiteral("/dev/null"));
        SetUpDevice(device, pages);
        const double pixelsPerMm = device.logicalDpiX() / 25.4;
        const QRectF pixels(box.x() * pixelsPerMm, box.y() * pixelsPerMm, box.width() * pixelsPerMm,
                            box.height() * pixelsPerMm);
        const FittedText fitted = FitText(text, font, alignment, pixels, &device);
        QVERIFY(fitted.fits);
        QCOMPARE(fitted.font.pointSizeF() < font.pointSizeF(), smaller);

        // Read back from the PDF: every word, each inside the box.
        QTemporaryDir dir;
        const QString pdf = Pdf(dir, pages);
        QVERIFY(!pdf.isEmpty());
        const QList<PdfWord> words = PdfWords(pdf);
        QStringList printed;
        const QRectF onPage((box.x() + 10) * PointsPerMm, (box.y() + 10) * PointsPerMm, box.width() * PointsPerMm,
                            box.height() * PointsPerMm);
        for (const PdfWord &word : words) {
            printed << word.text;
            QVERIFY2(onPage.adjusted(-1, -1, 1, 1).contains(word.box), qPrintable(word.text));
        }
        QCOMPARE(printed.join(QLatin1Char(' ')), text);
    }

    // A masked column prints eight asterisks whatever the length of the
    // stored value, and nothing for an empty one.
    void maskedColumnHidesItsValues()
    {
        UserTable users(3);
        UserReport report(users.table);
        const ReportPages pages = report.Render(PrintDay);
        QCOMPARE(pages.pages.size(), 1);
        const QStringList texts = Texts(pages.pages.first());
        QVERIFY(!texts.contains(QStringLiteral("123456")));
        const auto rowOf = [&texts](const QString &num) { return texts.mid(texts.indexOf(num), 3); };
        QCOMPARE(rowOf(QStringLiteral("001")), QStringList({"001", "Usager 1", "********"}));
        QCOMPARE(rowOf(QStringLiteral("002")), QStringList({"002", "Usager 2", "********"}));
        QCOMPARE(rowOf(QStringLiteral("003")), QStringList({"003", "Usager 3", "Fin de liste"}));
    }

    // A disabled caption and field print nothing and leave their place:
    // the next column does not move.
    void hiddenColumnKeepsItsPlace()
    {
        UserTable users(5);
        QTemporaryDir dir;
        UserReport shown(users.table);
        const QList<PdfWord> before = PdfWords(Pdf(dir, shown.Render(PrintDay)));
        UserReport hidden(users.table);
        hidden.document().setEnabled(QStringLiteral("QRLabel_NOM"), false);
        hidden.document().setEnabled(QStringLiteral("QRDBText_NOM"), false);
        const QList<PdfWord> after = PdfWords(Pdf(dir, hidden.Render(PrintDay)));

        QVERIFY(!FindWord(before, QStringLiteral("Usager")).text.isEmpty());
        QVERIFY(FindWord(after, QStringLiteral("Usager")).text.isEmpty());
        QVERIFY(FindWord(after, QStringLiteral("Nom")).text.isEmpty());
        const PdfWord codeBefore = FindWord(before, QStringLiteral("Code"));
        const PdfWord codeAfter = FindWord(after, QStringLiteral("Code"));
        QVERIFY(!codeAfter.text.isEmpty());
        QVERIFY(qAbs(codeBefore.box.left() - codeAfter.box.left()) < 0.5);
        QVERIFY(qAbs(codeBefore.box.left() - (10 + 75 + 0.5) * PointsPerMm) < 1);
    }

    // Without a row, a report printed when empty has its header page; any
    // other has no page at all, and nothing is written.
    void emptyDataset_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("openData");
        QTest::addColumn<bool>("printIfEmpty");
        QTest::addColumn<int>("pages");
        QTest::newRow("no row") << 0 << true << false << 0;
        QTest::newRow("closed dataset") << 5 << false << false << 0;
        QTest::newRow("no row, printed when empty") << 0 << true << true << 1;
        QTest::newRow("closed, printed when empty") << 5 << false << true << 1;
    }
    void emptyDataset()
    {
        QFETCH(int, rows);
        QFETCH(bool, openData);
        QFETCH(bool, printIfEmpty);
        QFETCH(int, pages);
        UserTable users(rows);
        UserReport report(users.table, printIfEmpty, openData);
        const ReportPages laidOut = report.Render(PrintDay);
        QCOMPARE(laidOut.pages.size(), pages);
        QTemporaryDir dir;
        const QString pdf = Pdf(dir, laidOut);
        QCOMPARE(pdf.isEmpty(), pages == 0);
        if (pages == 0)
            return;
        const QStringList texts = PdfPageTexts(pdf);
        QCOMPARE(texts.size(), 1);
        QVERIFY(texts.first().contains(QStringLiteral("Liste des usagers")));
        QVERIFY(texts.first().contains(QStringLiteral("Pied de page")));
        QVERIFY(!texts.first().contains(QStringLiteral("Usager")));
    }

    // A4 portrait; nothing prints in the 10 mm margins, as poppler's raster
    // of the page shows, while the frames and texts inside do.
    void pageSizeAndMargins()
    {
        UserTable users(60);
        UserReport report(users.table);
        QTemporaryDir dir;
        const QString pdf = Pdf(dir, report.Render(PrintDay));
        const QString size = PdfInfo(pdf, QStringLiteral("Page size"));
        QVERIFY2(size.endsWith(QStringLiteral("(A4)")), qPrintable(size));

        constexpr int Dpi = 72;
        const QImage page = PdfPageImage(pdf, 1, Dpi);
        const int margin = qFloor(10 * Dpi / 25.4) - 1;
        int inked = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const bool dark = qGray(page.pixel(x, y)) < 128;
                const bool inMargin =
                    x < margin || y < margin || x >= page.width() - margin || y >= page.height() - margin;
                QVERIFY2(!(dark && inMargin), qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
                inked += dark ? 1 : 0;
            }
        }
        QVERIFY(inked > 1000);
        // The detail frames reach the left edge of the printable area.
        const int rowTwo = qRound((10 + 24 + 9) * Dpi / 25.4);
        int edge = 255;
        for (int x = margin; x <= margin + 3; ++x)
            edge = qMin(edge, qGray(page.pixel(x, rowTwo)));
        QVERIFY(edge < 200);
    }

    // Handlers run once per row before their band, may change texts and
    // hide elements for the rows after; sub-detail bands follow each row; a
    // band that forces a new page starts one.
    void handlersSubDetailsAndForcedPages()
    {
        UserTable users(3);
        ReportDocument document;
        document.dataset = &users.table;
        document.addBand(BandKind::PageHeader, QStringLiteral("Header"), 10)
            .label(QStringLiteral("Heading"), {0, 0, 50, 5}, QStringLiteral("Tête"));
        ReportBand &detail = document.addBand(BandKind::Detail, QStringLiteral("Detail"), 10);
        ReportElement &block = detail.label(QStringLiteral("Block"), {0, 0, 50, 5}, {});
        ReportElement &name = detail.field(QStringLiteral("Name"), {50, 0, 50, 5}, users.table, QStringLiteral("NOM"));
        int row = 0;
        detail.beforePrint = [&] {
            ++row;
            block.text = QStringLiteral("Bloc %1").arg(row);
            if (row == 2)
                name.enabled = false;
        };
        document.addBand(BandKind::SubDetail, QStringLiteral("Child"), 5)
            .label(QStringLiteral("After"), {0, 0, 50, 5}, QStringLiteral("Suite"));
        ReportBand &last = document.addBand(BandKind::SubDetail, QStringLiteral("Tall"), 250);
        last.label(QStringLiteral("TallText"), {0, 0, 50, 5}, QStringLiteral("Annexe"));
        last.forceNewPage = true;

        users.table.open();
        const ReportPages pages = LayOut(document, QStringLiteral("Essai"), PrintDay);
        users.table.close();
        QCOMPARE(pages.pages.size(), 4);
        QCOMPARE(Texts(pages.pages.at(0)), QStringList({"Tête", "Bloc 1", "Usager 1", "Suite"}));
        QCOMPARE(Texts(pages.pages.at(1)), QStringList({"Tête", "Annexe", "Bloc 2", "Suite"}));
        QCOMPARE(Texts(pages.pages.at(2)), QStringList({"Tête", "Annexe", "Bloc 3", "Suite"}));
        QCOMPARE(Texts(pages.pages.at(3)), QStringList({"Tête", "Annexe"}));
    }

    // The preview shows several reports one after another, each numbered
    // from its own first page; reports without a page show no preview.
    void previewShowsTheReportsInTurn()
    {
        UserTable many(100);
        UserTable few(3);
        UserTable none(0);
        UserReport first(many.table);
        UserReport second(few.table);
        UserReport empty(none.table);
        ReportQueue reports(PrintDay);
        reports.setTitle(QStringLiteral("Usagers"));
        reports.add(first);
        reports.add(empty);
        reports.add(second);
        int shownPages = -1;
        QString caption;
        WhenModalShown([&](QWidget *dialog) {
            caption = dialog->windowTitle();
            QTRY_VERIFY(reports.finished());
            QTRY_COMPARE(dialog->findChild<QPrintPreviewWidget *>()->pageCount(), 4);
            shownPages = 4;
            dialog->close();
        });
        CurrentReportOutput().preview(reports, nullptr);
        QCOMPARE(shownPages, 4);
        QCOMPARE(caption, QStringLiteral("Usagers"));

        LaidOutPages nothing({empty.Render(PrintDay)});
        CurrentReportOutput().preview(nothing, nullptr); // returns at once
        QVERIFY(!QApplication::activeModalWidget());

        // Prévisualiser on a report without a page says so.
        MessageRecorder messages;
        empty.Preview();
        QCOMPARE(messages.texts(), QStringList{NothingToPreviewText});
        QCOMPARE(messages.messages.first().kind, ui::MessageKind::Information);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The preview shows its first page while the rest of a long report is
    // still to be laid out, and takes the others as they come. Closed in
    // the middle of the layout, it stops there; printed from in the middle,
    // it prints every page. Either way the data are closed once it is.
    void previewShowsTheFirstPageBeforeTheLast_data()
    {
        QTest::addColumn<QString>("midway");
        QTest::newRow("left open to the end") << QString();
        QTest::newRow("closed midway") << QStringLiteral("close");
        QTest::newRow("printed midway") << QStringLiteral("print");
    }
    void previewShowsTheFirstPageBeforeTheLast()
    {
        QFETCH(QString, midway);
        constexpr int Rows = 600;
        UserTable users(Rows);
        UserReport report(users.table);
        const qsizetype allPages = report.Render(PrintDay).pages.size();
        QVERIFY(allPages > 10);
        QTemporaryDir dir;
        const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
        auto queue = std::make_unique<ReportQueue>(PrintDay);
        queue->add(report);

        // Each row laid out sees what the preview shows at that moment.
        int rowsLaidOut = 0;
        int shownWhenLastRowLaidOut = -1;
        bool printedBeforeTheEnd = false;
        const auto dialog = [] { return qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget()); };
        const auto shownPages = [&dialog] { return dialog()->findChild<QPrintPreviewWidget *>()->pageCount(); };
        report.document().band(BandKind::Detail)->beforePrint = [&] {
            ++rowsLaidOut;
            if (rowsLaidOut == Rows / 2 && dialog() && midway == QLatin1String("close"))
                dialog()->close();
            if (rowsLaidOut == Rows / 2 && dialog() && midway == QLatin1String("print"))
                QTimer::singleShot(0, [&] {
                    printedBeforeTheEnd = !queue->finished();
                    dialog()->printer()->setOutputFileName(printed);
                    dialog()->findChild<QPrintPreviewWidget *>()->print();
                });
            if (rowsLaidOut == Rows)
                shownWhenLastRowLaidOut = dialog() ? shownPages() : 0;
        };
        const int closedBefore = report.afterPrints;
        int shownAtTheEnd = -1;
        if (midway != QLatin1String("close"))
            WhenModalShown([&](QWidget *preview) {
                QTRY_COMPARE(shownPages(), allPages);
                shownAtTheEnd = int(allPages);
                preview->close();
            });
        CurrentReportOutput().preview(*queue, nullptr);
        QVERIFY(!QApplication::activeModalWidget());
        if (midway == QLatin1String("close")) {
            QVERIFY(!queue->finished());
            QVERIFY(rowsLaidOut < Rows);
            const int laidOut = rowsLaidOut;
            QTest::qWait(50);
            QCOMPARE(rowsLaidOut, laidOut); // nothing more once closed
        } else {
            QVERIFY(queue->finished());
            QVERIFY(shownWhenLastRowLaidOut >= 1);
            QCOMPARE(shownAtTheEnd, int(allPages));
        }
        if (midway.isEmpty())
            QVERIFY(shownWhenLastRowLaidOut < allPages);
        if (midway == QLatin1String("print")) {
            QVERIFY(printedBeforeTheEnd);
            QCOMPARE(PdfInfo(printed, QStringLiteral("Pages")).toInt(), int(allPages));
        }
        queue.reset();
        QCOMPARE(report.afterPrints, closedBefore + 1);
        QVERIFY(!users.table.isActive());
    }

    // The preview opens wide enough for every button of its tool bar, print
    // and page set-up included: none falls into the overflow menu.
    void previewShowsEveryToolButton()
    {
        UserTable users(3);
        UserReport report(users.table);
        LaidOutPages pages({report.Render(PrintDay)});
        QStringList hidden;
        bool shown = false;
        WhenModalShown([&](QWidget *dialog) {
            const auto *tools = dialog->findChild<QToolBar *>();
            shown = tools->isVisible();
            for (QAction *action : tools->actions())
                if (!action->isSeparator() && !tools->widgetForAction(action)->isVisible())
                    hidden << action->text();
            dialog->close();
        });
        CurrentReportOutput().preview(pages, nullptr);
        QVERIFY(shown);
        QCOMPARE(hidden, QStringList());
    }

    // A desktop without window decorations leaves the preview's own ways
    // out: its Fermer button, and Escape wherever the focus stands in it.
    void previewCloses_data()
    {
        QTest::addColumn<std::function<void(QWidget *)>>("close");
        // Escape with the focus on each control of the preview that takes it.
        const auto escapeOn = [](std::function<QWidget *(QWidget *)> control) {
            return std::function<void(QWidget *)>([control](QWidget *dialog) {
                QWidget *focused = control(dialog);
                QVERIFY2(focused, "no such control");
                focused->setFocus();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            });
        };
        QTest::newRow("Escape, as opened") << std::function<void(QWidget *)>([](QWidget *dialog) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Escape);
        });
        QTest::newRow("Escape, on the pages") << escapeOn([](QWidget *dialog) -> QWidget * {
            return dialog->findChild<QPrintPreviewWidget *>()->findChild<QGraphicsView *>();
        });
        QTest::newRow("Escape, on the page number")
            << escapeOn([](QWidget *dialog) -> QWidget * { return dialog->findChild<QLineEdit *>(); });
        QTest::newRow("Escape, on the zoom")
            << escapeOn([](QWidget *dialog) -> QWidget * { return dialog->findChild<QComboBox *>(); });
        QTest::newRow("Escape, on Fermer") << escapeOn([](QWidget *dialog) { return CloseButton(dialog); });
        QTest::newRow("Fermer") << std::function<void(QWidget *)>([](QWidget *dialog) {
            QAbstractButton *close = CloseButton(dialog);
            QVERIFY2(close, "no Fermer button shown");
            close->click();
        });
    }

    void previewCloses()
    {
        QFETCH(std::function<void(QWidget *)>, close);
        UserTable users(3);
        UserReport report(users.table);
        LaidOutPages pages({report.Render(PrintDay)});
        bool shown = false;
        WhenModalShown([&](QWidget *dialog) {
            shown = true;
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            close(dialog);
            // Still open: the test ends it, and fails.
            if (dialog->isVisible()) {
                dialog->close();
                QFAIL("the preview stays open");
            }
        });
        CurrentReportOutput().preview(pages, nullptr);
        QVERIFY(shown);
    }

    // Return never closes the preview: in the page number it turns to the
    // page typed, elsewhere it does nothing.
    void returnInThePreviewKeepsItOpen_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("page");
        QTest::newRow("a page typed") << "page number" << "3" << 3;
        QTest::newRow("the page typed again") << "page number" << "1" << 1;
        QTest::newRow("on the pages") << "pages" << "" << 1;
        QTest::newRow("on the zoom") << "zoom" << "" << 1;
        QTest::newRow("on a tool button") << "tool button" << "" << 1;
        QTest::newRow("as opened") << "" << "" << 1;
    }
    void returnInThePreviewKeepsItOpen()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(int, page);
        UserTable users(100);
        UserReport report(users.table);
        LaidOutPages pages({report.Render(PrintDay)});
        bool shown = false;
        WhenModalShown([&](QWidget *dialog) {
            shown = true;
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            auto *view = dialog->findChild<QPrintPreviewWidget *>();
            QTRY_COMPARE(view->pageCount(), 3);
            const auto *tools = dialog->findChild<QToolBar *>();
            QWidget *focused = nullptr;
            if (control == QLatin1String("page number"))
                focused = PageNumber(dialog);
            else if (control == QLatin1String("pages"))
                focused = view->findChild<QGraphicsView *>();
            else if (control == QLatin1String("zoom"))
                focused = dialog->findChild<QComboBox *>();
            else if (control == QLatin1String("tool button"))
                focused = tools->widgetForAction(tools->actions().first());
            if (focused) {
                focused->setFocus();
                QTRY_COMPARE(QApplication::focusWidget(), focused);
            }
            if (!typed.isEmpty()) {
                QTest::keyClick(focused, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(focused, typed);
            }
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Return);
            const bool open = dialog->isVisible();
            const int current = view->currentPage();
            dialog->close();
            QVERIFY2(open, "Return closed the preview");
            QCOMPARE(current, page);
        });
        CurrentReportOutput().preview(pages, nullptr);
        QVERIFY(shown);
    }

    // Tab reaches every control of the preview's tool bar, and Space presses
    // the button it stands on.
    void tabReachesEveryToolButton()
    {
        UserTable users(100);
        UserReport report(users.table);
        LaidOutPages pages({report.Render(PrintDay)});
        QStringList unreached;
        int lastPage = 0;
        WhenModalShown([&](QWidget *dialog) {
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            auto *view = dialog->findChild<QPrintPreviewWidget *>();
            QTRY_COMPARE(view->pageCount(), 3);
            // A middle page: every way to turn is open.
            view->setCurrentPage(2);
            const auto *tools = dialog->findChild<QToolBar *>();
            QList<QWidget *> reached;
            for (int step = 0; step < 100; ++step) {
                QWidget *focused = QApplication::focusWidget();
                QVERIFY(focused);
                reached << focused;
                QTest::keyClick(focused, Qt::Key_Tab);
            }
            QAbstractButton *toLast = nullptr;
            for (QAction *action : tools->actions()) {
                QWidget *tool = tools->widgetForAction(action);
                if (action->isSeparator() || !tool->isVisible())
                    continue;
                const bool tabbed = std::any_of(reached.begin(), reached.end(), [tool](const QWidget *focused) {
                    return focused == tool || tool->isAncestorOf(focused);
                });
                if (!tabbed)
                    unreached << action->iconText();
                if (action->iconText() == QLatin1String("Last page"))
                    toLast = qobject_cast<QAbstractButton *>(tool);
            }
            QVERIFY(toLast);
            for (int step = 0; step < 100 && QApplication::focusWidget() != toLast; ++step)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            lastPage = view->currentPage();
            dialog->close();
        });
        CurrentReportOutput().preview(pages, nullptr);
        QCOMPARE(unreached, QStringList());
        QCOMPARE(lastPage, 3);
    }

    // A failing report still closes its data, and the failure goes through.
    void failureClosesTheData()
    {
        UserTable users(3);
        UserReport report(users.table);
        report.document().band(BandKind::Detail)->beforePrint = [] { throw ReportError("panne"); };
        QVERIFY_THROWS_EXCEPTION(ReportError, report.Render(PrintDay));
        QCOMPARE(report.afterPrints, 1);
        QVERIFY(!users.table.isActive());
        QVERIFY_THROWS_EXCEPTION(ReportError, report.document().setEnabled(QStringLiteral("QRLabel_X"), false));
    }
};

QTEST_MAIN(TestReportEngine)
#include "test_report_engine.moc"
