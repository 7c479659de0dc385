#include "transfer/send/transmitter_block.h"

#include "link/link_frame.h"
#include "site/central_models.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr int kDestinations = 4;
constexpr int kInputsPerGroup = 8;
constexpr int kMaxInputGroups = 16;
// Frames before the input groups: general settings, destinations and
// central-event codes.
constexpr int kFramesBeforeInputs = 9;
// Item "c" closes with empty code pairs for events the central keeps for
// later releases.
constexpr int kReservedEventPairs = 13;
constexpr int kClientNumberWidth = 10;
// The central events of the oldest sites; later releases added rows.
constexpr int kMinCentralEvents = 13;

const QString kGener = QStringLiteral("GENER.DBF");
const QString kDest = QStringLiteral("DEST.DBF");
const QString kCodCent = QStringLiteral("COD_CENT.DBF");
const QString kCodEnt = QStringLiteral("COD_ENT.DBF");

const QString &listName()
{
    return ConfigBlockOf(BlockStep::Transmetteur).listName;
}

// The key that answers a voice call.
std::optional<quint8> acknowledgeKeyByte(const QString &text, int width)
{
    if (text == u"Raccroché")
        return 0x11;
    if (text == u"Décroché")
        return 0x12;
    static const QString keys = QStringLiteral("0123456789*#");
    if (text.size() == 8 && text.startsWith(u"Touche ") && keys.contains(text.back()))
        return quint8(text.back().toLatin1());
    return OutsideTableByteOr(text, width, std::nullopt);
}

struct Protocol {
    const char *name;
    quint8 code[2];
};

constexpr Protocol kProtocols[] = {
    {"PHONIQUE", {0x10, 0x10}},      {"DIGITAL 1", {0x11, 0x10}},    {"DIGITAL 1   I", {0x11, 0x11}},
    {"DIGITAL 3", {0x12, 0x10}},     {"DIGITAL 7", {0x13, 0x10}},    {"DIGIT SIA N1", {0x14, 0x10}},
    {"DIGIT SIA N2", {0x14, 0x11}},  {"DIGIT SIA N3", {0x14, 0x12}}, {"DIGIT CID", {0x15, 0x10}},
};

std::optional<QByteArray> protocolBytes(const QString &text, int width)
{
    for (const Protocol &protocol : kProtocols) {
        if (text == QLatin1String(protocol.name))
            return QByteArray(reinterpret_cast<const char *>(protocol.code), 2);
    }
    // A protocol the central holds outside the table, of the plain variant.
    if (const std::optional<quint8> kept = OutsideTableByteOr(text, width, std::nullopt))
        return QByteArray(1, char(*kept)) + char(0x10);
    return std::nullopt;
}

// The kind of line; any other text is the network ("Res. LAN/WAN").
quint8 lineByte(const QString &text)
{
    static const QStringList lines{QStringLiteral("Public RTC"), QStringLiteral("Public AUTOCOM"),
                                   QStringLiteral("Prive AUTOCOM"), QStringLiteral("GSM VOIX"),
                                   QStringLiteral("GSM GPRS")};
    return ListByte(text, lines, 0x10);
}

// The greeting of a voice call, in place of a client number; any other
// text is "Aucun".
std::optional<quint8> greetingByte(const QString &text, int width)
{
    if (text == u"Par défaut")
        return 0x11;
    if (text == u"Enregistré")
        return 0x12;
    return OutsideTableByteOr(text, width, 0x13);
}

// Versions that take the cyclic test's condition and the call-back prefix.
bool sendsCallBackSettings(const QString &version)
{
    static const QStringList versions{QStringLiteral("203/xxx"), QStringLiteral("204/xxx"), QStringLiteral("205/xxx"),
                                      QStringLiteral("305/xxx"), QStringLiteral("206/xxx"), QStringLiteral("306/xxx"),
                                      QStringLiteral("307/xxx")};
    return versions.contains(version);
}

QByteArray generalFrame(const TransmitterTables &tables, const SendingSite &site)
{
    const int sectors = LimitsOfModel(site.modelCode).sectors;
    BlockPayload p(BlockStep::Transmetteur, tables.gener, kGener);
    // Remote management and remote configuration allowed.
    p.item('g').firstCharacter(QStringLiteral("TG")).firstCharacter(QStringLiteral("PG"));
    p.applyToList(QStringLiteral("ACQUIT"), acknowledgeKeyByte);
    p.paddedText(QStringLiteral("REAPPEL"));
    // Rings before answering, answering at the second call, and in which
    // state of each sector.
    p.number(QStringLiteral("REP_SON")).firstCharacter(QStringLiteral("REP_2AP"));
    p.conditions(QStringLiteral("REP_ASS"), sectors);
    p.paddedText(QStringLiteral("PREFIXE"));
    p.cyclicTest();
    p.fourDigitNumber(QStringLiteral("RET_RTC"));
    // Events, and arming and disarming, transmitted by state of each sector.
    p.eventConditions(QStringLiteral("EV_ASS"), sectors);
    p.eventConditions(QStringLiteral("MA_ASS"), sectors);
    if (sendsCallBackSettings(site.version)) {
        p.useRow(tables.gener1, {});
        p.byte(ConditionByte(p.value(QStringLiteral("TC_ASS")))).firstCharacter(QStringLiteral("PRF_DIST"));
    }
    return p.payload();
}

QByteArray destinationFrame(const TransmitterTables &tables, int destination)
{
    // The other three destinations, by the destination acknowledged.
    static const char *const otherDestinations[kDestinations] = {"234", "134", "124", "123"};
    const SiteRowReader &row = tables.destinations.at(destination - 1);
    BlockPayload p(BlockStep::Transmetteur, row, kDest);
    p.useRow(row, QStringLiteral("Destination %1").arg(destination));
    p.item('d').byte(quint8(destination + 0x10));
    p.byte(lineByte(p.value(QStringLiteral("RESEAU"))));
    p.paddedText(QStringLiteral("TELEPHONE"));
    p.applyToList(QStringLiteral("PROTOCOLE"), protocolBytes);
    // A voice call has no client number: its greeting, padded like one.
    if (p.value(QStringLiteral("PROTOCOLE")) == u"PHONIQUE") {
        p.applyToList(QStringLiteral("NU_CLIENT"), greetingByte);
        for (int n = 1; n < kClientNumberWidth; ++n)
            p.byte(0x10);
    } else {
        p.paddedText(QStringLiteral("NU_CLIENT"));
    }
    // The other destinations that this one's acknowledgement also stands
    // for, each by its number.
    for (int flag = 1; flag <= 3; ++flag) {
        const quint8 other = quint8(otherDestinations[destination - 1][flag - 1]);
        p.apply(QStringLiteral("ACQ_TEL%1").arg(flag), [other](const QString &text) -> std::optional<quint8> {
            const std::optional<quint8> set = FlagByte(text);
            if (!set)
                return std::nullopt;
            return *set == 'O' ? other : quint8(0x10);
        });
    }
    // Transmit the end of events; listen-in.
    p.firstCharacter(QStringLiteral("FIN_EV")).firstCharacter(QStringLiteral("ECOUTE"));
    return p.payload();
}

// Item "c": the begin and end codes of one destination for every central
// event, then the reserved pairs.
QByteArray centralCodesFrame(const TransmitterTables &tables, int destination)
{
    const QString begin = QStringLiteral("COD_D%1").arg(destination);
    const QString end = QStringLiteral("COD_F%1").arg(destination);
    BlockPayload p(BlockStep::Transmetteur, tables.centralCodes.first(), kCodCent);
    p.item('c').byte(quint8(destination + 0x10));
    for (const SiteRowReader &row : tables.centralCodes) {
        p.useRow(row, row(QStringLiteral("NUM")));
        p.code(begin).code(end);
    }
    for (int n = 0; n < 2 * kReservedEventPairs; ++n)
        p.byte(0xFF);
    return p.payload();
}

// The module of an input row: "031" is input 1 of module 3.
std::optional<int> moduleOf(const QString &input)
{
    bool isNumber = false;
    const int number = input.toInt(&isNumber);
    if (input.size() != 3 || !isNumber || number < 0)
        return std::nullopt;
    return number / 10;
}

// Item "e": the codes of the eight inputs of group `group`, each with its
// four destinations' begin and end codes.
QByteArray inputCodesFrame(const TransmitterTables &tables, int group)
{
    const SiteRowReader &first = tables.inputCodes.at(group * kInputsPerGroup);
    BlockPayload p(BlockStep::Transmetteur, first, kCodEnt);
    p.useRow(first, first(QStringLiteral("ENT")));
    p.item('e').byte(quint8(*moduleOf(first(QStringLiteral("ENT"))) + 0x10));
    for (int n = 0; n < kInputsPerGroup; ++n) {
        const SiteRowReader &row = tables.inputCodes.at(group * kInputsPerGroup + n);
        p.useRow(row, row(QStringLiteral("ENT")));
        for (int destination = 1; destination <= kDestinations; ++destination)
            p.code(QStringLiteral("COD_D%1").arg(destination)).code(QStringLiteral("COD_F%1").arg(destination));
    }
    return p.payload();
}

} // namespace

int TransmetteurFrameCount(const TransmitterTables &tables)
{
    if (tables.destinations.size() < kDestinations)
        throw BlockRefusal({SendRefusal::Kind::RowsMissing, listName(), kDest, {}, {}, kDestinations});
    if (tables.centralCodes.size() < kMinCentralEvents)
        throw BlockRefusal({SendRefusal::Kind::RowsMissing, listName(), kCodCent, {}, {}, kMinCentralEvents});
    const qsizetype rows = tables.inputCodes.size();
    const qsizetype wholeGroups = (rows + kInputsPerGroup - 1) / kInputsPerGroup;
    if (rows == 0 || rows % kInputsPerGroup != 0 || wholeGroups > kMaxInputGroups) {
        const int needed = int(std::clamp<qsizetype>(wholeGroups, 1, kMaxInputGroups)) * kInputsPerGroup;
        throw BlockRefusal({SendRefusal::Kind::RowsMissing, listName(), kCodEnt, {}, {}, needed});
    }
    // Each group goes out under one module's number: its eight rows must
    // all be that module's.
    for (qsizetype group = 0; group < rows / kInputsPerGroup; ++group) {
        const std::optional<int> module = moduleOf(tables.inputCodes.at(group * kInputsPerGroup)(QStringLiteral("ENT")));
        for (int n = 0; n < kInputsPerGroup; ++n) {
            const SiteRowReader &row = tables.inputCodes.at(group * kInputsPerGroup + n);
            const QString input = row(QStringLiteral("ENT"));
            const std::optional<int> rowModule = moduleOf(input);
            if (!module || !rowModule || *rowModule != *module || *module >= kMaxInputGroups)
                throw BlockRefusal({SendRefusal::Kind::BadValue, listName(), input, QStringLiteral("ENT"), input});
        }
    }
    return int(rows / kInputsPerGroup) + kFramesBeforeInputs;
}

QByteArray EncodeTransmetteurFrame(const TransmitterTables &tables, const SendingSite &site, int frameNumber)
{
    const int frames = TransmetteurFrameCount(tables);
    if (frameNumber < 1 || frameNumber > frames)
        throw std::out_of_range("transmitter frame number out of range");
    if (frameNumber == 1)
        return generalFrame(tables, site);
    if (frameNumber <= 1 + kDestinations)
        return destinationFrame(tables, frameNumber - 1);
    if (frameNumber <= kFramesBeforeInputs)
        return centralCodesFrame(tables, frameNumber - 1 - kDestinations);
    return inputCodesFrame(tables, frameNumber - kFramesBeforeInputs - 1);
}

QByteArray EncodeTransmetteurTail(int tailNumber)
{
    if (tailNumber < 0 || tailNumber >= TransmetteurTailFrames)
        throw std::out_of_range("transmitter tail frame out of range");
    const char item[] = {char(ItemMarker), char(ConfigBlockOf(BlockStep::Transmetteur).writeCommand), 'p',
                         char(tailNumber + 0x10)};
    return QByteArray(item, sizeof item);
}
