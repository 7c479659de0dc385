/*
 * Builds the payloads of the code, family and automatic-arming frames, each from one table row, by
 * writing item letters and their values into a BlockPayload opened for the matching block and
 * table file. Each frame first places its row by number or by key within the limit of the site's
 * model. A family or automatic-arming row goes out in two calls: part B holds only the weekly
 * schedule under item 'h', read with that block's own pair of state words, while part A holds the
 * remaining settings.
 */
#include "transfer/send/user_blocks.h"

#include "site/central_models.h"
#include "site/selection_lists.h"

const QStringList &FamilleRightNames()
{
    // The order is the wire order: a right goes out as its position plus 0x10, so "Aucun" is 0x10
    // and "Modification" 0x13; reordering the list changes every byte sent.
    static const QStringList rights{QStringLiteral("Aucun"), QStringLiteral("Armement"), QStringLiteral("Consultation"),
                                    QStringLiteral("Modification")};
    return rights;
}

const QStringList &FamilleRestrictionNames()
{
    // Position fixes the byte here too, and any text not listed goes out as the first entry's
    // byte.
    static const QStringList restrictions{QStringLiteral("M/A"), QStringLiteral("Marche"), QStringLiteral("Arrêt"),
                                          QStringLiteral("A.temp")};
    return restrictions;
}

QByteArray EncodeCodeFrame(const SiteRowReader &row, const SendingSite &site)
{
    BlockPayload p(BlockStep::Codes, row, CodeTableFile(site.modelCode));
    // The frame's place comes from the row's NUM field, bounded by the number of user codes of the
    // site's model.
    p.indexByNumber(QStringLiteral("NUM"), LimitsOfModel(site.modelCode).userCodes);
    p.item('c').text(QStringLiteral("CODE"));
    p.item('d').text(QStringLiteral("NOM"));
    p.item('f').firstCharacter(QStringLiteral("FAMILLE"));
    // Code under duress allowed.
    p.item('t').firstCharacter(QStringLiteral("CONT"));
    // Modification right: master, user or none.
    p.item('m').firstCharacter(QStringLiteral("DROIT"));
    return p.payload();
}

QByteArray EncodeFamilleFrame(const SiteRowReader &row, const SendingSite &site, FramePart part)
{
    const ModelLimits limits = LimitsOfModel(site.modelCode);
    BlockPayload p(BlockStep::Familles, row, QStringLiteral("FAMILLE.DBF"));
    p.indexByKey(limits.families);
    // Part B carries the schedule alone and returns before any settings item is written.
    if (part == FramePart::B) {
        p.item('h').schedule(FamilleStateWords());
        return p.payload();
    }
    p.item('d').text(QStringLiteral("NOM"));
    p.item('t').listByte(QStringLiteral("DROIT"), FamilleRightNames(), 0x10);
    p.item('r').listByteOrFirst(QStringLiteral("REST_MES"), FamilleRestrictionNames());
    p.item('c').firstCharacter(QStringLiteral("CHOIX_SECT"));
    // One item with a value for each sector the model has, read from fields named from "S".
    p.item('s').firstCharacters(QStringLiteral("S"), limits.sectors);
    // The time restriction: none, badge, code, badge and code.
    p.item('v').letterIndex(QStringLiteral("VAL_HORL"));
    return p.payload();
}

QByteArray EncodeMesAutoFrame(const SiteRowReader &row, const SendingSite &site, FramePart part)
{
    BlockPayload p(BlockStep::MesAuto, row, QStringLiteral("MESAUTO.DBF"));
    p.indexByKey(LimitsOfModel(site.modelCode).autoArmings);
    if (part == FramePart::B) {
        p.item('h').schedule(MesAutoStateWords());
        return p.payload();
    }
    p.item('v').firstCharacter(QStringLiteral("VAL_HOR"));
    // Forced arming.
    p.item('a').firstCharacter(QStringLiteral("MES_FORC"));
    // Pre-warning and deferral in minutes.
    p.item('p').number(QStringLiteral("PREAVIS"));
    p.item('d').number(QStringLiteral("DIFFERE"));
    return p.payload();
}
