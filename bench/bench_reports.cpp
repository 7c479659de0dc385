// The report engine on the largest site: the site report to PDF, a 20-page
// listing to PDF, the preview of those 20 pages until its first page has
// been painted on the screen, and the preview of the site's whole list of
// reports, opened from the print chooser, until its first page has been
// painted and until all its pages are in and painted. The PDFs of the last run are left in the working
// folder to be looked at. The offscreen screen is a common display's, 1600 x 1000, so that the previews
// open at the size the installer sees them (1440 x 900, most of the screen).
#include "paint_watch.h"
#include "platform/dbase/dbffile.h"
#include "reports/form_imp_etat.h"
#include "platform/dbase/table.h"
#include "reports/etat_site.h"
#include "reports/print_functions.h"
#include "reports/report.h"
#include "reports/report_renderer.h"
#include "site/site_bd.h"
#include "site/site_equipment.h"
#include "site/site_state.h"
#include "support/message_recorder.h"
#include "support/offscreen_screen.h"
#include "tools/site_template.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QMainWindow>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// 41 rows fit on a page under the header, so 820 rows make 20 pages.
constexpr int TwentyPagesOfRows = 820;

// The largest central with every module, keypad and reader fitted.
class LargestSite {
public:
    LargestSite()
    {
        SiteFixture site;
        site.refCent = QStringLiteral("7440");
        site.version = QStringLiteral("307/xxx");
        site.values = {{"NOM", "Centre commercial des Halles"}, {"MOT_PASSE", "12345678"}};
        for (int address = 1; address <= 15; ++address) {
            site.values.insert(ModuleField(address), QStringLiteral("O"));
            site.values.insert(RelayField(address), QStringLiteral("8"));
        }
        for (int address = 0; address <= 7; ++address) {
            site.values.insert(KeypadField(address), QStringLiteral("O"));
            site.values.insert(ReaderField(address), QStringLiteral("O"));
        }
        WriteFixtureDataRoot(m_root.path(), {site});
        AppDir = m_root.path() + '/';
        SiteCode = site.code;
        SiteDir = SiteFolder(SiteCode);
        ModelCode = 3;
        Site_Bd = &m_module;
    }
    ~LargestSite() { Site_Bd = nullptr; }

private:
    QTemporaryDir m_root;
    TSite_Bd m_module;
};

// Rows shaped like the inputs table, over as many pages as asked.
class InputListing : public reports::Report {
public:
    explicit InputListing(const QString &folder)
        : Report(nullptr, QStringLiteral("Paramètres des entrées"))
    {
        using dbase::FieldDef;
        dbase::DbfFile file({FieldDef::character("ENT", 3), FieldDef::character("FONCTION", 16),
                             FieldDef::character("DESCRIPTIF", 16), FieldDef::character("SP", 1),
                             FieldDef::character("ETAT", 2), FieldDef::character("RET", 4)});
        for (int n = 0; n < TwentyPagesOfRows; ++n) {
            const int row = file.appendRecord(file.blankRecord());
            const QStringList values{QStringLiteral("%1%2").arg(n / 8 % 16, 2, 10, QLatin1Char('0')).arg(n % 8 + 1),
                                     QStringLiteral("01 IMMEDIATE"),
                                     QStringLiteral("Entrée %1").arg(n + 1),
                                     QStringLiteral("1"),
                                     QStringLiteral("EF"),
                                     QStringLiteral("30")};
            for (int column = 0; column < values.size(); ++column)
                file.setText(row, column, values.at(column));
        }
        file.save(folder + QStringLiteral("/ENTREE.DBF"));
        m_inputs.setDatabaseName(folder);
        m_inputs.setTableName(QStringLiteral("ENTREE.DBF"));
        addPageHeader(QStringLiteral("Impression de "), {}, 24);
        addColumns(m_inputs, 19,
                   {{QStringLiteral("Ent."), QStringLiteral("ENT"), 15},
                    {QStringLiteral("Fonction"), QStringLiteral("FONCTION"), 45},
                    {QStringLiteral("Libellé"), QStringLiteral("DESCRIPTIF"), 45},
                    {QStringLiteral("Sect.P."), QStringLiteral("SP"), 20},
                    {QStringLiteral("Etat"), QStringLiteral("ETAT"), 20},
                    {QStringLiteral("Ret."), QStringLiteral("RET"), 20}});
    }

protected:
    void QuickRepBeforePrint() override { m_inputs.open(); }
    void QuickRepAfterPrint() override { m_inputs.close(); }

private:
    dbase::Table m_inputs;
};

void BM_SiteReportToPdf(benchmark::State &state)
{
    LargestSite site;
    for (auto _ : state) {
        TQuickReport_Site report(nullptr);
        if (!reports::WritePdf(report.Render(), QStringLiteral("site_report.pdf")))
            state.SkipWithError("the PDF was not written");
    }
}
BENCHMARK(BM_SiteReportToPdf)->Unit(benchmark::kMillisecond);

void BM_TwentyPagesToPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    InputListing listing(dir.path());
    for (auto _ : state) {
        const reports::ReportPages pages = listing.Render();
        if (pages.pages.size() != 20 || !reports::WritePdf(pages, QStringLiteral("twenty_pages.pdf")))
            state.SkipWithError("not 20 pages written");
    }
}
BENCHMARK(BM_TwentyPagesToPdf)->Unit(benchmark::kMillisecond);

// The pages of a preview as the user sees them: its view's viewport.
QWidget *PreviewPages(QPrintPreviewWidget *preview)
{
    return preview->findChild<QGraphicsView *>()->viewport();
}

// From the report laid out (before the timing) to the preview's first page
// painted: every page drawn into the preview's printer, then the view shown.
void BM_TwentyPagesPreviewShown(benchmark::State &state)
{
    QTemporaryDir dir;
    InputListing listing(dir.path());
    const reports::ReportPages pages = listing.Render();
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        reports::SetUpDevice(printer, pages);
        QPrintPreviewWidget preview(&printer);
        QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&pages](QPrinter *target) {
            QPainter painter(target);
            reports::DrawPages(painter, *target, pages);
        });
        PaintWatch painted(PreviewPages(&preview), [&preview] { return preview.pageCount() > 0; });
        preview.show();
        painted.wait();
        if (preview.pageCount() != 20)
            state.SkipWithError("the preview does not hold 20 pages");
    }
}
BENCHMARK(BM_TwentyPagesPreviewShown)->UseRealTime()->Unit(benchmark::kMillisecond);

// The system's output, except that it finds no printer, as on a machine
// without one, so that the print button previews instead of printing.
class NoPrinter final : public reports::ReportOutput {
public:
    NoPrinter()
        : m_system(reports::CurrentReportOutput())
    {
        reports::SetReportOutput(this);
    }
    ~NoPrinter() override { reports::SetReportOutput(nullptr); }

    bool hasPrinter() override { return false; }
    bool print(const reports::ReportPages &) override { return false; }
    void preview(reports::PageSource &source, QWidget *parent) override { m_system.preview(source, parent); }

private:
    reports::ReportOutput &m_system;
};

// The pages of the whole list the chooser offers the largest site, laid out
// beforehand.
qsizetype WholeListPages()
{
    reports::ReportQueue queue;
    for (const QString &name : reports::OfferedPrintFunctions(QStringLiteral("307/xxx"), ModelCode))
        for (const reports::ReportFactory &make : reports::FindPrintFunction(name)->reports)
            queue.add(name, [make] { return make(nullptr, *Site_Bd); });
    while (queue.layOutPage()) {
    }
    return reports::PageCount(queue.pages());
}

// The whole list the chooser offers the largest site, previewed as the
// program does without a printer: the chooser opened over the main window,
// every function moved to its list, its print button clicked and the
// question answered yes. Timed from the question until the preview's first
// page has been painted, or until it holds every page and has painted them;
// the preview's size as it opened is given beside.
void BM_WholeListPreview(benchmark::State &state, bool everyPage)
{
    LargestSite site;
    QMainWindow mainWindow;
    mainWindow.resize(760, 520);
    mainWindow.show();
    NoPrinter output;
    MessageRecorder questions;
    const qsizetype wholeList = WholeListPages();
    qsizetype shownPages = 0;
    QSize previewSize;
    for (auto _ : state) {
        TForm_Imp_Etat chooser(&mainWindow);
        chooser.show();
        chooser.findChild<QToolButton *>(QStringLiteral("IncAllBtn"))->click();
        QElapsedTimer clock;
        questions.answers = {ui::Answer::Yes};
        questions.whileShown = [&clock](const ui::Message &) { clock.start(); };
        double seconds = 0;
        std::unique_ptr<PaintWatch> painted;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto *view = dialog->findChild<QPrintPreviewWidget *>();
            if (!painted) {
                previewSize = dialog->size();
                painted = std::make_unique<PaintWatch>(PreviewPages(view), [view, everyPage, wholeList] {
                    return everyPage ? view->pageCount() == wholeList : view->pageCount() > 0;
                });
            }
            if (!painted->painted())
                return;
            seconds = double(clock.nsecsElapsed()) / 1e9;
            shownPages = view->pageCount();
            watch.stop();
            dialog->close();
        });
        watch.start(0);
        chooser.findChild<QPushButton *>(QStringLiteral("Button_impression"))->click();
        state.SetIterationTime(seconds);
    }
    state.counters["pages"] = double(shownPages);
    state.counters["width"] = previewSize.width();
    state.counters["height"] = previewSize.height();
}
BENCHMARK_CAPTURE(BM_WholeListPreview, first_page, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WholeListPreview, all_pages, true)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir configuration;
    if (!UseOffscreenScreen(configuration, QSize(1600, 1000)))
        return 1;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
