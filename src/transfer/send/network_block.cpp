/*
 * Builds the eighteen frames of the network block from RESEAU.DBF, DEST_IP.DBF and CANAL_IP.DBF.
 * ReseauRecordLayout is the one table that says which columns each frame carries and by which
 * rule. EncodeReseauFrame routes frame 16 to the channel frame, frames laid out on DEST_IP.DBF to
 * the destination frame, and the rest to RESEAU.DBF alone. Each frame is an unlettered item
 * indexed by frame number, with its fields joined by 0x10. A table short of the rows a frame needs
 * is refused with RowsMissing.
 */
#include "transfer/send/network_block.h"

#include "transfer/send/field_names.h"

#include <stdexcept>

namespace {

// Because fields are split on this byte, oneLetter refuses a first character equal to it.
constexpr quint8 kFieldSeparator = 0x10;
// Both the LAN/WAN row and the GPRS row must exist before any destination frame is built.
constexpr int kIpDestinations = 2;
// The Wi-Fi name and key, the GPRS access point and the link pass phrase:
// the central takes 32 characters of each, fewer than their columns hold.
constexpr int kLongTextLimit = 32;

const QString kReseau = QStringLiteral("RESEAU.DBF");
const QString kDestIp = QStringLiteral("DEST_IP.DBF");
const QString kCanalIp = QStringLiteral("CANAL_IP.DBF");

using Rule = ReseauFieldRule;

// A one-letter field: its first character, or nothing for an empty text (the
// field is then empty between its separators, as the central may hold it).
std::optional<QByteArray> oneLetter(const QString &text)
{
    // An empty text gives an empty field rather than a refusal; a character FirstCharacter cannot
    // give, or one equal to the separator, gives nothing.
    if (text.isEmpty())
        return QByteArray();
    const std::optional<quint8> letter = FirstCharacter(text);
    if (!letter || *letter == kFieldSeparator)
        return std::nullopt;
    return QByteArray(1, char(*letter));
}

void appendField(BlockPayload &p, const ReseauField &field)
{
    const QString column = QString::fromLatin1(field.column);
    // Each rule picks the BlockPayload call; the four one-letter rules share oneLetter and differ
    // only in the letters their columns hold.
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
    case Rule::Dhcp:
    case Rule::WifiMode:
    case Rule::TlsMode:
        p.apply(column, oneLetter);
        break;
    case Rule::Channels:
        // Only frame 16's layout holds Channels fields, and EncodeReseauFrame sends that frame to
        // channelFrame, so getting here means a layout was routed wrongly.
        throw std::logic_error("channel flags are sent row by row");
    }
}

void appendFields(BlockPayload &p, const QList<ReseauField> &fields)
{
    // The separator goes between fields, not before the first or after the last: three fields give
    // f1 0x10 f2 0x10 f3.
    bool first = true;
    for (const ReseauField &field : fields) {
        if (!first)
            p.byte(kFieldSeparator);
        appendField(p, field);
        first = false;
    }
}

void requireRows(const QList<SiteRowReader> &rows, const QString &table, int count)
{
    // Fewer rows than needed are refused, naming the block's list entry, the table and the count;
    // extra rows are ignored.
    if (rows.size() < count) {
        throw BlockRefusal({SendRefusal::Kind::RowsMissing, ConfigBlockOf(BlockStep::Reseaux).listName, table, {}, {},
                            count});
    }
}

// Frames 5 to 10: the settings of IP destination 1 (frames 5-7, with the
// LAN/WAN link test) or 2 (frames 8-10, with the GPRS link test).
QByteArray destinationFrame(const NetworkTables &tables, int frameNumber)
{
    // Both rows are required even for frames 5 to 7, which read only destination 1.
    requireRows(tables.ipDestinations, kDestIp, kIpDestinations);
    const ReseauRecord &layout = ReseauRecordLayout(frameNumber);
    // layout.row picks row 0 for frames 5-7 and row 1 for frames 8-10.
    BlockPayload p(BlockStep::Reseaux, tables.ipDestinations.at(layout.row), kDestIp);
    p.separateFieldsWith(kFieldSeparator);
    // The record is named from the row, so refusals in frame 8 name "Destination IP 2".
    p.indexByPosition(frameNumber, IpDestinationName(layout.row));
    p.itemWithoutLetter();
    appendFields(p, layout.fields);
    return p.payload();
}

// Frame 16: the e-mail subject, then which of the sixteen messaging events
// go to recipient 1, and which to recipient 2.
QByteArray channelFrame(const NetworkTables &tables)
{
    // Sixteen CANAL_IP.DBF rows are required; rows after the sixteenth are never read.
    requireRows(tables.messageChannels, kCanalIp, ReseauMessageChannels);
    BlockPayload p(BlockStep::Reseaux, tables.reseau, kReseau);
    p.separateFieldsWith(kFieldSeparator);
    p.indexByPosition(16, {});
    p.itemWithoutLetter().text(QStringLiteral("OBJET_MAIL"));
    // Each recipient adds a separator and then sixteen flag bytes, one per channel row. The frame
    // is therefore the subject, 0x10, DEST_1's sixteen flags, 0x10, DEST_2's sixteen flags.
    for (const QString &recipient : {QStringLiteral("DEST_1"), QStringLiteral("DEST_2")}) {
        p.byte(kFieldSeparator);
        for (int n = 0; n < ReseauMessageChannels; ++n) {
            const SiteRowReader &channel = tables.messageChannels.at(n);
            // Each channel row becomes the current row, named by its NUM column, so a refused flag
            // names its channel.
            p.useRow(channel, channel(QStringLiteral("NUM")));
            p.apply(recipient, FlagByte);
        }
    }
    return p.payload();
}

// The frames read from RESEAU.DBF alone.
QByteArray reseauFrame(const NetworkTables &tables, int frameNumber)
{
    BlockPayload p(BlockStep::Reseaux, tables.reseau, kReseau);
    p.separateFieldsWith(kFieldSeparator);
    p.indexByPosition(frameNumber, {});
    p.itemWithoutLetter();
    appendFields(p, ReseauRecordLayout(frameNumber).fields);
    return p.payload();
}

} // namespace

const ReseauRecord &ReseauRecordLayout(int frameNumber)
{
    // Plain character pointers, compared with kDestIp through QLatin1String when frames are
    // routed.
    static const char *const reseau = "RESEAU.DBF";
    static const char *const destIp = "DEST_IP.DBF";
    // Frames 5-7 and 8-10 are the same for each IP destination.
    static const QList<ReseauField> tlsAddress{
        {"ADR_IP_TLS", Rule::Text}, {"PORT_TLS", Rule::Text}, {"UTIL_TLS", Rule::Text}};
    static const QList<ReseauField> tlsAccount{
        {"PASS_TLS", Rule::Secret}, {"MODE_TLS", Rule::TlsMode}, {"CMDE_T_TLS", Rule::Flag}, {"ADR_T_TLS", Rule::Text}};
    static const QList<ReseauField> tlsMonitoring{
        {"MONITORING", Rule::Text}, {"CODE_T_TLS", Rule::Text}, {"PORT_T_TLS", Rule::Text}};
    // Array order is frame order: frame n reads records[n - 1], and the same layout serves sending
    // and reading.
    static const ReseauRecord records[ReseauFrameCount] = {
        {reseau,
         0,
         {{"DHCP", Rule::Dhcp},
          {"ADRESSE_IP", Rule::Text},
          {"MASQUE_IP", Rule::Text},
          {"PORT_IP", Rule::Text},
          {"GESTION_IP", Rule::Flag},
          {"MODE_WIFI", Rule::WifiMode}}},
        {reseau,
         0,
         {{"PASSERELLE", Rule::Text},
          {"DNS", Rule::Text},
          {"FIREWALL", Rule::Text},
          {"PORT_GPRS", Rule::Text},
          {"PARAMETRAG", Rule::Flag}}},
        {reseau, 0, {{"DDNS", Rule::Text}, {"NOM_DDNS", Rule::Text}}},
        {reseau, 0, {{"UTIL_DDNS", Rule::Text}, {"PASS_DDNS", Rule::Secret}, {"MAJ_TIME", Rule::Flag}}},
        {destIp, 0, tlsAddress},
        {destIp, 0, tlsAccount},
        {destIp, 0, tlsMonitoring},
        {destIp, 1, tlsAddress},
        {destIp, 1, tlsAccount},
        {destIp, 1, tlsMonitoring},
        {reseau, 0, {{"SERV_MAIL", Rule::Text}, {"UTIL_MAIL", Rule::Text}}},
        {reseau, 0, {{"PASS_MAIL", Rule::Secret}, {"UTIL_GPRS", Rule::Text}, {"PASS_GPRS", Rule::Secret}}},
        {reseau, 0, {{"DEST1_MAIL", Rule::Text}, {"DEST2_MAIL", Rule::Text}}},
        {reseau, 0, {{"CENTRE_SMS", Rule::Text}, {"UTIL_SMS", Rule::Text}}},
        {reseau, 0, {{"PASS_SMS", Rule::Secret}, {"DEST1_SMS", Rule::Text}, {"DEST2_SMS", Rule::Text}}},
        {reseau, 0, {{"OBJET_MAIL", Rule::Text}, {"DEST_1", Rule::Channels}, {"DEST_2", Rule::Channels}}},
        {reseau, 0, {{"RES_WIFI", Rule::Long}, {"CLE_WIFI", Rule::LongSecret}}},
        {reseau, 0, {{"APN_GPRS", Rule::Long}, {"ENCRYPT", Rule::LongSecret}}},
    };
    // Frame 0 and frame 19 both throw instead of reading outside the array.
    if (frameNumber < 1 || frameNumber > ReseauFrameCount)
        throw std::out_of_range("network frame number out of range");
    return records[frameNumber - 1];
}

QByteArray EncodeReseauFrame(const NetworkTables &tables, int frameNumber)
{
    if (frameNumber < 1 || frameNumber > ReseauFrameCount)
        throw std::out_of_range("network frame number out of range");
    // Checked before the table test: frame 16's layout names RESEAU.DBF, and reseauFrame would
    // throw on its Channels fields.
    if (frameNumber == 16)
        return channelFrame(tables);
    // For example, frame 8's layout names DEST_IP.DBF row 1, so destinationFrame builds it.
    if (QLatin1String(ReseauRecordLayout(frameNumber).table) == kDestIp)
        return destinationFrame(tables, frameNumber);
    return reseauFrame(tables, frameNumber);
}
