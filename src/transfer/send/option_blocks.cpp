#include "transfer/send/option_blocks.h"

namespace {

// The remote-monitoring item "a" always carries 30 flags: the twelve events
// of the table, then places the service does not use, sent as "N".
constexpr int kBelcastroneFlagBytes = 30;

// The printer's line width as one byte, the digit times ten: "4" (40
// columns) 0x28, "8" (80 columns) 0x50.
std::optional<quint8> lineWidthByte(const QString &text)
{
    if (text == u"4" || text == u"8")
        return quint8(text.front().digitValue() * 10);
    return std::nullopt;
}

// The line spacing, a single digit 1 to 9, sent as its character.
std::optional<quint8> lineSpacingByte(const QString &text)
{
    if (text.size() != 1 || text.front() < QLatin1Char('1') || text.front() > QLatin1Char('9'))
        return std::nullopt;
    return quint8(text.front().toLatin1());
}

} // namespace

QByteArray EncodeImprimanteFrame(const SiteRowReader &row)
{
    BlockPayload p(BlockStep::Imprimante, row, QStringLiteral("IMPRIME.DBF"));
    p.item('v').firstCharacter(QStringLiteral("VALIDE"));
    p.item('b').firstCharacter(QStringLiteral("BUZZER"));
    p.item('i').apply(QStringLiteral("INTERLIG"), lineSpacingByte);
    p.item('f').apply(QStringLiteral("FORMAT"), lineWidthByte);
    return p.payload();
}

QByteArray EncodeBelcastroneFrame(const SiteRowReader &row)
{
    static const QStringList events{
        QStringLiteral("ALARME"),    QStringLiteral("INCENDIE"),   QStringLiteral("ASSISTANCE"),
        QStringLiteral("BATTERIE"),  QStringLiteral("ELECTRIQUE"), QStringLiteral("AUTOSURV"),
        QStringLiteral("DEF_RTC"),   QStringLiteral("MA_TOTAL"),   QStringLiteral("MA_PARTIEL"),
        QStringLiteral("EXCLUSION"), QStringLiteral("ACCES_INST"), QStringLiteral("ACCES_DIST")};
    BlockPayload p(BlockStep::Belcastrone, row, QStringLiteral("BELCRONE.DBF"));
    p.item('v').firstCharacter(QStringLiteral("VALIDE"));
    p.item('c').text(QStringLiteral("NUM_CLIENT"));
    p.item('a');
    for (const QString &event : events)
        p.firstCharacter(event);
    for (qsizetype n = events.size(); n < kBelcastroneFlagBytes; ++n)
        p.byte('N');
    return p.payload();
}

QByteArray EncodeGsmFrame(const SiteRowReader &row)
{
    BlockPayload p(BlockStep::InterfaceGsm, row, QStringLiteral("SARBONEL.DBF"));
    // Backup of the telephone line by GSM, and the GSM fault delay.
    p.item('s').firstCharacter(QStringLiteral("SECOURS"));
    // An empty delay goes as the empty item a central may answer.
    p.item('r').zeroPad4(QStringLiteral("RET_GSM"));
    p.item('t').cyclicTest().byte(ConditionByte(p.value(QStringLiteral("TC_ASS"))));
    // Length of the telephone numbers and the prefix digits removed.
    p.item('f').number(QStringLiteral("NUM_LG")).number(QStringLiteral("NUM_PREF"));
    // Wrong-number and substitution handling, then the GSM number.
    p.item('n')
        .firstCharacter(QStringLiteral("NUM_INCOR"))
        .firstCharacter(QStringLiteral("NUM_SUBST"))
        .text(QStringLiteral("NUM_TEL"));
    return p.payload();
}
