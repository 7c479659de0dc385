// Opening the inputs editor on the largest site (the central board and all
// 15 extension modules, 128 inputs): from the menu command's creation of
// the form until its window has been painted (its first paint event,
// handled in the event loop as on a display), as the installer waits for it.
#include "config/detection/form_entree.h"
#include "paint_watch.h"
#include "site/central_models.h"
#include "site/site_bd.h"
#include "site/site_state.h"
#include "tools/site_template.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void OpenInputsEditor(benchmark::State &state)
{
    QTemporaryDir root;
    SiteFixture site;
    site.refCent = QStringLiteral("7441");
    site.version = QStringLiteral("307/xxx");
    for (int n = 1; n <= 15; ++n)
        site.values.insert(QStringLiteral("ES_ADR%1").arg(n, 2, 10, QLatin1Char('0')), QStringLiteral("O"));
    WriteFixtureDataRoot(root.path(), {site});
    AppDir = root.path() + QLatin1Char('/');
    SiteCode = site.code;
    SiteDir = SiteFolder(SiteCode);
    ModelCode = ModelCodeFromRefCent(site.refCent);
    TSite_Bd module;

    for (auto _ : state) {
        TForm_Entree form(nullptr, module);
        PaintWatch painted(&form);
        form.show();
        painted.wait();
        state.PauseTiming();
        form.close();
        state.ResumeTiming();
    }
}

} // namespace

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
