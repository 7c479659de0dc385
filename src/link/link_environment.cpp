/*
 * Picks the host and port that match the site's CONNEXION letter. Returns nothing when the trimmed
 * host is empty or the port is not a number from 1 to 65535.
 */
#include "link/link_environment.h"

std::optional<LanEndpoint> ChooseLanEndpoint(const LanSettings &settings)
{
    LanEndpoint endpoint;
    QString port;
    const QString connexion = settings.connexion.trimmed();
    // An empty or unknown letter leaves both host and port empty, so the check below returns
    // nothing.
    if (connexion == QLatin1String("L")) {
        endpoint.host = settings.ipLocal;
        port = settings.portExt;
        endpoint.mayEncrypt = true;
    } else if (connexion == QLatin1String("W")) {
        endpoint.host = settings.adrExt;
        port = settings.portExt;
        endpoint.overInternet = true;
        endpoint.mayEncrypt = true;
    } else if (connexion == QLatin1String("G")) {
        endpoint.host = settings.adrGprs;
        port = settings.portGprs;
        endpoint.overInternet = true;
    }
    endpoint.host = endpoint.host.trimmed();
    bool numeric = false;
    const uint value = port.trimmed().toUInt(&numeric);
    // A port of " 0" converts, but its value 0 is refused, and so is "70000".
    if (endpoint.host.isEmpty() || !numeric || value == 0 || value > 65535)
        return std::nullopt;
    endpoint.port = quint16(value);
    return endpoint;
}
