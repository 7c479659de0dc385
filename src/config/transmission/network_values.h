#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The values of the central's network settings that the network form
// encodes itself, in RESEAU.DBF and DEST_IP.DBF.

// DHCP: "N" address, mask, gateway and DNS server given; "O" address from
// DHCP, DNS server given; "D" address and DNS server both from DHCP.
struct AddressMode {
    bool dhcpAddress = false;
    bool dhcpDns = false;
    bool operator==(const AddressMode &) const = default;
};
// Nothing known for another stored value: no choice is shown.
std::optional<AddressMode> AddressModeFromCode(const QString &code);
QString AddressModeCode(const AddressMode &mode);

// MODE_WIFI: the connection modes of the Wi-Fi list, in its order.
const QStringList &WifiModeCaptions();
// The list item of a stored mode, -1 for another value.
int WifiModeIndex(const QString &code);
// The stored mode of a list item; empty for none.
QString WifiModeCode(int index);
// The ad-hoc mode uses no WPA key.
inline constexpr int AdHocWifiMode = 0;

// MONITORING of the second DEST_IP row: mode letter, "&", port, "&", site code.
struct MonitoringSettings {
    enum class Mode { Unused, Single, MultiSite };
    Mode mode = Mode::Unused;
    QString port;
    QString siteCode;
    bool operator==(const MonitoringSettings &) const = default;
};
MonitoringSettings ParseMonitoring(const QString &stored);
QString FormatMonitoring(const MonitoringSettings &settings);
