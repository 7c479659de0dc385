/*
 * Converts network settings between stored codes and structured values: a one-letter address mode
 * and a pair of DHCP flags, a Wi-Fi mode letter and its position in the caption list, and a
 * monitoring string "mode&port&site" and MonitoringSettings. Parsing tolerates unknown codes by
 * giving an empty result or a default mode.
 */
#include "config/transmission/network_values.h"

#include <optional>

// Three codes map to three flag pairs; any other code gives nullopt.
std::optional<AddressMode> AddressModeFromCode(const QString &code)
{
    if (code == QLatin1String("N"))
        return AddressMode{false, false};
    if (code == QLatin1String("O"))
        return AddressMode{true, false};
    if (code == QLatin1String("D"))
        return AddressMode{true, true};
    return std::nullopt;
}

// A fixed address with DHCP DNS is also written as "N", so it reads back as both fixed.
QString AddressModeCode(const AddressMode &mode)
{
    // A fixed address always goes with a given DNS server.
    if (!mode.dhcpAddress)
        return QStringLiteral("N");
    return mode.dhcpDns ? QStringLiteral("D") : QStringLiteral("O");
}

const QStringList &WifiModeCaptions()
{
    static const QStringList captions{
        QStringLiteral("Point à point (ad-hoc)"),
        QStringLiteral("Point d'accés (WPA TKIP)"),
        QStringLiteral("Point d'accés (WPA TKIP+AES)"),
        QStringLiteral("Point d'accés (WPA AES/CCMP)"),
    };
    return captions;
}

namespace {
const QStringList WifiModeCodes{QStringLiteral("A"), QStringLiteral("I"), QStringLiteral("J"), QStringLiteral("K")};
}

int WifiModeIndex(const QString &code)
{
    // -1 for an unknown letter; indexes follow WifiModeCaptions.
    return int(WifiModeCodes.indexOf(code));
}

QString WifiModeCode(int index)
{
    // Out of range gives an empty code.
    return WifiModeCodes.value(index);
}

MonitoringSettings ParseMonitoring(const QString &stored)
{
    MonitoringSettings settings;
    // Any other first letter keeps the default mode.
    if (stored.startsWith(QLatin1Char('C')))
        settings.mode = MonitoringSettings::Mode::MultiSite;
    else if (stored.startsWith(QLatin1Char('S')))
        settings.mode = MonitoringSettings::Mode::Single;
    // The port runs from the third character up to the next "&"; every
    // other character after it but "&" is the site code.
    const QString rest = stored.mid(2);
    // E.g. "C&1234&AB" gives port "1234" and site code "AB"; "S&80" gives port "80" and leaves the
    // site code unset.
    const qsizetype separator = rest.indexOf(QLatin1Char('&'));
    settings.port = separator < 0 ? rest : rest.left(separator);
    if (separator >= 0)
        settings.siteCode = rest.mid(separator + 1).remove(QLatin1Char('&'));
    return settings;
}

QString FormatMonitoring(const MonitoringSettings &settings)
{
    // Any mode other than these two is written as "N"; the result always holds two "&".
    const QChar mode = settings.mode == MonitoringSettings::Mode::MultiSite ? QLatin1Char('C')
                       : settings.mode == MonitoringSettings::Mode::Single  ? QLatin1Char('S')
                                                                            : QLatin1Char('N');
    return mode + QLatin1Char('&') + settings.port + QLatin1Char('&') + settings.siteCode;
}
