#pragma once

#include <QString>
#include <QStringList>

// The central models, their firmware versions and what each allows. Every
// rule compares whole version texts ("206/xxx"); a text outside the ten
// known versions matches no rule.

// The model code given to a reference that is none of the seven model
// numbers (an empty one included) when a site is opened: the smallest
// central, so that nothing beyond what every central takes is shown or sent.
inline constexpr int UnknownModelCode = 1;
// The same in the site forms: the largest central, whose limits leave every
// equipment flag of the row as it is.
inline constexpr int SiteFormsUnknownModelCode = 6;

// The seven references in the order the site forms list them.
QStringList CentralReferences();
bool IsKnownReference(const QString &refCent);

// "7410" 1, "7420" 2, "7440" 3, "7411" and "7412" 4, "7421" 5, "7441" 6;
// any other text gives the fallback.
int ModelCodeFromRefCent(const QString &refCent, int fallback = UnknownModelCode);

// Key of the version list of a reference: its model code in the site forms,
// except 8 for "7412", whose list differs from that of "7411".
int VersionListKey(const QString &refCent);

// The versions a list key offers, newest first.
QStringList VersionList(int key);

bool IsLargeModel(int modelCode);

// What a model allows: the highest bus address of each kind of equipment
// (0 for I/O modules and relay extensions means none beyond the central's
// own board), and the sizes of the tables that depend on the model.
struct ModelLimits {
    int lastModuleAddress;
    int lastRelayExtension;
    int lastKeypadAddress;
    int lastReaderAddress;
    int sectors;
    int autoArmings;
    int userCodes;
    int badges;
    int families;
};
ModelLimits LimitsOfModel(int modelCode);

bool ReadersAllowed(const QString &version, int modelCode);
bool GsmAllowed(const QString &version);
bool RemoteCallVersion(const QString &version);
// The NFA2P flag of a site row: "O" or "N".
QString DeriveNfa2p(int modelCode, const QString &version);

// Which gated commands of the Paramétrage and Transfert menus a site's
// version and model allow.
struct MenuGating {
    bool autoArming;
    bool printer;
    bool belcastrone;
    bool gsmInterface;
    bool proximityReaders;
    bool badges;
    bool videoZones;
    bool networks;
    bool automaton;
    bool clocks;
    bool recorderReadout;
    bool keypadEmulation;
};
MenuGating MenuGatingFor(const QString &version, int modelCode);

// Monitoring needs a version with the network module, TCP/IP chosen as the
// PC link (INI "COM" is "LAN") and a LAN or WAN connection (ADR_IP
// "CONNEXION" "L" or "W"); GPRS is not monitored.
bool MonitoringAllowed(const QString &version, const QString &pcLink, const QString &connection);
