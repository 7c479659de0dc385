#include "transfer/send/network_block.h"

#include <stdexcept>

namespace {

constexpr quint8 kFieldSeparator = 0x10;
constexpr int kIpDestinations = 2;
constexpr int kMessageChannels = 16;
// The Wi-Fi name and key, the GPRS access point and the link pass phrase:
// the central takes 32 characters of each, fewer than their columns hold.
constexpr int kLongTextLimit = 32;

const QString kReseau = QStringLiteral("RESEAU.DBF");
const QString kDestIp = QStringLiteral("DEST_IP.DBF");
const QString kCanalIp = QStringLiteral("CANAL_IP.DBF");

// The fields of one frame, in order, each sent by its rule.
enum class Rule { Text, Secret, Long, LongSecret, Flag, Dhcp, WifiMode, TlsMode };

struct Field {
    const char *column;
    Rule rule;
};

void appendField(BlockPayload &p, const Field &field)
{
    const QString column = QString::fromLatin1(field.column);
    switch (field.rule) {
    case Rule::Text:
        p.text(column);
        break;
    case Rule::Secret:
        p.secretText(column);
        break;
    case Rule::Long:
        p.boundedText(column, kLongTextLimit);
        break;
    case Rule::LongSecret:
        p.boundedText(column, kLongTextLimit, Secrecy::Secret);
        break;
    case Rule::Flag:
        p.flag(column);
        break;
    case Rule::Dhcp:
        // Fixed address, address by DHCP with a given DNS, all by DHCP.
        p.firstCharacter(column, QStringLiteral("NOD"));
        break;
    case Rule::WifiMode:
        // Point to point, WPA TKIP, WPA TKIP and AES, WPA AES/CCMP.
        p.firstCharacter(column, QStringLiteral("AIJK"));
        break;
    case Rule::TlsMode:
        // XSIA-CID, the maker's digital protocol, FTP.
        p.firstCharacter(column, QStringLiteral("SDF"));
        break;
    }
}

void appendFields(BlockPayload &p, std::initializer_list<Field> fields)
{
    bool first = true;
    for (const Field &field : fields) {
        if (!first)
            p.byte(kFieldSeparator);
        appendField(p, field);
        first = false;
    }
}

void requireRows(const QList<SiteRowReader> &rows, const QString &table, int count)
{
    if (rows.size() < count) {
        throw BlockRefusal({SendRefusal::Kind::RowsMissing, ConfigBlockOf(BlockStep::Reseaux).listName, table, {}, {},
                            count});
    }
}

// Frames 5 to 10: the settings of IP destination 1 (frames 5-7, with the
// LAN/WAN link test) or 2 (frames 8-10, with the GPRS link test).
QByteArray destinationFrame(const NetworkTables &tables, int frameNumber)
{
    requireRows(tables.ipDestinations, kDestIp, kIpDestinations);
    const int destination = (frameNumber - 5) / 3;
    BlockPayload p(BlockStep::Reseaux, tables.ipDestinations.at(destination), kDestIp);
    p.indexByPosition(frameNumber, QStringLiteral("Destination IP %1").arg(destination + 1));
    p.itemWithoutLetter();
    switch ((frameNumber - 5) % 3) {
    case 0:
        appendFields(p, {{"ADR_IP_TLS", Rule::Text}, {"PORT_TLS", Rule::Text}, {"UTIL_TLS", Rule::Text}});
        break;
    case 1:
        appendFields(p, {{"PASS_TLS", Rule::Secret},
                         {"MODE_TLS", Rule::TlsMode},
                         {"CMDE_T_TLS", Rule::Flag},
                         {"ADR_T_TLS", Rule::Text}});
        break;
    default:
        appendFields(p, {{"MONITORING", Rule::Text}, {"CODE_T_TLS", Rule::Text}, {"PORT_T_TLS", Rule::Text}});
        break;
    }
    return p.payload();
}

// Frame 16: the e-mail subject, then which of the sixteen messaging events
// go to recipient 1, and which to recipient 2.
QByteArray channelFrame(const NetworkTables &tables)
{
    requireRows(tables.messageChannels, kCanalIp, kMessageChannels);
    BlockPayload p(BlockStep::Reseaux, tables.reseau, kReseau);
    p.indexByPosition(16, {});
    p.itemWithoutLetter().text(QStringLiteral("OBJET_MAIL"));
    for (const QString &recipient : {QStringLiteral("DEST_1"), QStringLiteral("DEST_2")}) {
        p.byte(kFieldSeparator);
        for (int n = 0; n < kMessageChannels; ++n) {
            const SiteRowReader &channel = tables.messageChannels.at(n);
            p.useRow(channel, channel(QStringLiteral("NUM")));
            p.flag(recipient);
        }
    }
    return p.payload();
}

// The frames read from RESEAU.DBF alone.
QByteArray reseauFrame(const NetworkTables &tables, int frameNumber)
{
    BlockPayload p(BlockStep::Reseaux, tables.reseau, kReseau);
    p.indexByPosition(frameNumber, {});
    p.itemWithoutLetter();
    switch (frameNumber) {
    case 1:
        appendFields(p, {{"DHCP", Rule::Dhcp},
                         {"ADRESSE_IP", Rule::Text},
                         {"MASQUE_IP", Rule::Text},
                         {"PORT_IP", Rule::Text},
                         {"GESTION_IP", Rule::Flag},
                         {"MODE_WIFI", Rule::WifiMode}});
        break;
    case 2:
        appendFields(p, {{"PASSERELLE", Rule::Text},
                         {"DNS", Rule::Text},
                         {"FIREWALL", Rule::Text},
                         {"PORT_GPRS", Rule::Text},
                         {"PARAMETRAG", Rule::Flag}});
        break;
    case 3:
        appendFields(p, {{"DDNS", Rule::Text}, {"NOM_DDNS", Rule::Text}});
        break;
    case 4:
        appendFields(p, {{"UTIL_DDNS", Rule::Text}, {"PASS_DDNS", Rule::Secret}, {"MAJ_TIME", Rule::Flag}});
        break;
    case 11:
        appendFields(p, {{"SERV_MAIL", Rule::Text}, {"UTIL_MAIL", Rule::Text}});
        break;
    case 12:
        appendFields(p, {{"PASS_MAIL", Rule::Secret}, {"UTIL_GPRS", Rule::Text}, {"PASS_GPRS", Rule::Secret}});
        break;
    case 13:
        appendFields(p, {{"DEST1_MAIL", Rule::Text}, {"DEST2_MAIL", Rule::Text}});
        break;
    case 14:
        appendFields(p, {{"CENTRE_SMS", Rule::Text}, {"UTIL_SMS", Rule::Text}});
        break;
    case 15:
        appendFields(p, {{"PASS_SMS", Rule::Secret}, {"DEST1_SMS", Rule::Text}, {"DEST2_SMS", Rule::Text}});
        break;
    case 17:
        appendFields(p, {{"RES_WIFI", Rule::Long}, {"CLE_WIFI", Rule::LongSecret}});
        break;
    case 18:
        appendFields(p, {{"APN_GPRS", Rule::Long}, {"ENCRYPT", Rule::LongSecret}});
        break;
    }
    return p.payload();
}

} // namespace

QByteArray EncodeReseauFrame(const NetworkTables &tables, int frameNumber)
{
    if (frameNumber < 1 || frameNumber > ReseauFrameCount)
        throw std::out_of_range("network frame number out of range");
    if (frameNumber >= 5 && frameNumber <= 10)
        return destinationFrame(tables, frameNumber);
    if (frameNumber == 16)
        return channelFrame(tables);
    return reseauFrame(tables, frameNumber);
}
