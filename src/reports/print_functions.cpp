#include "reports/print_functions.h"

#include "reports/etat_site.h"

namespace reports {

namespace {

template <class ReportClass>
ReportFactory Make()
{
    return [](QWidget *owner, TSite_Bd &bd) { return std::make_unique<ReportClass>(owner, bd); };
}

} // namespace

const QList<PrintFunction> &PrintFunctionTable()
{
    static const QList<PrintFunction> table{
        {QStringLiteral("Infos site"), {Make<TQuickReport_Site>()}},
        {QStringLiteral("Secteurs"), {}},
        {QStringLiteral("Codes"), {}},
        {QStringLiteral("Familles"), {}},
        {QStringLiteral("M.E.S automatique"), {}},
        {QStringLiteral("Entrées"), {}},
        {QStringLiteral("Sorties"), {}},
        {QStringLiteral("Claviers"), {}},
        {QStringLiteral("Paramétres"), {}},
        {QStringLiteral("Transmetteur"), {}},
        {QStringLiteral("Imprimante"), {}},
        {QStringLiteral("Belcastrone"), {}},
        {QStringLiteral("Interface GSM"), {}},
        {QStringLiteral("Badges"), {}},
        {QStringLiteral("Lecteur Prox."), {}},
        {QStringLiteral("Zones vidéo"), {}},
        {QStringLiteral("Réseaux LAN/WAN"), {}},
        {QStringLiteral("Automate"), {}},
        {QStringLiteral("Horloges"), {}},
    };
    return table;
}

const PrintFunction *FindPrintFunction(const QString &name)
{
    for (const PrintFunction &function : PrintFunctionTable())
        if (function.name == name)
            return &function;
    return nullptr;
}

QStringList OfferedPrintFunctions(const QString &version, int modelCode)
{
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
    if (!is({"103/xxx", "201/xxx"}))
        list << QStringLiteral("Belcastrone");
    if (is({"204/xxx"}))
        list << QStringLiteral("Interface GSM");
    // Model 4 on the 305 to 307 firmware has no automatic arming, printer
    // module nor remote-monitoring service, and neither badges nor readers.
    const bool model4Late = is({"305/xxx", "306/xxx", "307/xxx"}) && modelCode == 4;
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
    if (is({"307/xxx"}))
        list << QStringLiteral("Automate") << QStringLiteral("Horloges");
    return list;
}

} // namespace reports
