/*
 * Encodes one frame per row of ENTREE.DBF or SORTIE.DBF through BlockPayload, one lettered item
 * per field. It also holds the fixed name lists whose order fixes the byte each stored value goes
 * out as (position plus 0x11). The per-sector items take their count from the central model's
 * limits, so the same row gives a longer frame on a model with more sectors. Only the SORTIE frame
 * depends on the model code itself, for its extra item.
 */
#include "transfer/send/input_output_blocks.h"

#include "site/central_models.h"

namespace {

const QString kEntree = QStringLiteral("ENTREE.DBF");
const QString kSortie = QStringLiteral("SORTIE.DBF");

// The sector count comes from the model's limits and sets the length of the per-sector items 'g',
// 's' and 'c'.
int sectorsOf(const SendingSite &site)
{
    return LimitsOfModel(site.modelCode).sectors;
}

} // namespace

const QStringList &InputStateNames()
{
    // The order is the byte: "NF", at position 2, goes as 0x13.
    static const QStringList states{QStringLiteral("EF"), QStringLiteral("EO"), QStringLiteral("NF"),
                                    QStringLiteral("NO")};
    return states;
}

const QStringList &InputFunctionNames()
{
    // Nineteen functions: "01 IMMEDIATE" goes as 0x11 and "19 INUTILISEE" as 0x23. Inserting or
    // reordering a name shifts every byte after it.
    static const QStringList names{
        QStringLiteral("01 IMMEDIATE"),     QStringLiteral("02 TEMPORISEE"),    QStringLiteral("03 MIXTE"),
        QStringLiteral("04 24/24H"),        QStringLiteral("05 PANIQUE"),       QStringLiteral("06 AGRESSION"),
        QStringLiteral("07 AUTOSURVEIL."),  QStringLiteral("08 CLE M/A"),       QStringLiteral("09 CLE MARCHE"),
        QStringLiteral("10 CLE ARRET"),     QStringLiteral("11 CLE IMPULSION"), QStringLiteral("12 ANTIMASQUE"),
        QStringLiteral("13 EDC BARRIERES"), QStringLiteral("14 DEFAUT SECT."),  QStringLiteral("15 INCENDIE"),
        QStringLiteral("16 TECHNIQUE"),     QStringLiteral("17 ENREGISTRE."),   QStringLiteral("18 EXCLUSION"),
        QStringLiteral("19 INUTILISEE"),
    };
    return names;
}

const QStringList &OutputFunctionNames()
{
    // Forty-three functions: "43 INUTILISEE", at position 42, goes as 0x3B. The texts must match
    // what the outputs editor stores, including truncations such as "19 DEF. ARMEMEM".
    static const QStringList names{
        QStringLiteral("01 ARRET"),        QStringLiteral("02 TEMPO E/S"),     QStringLiteral("03 TEMPO SORTIE"),
        QStringLiteral("04 TEMPO ENTREE"), QStringLiteral("05 MARCHE TOTALE"), QStringLiteral("06 MARCHE PART."),
        QStringLiteral("07 ALARME"),       QStringLiteral("08 MEM. ALARME"),   QStringLiteral("09 CONTROLE"),
        QStringLiteral("10 SIRENE EXT."),  QStringLiteral("11 SIRENE INT."),   QStringLiteral("12 TEST SIRENE"),
        QStringLiteral("13 M.CONTROLEUR"), QStringLiteral("14 A.CONTROLEUR"),  QStringLiteral("15 L.CONTROLEUR"),
        QStringLiteral("16 EXCLUSION"),    QStringLiteral("17 RAZ DETECT."),   QStringLiteral("18 HORL ARMEMEN"),
        QStringLiteral("19 DEF. ARMEMEM"), QStringLiteral("20 ALARM 24/24H"),  QStringLiteral("21 ECOUTE"),
        QStringLiteral("22 PANIQUE"),      QStringLiteral("23 AGRESSION"),     QStringLiteral("24 CODE S.CONTR"),
        QStringLiteral("25 INCENDIE"),     QStringLiteral("26 RAZ INCENDIE"),  QStringLiteral("27 PRE-INCENDIE"),
        QStringLiteral("28 CARILLON"),     QStringLiteral("29 ANTIMASQUE"),    QStringLiteral("30 EDC BARRIERE"),
        QStringLiteral("31 CODE VALIDE"),  QStringLiteral("32 TECHNIQUE"),     QStringLiteral("33 PRES. SECT."),
        QStringLiteral("34 DEFAUT RTC"),   QStringLiteral("35 DEFAUT GSM"),    QStringLiteral("36 ACCES DISTAN"),
        QStringLiteral("37 ENREGISTREM."), QStringLiteral("38 FAUX CODE"),     QStringLiteral("39 EXCLUSION AS"),
        QStringLiteral("40 AUTOSURVEIL."), QStringLiteral("41 ALIM. BASSE"),   QStringLiteral("42 DEF. SYSTEME"),
        QStringLiteral("43 INUTILISEE"),
    };
    return names;
}

QByteArray EncodeEntreeFrame(const SiteRowReader &row, const SendingSite &site)
{
    BlockPayload p(BlockStep::Entrees, row, kEntree);
    p.indexByKey(InputKeys().size());
    // The stored function text becomes its list position plus 0x11, for example "03 MIXTE" as
    // 0x13.
    p.item('f').listByte(QStringLiteral("FONCTION"), InputFunctionNames(), 0x11);
    p.item('d').text(QStringLiteral("DESCRIPTIF"));
    p.item('c').firstCharacter(QStringLiteral("CARIL"));
    p.item('e').firstCharacter(QStringLiteral("EXCL"));
    p.item('p').firstCharacter(QStringLiteral("PART"));
    // The main sector, then the surveillance zone.
    p.item('s').firstCharacter(QStringLiteral("SP")).number(QStringLiteral("ZS"));
    // The delay in seconds as four digits.
    p.item('r').zeroPad4(QStringLiteral("RET"));
    // One character per sector from the "S" series; the number follows the model's sector count.
    p.item('g').firstCharacters(QStringLiteral("S"), sectorsOf(site));
    // The wiring state goes as position plus 0x11, for example "EO" as 0x12.
    p.item('t').listByte(QStringLiteral("ETAT"), InputStateNames(), 0x11);
    return p.payload();
}

QByteArray EncodeSortieFrame(const SiteRowReader &row, const SendingSite &site)
{
    BlockPayload p(BlockStep::Sorties, row, kSortie);
    p.indexByKey(OutputKeys().size());
    p.item('f').listByte(QStringLiteral("FONCTION"), OutputFunctionNames(), 0x11);
    // "Asservie", "Mémorisée" or "Temporisée", by its first letter.
    p.item('m').firstCharacter(QStringLiteral("MODE"));
    p.item('t').delay(QStringLiteral("TEMP"));
    // Only the exact text "POS" gives 0x11; any other value, including an empty one, gives 0x10.
    p.item('p').byte(p.value(QStringLiteral("ETAT")) == u"POS" ? 0x11 : 0x10);
    p.item('s').firstCharacters(QStringLiteral("S"), sectorsOf(site));
    // The "C" series gives one choice per sector, counted the same way as the 's' item.
    p.item('c').choices(QStringLiteral("C"), sectorsOf(site));
    // The 7411 and 7412 take one more item.
    if (site.modelCode == 4)
        p.item('r').byte(0x10);
    return p.payload();
}
