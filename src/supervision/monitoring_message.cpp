/*
 * Builds the outgoing monitoring lines and reads the incoming ones. An outgoing line is a
 * 4-character account plus 11 characters, closed by a check character that CheckValue computes
 * over exactly 15 characters and ValueDigits writes out. ParseMonitoringLine finds where the
 * payload of an accepted line starts, and MonitoringMarker reads that line's letter. The Decode
 * functions then check the payload's type with IsMonitoringReply and turn numeric bytes into
 * values by subtracting 0x10.
 */
#include "supervision/monitoring_message.h"

#include "platform/dbase/windows1252.h"

#include <array>

namespace {

constexpr qsizetype AccountWidth = 4;
constexpr qsizetype CheckedLength = 15;
constexpr qsizetype CodeDistMax = 6;   // width of SITE.DBF CODE_DIST
constexpr qsizetype CodeDistField = 8; // positions 8-15 of the login
constexpr qsizetype AccountTokenMax = 7;
// CheckValue only yields indexes 1-15; index 0 is reached only by MonitoringEvent, for a character
// whose value is a multiple of 16.
constexpr char ValueDigits[] = "A1234567890BCDEF";
constexpr quint8 NumberOffset = 0x10; // numbers travel as value + 0x10

// A character's Contact ID value: its digit, '0' counting 10.
quint8 DigitValue(char c)
{
    // Any other character gives its distance from '0', truncated to 8 bits; for example, 'A' gives
    // 17.
    return c == '0' ? 10 : quint8(c - '0');
}

quint8 CheckValue(QByteArrayView first15)
{
    // Fifteen digit values total at most 150, so digit-only lines never wrap; other characters
    // can. Example: fifteen '1' characters sum to 15, and 15 % 15 is 0, so the check value is 15,
    // written 'F', and the total of 30 is a multiple of 15.
    quint8 sum = 0; // an 8-bit sum, as the central adds
    for (qsizetype i = 0; i < CheckedLength; ++i)
        sum += DigitValue(first15[i]);
    return quint8(15 - sum % 15);
}

quint8 Byte(QByteArrayView payload, qsizetype i)
{
    return quint8(payload[i]);
}

// A number of the payload, or nothing for a byte below the offset.
std::optional<int> Number(QByteArrayView payload, qsizetype i)
{
    // A byte below 0x10 would give a negative number; the decoders use this refusal to reject an
    // index byte.
    if (Byte(payload, i) < NumberOffset)
        return std::nullopt;
    return Byte(payload, i) - NumberOffset;
}

} // namespace

char ContactIdCheckChar(QByteArrayView first15)
{
    Q_ASSERT(first15.size() >= CheckedLength);
    return ValueDigits[CheckValue(first15)];
}

QByteArray MonitoringAccount(QByteArrayView account)
{
    // Example: "12" becomes "0012", and "123456" becomes "1234".
    if (account.size() >= AccountWidth)
        return account.first(AccountWidth).toByteArray();
    return QByteArray(AccountWidth - account.size(), '0') + account.toByteArray();
}

QByteArray MonitoringLogin(QByteArrayView account, QByteArrayView codeDist)
{
    // Example: account "12" with code "ABC": "0012" + "00" + '3' gives "0012003", then "ABC" and
    // five '0' make 15 characters, and the check character makes 16. A code longer than 6
    // characters is cut to 6 first, so the padding count never goes negative.
    const QByteArrayView code = codeDist.first(qMin(codeDist.size(), CodeDistMax));
    QByteArray line = MonitoringAccount(account) + "00" + char('0' + code.size());
    line += code.toByteArray() + QByteArray(CodeDistField - code.size(), '0');
    return line + ContactIdCheckChar(line);
}

// The account goes as the login sends it, so that every line has its 16
// characters and its check digit covers them.
QByteArray MonitoringEvent(QByteArrayView account, QByteArrayView body)
{
    Q_ASSERT(body.size() == CheckedLength - AccountWidth);
    const QByteArray checked = MonitoringAccount(account) + body.toByteArray();
    // Each value is written back through the digit table: a digit comes back
    // unchanged, any other character as the central reads it.
    QByteArray line;
    // The rewrite changes only non-digit characters; the check character is still computed from
    // the characters as they were before rewriting.
    for (char c : checked)
        line += ValueDigits[DigitValue(c) % 16];
    return line + ContactIdCheckChar(checked);
}

qsizetype ParseMonitoringLine(QByteArrayView line, QByteArrayView account, bool loggedIn)
{
    // A line without the marker letter between blanks is dropped before the account is looked at.
    if (!line.contains(" C ") && !(loggedIn && line.contains(" H ")))
        return 0;
    qsizetype tokenEnd = line.indexOf(' ');
    if (tokenEnd < 0)
        tokenEnd = line.size();
    // A token longer than any account is refused before it is compared.
    if (tokenEnd == 0 || tokenEnd > AccountTokenMax)
        return 0;
    const QByteArrayView token = line.first(tokenEnd);
    if (token != account && token != MonitoringAccount(account))
        return 0;
    // Skips the blank, the marker letter and the blank after it. Example: "0012 C xyz" has
    // tokenEnd 4, so the payload starts at 7 and MonitoringMarker reads 'C' at 5. A line that ends
    // right after the marker's blank gives an empty payload and is still accepted.
    const qsizetype payload = tokenEnd + 3;
    return payload <= line.size() ? payload : 0;
}

char MonitoringMarker(QByteArrayView line, qsizetype payloadPosition)
{
    // Returns 0 for a position that no accepted line could give.
    return payloadPosition >= 2 && payloadPosition <= line.size() ? line[payloadPosition - 2] : 0;
}

bool IsMonitoringReply(QByteArrayView payload, MonitoringReply type, char subType)
{
    if (payload.size() < 2 || Byte(payload, 1) != quint8(type))
        return false;
    // A sub-letter of 0 accepts any byte 2, even a missing one.
    return subType == 0 || (payload.size() > 2 && payload[2] == subType);
}

bool IsLoginAccepted(QByteArrayView payload)
{
    return IsMonitoringReply(payload, MonitoringReply::Login, 'a');
}

std::optional<IdentReply> DecodeIdentReply(QByteArrayView payload)
{
    static const std::array<const char *, 8> models{"7410", "7420", "7440", "7411", "7421", "7441", "", "7450"};
    // Nine bytes are needed: the index at byte 2 and two 3-byte version parts at bytes 3-5 and
    // 6-8, which are joined with '/'.
    if (!IsMonitoringReply(payload, MonitoringReply::Ident) || payload.size() < 9)
        return std::nullopt;
    const std::optional<int> index = Number(payload, 2);
    if (!index)
        return std::nullopt;
    IdentReply reply;
    reply.modelIndex = *index;
    // The index is byte 2 minus 0x10; an index past the table gives no model name, which the
    // caption shows as unknown.
    reply.model = *index < int(models.size()) ? QString::fromLatin1(models[*index]) : QString();
    reply.version = dbase::fromWindows1252(payload.sliced(3, 3)) + '/' + dbase::fromWindows1252(payload.sliced(6, 3));
    return reply;
}

QString IdentCaption(const IdentReply &reply)
{
    return reply.model.isEmpty() ? QStringLiteral("Modèle inconnu")
                                 : QStringLiteral("Varnelis ") + reply.model + ' ' + reply.version;
}

std::optional<QList<bool>> DecodePresenceReply(QByteArrayView payload)
{
    if (!IsMonitoringReply(payload, MonitoringReply::BusModules, 'p'))
        return std::nullopt;
    QList<bool> present;
    // Flags start at byte 3, one byte per position, where 'O' means present; bytes past the 35th
    // position are ignored.
    for (qsizetype i = 3; i < payload.size() && present.size() < BusPositions; ++i)
        present << (payload[i] == 'O');
    return present;
}

std::optional<QList<int>> DecodeModuleStateReply(QByteArrayView payload)
{
    const bool rate = IsMonitoringReply(payload, MonitoringReply::BusModules, 't');
    bool state = false;
    for (char subType : {'t', 'a', 's', 'b'})
        state = state || IsMonitoringReply(payload, MonitoringReply::ModuleStates, subType);
    if (!rate && !state)
        return std::nullopt;
    QList<int> values;
    // Unlike Number, a byte below 0x10 is kept as a negative value here rather than refused.
    for (qsizetype i = 3; i < payload.size() && values.size() < BusPositions; ++i)
        values << Byte(payload, i) - NumberOffset;
    return values;
}

std::optional<InputDescription> DecodeInputDescriptionReply(QByteArrayView payload)
{
    constexpr int Inputs = 128;
    if (!IsMonitoringReply(payload, MonitoringReply::InputDescription) || payload.size() < 6)
        return std::nullopt;
    const std::optional<int> input = Number(payload, 2);
    // The input index must pass the offset and stay below 128; the sector, function and wiring
    // bytes are not range-checked.
    if (!input || *input >= Inputs)
        return std::nullopt;
    // A byte below the offset gives a negative value: the display names no
    // function or wiring for it, and shows the sector as it comes.
    return InputDescription{*input, Byte(payload, 3) - NumberOffset, Byte(payload, 4) - NumberOffset,
                            Byte(payload, 5) - NumberOffset, dbase::fromWindows1252(payload.sliced(6))};
}

std::optional<InputStates> DecodeInputStatesReply(QByteArrayView payload)
{
    constexpr int InputsPerPage = 64;
    const bool page2 = IsMonitoringReply(payload, MonitoringReply::InputStatesPage2);
    if (!page2 && !IsMonitoringReply(payload, MonitoringReply::InputStatesPage1))
        return std::nullopt;
    InputStates reply;
    // Byte 2 is the kind letter and bytes 3 and 4 are not read; each byte from 5 on gives one
    // input's low nibble, and page 2 numbers its inputs from 64.
    reply.kind = payload.size() > 2 ? payload[2] : 0;
    reply.firstInput = page2 ? InputsPerPage : 0;
    for (qsizetype i = 5; i < payload.size() && reply.nibbles.size() < InputsPerPage; ++i)
        reply.nibbles << (Byte(payload, i) & 0x0F);
    return reply;
}

std::optional<SectorState> DecodeSectorStateReply(QByteArrayView payload)
{
    constexpr qsizetype NameStart = 3, NameLength = 16, StateByte = 19, OpenByte = 20, AlarmStart = 21;
    constexpr qsizetype AlarmMax = 16;
    constexpr int Sectors = 8;
    // A payload of AlarmStart bytes guarantees that the name, state and open-points bytes at 3-20
    // exist; the alarm text may be empty.
    if (!IsMonitoringReply(payload, MonitoringReply::SectorState) || payload.size() < AlarmStart)
        return std::nullopt;
    const std::optional<int> sector = Number(payload, 2);
    if (!sector || *sector >= Sectors)
        return std::nullopt;
    SectorState reply;
    reply.sector = *sector;
    QByteArrayView name = payload.sliced(NameStart, NameLength);
    // A 0x10 byte ends the name early.
    if (const qsizetype end = name.indexOf(char(NumberOffset)); end >= 0)
        name = name.first(end);
    reply.name = dbase::fromWindows1252(name);
    reply.state = Byte(payload, StateByte) - NumberOffset;
    // Points count as open only when the byte equals 0x11, the value 1.
    reply.pointsOpen = Byte(payload, OpenByte) == NumberOffset + 1;
    QByteArrayView alarm = payload.sliced(AlarmStart);
    // The alarm text ends at an ETX byte or after 16 characters, whichever comes first.
    if (const qsizetype end = alarm.indexOf('\x03'); end >= 0)
        alarm = alarm.first(end);
    reply.alarm = dbase::fromWindows1252(alarm.first(qMin(alarm.size(), AlarmMax)));
    return reply;
}
