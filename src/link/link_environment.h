#pragma once

#include <QString>

#include <optional>

// The central's address as the PC reaches it over TCP/IP: the row of the
// site's ADR_IP.DBF that the link reads.
struct LanSettings {
    QString connexion; // "L" local network, "W" public network, "G" GPRS
    QString ipLocal;
    QString portExt;
    QString adrExt;
    QString adrGprs;
    QString portGprs;
    QString valEncryp; // "O": enciphered link
    QString cleEncryp; // pass phrase: never logged, never shown
};

// INI.DBF `MODEM` and `HAYES`: the modem's port (empty without a modem) and
// the initialisation command it gets before a call.
struct ModemSettings {
    QString port;
    QString hayes;
};

// What the remote call reads of the open site's row (SITE.DBF).
struct RemoteSiteRow {
    QString version;   // VERSION, e.g. "307/xxx"
    int modelCode = 0; // ModelCode of the open site
    QString codeDist;  // CODE_DIST
    QString password;  // MOT_PASSE, empty for none
    QString telephone; // TELE_SITE
};

// What the link takes from the rest of the program: the program settings
// (INI.DBF), the open site's row and IP settings and the user's message
// boxes.
class LinkEnvironment {
public:
    virtual ~LinkEnvironment() = default;

    // INI.DBF `COM`: a serial device name or "LAN"; empty when the table
    // cannot be read, the failure then shown to the user.
    virtual QString comPort() = 0;
    virtual void setComPort(const QString &port) = 0;
    // ADR_IP.DBF of the open site; nothing while no site is open, or when the
    // table cannot be read, the failure then shown to the user.
    virtual std::optional<LanSettings> lanSettings() = 0;
    virtual ModemSettings modemSettings() = 0;
    virtual void setModemSettings(const ModemSettings &settings) = 0;
    // Nothing when no site is open or its row cannot be read.
    virtual std::optional<RemoteSiteRow> remoteSiteRow() = 0;

    // A message box with a title and a single OK button; a failure shows
    // the error icon.
    virtual void showMessage(const QString &title, const QString &text, bool failure) = 0;
    // The error box titled "Erreur" with its single "&Oui" button.
    virtual void showError(const QString &text) = 0;
};

// Where a TCP/IP link goes by the site's CONNEXION: "L" the local address,
// "W" the public one, "G" the GPRS one, each with its port.
struct LanEndpoint {
    QString host;
    quint16 port = 0;
    bool overInternet = false; // W or G: the central answers more slowly
    bool mayEncrypt = false;   // never over GPRS
};

// Nothing when the chosen connection has no host or no usable port.
std::optional<LanEndpoint> ChooseLanEndpoint(const LanSettings &settings);
