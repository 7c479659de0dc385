/*
 * Holds the central's word vocabulary in two fixed tables, each built once on first use. In
 * MotTexts a word's position is its number; MotListTexts holds the word lists' items in
 * alphabetical order, with an empty item 0. Every conversion goes through the text:
 * MotNumberFromText looks a text up in MotTexts, and MotListIndexFromNumber takes a number's
 * MotText and looks that up in MotListTexts, so a list item is found only when both tables spell
 * the word the same way. Word 106 has a second, longer spelling, which VoiceWordText gives out and
 * MotNumberFromText takes back, while the tables and MotText keep the shorter form.
 */
#include "site/voice_words.h"

namespace {
// Word 106 as the centrals' documentation spells it, the form a site may
// hold from elsewhere.
const QString LongSpellingOf106 = QStringLiteral("Merci faire néc.");
// Bounds the numbers MotText accepts, 0 to 229. It equals the 230 entries of MotTexts,
// twenty-three lines of ten, so at() stays inside the table; adding or dropping a word means
// changing both.
constexpr int WordCount = 230;
} // namespace

// Ten words a line, numbered.
// clang-format off
const QStringList &MotTexts()
{
    // A function-local static, so the list is built once, on the first call, and C++ makes that
    // construction thread-safe; the returned reference stays valid for the whole run. Position is
    // number: word 106 sits here under its shorter spelling, 66 and 201 are both "Est", and 219
    // and 220 are both "Réservé".
    static const QStringList texts{
        // 0-9
        QStringLiteral("Zéro"), QStringLiteral("Un"), QStringLiteral("Deux"), QStringLiteral("Trois"), QStringLiteral("Quatre"), QStringLiteral("Cinq"), QStringLiteral("Six"), QStringLiteral("Sept"), QStringLiteral("Huit"), QStringLiteral("Neuf"),
        // 10-19
        QStringLiteral("Dix"), QStringLiteral("Onze"), QStringLiteral("Douze"), QStringLiteral("Treize"), QStringLiteral("Quatorze"), QStringLiteral("Quinze"), QStringLiteral("Seize"), QStringLiteral("Vingt"), QStringLiteral("Trente"), QStringLiteral("Quarante"),
        // 20-29
        QStringLiteral("Cinquante"), QStringLiteral("Soixante"), QStringLiteral("Cent"), QStringLiteral("Mille"), QStringLiteral("Et un"), QStringLiteral("Appartement"), QStringLiteral("Agression"), QStringLiteral("Alimentation"), QStringLiteral("Arrêt"), QStringLiteral("Ascenseur"),
        // 30-39
        QStringLiteral("Autoprotection"), QStringLiteral("Autosurveillance"), QStringLiteral("Batterie"), QStringLiteral("Congélateur"), QStringLiteral("En"), QStringLiteral("Fermé"), QStringLiteral("Froid"), QStringLiteral("Hall"), QStringLiteral("Incendie"), QStringLiteral("Marche"),
        // 40-49
        QStringLiteral("Ouvert"), QStringLiteral("Parking"), QStringLiteral("Périmétrique"), QStringLiteral("Piscine"), QStringLiteral("Porte"), QStringLiteral("Secteur"), QStringLiteral("Service"), QStringLiteral("Sortie"), QStringLiteral("Stock"), QStringLiteral("Technique"),
        // 50-59
        QStringLiteral("Température"), QStringLiteral("Urgence"), QStringLiteral("Vol"), QStringLiteral("Volumétrique"), QStringLiteral("Zone"), QStringLiteral("Abonné"), QStringLiteral("Banque"), QStringLiteral("Boutique"), QStringLiteral("Campagne"), QStringLiteral("Magasin"),
        // 60-69
        QStringLiteral("Maison"), QStringLiteral("Rue"), QStringLiteral("Voie"), QStringLiteral("Voisin"), QStringLiteral("Degré"), QStringLiteral("Bonne"), QStringLiteral("Est"), QStringLiteral("Chiffre"), QStringLiteral("Confirmez"), QStringLiteral("Cours"),
        // 70-79
        QStringLiteral("Heure"), QStringLiteral("Mémoire"), QStringLiteral("Erreur"), QStringLiteral("Etat"), QStringLiteral("Message"), QStringLiteral("Faîtes"), QStringLiteral("Formulez"), QStringLiteral("Impossible"), QStringLiteral("Mesure"), QStringLiteral("Micro"),
        // 80-89
        QStringLiteral("Intervenir"), QStringLiteral("Minute"), QStringLiteral("Modification"), QStringLiteral("Normal"), QStringLiteral("Nouveau"), QStringLiteral("Présente"), QStringLiteral("Par"), QStringLiteral("Rappelez"), QStringLiteral("Refuser"), QStringLiteral("Répétez"),
        // 90-99
        QStringLiteral("Sélection"), QStringLiteral("Parlez"), QStringLiteral("Patientez"), QStringLiteral("Système"), QStringLiteral("Protéger"), QStringLiteral("Terminer"), QStringLiteral("Repos"), QStringLiteral("Vide"), QStringLiteral("Il"), QStringLiteral("Etoile"),
        // 100-109
        QStringLiteral("Dièse"), QStringLiteral("Attention"), QStringLiteral("Ici"), QStringLiteral("Je répète"), QStringLiteral("BRUSKAN"), QStringLiteral("Alarme"), QStringLiteral("Mrci faire néc."), QStringLiteral("Au revoir"), QStringLiteral("Acquit"), QStringLiteral("Pour"),
        // 110-119
        QStringLiteral("Composez"), QStringLiteral("Acquitter"), QStringLiteral("Ecouter"), QStringLiteral("Dialogue"), QStringLiteral("Reçu"), QStringLiteral("Bonjour"), QStringLiteral("S'il vous plaît"), QStringLiteral("Après le bip"), QStringLiteral("Veuillez"), QStringLiteral("Recommencer"),
        // 120-129
        QStringLiteral("Votre"), QStringLiteral("Code"), QStringLiteral("Commande"), QStringLiteral("Changement"), QStringLiteral("Fait"), QStringLiteral("Le"), QStringLiteral("La"), QStringLiteral("Annuler"), QStringLiteral("Appel"), QStringLiteral("Archive"),
        // 130-139
        QStringLiteral("Arrière"), QStringLiteral("Arrosage"), QStringLiteral("Assistance"), QStringLiteral("Atelier"), QStringLiteral("Barrière"), QStringLiteral("Bâtiment"), QStringLiteral("Bris de glace"), QStringLiteral("Bungalow"), QStringLiteral("Bureau"), QStringLiteral("Cave"),
        // 140-149
        QStringLiteral("Chambre"), QStringLiteral("Chantier"), QStringLiteral("Chauffage"), QStringLiteral("Choc"), QStringLiteral("Climatisation"), QStringLiteral("Coffre-fort"), QStringLiteral("Contact"), QStringLiteral("Couloir"), QStringLiteral("Cuisine"), QStringLiteral("Cuve"),
        // 150-159
        QStringLiteral("Défaut"), QStringLiteral("Démarrage"), QStringLiteral("Dernière"), QStringLiteral("Direction"), QStringLiteral("Entrepôt"), QStringLiteral("Eau"), QStringLiteral("Eclairage"), QStringLiteral("Effraction"), QStringLiteral("Entrée"), QStringLiteral("Etage"),
        // 160-169
        QStringLiteral("Extérieur"), QStringLiteral("Fenêtre"), QStringLiteral("Fumée"), QStringLiteral("Galerie"), QStringLiteral("Garage"), QStringLiteral("Gaz"), QStringLiteral("Informatique"), QStringLiteral("Inondation"), QStringLiteral("Intérieur"), QStringLiteral("Intrusion"),
        // 170-179
        QStringLiteral("Issue"), QStringLiteral("Laboratoire"), QStringLiteral("Local"), QStringLiteral("Malaise"), QStringLiteral("Maxi"), QStringLiteral("Médicale"), QStringLiteral("Minimum"), QStringLiteral("Niveau"), QStringLiteral("Numéro"), QStringLiteral("Onduleur"),
        // 180-189
        QStringLiteral("Relais"), QStringLiteral("Résidence"), QStringLiteral("Rez-de-chaussée"), QStringLiteral("Rideau"), QStringLiteral("Salle à manger"), QStringLiteral("Salle de bain"), QStringLiteral("Salon"), QStringLiteral("Secours"), QStringLiteral("Sous-sol"), QStringLiteral("Sprinkler"),
        // 190-199
        QStringLiteral("Téléphone"), QStringLiteral("Test"), QStringLiteral("Usine"), QStringLiteral("Villa"), QStringLiteral("Volet"), QStringLiteral("Antenne"), QStringLiteral("Anti-masque"), QStringLiteral("Centrale"), QStringLiteral("Sarbonel"), QStringLiteral("Ejection"),
        // 200-209
        QStringLiteral("Energie"), QStringLiteral("Est"), QStringLiteral("Groupe"), QStringLiteral("GSM"), QStringLiteral("Varnelis"), QStringLiteral("Infra-rouge"), QStringLiteral("Lucarne"), QStringLiteral("Maintenance"), QStringLiteral("Sévrina"), QStringLiteral("Nord"),
        // 210-219
        QStringLiteral("Ouest"), QStringLiteral("Panique"), QStringLiteral("Radar"), QStringLiteral("Radio"), QStringLiteral("Réseau"), QStringLiteral("Sous-contrainte"), QStringLiteral("Sud"), QStringLiteral("Tableau"), QStringLiteral("Transmetteur"), QStringLiteral("Réservé"),
        // 220-229
        QStringLiteral("Réservé"), QStringLiteral("Enregistrement 1"), QStringLiteral("Enregistrement 2"), QStringLiteral("Enregistrement 3"), QStringLiteral("Enregistrement 4"), QStringLiteral("Enregistrement 5"), QStringLiteral("Enregistrement 6"), QStringLiteral("Enregistrement 7"), QStringLiteral("Enregistrement 8"), QStringLiteral("Enregistrement 9"),
    };
    return texts;
}

const QStringList &MotListTexts()
{
    // Items follow the order the word lists show, so an item index is not a word number: item 230
    // is "Zone", which is word 54. Item 0 is an empty string so a list can show no word; the
    // lookups below start at item 1 to skip it.
    static const QStringList items{
        QString(),
        // 1-10
        QStringLiteral("Abonné"), QStringLiteral("Acquit"), QStringLiteral("Acquitter"), QStringLiteral("Agression"), QStringLiteral("Alarme"), QStringLiteral("Alimentation"), QStringLiteral("Annuler"), QStringLiteral("Antenne"), QStringLiteral("Anti-masque"), QStringLiteral("Appartement"),
        // 11-20
        QStringLiteral("Appel"), QStringLiteral("Après le bip"), QStringLiteral("Archive"), QStringLiteral("Arrêt"), QStringLiteral("Arrière"), QStringLiteral("Arrosage"), QStringLiteral("Ascenseur"), QStringLiteral("Assistance"), QStringLiteral("Atelier"), QStringLiteral("Attention"),
        // 21-30
        QStringLiteral("Au revoir"), QStringLiteral("Autoprotection"), QStringLiteral("Autosurveillance"), QStringLiteral("Banque"), QStringLiteral("Barrière"), QStringLiteral("Bâtiment"), QStringLiteral("Batterie"), QStringLiteral("Bonjour"), QStringLiteral("Bonne"), QStringLiteral("Boutique"),
        // 31-40
        QStringLiteral("Bris de glace"), QStringLiteral("Bungalow"), QStringLiteral("Bureau"), QStringLiteral("Campagne"), QStringLiteral("Cave"), QStringLiteral("Cent"), QStringLiteral("Centrale"), QStringLiteral("Chambre"), QStringLiteral("Changement"), QStringLiteral("Chantier"),
        // 41-50
        QStringLiteral("Chauffage"), QStringLiteral("Chiffre"), QStringLiteral("Choc"), QStringLiteral("Cinq"), QStringLiteral("Cinquante"), QStringLiteral("Climatisation"), QStringLiteral("Code"), QStringLiteral("Coffre-fort"), QStringLiteral("Commande"), QStringLiteral("Composez"),
        // 51-60
        QStringLiteral("Confirmez"), QStringLiteral("Congélateur"), QStringLiteral("Contact"), QStringLiteral("Couloir"), QStringLiteral("Cours"), QStringLiteral("Cuisine"), QStringLiteral("Cuve"), QStringLiteral("Défaut"), QStringLiteral("Degré"), QStringLiteral("Démarrage"),
        // 61-70
        QStringLiteral("Dernière"), QStringLiteral("Deux"), QStringLiteral("ZEPHORT"), QStringLiteral("Dialogue"), QStringLiteral("Sarbonel"), QStringLiteral("Dièse"), QStringLiteral("Direction"), QStringLiteral("Dix"), QStringLiteral("Douze"), QStringLiteral("Eau"),
        // 71-80
        QStringLiteral("Eclairage"), QStringLiteral("Ecouter"), QStringLiteral("Effraction"), QStringLiteral("Ejection"), QStringLiteral("En"), QStringLiteral("Energie"), QStringLiteral("Enregistrement 1"), QStringLiteral("Enregistrement 2"), QStringLiteral("Enregistrement 3"), QStringLiteral("Enregistrement 4"),
        // 81-90
        QStringLiteral("Enregistrement 5"), QStringLiteral("Enregistrement 6"), QStringLiteral("Enregistrement 7"), QStringLiteral("Enregistrement 8"), QStringLiteral("Enregistrement 9"), QStringLiteral("Entrée"), QStringLiteral("Entrepôt"), QStringLiteral("Erreur"), QStringLiteral("Est"), QStringLiteral("Est"),
        // 91-100
        QStringLiteral("Et un"), QStringLiteral("Etage"), QStringLiteral("Etat"), QStringLiteral("Etoile"), QStringLiteral("Extérieur"), QStringLiteral("Fait"), QStringLiteral("Faîtes"), QStringLiteral("Fenêtre"), QStringLiteral("Fermé"), QStringLiteral("Formulez"),
        // 101-110
        QStringLiteral("Froid"), QStringLiteral("Fumée"), QStringLiteral("Galerie"), QStringLiteral("Garage"), QStringLiteral("Gaz"), QStringLiteral("Groupe"), QStringLiteral("GSM"), QStringLiteral("Hall"), QStringLiteral("Varnelis"), QStringLiteral("Heure"),
        // 111-120
        QStringLiteral("Huit"), QStringLiteral("Ici"), QStringLiteral("Il"), QStringLiteral("Impossible"), QStringLiteral("Incendie"), QStringLiteral("Informatique"), QStringLiteral("Infra-rouge"), QStringLiteral("Inondation"), QStringLiteral("Intérieur"), QStringLiteral("Intervenir"),
        // 121-130
        QStringLiteral("Intrusion"), QStringLiteral("Issue"), QStringLiteral("Je répète"), QStringLiteral("La"), QStringLiteral("Laboratoire"), QStringLiteral("Le"), QStringLiteral("Local"), QStringLiteral("Lucarne"), QStringLiteral("Magasin"), QStringLiteral("Maintenance"),
        // 131-140
        QStringLiteral("Maison"), QStringLiteral("Malaise"), QStringLiteral("Marche"), QStringLiteral("Maxi"), QStringLiteral("Médicale"), QStringLiteral("Sévrina"), QStringLiteral("Mémoire"), QStringLiteral("Message"), QStringLiteral("Mesure"), QStringLiteral("Micro"),
        // 141-150
        QStringLiteral("Mille"), QStringLiteral("Minimum"), QStringLiteral("Minute"), QStringLiteral("Modification"), QStringLiteral("Mrci faire néc."), QStringLiteral("Neuf"), QStringLiteral("Niveau"), QStringLiteral("Nord"), QStringLiteral("Normal"), QStringLiteral("Nouveau"),
        // 151-160
        QStringLiteral("Numéro"), QStringLiteral("Onduleur"), QStringLiteral("Onze"), QStringLiteral("Ouest"), QStringLiteral("Ouvert"), QStringLiteral("Panique"), QStringLiteral("Par"), QStringLiteral("Parking"), QStringLiteral("Parlez"), QStringLiteral("Patientez"),
        // 161-170
        QStringLiteral("Périmétrique"), QStringLiteral("Piscine"), QStringLiteral("Porte"), QStringLiteral("Pour"), QStringLiteral("Présente"), QStringLiteral("Protéger"), QStringLiteral("Quarante"), QStringLiteral("Quatorze"), QStringLiteral("Quatre"), QStringLiteral("Quinze"),
        // 171-180
        QStringLiteral("Radar"), QStringLiteral("Radio"), QStringLiteral("Rappelez"), QStringLiteral("Recommencer"), QStringLiteral("Reçu"), QStringLiteral("Refuser"), QStringLiteral("Relais"), QStringLiteral("Répétez"), QStringLiteral("Repos"), QStringLiteral("Réseau"),
        // 181-190
        QStringLiteral("Réservé"), QStringLiteral("Réservé"), QStringLiteral("Résidence"), QStringLiteral("Rez-de-chaussée"), QStringLiteral("Rideau"), QStringLiteral("Rue"), QStringLiteral("S'il vous plaît"), QStringLiteral("Salle à manger"), QStringLiteral("Salle de bain"), QStringLiteral("Salon"),
        // 191-200
        QStringLiteral("Secours"), QStringLiteral("Secteur"), QStringLiteral("Seize"), QStringLiteral("Sélection"), QStringLiteral("Sept"), QStringLiteral("Service"), QStringLiteral("Six"), QStringLiteral("Soixante"), QStringLiteral("Sortie"), QStringLiteral("Sous-contrainte"),
        // 201-210
        QStringLiteral("Sous-sol"), QStringLiteral("Sprinkler"), QStringLiteral("Stock"), QStringLiteral("Sud"), QStringLiteral("Système"), QStringLiteral("Tableau"), QStringLiteral("Technique"), QStringLiteral("Téléphone"), QStringLiteral("Température"), QStringLiteral("Terminer"),
        // 211-220
        QStringLiteral("Test"), QStringLiteral("Transmetteur"), QStringLiteral("Treize"), QStringLiteral("Trente"), QStringLiteral("Trois"), QStringLiteral("Un"), QStringLiteral("Urgence"), QStringLiteral("Usine"), QStringLiteral("Veuillez"), QStringLiteral("Vide"),
        // 221-230
        QStringLiteral("Villa"), QStringLiteral("Vingt"), QStringLiteral("Voie"), QStringLiteral("Voisin"), QStringLiteral("Vol"), QStringLiteral("Volet"), QStringLiteral("Volumétrique"), QStringLiteral("Votre"), QStringLiteral("Zéro"), QStringLiteral("Zone"),
    };
    return items;
}
// clang-format on

std::optional<int> MotNumberFromText(const QString &text)
{
    // QStringList::indexOf compares exactly, case and accents included, and returns the first
    // match, so a text two numbers share resolves to the lower one: "Est" gives 66, never 201, and
    // "Réservé" gives 219, never 220. "Zone" gives 54, "zone" nothing.
    const qsizetype number = MotTexts().indexOf(text);
    // A position found in the 230-entry table always fits in int.
    if (number >= 0)
        return int(number);
    // Reached only when the table holds no such text. The longer spelling of 106 is not in
    // MotTexts, so without this test a text written by VoiceWordText would not read back as a
    // number.
    if (text == LongSpellingOf106)
        return 106;
    // No fallback number; the caller gets nothing and must refuse the text.
    return std::nullopt;
}

// Places a stored word number in a word list, e.g. number 0 gives "Zéro" and item 229.
std::optional<int> MotListIndexFromNumber(int number)
{
    // Goes through the text because the alphabetical list carries no numbers; a number outside
    // 0-229 stops here.
    const std::optional<QString> text = MotText(number);
    if (!text)
        return std::nullopt;
    // The search starts at item 1, so the empty item 0 is never returned. Numbers with the same
    // text land on the same item: 66 and 201 both give item 89, 219 and 220 both give 181, so
    // items 90 and 182 are never produced. Word 104 has no item with its text and gets -1; word
    // 106 finds item 145 because both tables hold its shorter spelling.
    const qsizetype item = MotListTexts().indexOf(*text, 1);
    // indexOf gives -1 for no match; mapping that to nothing keeps every returned item at 1 or
    // more.
    return item > 0 ? std::optional<int>(int(item)) : std::nullopt;
}

// Returns the table's own text, so for 106 the shorter spelling; VoiceWordText is the one that
// gives the longer form.
std::optional<QString> MotText(int number)
{
    // Checked before at(), which requires a valid index: 229 is the last number taken, 230 the
    // first refused.
    if (number < 0 || number >= WordCount)
        return std::nullopt;
    return MotTexts().at(number);
}

// Numbers outside 0-229 fall through to MotText and give nothing; 106 is inside the range, so
// testing it first skips no bound.
std::optional<QString> VoiceWordText(int number)
{
    // Only 106 differs from MotText. Its longer text reads back to 106 through MotNumberFromText's
    // second test, so writing and then reading a configuration keeps the number.
    if (number == 106)
        return LongSpellingOf106;
    return MotText(number);
}
