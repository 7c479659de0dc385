/*
 * Maps a table file and column named by the read to where the user edits it: the editor's page,
 * group and caption, and the range that editor accepts for some number fields. A numbered series
 * of columns is listed once, with '#' in place of its number; SeriesOf splits a column such as
 * "C4" so the lookup can match that entry and put the number into the caption. EditorFieldName
 * joins the found captions into a readable name, falling back to the bare column, and adds the
 * record unless the catalogue shows the table has a single row. NamedColumns lists every entry
 * with the series' first number in place of '#'.
 */
#include "transfer/read/field_names.h"

#include "site/table_catalogue.h"

namespace {

// The file and column are compared as Latin-1 text against the names the read gives.
struct FieldEntry {
    const char *file;
    const char *column; // a series ends with '#' in place of its number
    EditorField field;
};

// No page: the caption sits on the editor's only page, so EditorFieldName writes no "page" part.
EditorField On(const char *group, const char *caption = "")
{
    return {{}, QString::fromUtf8(group), QString::fromUtf8(caption)};
}

// For editors with several pages; an empty group, as for DEST.DBF, leaves only the page and
// caption in the name, e.g. "page Destinataires, Protocole".
EditorField OnPage(const char *page, const char *group, const char *caption = "")
{
    return {QString::fromUtf8(page), QString::fromUtf8(group), QString::fromUtf8(caption)};
}

// The columns the read can name, by their editors' captions.
const QList<FieldEntry> &Entries()
{
    // Each file and column pair appears once, so the first match FindEditorField takes is the only
    // one. A series caption with "%1" takes the number there ("C#" of SECTEUR.DBF, column "C4",
    // gives "C4"); any other gets " du pas N" added, so "J3" of HORLOGE.DBF gives "Jours. du pas
    // 3".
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
        {"SORTIE.DBF", "FONCTION", On("Fonctions")},
        {"SORTIE.DBF", "MODE", On("Modes")},
        {"SORTIE.DBF", "TEMP", On("Modes", "Temporisée")},
        {"SORTIE.DBF", "ETAT", On("Etat sortie")},
        {"SORTIE.DBF", "C#", On("Condition par Secteur", "C%1")},
        {"CLAVIER.DBF", "BUZZER", On("Buzzer")},
        {"CLAVIER.DBF", "ECLAIRAGE", On("Eclairage")},
        {"CLAVIER.DBF", "AFFICH", On("Aff. Secteurs")},
        {"PARAMETR.DBF", "BANNIERE", On("Libellé bannière")},
        {"CODE_20.DBF", "CODE", On("Code")},
        {"CODE_20.DBF", "NOM", On("Nom")},
        {"CODE_100.DBF", "CODE", On("Code")},
        {"CODE_100.DBF", "NOM", On("Nom")},
        {"FAMILLE.DBF", "NOM", On("Nom")},
        {"FAMILLE.DBF", "DROIT", On("Droits")},
        {"FAMILLE.DBF", "REST_MES", On("Restriction M.E.S")},
        {"FAMILLE.DBF", "VAL_HORL", On("Restriction horaires")},
        {"FAMILLE.DBF", "J#", On("Restrictions horaires", "Jours.")},
        {"MESAUTO.DBF", "VAL_HORL", On("Valide horloge")},
        {"MESAUTO.DBF", "PREAVIS", On("Préavis armement")},
        {"MESAUTO.DBF", "DIFFERE", On("Armement différé")},
        {"MESAUTO.DBF", "J#", On("Cycles horaires", "Jours.")},
        {"HORLOGE.DBF", "J#", On("Cycles horaires", "Jours.")},
        {"BADG_20.DBF", "BADGE", On("Numéro badge")},
        {"BADG_20.DBF", "NOM", On("Nom")},
        {"BADG_20.DBF", "EXPIRE", On("Expire le")},
        {"BADG_100.DBF", "BADGE", On("Numéro badge")},
        {"BADG_100.DBF", "NOM", On("Nom")},
        {"BADG_100.DBF", "EXPIRE", On("Expire le")},
        {"PROX.DBF", "RELAIS", On("Contact de porte", "Tempo. relais ouverture")},
        {"PROX.DBF", "CP_RET", On("Contact de porte", "Autorisation passage")},
        {"PROX.DBF", "CP_AL", On("Contact de porte", "Alarme porte ouverte")},
        {"PROX.DBF", "LIBRE", On("Accés libre")},
        {"PROX.DBF", "SECOURS", On("Centrale déconnectée")},
        {"PROX.DBF", "LG", On("Longueur N° badge")},
        {"PROX.DBF", "BADGE", On("N° badge mémorisé")},
        {"PROX.DBF", "SAS", On("SAS")},
        {"IMPRIME.DBF", "INTERLIG", On("Interligne")},
        {"SARBONEL.DBF", "NUM_LG", On("Format numéro téléphone RTC", "Longueur numéro")},
        {"SARBONEL.DBF", "NUM_PREF", On("Format numéro téléphone RTC", "Suppression préfixe")},
        {"SARBONEL.DBF", "NUM_TEL", On("Numéro téléphone GSM", "N° tél.")},
        {"SARBONEL.DBF", "TC_DUR_J", On("Test cyclique GSM", "Durée")},
        {"DEST.DBF", "PROTOCOLE", OnPage("Destinataires", "", "Protocole")},
        {"DEST.DBF", "NU_CLIENT", OnPage("Destinataires", "", "Code client")},
        {"GENER.DBF", "ACQUIT", OnPage("Généraux", "Mode Acquit")},
        {"GENER.DBF", "REP_SON", OnPage("Généraux", "Réponse transmetteur", "Nb. Sonnerie")},
        {"GENER.DBF", "TG", OnPage("Généraux", "Télégestion")},
        {"GENER.DBF", "PG", OnPage("Généraux", "Paramétrage")},
        {"GENER.DBF", "TC_DUR_J", OnPage("Généraux", "Test cyclique RTC", "Durée")},
        {"RESEAU.DBF", "NOM_DDNS", OnPage("Portail quilor", "Service adresses IP dynamiques", "Nom d'hôte ou de site")},
        {"RESEAU.DBF", "RES_WIFI",
         OnPage("Sécurité & Wi-Fi", "Réseau sans fil (Wi-Fi 802.11b/g)", "Nom du réseau sans fil")},
        {"RESEAU.DBF", "CLE_WIFI",
         OnPage("Sécurité & Wi-Fi", "Réseau sans fil (Wi-Fi 802.11b/g)", "Clé de sécurisé WPA")},
        {"AUTOMATE.DBF", "EVENEMENT", On("EVENEMENT", "Type")},
        {"AUTOMATE.DBF", "NUM_EV", On("EVENEMENT", "Numéro")},
        {"AUTOMATE.DBF", "CONDITION", On("CONDITION")},
        {"AUTOMATE.DBF", "ACTION", On("ACTION", "Commande")},
        {"AUTOMATE.DBF", "NUM_ACT", On("ACTION", "Numéro")},
        {"AUTOMATE.DBF", "MODE", On("MODE", "Etat commande")},
    };
    return entries;
}

struct RangeEntry {
    const char *file;
    const char *column;
    EditorRange range;
};

// The number fields read from a number byte whose editor takes a range.
const QList<RangeEntry> &Ranges()
{
    // Matched only on the exact column; no series is listed here, so "C4" or "J3" never has a
    // range.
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
    // Counts back over trailing digits: "C4" stops at 1, giving {"C#", 4}; "C04" gives {"C#", 4}
    // too.
    qsizetype digits = column.size();
    while (digits > 0 && column.at(digits - 1).isDigit())
        --digits;
    // A column without trailing digits ("NOM"), or made only of digits, is no series and keeps
    // number 0, which FindEditorField reads as no series.
    if (digits == 0 || digits == column.size())
        return {column, 0};
    return {column.left(digits) + u'#', column.mid(digits).toInt()};
}

} // namespace

std::optional<EditorField> FindEditorField(const QString &file, const QString &column)
{
    const auto [key, number] = SeriesOf(column);
    for (const FieldEntry &entry : Entries()) {
        if (file != QLatin1String(entry.file))
            continue;
        // An exact name matches first; the series entry matches only when a positive number was
        // split off, so "C0" finds no "C#" entry.
        if (column == QLatin1String(entry.column) || (number > 0 && key == QLatin1String(entry.column))) {
            EditorField field = entry.field;
            if (number > 0) {
                if (field.caption.contains(QLatin1String("%1")))
                    field.caption = field.caption.arg(number);
                else
                    field.caption += QStringLiteral(" du pas %1").arg(number);
            }
            return field;
        }
    }
    return std::nullopt;
}

std::optional<EditorRange> FindEditorRange(const QString &file, const QString &column)
{
    for (const RangeEntry &entry : Ranges())
        if (file == QLatin1String(entry.file) && column == QLatin1String(entry.column))
            return entry.range;
    return std::nullopt;
}

// Lets a caller walk every column the read can name, one column per entry.
QList<std::pair<QString, QString>> NamedColumns()
{
    QList<std::pair<QString, QString>> columns;
    for (const FieldEntry &entry : Entries()) {
        QString column = QString::fromLatin1(entry.column);
        // A series stands for its first column: "C#" is listed as "C1", "J#" as "J1".
        if (column.endsWith(u'#'))
            column.replace(column.size() - 1, 1, u'1');
        columns.append({QString::fromLatin1(entry.file), column});
    }
    return columns;
}

// Builds the name shown for a value: GENER.DBF's REP_SON gives "page Généraux, Réponse
// transmetteur, Nb. Sonnerie", a column with no entry gives the column itself.
QString EditorFieldName(const QString &file, const QString &column, const QString &record)
{
    const std::optional<EditorField> field = FindEditorField(file, column);
    QStringList parts;
    if (field) {
        if (!field->page.isEmpty())
            parts << QStringLiteral("page ") + field->page;
        for (const QString &caption : {field->group, field->caption})
            if (!caption.isEmpty())
                parts << caption;
    } else {
        parts << column;
    }
    QString name = parts.join(QStringLiteral(", "));
    // The record of a table of one row is the table itself.
    const CatalogueTable *table = FindCatalogueTable(file);
    // When the catalogue does not know the file, the record is still added, e.g. "Nom (3)"; only a
    // known one-row table drops it.
    if (!record.isEmpty() && !(table && table->rows().size() == 1))
        name += QStringLiteral(" (%1)").arg(record);
    return name;
}
