/*
 * Builds the frames of three blocks, one row each: a badge, a proximity reader and an input's
 * video zone. Each function opens a BlockPayload on its table, sets the record index, appends its
 * lettered items in a fixed order and returns payload(), which throws BlockRefusal for the first
 * refused value or for a frame too long.
 */
#include "transfer/send/access_blocks.h"

#include "site/central_models.h"
#include "site/selection_lists.h"

// Built once and shared; listByteOrFirst sends a text's position + 0x10, so "Aucune" goes as 0x10
// and "Horloge 2" as 0x12.
const QStringList &ProxFreeAccessNames()
{
    static const QStringList names{QStringLiteral("Aucune"), QStringLiteral("Horloge 1"), QStringLiteral("Horloge 2")};
    return names;
}

const QStringList &ProxFallbackNames()
{
    static const QStringList names{QStringLiteral("Badges compatibles"), QStringLiteral("Accés libre"),
                                   QStringLiteral("Accés bloqué"), QStringLiteral("Badge mémorisé")};
    return names;
}

QByteArray EncodeBadgeFrame(const SiteRowReader &row, const SendingSite &site)
{
    // "NUM" gives the index: "001" is index 0, and a number past the model's badge count throws
    // RecordOutsideModel before any item is written.
    BlockPayload p(BlockStep::Badges, row, BadgeTableFile(site.modelCode));
    p.indexByNumber(QStringLiteral("NUM"), LimitsOfModel(site.modelCode).badges);
    p.item('d').text(QStringLiteral("NOM"));
    p.item('b').text(QStringLiteral("BADGE"));
    p.item('f').firstCharacter(QStringLiteral("FAMILLE"));
    // The expiry date as DDMMYY; nothing when the badge never expires.
    p.item('e').date(QStringLiteral("EXPIRE"));
    return p.payload();
}

QByteArray EncodeProxFrame(const SiteRowReader &row, const SendingSite &site)
{
    const ModelLimits limits = LimitsOfModel(site.modelCode);
    BlockPayload p(BlockStep::LecteursProx, row, QStringLiteral("PROX.DBF"));
    // Only the first lastReaderAddress + 1 keys of PROX.DBF are searched; with a last address of
    // 3, a row keyed by the fifth key throws RecordOutsideModel.
    p.indexByKey(limits.lastReaderAddress + 1);
    // Passage time (1 to 240 s, + 0x0F), door-open alarm delay, forced-door
    // alarm and door-open buzzer.
    p.item('p')
        .delay(QStringLiteral("CP_RET"))
        .number(QStringLiteral("CP_AL"))
        .firstCharacter(QStringLiteral("FORCE"))
        .firstCharacter(QStringLiteral("BUZ_AL"));
    p.item('r').number(QStringLiteral("RELAIS"));
    p.item('l').listByteOrFirst(QStringLiteral("LIBRE"), ProxFreeAccessNames());
    p.item('s').listByteOrFirst(QStringLiteral("SECOURS"), ProxFallbackNames());
    p.item('b').text(QStringLiteral("BADGE"));
    // Badge number length.
    p.item('g').number(QStringLiteral("LG"));
    // Airlock.
    p.item('a').firstCharacter(QStringLiteral("SAS"));
    // One flag per sector, from columns S1 to S<sectors>, so the item grows with the model.
    p.item('t').firstCharacters(QStringLiteral("S"), limits.sectors);
    return p.payload();
}

QByteArray EncodeZoneVideoFrame(const SiteRowReader &row)
{
    BlockPayload p(BlockStep::ZonesVideo, row, QStringLiteral("ENTREE.DBF"));
    // Every input key is searched, so any input row of ENTREE.DBF finds its index.
    p.indexByKey(InputKeys().size());
    p.item('z').number(QStringLiteral("ZV"));
    return p.payload();
}
