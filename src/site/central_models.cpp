/*
 * Maps the seven central references to model codes through one table, and derives from a model
 * code and a version text what the site forms offer. That covers version lists, bus address limits
 * and table sizes, the NFA2P flag, and which menu commands are enabled. Every version rule is an
 * exact comparison of whole texts through IsOneOf. The functions hold no state and can be called
 * in any order.
 */
#include "site/central_models.h"

#include <array>

namespace {

struct Model {
    const char *reference;
    int code;
};

// In the order of the reference list.
constexpr std::array<Model, 7> models{{
    {"7410", 1},
    {"7411", 4},
    {"7412", 4},
    {"7420", 2},
    {"7421", 5},
    {"7440", 3},
    {"7441", 6},
}};

// Exact, case-sensitive comparison: "206/XXX" matches nothing.
bool IsOneOf(const QString &version, std::initializer_list<const char *> versions)
{
    for (const char *v : versions) {
        if (version == QLatin1String(v))
            return true;
    }
    return false;
}

} // namespace

QStringList CentralReferences()
{
    QStringList references;
    for (const Model &m : models)
        references << QLatin1String(m.reference);
    return references;
}

// Rebuilds the reference list on each call. An empty text or any text outside the seven references
// is unknown.
bool IsKnownReference(const QString &refCent)
{
    return CentralReferences().contains(refCent);
}

// Linear scan that returns the first reference equal to `refCent`.
int ModelCodeFromRefCent(const QString &refCent, int fallback)
{
    for (const Model &m : models) {
        if (refCent == QLatin1String(m.reference))
            return m.code;
    }
    return fallback;
}

// "7412" bypasses the table to get its own list. An unknown reference maps to code 6 and so gets
// the list {"307/xxx", "306/xxx"}, while "7410" (code 1) gets the default list.
int VersionListKey(const QString &refCent)
{
    return refCent == QLatin1String("7412") ? 8 : ModelCodeFromRefCent(refCent, SiteFormsUnknownModelCode);
}

// Keys 1, 2 and any key not listed fall to the default list. Key 3 offers that same list plus
// "103/xxx".
QStringList VersionList(int key)
{
    switch (key) {
    case 3:
        return {"206/xxx", "205/xxx", "204/xxx", "203/xxx", "202/xxx", "201/xxx", "103/xxx"};
    case 4:
        return {"306/xxx", "305/xxx"};
    case 5:
    case 6:
        return {"307/xxx", "306/xxx"};
    case 8:
        return {"307/xxx"};
    default:
        return {"206/xxx", "205/xxx", "204/xxx", "203/xxx", "202/xxx", "201/xxx"};
    }
}

bool IsLargeModel(int modelCode)
{
    return modelCode == 3 || modelCode == 6;
}

// Module and relay extension limits always share one value. Model 5 gives modules to 7, keypads to
// 3, 4 sectors, 100 codes and 9 families. Model 1, and any code not in the switch, gives no extra
// modules, 20 codes and 5 families.
ModelLimits LimitsOfModel(int modelCode)
{
    const bool large = IsLargeModel(modelCode);
    const bool hundredCodes = large || modelCode == 5;
    int lastModule = 0;
    switch (modelCode) {
    case 2:
    case 4:
        lastModule = 2;
        break;
    case 5:
        lastModule = 7;
        break;
    case 3:
    case 6:
        lastModule = 15;
        break;
    default:
        break;
    }
    return {
        .lastModuleAddress = lastModule,
        .lastRelayExtension = lastModule,
        .lastKeypadAddress = large ? 7 : 3,
        .lastReaderAddress = large ? 7 : 3,
        .sectors = large ? 8 : 4,
        .autoArmings = large ? 8 : 4,
        .userCodes = hundredCodes ? 100 : 20,
        .badges = hundredCodes ? 100 : 20,
        .families = hundredCodes ? 9 : 5,
    };
}

// "307/xxx" allows readers on every model except 4.
bool ReadersAllowed(const QString &version, int modelCode)
{
    return IsOneOf(version, {"205/xxx", "206/xxx", "306/xxx"}) ||
           (version == QLatin1String("307/xxx") && modelCode != 4);
}

bool GsmAllowed(const QString &version)
{
    return IsOneOf(version, {"204/xxx", "205/xxx", "206/xxx", "305/xxx", "306/xxx", "307/xxx"});
}

bool RemoteCallVersion(const QString &version)
{
    return IsOneOf(version, {"202/xxx", "203/xxx", "204/xxx", "205/xxx", "206/xxx", "305/xxx", "306/xxx", "307/xxx"});
}

// Model 2 is always "O". Model 3 is "O" only with versions 202 to 206, so "103/xxx" gives "N".
// Model 4 is "O" only with "306/xxx".
QString DeriveNfa2p(int modelCode, const QString &version)
{
    const bool nfa2p = modelCode == 2 ||
                       (modelCode == 3 && IsOneOf(version, {"202/xxx", "203/xxx", "204/xxx", "205/xxx", "206/xxx"})) ||
                       (modelCode == 4 && version == QLatin1String("306/xxx"));
    return nfa2p ? QStringLiteral("O") : QStringLiteral("N");
}

namespace {
bool HasNetworkModule(const QString &version)
{
    return IsOneOf(version, {"206/xxx", "306/xxx", "307/xxx"});
}
} // namespace

// Model 4 turns off automatic arming, the printer, Belcastrone, the proximity readers and the
// badges, and turns on the GSM interface and video zones whatever the version. For example,
// "205/xxx" on model 4 allows readers, yet gives proximityReaders false, videoZones true and
// recorderReadout false.
MenuGating MenuGatingFor(const QString &version, int modelCode)
{
    const bool m4 = modelCode == 4;
    const bool readers = ReadersAllowed(version, modelCode);
    const bool v307 = version == QLatin1String("307/xxx");
    return {
        .autoArming = !m4,
        .printer = !m4,
        .belcastrone = !IsOneOf(version, {"103/xxx", "201/xxx"}) && !m4,
        .gsmInterface = GsmAllowed(version) || m4,
        .proximityReaders = readers && !m4,
        .badges = readers && !m4,
        .videoZones = readers || m4,
        .networks = HasNetworkModule(version),
        .automaton = v307,
        .clocks = v307,
        .recorderReadout = v307 || (version != QLatin1String("103/xxx") && !m4),
        .keypadEmulation = !IsOneOf(version, {"103/xxx", "201/xxx", "202/xxx"}),
    };
}

// The link and connection texts must match exactly, so "lan" or a "G" connection gives false.
bool MonitoringAllowed(const QString &version, const QString &pcLink, const QString &connection)
{
    return HasNetworkModule(version) && pcLink == QLatin1String("LAN") &&
           (connection == QLatin1String("L") || connection == QLatin1String("W"));
}
