// Opening the inputs editor on the largest site (the central board and all
// 15 extension modules, 128 inputs): from the menu command's creation of
// the form until its window has been painted (its first paint event,
// handled in the event loop as on a display), as the installer waits for it.
// The editor opens over the main window, already drawn. The first opening in
// the process is timed apart: it runs code and fills caches that later
// openings find ready. Each gives its page faults per
// opening (major: read back from disk).
#include "app/sdi_app_form.h"
#include "config/detection/form_entree.h"
#include "paint_watch.h"
#include "site/central_models.h"
#include "site/site_bd.h"
#include "site/site_state.h"
#include "tools/site_template.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

// The largest site, made the open one.
class LargestSite {
public:
    LargestSite()
    {
        SiteFixture site;
        site.refCent = QStringLiteral("7441");
        site.version = QStringLiteral("307/xxx");
        for (int n = 1; n <= 15; ++n)
            site.values.insert(QStringLiteral("ES_ADR%1").arg(n, 2, 10, QLatin1Char('0')), QStringLiteral("O"));
        WriteFixtureDataRoot(m_root.path(), {site});
        AppDir = m_root.path() + QLatin1Char('/');
        SiteCode = site.code;
        SiteDir = SiteFolder(SiteCode);
        ModelCode = ModelCodeFromRefCent(site.refCent);
    }

private:
    QTemporaryDir m_root;
};

rusage Usage()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage;
}

void OpenInputsEditor(benchmark::State &state)
{
    LargestSite site;
    TSite_Bd module;
    // The editor opens over the program's main window, which has been drawn.
    TSDIAppForm mainWindow;
    PaintWatch mainWindowPainted(&mainWindow);
    mainWindow.show();
    mainWindowPainted.wait();
    const rusage before = Usage();
    for (auto _ : state) {
        TForm_Entree form(&mainWindow, module);
        PaintWatch painted(&form);
        form.show();
        painted.wait();
        state.PauseTiming();
        form.close();
        state.ResumeTiming();
    }
    const rusage after = Usage();
    state.counters["minor_faults"] =
        benchmark::Counter(double(after.ru_minflt - before.ru_minflt), benchmark::Counter::kAvgIterations);
    state.counters["major_faults"] =
        benchmark::Counter(double(after.ru_majflt - before.ru_majflt), benchmark::Counter::kAvgIterations);
}

} // namespace

// Registered first, so that it runs first in the process.
BENCHMARK(OpenInputsEditor)
    ->Name("OpenInputsEditor/first_in_process")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OpenInputsEditor)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
