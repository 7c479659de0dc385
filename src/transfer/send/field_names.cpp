/*
 * Maps a table file, a column and optionally a record name to the editor field that shows it
 * (page, group, caption), and maps a few number columns to their editor's range. Lookups go
 * through FindEntry, which matches a column either whole or as a member of a numbered series
 * written with '#' in the table, and prefers the entry tied to the given record over a general
 * one. FindEditorField then puts the series number into the caption. EditorFieldCaption and
 * EditorFieldName turn the result into readable text, falling back to the raw column name.
 * IpDestinationName yields the record names that the DEST_IP.DBF entries are tied to.
 */
#include "transfer/send/field_names.h"

#include "site/table_catalogue.h"

namespace {

// One row of the lookup table. file and column are compared whole and with case against the
// arguments; an entry whose column ends with '#' stands for every column made of that prefix and a
// positive number.
struct FieldEntry {
    const char *file;
    const char *column; // a series ends with '#' in place of its number
    EditorField field;
    // The record the entry names, for a table whose rows the editor shows
    // under captions of their own (the network's two IP destinations);
    // nullptr for every record.
    const char *record = nullptr;
};

// A field with no page, for editors shown on a single page, so EditorFieldCaption joins only the
// group and caption. An omitted caption gives an empty string, which the caption text skips.
EditorField On(const char *group, const char *caption = "")
{
    return {{}, QString::fromUtf8(group), QString::fromUtf8(caption)};
}

// A field on a named page of the editor. The group may be empty, as for DEST.DBF PROTOCOLE, which
// reads "page Destinataires, Protocole".
EditorField OnPage(const char *page, const char *group, const char *caption = "")
{
    return {QString::fromUtf8(page), QString::fromUtf8(group), QString::fromUtf8(caption)};
}

// The rows of DEST_IP.DBF as the send and the read name them.
const char *const DestIp1 = "Destination IP 1";
// Records are matched by exact text, so these two names must equal what IpDestinationName gives
// for rows 0 and 1.
const char *const DestIp2 = "Destination IP 2";

// The columns named by their editors' captions; any other by its own name.
const QList<FieldEntry> &Entries()
{
    // Only the DEST_IP.DBF columns appear twice, once per record. A series entry's caption either
    // holds "%1" for the number, so ENTREE.DBF S3 shows as "S3", or gets " du pas N" appended, so
    // FAMILLE.DBF J2 shows as "Restrictions horaires, Jours. du pas 2". Captions need not be
    // unique: SARBONEL.DBF TC_DUR_J and TC_DUR_H both show "Test cyclique GSM, Durée".
    static const QList<FieldEntry> entries{
        {"SECTEUR.DBF", "NOM", On("Nom")},
        {"SECTEUR.DBF", "VAL_SECT", On("Valide Secteur")},
        {"SECTEUR.DBF", "TEMPO_ENT", On("Temporisation de 1..240s", "Entrée")},
        {"SECTEUR.DBF", "TEMPO_SORT", On("Temporisation de 1..240s", "Sortie")},
        {"SECTEUR.DBF", "C#", On("Condition par Secteur", "C%1")},
        {"ENTREE.DBF", "FONCTION", On("Fonctions")},
        {"ENTREE.DBF", "DESCRIPTIF", On("Descriptif")},
        {"ENTREE.DBF", "ETAT", On("Etat de l'entrée")},
        {"ENTREE.DBF", "RET", On("Retard")},
        {"ENTREE.DBF", "ZS", On("Zone surveillance")},
        {"ENTREE.DBF", "SP", On("Secteur principal")},
        {"ENTREE.DBF", "CARIL", On("Carillon")},
        {"ENTREE.DBF", "EXCL", On("Exclusion")},
        {"ENTREE.DBF", "PART", On("Partielle")},
        {"ENTREE.DBF", "ZV", On("Zone vidéo")},
        {"ENTREE.DBF", "S#", On("", "S%1")},
        {"SORTIE.DBF", "FONCTION", On("Fonctions")},
        {"SORTIE.DBF", "MODE", On("Modes")},
        {"SORTIE.DBF", "TEMP", On("Modes", "Temporisée")},
        {"SORTIE.DBF", "ETAT", On("Etat sortie")},
        {"SORTIE.DBF", "S#", On("Secteur", "S%1")},
        {"SORTIE.DBF", "C#", On("Condition par Secteur", "C%1")},
        {"CLAVIER.DBF", "BUZZER", On("Buzzer")},
        {"CLAVIER.DBF", "ECLAIRAGE", On("Eclairage")},
        {"CLAVIER.DBF", "AFFICH", On("Aff. Secteurs")},
        {"CLAVIER.DBF", "S#", On("Secteurs", "S%1")},
        {"PARAMETR.DBF", "TP_EDF", On("Tempo. défaut secteur")},
        {"PARAMETR.DBF", "BANNIERE", On("Libellé bannière")},
        {"CODE_20.DBF", "CODE", On("Code")},
        {"CODE_20.DBF", "NOM", On("Nom")},
        {"CODE_20.DBF", "CONT", On("Contrainte")},
        {"CODE_20.DBF", "DROIT", On("Droits modifications")},
        {"CODE_20.DBF", "FAMILLE", On("Famille")},
        {"CODE_100.DBF", "CODE", On("Code")},
        {"CODE_100.DBF", "NOM", On("Nom")},
        {"CODE_100.DBF", "CONT", On("Contrainte")},
        {"CODE_100.DBF", "DROIT", On("Droits modifications")},
        {"CODE_100.DBF", "FAMILLE", On("Famille")},
        {"FAMILLE.DBF", "NOM", On("Nom")},
        {"FAMILLE.DBF", "DROIT", On("Droits")},
        {"FAMILLE.DBF", "REST_MES", On("Restriction M.E.S")},
        {"FAMILLE.DBF", "CHOIX_SECT", On("Choix des Secteurs")},
        {"FAMILLE.DBF", "S#", On("Secteurs", "S%1")},
        {"FAMILLE.DBF", "VAL_HORL", On("Restriction horaires")},
        {"FAMILLE.DBF", "J#", On("Restrictions horaires", "Jours.")},
        {"FAMILLE.DBF", "E#", On("Restrictions horaires", "Validation.")},
        {"FAMILLE.DBF", "H#", On("Restrictions horaires", "Heure.")},
        {"MESAUTO.DBF", "VAL_HOR", On("Valide horloge")},
        {"MESAUTO.DBF", "MES_FORC", On("Armement forçé")},
        {"MESAUTO.DBF", "PREAVIS", On("Préavis armement")},
        {"MESAUTO.DBF", "DIFFERE", On("Armement différé")},
        {"MESAUTO.DBF", "J#", On("Cycles horaires", "Jours.")},
        {"MESAUTO.DBF", "E#", On("Cycles horaires", "Actions.")},
        {"MESAUTO.DBF", "H#", On("Cycles horaires", "Heure.")},
        {"HORLOGE.DBF", "VAL_HOR", On("Valide horloge")},
        {"HORLOGE.DBF", "J#", On("Cycles horaires", "Jours.")},
        {"HORLOGE.DBF", "E#", On("Cycles horaires", "Actions.")},
        {"HORLOGE.DBF", "H#", On("Cycles horaires", "Heure.")},
        {"BADG_20.DBF", "BADGE", On("Numéro badge")},
        {"BADG_20.DBF", "NOM", On("Nom")},
        {"BADG_20.DBF", "EXPIRE", On("Expire le")},
        {"BADG_20.DBF", "FAMILLE", On("Famille")},
        {"BADG_100.DBF", "BADGE", On("Numéro badge")},
        {"BADG_100.DBF", "NOM", On("Nom")},
        {"BADG_100.DBF", "EXPIRE", On("Expire le")},
        {"BADG_100.DBF", "FAMILLE", On("Famille")},
        {"PROX.DBF", "RELAIS", On("Contact de porte", "Tempo. relais ouverture")},
        {"PROX.DBF", "CP_RET", On("Contact de porte", "Autorisation passage")},
        {"PROX.DBF", "CP_AL", On("Contact de porte", "Alarme porte ouverte")},
        {"PROX.DBF", "BUZ_AL", On("Contact de porte", "Buzzer porte ouverte")},
        {"PROX.DBF", "FORCE", On("Contact de porte", "Porte forcée")},
        {"PROX.DBF", "LIBRE", On("Accés libre")},
        {"PROX.DBF", "SECOURS", On("Centrale déconnectée")},
        {"PROX.DBF", "LG", On("Longueur N° badge")},
        {"PROX.DBF", "BADGE", On("N° badge mémorisé")},
        {"PROX.DBF", "SAS", On("SAS")},
        {"PROX.DBF", "S#", On("Secteurs", "S%1")},
        {"IMPRIME.DBF", "VALIDE", On("Valide")},
        {"IMPRIME.DBF", "BUZZER", On("Buzzer")},
        {"IMPRIME.DBF", "INTERLIG", On("Interligne")},
        {"IMPRIME.DBF", "FORMAT", On("Format")},
        {"BELCRONE.DBF", "VALIDE", On("Validation")},
        {"BELCRONE.DBF", "NUM_CLIENT", On("Code client")},
        {"BELCRONE.DBF", "ALARME", On("Transmission événements", "Alarme Totale")},
        {"BELCRONE.DBF", "INCENDIE", On("Transmission événements", "Incendie")},
        {"BELCRONE.DBF", "ASSISTANCE", On("Transmission événements", "Assistance")},
        {"BELCRONE.DBF", "BATTERIE", On("Transmission événements", "Batterie basse")},
        {"BELCRONE.DBF", "ELECTRIQUE", On("Transmission événements", "Electrique")},
        {"BELCRONE.DBF", "AUTOSURV", On("Transmission événements", "Autosurveillance")},
        {"BELCRONE.DBF", "DEF_RTC", On("Transmission événements", "Défaut RTC")},
        {"BELCRONE.DBF", "MA_TOTAL", On("Transmission événements", "M/A total")},
        {"BELCRONE.DBF", "MA_PARTIEL", On("Transmission événements", "Marche partielle")},
        {"BELCRONE.DBF", "EXCLUSION", On("Transmission événements", "Exclusion")},
        {"BELCRONE.DBF", "ACCES_INST", On("Transmission événements", "Accés installateur")},
        {"BELCRONE.DBF", "ACCES_DIST", On("Transmission événements", "Accés distant")},
        {"SARBONEL.DBF", "NUM_LG", On("Format numéro téléphone RTC", "Longueur numéro")},
        {"SARBONEL.DBF", "NUM_PREF", On("Format numéro téléphone RTC", "Suppression préfixe")},
        {"SARBONEL.DBF", "NUM_TEL", On("Numéro téléphone GSM", "N° tél.")},
        {"SARBONEL.DBF", "NUM_INCOR", On("Numéro incorrect RTC")},
        {"SARBONEL.DBF", "NUM_SUBST", On("Numéro substitution RTC")},
        {"SARBONEL.DBF", "SECOURS", On("Secours RTC par GSM")},
        {"SARBONEL.DBF", "RET_GSM", On("Retard défaut GSM")},
        {"SARBONEL.DBF", "TC_CHXJH", On("Test cyclique GSM", "Choix Durée")},
        {"SARBONEL.DBF", "TC_DUR_J", On("Test cyclique GSM", "Durée")},
        {"SARBONEL.DBF", "TC_DUR_H", On("Test cyclique GSM", "Durée")},
        {"SARBONEL.DBF", "TC_DEBUT", On("Test cyclique GSM", "Heure début")},
        {"SARBONEL.DBF", "TC_ASS", On("Test cyclique GSM", "Asservi M/A total")},
        {"DEST.DBF", "PROTOCOLE", OnPage("Destinataires", "", "Protocole")},
        {"DEST.DBF", "NU_CLIENT", OnPage("Destinataires", "", "Code client")},
        {"DEST.DBF", "RESEAU", OnPage("Destinataires", "", "Réseau")},
        {"DEST.DBF", "TELEPHONE", OnPage("Destinataires", "", "Téléphone")},
        {"DEST.DBF", "FIN_EV", OnPage("Destinataires", "Fin événement")},
        {"DEST.DBF", "ECOUTE", OnPage("Destinataires", "Ecoute")},
        {"COD_ENT.DBF", "ENT", OnPage("Destinataires", "Codes centrale et points détection", "Ent")},
        {"GENER.DBF", "ACQUIT", OnPage("Généraux", "Mode Acquit")},
        {"GENER.DBF", "REP_SON", OnPage("Généraux", "Réponse transmetteur", "Nb. Sonnerie")},
        {"GENER.DBF", "REP_ASS#", OnPage("Généraux", "Réponse transmetteur", "Conditions par Secteur %1")},
        {"GENER.DBF", "EV_ASS#", OnPage("Généraux", "Transmission Evénements", "Conditions par Secteur %1")},
        {"GENER.DBF", "MA_ASS#", OnPage("Généraux", "Transmission M/A", "Conditions par Secteur %1")},
        {"GENER.DBF", "TG", OnPage("Généraux", "Télégestion")},
        {"GENER.DBF", "PG", OnPage("Généraux", "Paramétrage")},
        {"GENER.DBF", "REP_2AP", OnPage("Généraux", "Réponse transmetteur", "Au 2eme Appel")},
        {"GENER.DBF", "REAPPEL", OnPage("Généraux", "Accés Distant", "Numéro Réappel")},
        {"GENER.DBF", "PREFIXE", OnPage("Généraux", "Préfixe Autocom")},
        {"GENER.DBF", "RET_RTC", OnPage("Généraux", "Retard RTC")},
        {"GENER.DBF", "TC_CHXJH", OnPage("Généraux", "Test cyclique RTC", "Choix Durée")},
        {"GENER.DBF", "TC_DUR_J", OnPage("Généraux", "Test cyclique RTC", "Durée")},
        {"GENER.DBF", "TC_DUR_H", OnPage("Généraux", "Test cyclique RTC", "Durée")},
        {"GENER.DBF", "TC_DEBUT", OnPage("Généraux", "Test cyclique RTC", "Heure début")},
        {"GENER1.DBF", "TC_ASS", OnPage("Généraux", "Test cyclique RTC", "Asservi M/A total")},
        {"GENER1.DBF", "PRF_DIST", OnPage("Généraux", "Accés Distant", "Ajouter préfixe pour appeler")},
        {"RESEAU.DBF", "DHCP", OnPage("Réseaux", "Général")},
        {"RESEAU.DBF", "ADRESSE_IP", OnPage("Réseaux", "Général", "Adresse IP")},
        {"RESEAU.DBF", "MASQUE_IP", OnPage("Réseaux", "Général", "Masque de sous-réseau")},
        {"RESEAU.DBF", "PASSERELLE", OnPage("Réseaux", "Général", "Passerelle par défaut")},
        {"RESEAU.DBF", "DNS", OnPage("Réseaux", "Général", "Serveur DNS préféré")},
        {"RESEAU.DBF", "PORT_IP", OnPage("Réseaux", "Connexion paramétrage LAN/WAN", "Port de connexion")},
        {"RESEAU.DBF", "PORT_GPRS", OnPage("Réseaux", "Connexion paramétrage GPRS", "Port de connexion")},
        {"RESEAU.DBF", "APN_GPRS", OnPage("Réseaux", "Connexion paramétrage GPRS", "Point d'accès APN")},
        {"RESEAU.DBF", "GESTION_IP", OnPage("Sécurité & Wi-Fi", "Gestion défauts réseaux LAN/WAN GPRS")},
        {"RESEAU.DBF", "FIREWALL",
         OnPage("Sécurité & Wi-Fi", "Connexion entrante LAN/WAN GPRS", "Autoriser une seule adresse IP")},
        {"RESEAU.DBF", "PARAMETRAG",
         OnPage("Sécurité & Wi-Fi", "Connexion entrante LAN/WAN GPRS", "Paramétrage uniquement en maintenance")},
        {"RESEAU.DBF", "RES_WIFI",
         OnPage("Sécurité & Wi-Fi", "Réseau sans fil (Wi-Fi 802.11b/g)", "Nom du réseau sans fil")},
        {"RESEAU.DBF", "CLE_WIFI",
         OnPage("Sécurité & Wi-Fi", "Réseau sans fil (Wi-Fi 802.11b/g)", "Clé de sécurisé WPA")},
        {"RESEAU.DBF", "MODE_WIFI",
         OnPage("Sécurité & Wi-Fi", "Réseau sans fil (Wi-Fi 802.11b/g)",
                "Mode de connexion (Point à point ou Infrastructure)")},
        {"RESEAU.DBF", "ENCRYPT", OnPage("Sécurité & Wi-Fi", "Encryptage des paramétres centrale en LAN/WAN")},
        {"RESEAU.DBF", "OBJET_MAIL", OnPage("Emails / SMS", "Identifiant, Evénements", "Objet du message")},
        {"RESEAU.DBF", "UTIL_SMS", OnPage("Emails / SMS", "Identifiant, Evénements", "Identifiant expéditeur")},
        {"RESEAU.DBF", "SERV_MAIL", OnPage("Emails / SMS", "Messagerie Email, réseau LAN/WAN", "Service mail")},
        {"RESEAU.DBF", "UTIL_MAIL", OnPage("Emails / SMS", "Messagerie Email, réseau LAN/WAN", "Utilisateur")},
        {"RESEAU.DBF", "PASS_MAIL", OnPage("Emails / SMS", "Messagerie Email, réseau LAN/WAN", "Mot de passe")},
        {"RESEAU.DBF", "DEST1_MAIL",
         OnPage("Emails / SMS", "Messagerie Email, réseau LAN/WAN", "Email destinataire 1")},
        {"RESEAU.DBF", "DEST2_MAIL",
         OnPage("Emails / SMS", "Messagerie Email, réseau LAN/WAN", "Email destinataire 2")},
        {"RESEAU.DBF", "DEST1_SMS", OnPage("Emails / SMS", "Messagerie SMS, réseau GSM", "Téléphone dest. 1")},
        {"RESEAU.DBF", "DEST2_SMS", OnPage("Emails / SMS", "Messagerie SMS, réseau GSM", "Téléphone dest. 2")},
        {"CANAL_IP.DBF", "DEST_1", OnPage("Emails / SMS", "Identifiant, Evénements", "Dest. 1")},
        {"CANAL_IP.DBF", "DEST_2", OnPage("Emails / SMS", "Identifiant, Evénements", "Dest. 2")},
        {"RESEAU.DBF", "DDNS", OnPage("Portail quilor", "Service adresses IP dynamiques", "Fournisseur de service")},
        {"RESEAU.DBF", "NOM_DDNS", OnPage("Portail quilor", "Service adresses IP dynamiques", "Nom d'hôte ou de site")},
        {"RESEAU.DBF", "UTIL_DDNS", OnPage("Portail quilor", "Service adresses IP dynamiques", "Nom d'utilisateur")},
        {"RESEAU.DBF", "PASS_DDNS", OnPage("Portail quilor", "Service adresses IP dynamiques", "Mot de passe")},
        {"RESEAU.DBF", "MAJ_TIME",
         OnPage("Portail quilor", "Service adresses IP dynamiques",
                "Autoriser mise à l'heure de la centrale toutes les 10 minutes environ.")},
        // The two rows of DEST_IP.DBF: IP destinations 1 and 2, each with
        // the link test of one network and a part of the monitoring.
        {"DEST_IP.DBF", "MODE_TLS", OnPage("Destinataires", "Destinataire 1", "Mode de transmission"), DestIp1},
        {"DEST_IP.DBF", "MODE_TLS", OnPage("Destinataires", "Destinataire 2", "Mode de transmission"), DestIp2},
        {"DEST_IP.DBF", "ADR_IP_TLS", OnPage("Destinataires", "Destinataire 1", "Adresse IP ou nom de domaine"),
         DestIp1},
        {"DEST_IP.DBF", "ADR_IP_TLS", OnPage("Destinataires", "Destinataire 2", "Adresse IP ou nom de domaine"),
         DestIp2},
        {"DEST_IP.DBF", "PORT_TLS", OnPage("Destinataires", "Destinataire 1", "Port de connexion"), DestIp1},
        {"DEST_IP.DBF", "PORT_TLS", OnPage("Destinataires", "Destinataire 2", "Port de connexion"), DestIp2},
        {"DEST_IP.DBF", "UTIL_TLS", OnPage("Destinataires", "Destinataire 1", "Utilisateur"), DestIp1},
        {"DEST_IP.DBF", "UTIL_TLS", OnPage("Destinataires", "Destinataire 2", "Utilisateur"), DestIp2},
        {"DEST_IP.DBF", "PASS_TLS", OnPage("Destinataires", "Destinataire 1", "Mot de passe"), DestIp1},
        {"DEST_IP.DBF", "PASS_TLS", OnPage("Destinataires", "Destinataire 2", "Mot de passe"), DestIp2},
        {"DEST_IP.DBF", "ADR_T_TLS", OnPage("Test liaison", "Réseau LAN/WAN", "Adresse IP"), DestIp1},
        {"DEST_IP.DBF", "ADR_T_TLS", OnPage("Test liaison", "Réseau GPRS", "Adresse IP"), DestIp2},
        {"DEST_IP.DBF", "PORT_T_TLS", OnPage("Test liaison", "Réseau LAN/WAN", "Port connexion"), DestIp1},
        {"DEST_IP.DBF", "PORT_T_TLS", OnPage("Test liaison", "Réseau GPRS", "Port connexion"), DestIp2},
        {"DEST_IP.DBF", "CODE_T_TLS", OnPage("Test liaison", "Réseau LAN/WAN", "Code client"), DestIp1},
        {"DEST_IP.DBF", "CODE_T_TLS", OnPage("Test liaison", "Réseau GPRS", "Code client"), DestIp2},
        {"DEST_IP.DBF", "CMDE_T_TLS",
         OnPage("Test liaison", "Réseau LAN/WAN", "Autoriser les commandes du PC de sécurité"), DestIp1},
        {"DEST_IP.DBF", "CMDE_T_TLS",
         OnPage("Test liaison", "Réseau GPRS", "Autoriser les commandes du PC de sécurité"), DestIp2},
        {"DEST_IP.DBF", "MONITORING", OnPage("Monitoring", "Réseau LAN/WAN", "Adresse IP"), DestIp1},
        {"DEST_IP.DBF", "MONITORING", OnPage("Monitoring", "Réseau LAN/WAN", "Mode de connexion"), DestIp2},
        {"AUTOMATE.DBF", "EVENEMENT", On("EVENEMENT", "Type")},
        {"AUTOMATE.DBF", "NUM_EV", On("EVENEMENT", "Numéro")},
        {"AUTOMATE.DBF", "CONDITION", On("CONDITION")},
        {"AUTOMATE.DBF", "ACTION", On("ACTION", "Commande")},
        {"AUTOMATE.DBF", "NUM_ACT", On("ACTION", "Numéro")},
        {"AUTOMATE.DBF", "MODE", On("MODE", "Etat commande")},
        {"AUTOMATE.DBF", "TEMPO", On("MODE", "Temporisation 000..240s")},
    };
    return entries;
}

// Entries name plain columns only: FindEditorRange compares both names whole, with no series
// handling.
struct RangeEntry {
    const char *file;
    const char *column;
    EditorRange range;
};

// The number fields read from a number byte whose editor takes a range.
const QList<RangeEntry> &Ranges()
{
    // Every column listed here also has a caption entry. The SECTEUR.DBF bounds 1 and 240 are the
    // ones its caption "Temporisation de 1..240s" shows.
    static const QList<RangeEntry> ranges{
        {"SECTEUR.DBF", "TEMPO_ENT", {1, 240}}, {"SECTEUR.DBF", "TEMPO_SORT", {1, 240}},
        {"ENTREE.DBF", "ZS", {0, 60}},          {"SORTIE.DBF", "TEMP", {1, 240}},
        {"MESAUTO.DBF", "PREAVIS", {1, 60}},    {"MESAUTO.DBF", "DIFFERE", {1, 90}},
        {"PROX.DBF", "RELAIS", {0, 180}},       {"PROX.DBF", "CP_RET", {1, 240}},
        {"PROX.DBF", "CP_AL", {0, 180}},        {"PROX.DBF", "LG", {4, 16}},
        {"GENER.DBF", "REP_SON", {0, 16}},
    };
    return ranges;
}

// "C4" as the series "C#" and its number 4.
std::pair<QString, int> SeriesOf(const QString &column)
{
    // Counts back over trailing digits: "C4" gives {"C#", 4} and "REP_ASS12" gives {"REP_ASS#",
    // 12}. "DEST_1" gives {"DEST_#", 1}, which matches no series entry, so CANAL_IP.DBF DEST_1 is
    // found by its whole name instead.
    qsizetype digits = column.size();
    while (digits > 0 && column.at(digits - 1).isDigit())
        --digits;
    // A name with no trailing digit, or made of digits only, is not a series: it comes back whole
    // with number 0, which FindEntry treats as no series. "C0" does split, but its 0 keeps it off
    // the series too.
    if (digits == 0 || digits == column.size())
        return {column, 0};
    return {column.left(digits) + u'#', column.mid(digits).toInt()};
}

// The entry of a column, the one of its record first.
const FieldEntry *FindEntry(const QString &file, const QString &column, const QString &record)
{
    // The key and number come from the argument, so one pass can test each entry for both a
    // whole-name match and a series match.
    const auto [key, number] = SeriesOf(column);
    const FieldEntry *found = nullptr;
    for (const FieldEntry &entry : Entries()) {
        if (file != QLatin1String(entry.file))
            continue;
        // An entry applies when its column is the argument as given, or is the argument's series
        // key and the argument carried a positive number. For example, SORTIE.DBF "C2" matches
        // "C#", while "C" alone matches nothing.
        if (column != QLatin1String(entry.column) && !(number > 0 && key == QLatin1String(entry.column)))
            continue;
        // An entry tied to the given record wins at once; otherwise the last general entry is
        // kept, and with no record given the first record-tied entry stands in until a general one
        // turns up. So DEST_IP.DBF PORT_TLS gives Destinataire 2's field for "Destination IP 2"
        // and Destinataire 1's with no record. Any other record name gives nullptr.
        if (!entry.record)
            found = &entry;
        else if (record == QLatin1String(entry.record))
            return &entry;
        else if (!found && record.isEmpty())
            found = &entry;
    }
    return found;
}

// False when the catalogue has no such table, so EditorFieldName then still adds the record name.
bool IsOneRowTable(const QString &file)
{
    const CatalogueTable *table = FindCatalogueTable(file);
    return table && table->rows().size() == 1;
}

} // namespace

std::optional<EditorField> FindEditorField(const QString &file, const QString &column, const QString &record)
{
    // A null entry means no field. Otherwise the entry's field is copied, so the series number can
    // go into the caption without touching the shared table.
    const FieldEntry *entry = FindEntry(file, column, record);
    if (!entry)
        return std::nullopt;
    EditorField field = entry->field;
    // The number comes from the argument column, and only an entry written with '#' gets it:
    // GENER.DBF "EV_ASS3" becomes "Conditions par Secteur 3", while MESAUTO.DBF "H5" becomes
    // "Heure. du pas 5".
    if (const int number = SeriesOf(column).second; QLatin1String(entry->column).endsWith(u'#')) {
        if (field.caption.contains(QLatin1String("%1")))
            field.caption = field.caption.arg(number);
        else
            field.caption += QStringLiteral(" du pas %1").arg(number);
    }
    return field;
}

QString IpDestinationName(int row)
{
    // Rows count from 0 and names from 1: row 0 gives "Destination IP 1", the record name of the
    // first DEST_IP.DBF entry of each column.
    return QStringLiteral("Destination IP %1").arg(row + 1);
}

std::optional<EditorRange> FindEditorRange(const QString &file, const QString &column)
{
    // Returns the first entry whose file and column both equal the arguments; for example PROX.DBF
    // LG gives {4, 16}. Anything else, series columns included, gives no range.
    for (const RangeEntry &entry : Ranges())
        if (file == QLatin1String(entry.file) && column == QLatin1String(entry.column))
            return entry.range;
    return std::nullopt;
}

QList<NamedColumn> NamedColumns()
{
    // One item per caption entry, in table order, so each DEST_IP.DBF column comes twice, once per
    // record name.
    QList<NamedColumn> columns;
    for (const FieldEntry &entry : Entries()) {
        QString column = QString::fromLatin1(entry.column);
        if (column.endsWith(u'#'))
            column.replace(column.size() - 1, 1, u'1');
        // An entry tied to no record gets an empty record string.
        columns.append({QString::fromLatin1(entry.file), column, QString::fromLatin1(entry.record)});
    }
    return columns;
}

QString EditorFieldCaption(const QString &file, const QString &column, const QString &record)
{
    const std::optional<EditorField> field = FindEditorField(file, column, record);
    // Without a known field the column name itself is the caption, so an unlisted column "XYZ"
    // stays "XYZ".
    if (!field)
        return column;
    QStringList parts;
    // Non-empty parts are joined with ", ": RESEAU.DBF ADRESSE_IP gives "page Réseaux, Général,
    // Adresse IP", SECTEUR.DBF TEMPO_ENT gives "Temporisation de 1..240s, Entrée", and ENTREE.DBF
    // FONCTION gives only "Fonctions".
    if (!field->page.isEmpty())
        parts << QStringLiteral("page ") + field->page;
    for (const QString &caption : {field->group, field->caption})
        if (!caption.isEmpty())
            parts << caption;
    return parts.join(QStringLiteral(", "));
}

// Starts from EditorFieldCaption and adds the record name, as " (record)", only where the caption
// alone does not already pin the record down.
QString EditorFieldName(const QString &file, const QString &column, const QString &record)
{
    QString name = EditorFieldCaption(file, column, record);
    // The record of a table of one row is the table itself; an entry of its
    // own record names it already.
    const FieldEntry *entry = FindEntry(file, column, record);
    // With "Destination IP 1", DEST_IP.DBF MODE_TLS stays "page Destinataires, Destinataire 1,
    // Mode de transmission". A column with no entry, in a table not known to have one row, keeps
    // its raw name and gains " (record)".
    if (!record.isEmpty() && !IsOneRowTable(file) && !(entry && entry->record))
        name += QStringLiteral(" (%1)").arg(record);
    return name;
}
