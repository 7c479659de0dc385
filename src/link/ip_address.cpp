/*
 * Checks the text forms of an IPv4 address and a TCP port, allowing digits only, with no sign or
 * spaces.
 */
#include "link/ip_address.h"

#include <QStringList>

bool IsDottedQuad(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        // Leading zeros pass, so "010" reads as 10; "256" fails here.
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

bool IsPortNumber(const QString &text)
{
    if (text.isEmpty() || text.size() > 5)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const int port = text.toInt();
    // "00080" passes as 80, and "0" fails.
    return port >= 1 && port <= 65535;
}
