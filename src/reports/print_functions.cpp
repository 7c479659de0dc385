/*
 * Holds the table of print functions and the helpers that run reports with their failures trapped.
 * PrintFunctionTable builds its list once, FindPrintFunction scans it by exact name, and
 * OfferedPrintFunctions picks names from the firmware version and model. RunReport builds one
 * report through its factory and hands it to a callback; any exception becomes a named failure
 * line, and ShowReportFailures joins those lines into one box.
 */
#include "reports/print_functions.h"

#include "platform/ui/messages.h"
#include "reports/etat_automate.h"
#include "reports/etat_badge.h"
#include "reports/etat_belcastrone.h"
#include "reports/etat_clav.h"
#include "reports/etat_code.h"
#include "reports/etat_ent.h"
#include "reports/etat_fam.h"
#include "reports/etat_gsm.h"
#include "reports/etat_horloge.h"
#include "reports/etat_impr.h"
#include "reports/etat_mes_h.h"
#include "reports/etat_param.h"
#include "reports/etat_prox.h"
#include "reports/etat_reseaux.h"
#include "reports/etat_sect.h"
#include "reports/etat_site.h"
#include "reports/etat_sort.h"
#include "reports/etat_transcent.h"
#include "reports/etat_transdest.h"
#include "reports/etat_transent.h"
#include "reports/etat_transgen.h"
#include "reports/etat_video.h"

namespace reports {

QString RunReport(const ReportFactory &make, QWidget *owner, TSite_Bd &bd, const QString &name,
                  const std::function<void(Report &)> &deliver)
{
    // catch (...) traps every exception type, and unique_ptr destroys the report whether deliver
    // returns or throws.
    try {
        const std::unique_ptr<Report> report = make(owner, bd);
        deliver(*report);
        return {};
    } catch (...) {
        return FailureLine(name);
    }
}

void ShowReportFailures(const QStringList &failures)
{
    if (!failures.isEmpty())
        ui::ErrorBox(QStringLiteral("Impression impossible :\n") + failures.join(QLatin1Char('\n')));
}

const QList<PrintFunction> &PrintFunctionTable()
{
    // A function-local static is built on the first call and lives to program exit, so the
    // pointers FindPrintFunction returns stay valid.
    static const QList<PrintFunction> table{
        {QStringLiteral("Infos site"), {MakeReport<TQuickReport_Site>()}},
        {QStringLiteral("Secteurs"), {MakeReport<TQuickReport_Secteur>()}},
        {QStringLiteral("Codes"), {MakeReport<TQuickReport_Code>()}},
        {QStringLiteral("Familles"), {MakeReport<TQuickReport_Famille>()}},
        {QStringLiteral("M.E.S automatique"), {MakeReport<TQuickReport_MES_auto>()}},
        {QStringLiteral("Entrées"), {MakeReport<TQuickReport_Entree>()}},
        {QStringLiteral("Sorties"), {MakeReport<TQuickReport_Sortie>()}},
        {QStringLiteral("Claviers"), {MakeReport<TQuickReport_Clavier>()}},
        {QStringLiteral("Paramétres"), {MakeReport<TQuickReport_Parametre>()}},
        {QStringLiteral("Transmetteur"),
         {MakeReport<TQuickReport_TransDestinataire>(), MakeReport<TQuickReport_TransCent>(),
          MakeReport<TQuickReport_TransEnt>(), MakeReport<TQuickReport_TransGener>()},
         true},
        {QStringLiteral("Imprimante"), {MakeReport<TQuickReport_Imprimante>()}},
        {QStringLiteral("Belcastrone"), {MakeReport<TQuickReport_Belcastrone>()}},
        {QStringLiteral("Interface GSM"), {MakeReport<TQuickReport_Sarbonel>()}},
        {QStringLiteral("Badges"), {MakeReport<TQuickReport_Badge>()}},
        {QStringLiteral("Lecteur Prox."), {MakeReport<TQuickReport_Prox>()}},
        {QStringLiteral("Zones vidéo"), {MakeReport<TQuickReport_Video>()}},
        {QStringLiteral("Réseaux LAN/WAN"), {MakeReport<TQuickReport_Reseau>()}},
        {QStringLiteral("Automate"), {MakeReport<TQuickReport_Automate>()}},
        {QStringLiteral("Horloges"), {MakeReport<TQuickReport_Horloge>()}},
    };
    return table;
}

const PrintFunction *FindPrintFunction(const QString &name)
{
    // Linear scan with an exact, case- and accent-sensitive match; the first match wins.
    for (const PrintFunction &function : PrintFunctionTable())
        if (function.name == name)
            return &function;
    return nullptr;
}

QStringList OfferedPrintFunctions(const QString &version, int modelCode)
{
    // The eleven functions offered for every version and model.
    QStringList list{
        QStringLiteral("Infos site"),   QStringLiteral("Secteurs"),          QStringLiteral("Codes"),
        QStringLiteral("Familles"),     QStringLiteral("M.E.S automatique"), QStringLiteral("Entrées"),
        QStringLiteral("Sorties"),      QStringLiteral("Claviers"),          QStringLiteral("Paramétres"),
        QStringLiteral("Transmetteur"), QStringLiteral("Imprimante"),
    };
    const auto is = [&version](std::initializer_list<const char *> versions) {
        for (const char *v : versions)
            if (version == QLatin1String(v))
                return true;
        return false;
    };
    // Only "103/xxx" and "201/xxx" lack Belcastrone; any other text, the empty one included, gets
    // it.
    if (!is({"103/xxx", "201/xxx"}))
        list << QStringLiteral("Belcastrone");
    if (is({"204/xxx"}))
        list << QStringLiteral("Interface GSM");
    // Model 4 on the 305 to 307 firmware has no automatic arming, printer
    // module nor remote-monitoring service, and neither badges nor readers.
    const bool model4Late = is({"305/xxx", "306/xxx", "307/xxx"}) && modelCode == 4;
    // "306/xxx" with model 4 gains GSM and video, loses three entries, and skips the badge branch,
    // then gains LAN/WAN below. "305/xxx" with another model takes neither branch.
    if (model4Late) {
        list << QStringLiteral("Interface GSM") << QStringLiteral("Zones vidéo");
        list.removeAll(QStringLiteral("M.E.S automatique"));
        list.removeAll(QStringLiteral("Imprimante"));
        list.removeAll(QStringLiteral("Belcastrone"));
    } else if (is({"205/xxx", "206/xxx", "306/xxx", "307/xxx"})) {
        list << QStringLiteral("Interface GSM") << QStringLiteral("Badges") << QStringLiteral("Lecteur Prox.")
             << QStringLiteral("Zones vidéo");
    }
    if (is({"206/xxx", "306/xxx", "307/xxx"}))
        list << QStringLiteral("Réseaux LAN/WAN");
    // "307/xxx" with a model other than 4 ends with all 19 names, in the table's order; with model
    // 4 it ends with 14.
    if (is({"307/xxx"}))
        list << QStringLiteral("Automate") << QStringLiteral("Horloges");
    return list;
}

} // namespace reports
