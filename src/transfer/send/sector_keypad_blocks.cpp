/*
 * Encodes one row of the sectors, keypads or parameters table into a block payload, with each
 * field under a one-letter item tag. The sector and keypad frames take their bounds from the site
 * model's limits: the sector count and the last keypad address.
 */
#include "transfer/send/sector_keypad_blocks.h"

#include "site/central_models.h"

QByteArray EncodeSecteurFrame(const SiteRowReader &row, const SendingSite &site)
{
    const int sectors = LimitsOfModel(site.modelCode).sectors;
    BlockPayload p(BlockStep::Secteurs, row, QStringLiteral("SECTEUR.DBF"));
    // Here the bound given to indexByKey is the model's sector count; the keypad frame below uses
    // its last address plus one.
    p.indexByKey(sectors);
    p.item('v').firstCharacter(QStringLiteral("VAL_SECT"));
    p.item('d').text(QStringLiteral("NOM"));
    p.item('e').delay(QStringLiteral("TEMPO_ENT"));
    p.item('s').delay(QStringLiteral("TEMPO_SORT"));
    // The choices item takes as many C-columns as the model has sectors.
    p.item('c').choices(QStringLiteral("C"), sectors);
    return p.payload();
}

QByteArray EncodeClavierFrame(const SiteRowReader &row, const SendingSite &site)
{
    const ModelLimits limits = LimitsOfModel(site.modelCode);
    BlockPayload p(BlockStep::Claviers, row, QStringLiteral("CLAVIER.DBF"));
    p.indexByKey(limits.lastKeypadAddress + 1);
    p.item('b').firstCharacter(QStringLiteral("BUZZER"));
    p.item('e').firstCharacter(QStringLiteral("ECLAIRAGE"));
    p.item('a').firstCharacter(QStringLiteral("AFFICH"));
    // One first character is taken from each S-column, one column per sector of the model.
    p.item('s').firstCharacters(QStringLiteral("S"), limits.sectors);
    return p.payload();
}

QByteArray EncodeParametreFrame(const SiteRowReader &row)
{
    BlockPayload p(BlockStep::Parametres, row, QStringLiteral("PARAMETR.DBF"));
    p.item('b').text(QStringLiteral("BANNIERE"));
    // The mains-failure delay in seconds as four digits.
    p.item('t').zeroPad4(QStringLiteral("TP_EDF"));
    return p.payload();
}
