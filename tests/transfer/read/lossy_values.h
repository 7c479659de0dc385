#pragma once

// The stored values that do not come back from a central as they were sent:
// the send keeps less than the table holds (a flag's first letter, a time's
// blanks, a date's century), or the read gives the one form the central
// keeps. One list for every test that sends a site and reads it back.
//
// Each entry gives the tables and columns it covers, what a stored text (as
// the read step loads it: a date as yyyyMMdd) reads back as, and why. `afterRead` answers nothing where the read does
// not write the value back at all (the row keeps what it had).

#include "site/voice_words.h"
#include "transfer/read/read_block.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <optional>

struct LossyValue {
    QStringList tables; // file names
    QStringList columns;
    // The text read back for `stored`, in a row that held `row` when sent.
    std::function<std::optional<QString>(const QString &stored, const ReadRow &row)> afterRead;
    QString reason;
    // Where the text read back also depends on another table of the site (a
    // transmission code on its destination's protocol): used in place of
    // `afterRead` when set, with the site's tables as stored.
    std::function<std::optional<QString>(const QString &stored, const ReadRow &row, const ReadTables &site)>
        afterReadInSite = {};
};

namespace lossy_detail {

inline QStringList series(const QString &prefix, int count)
{
    QStringList columns;
    for (int n = 1; n <= count; ++n)
        columns << prefix + QString::number(n);
    return columns;
}

inline QString firstLetter(const QString &stored, const ReadRow &)
{
    return stored.left(1);
}

inline bool isNumber(const QString &text)
{
    bool ok = false;
    text.toInt(&ok);
    return ok;
}

// A number read back as the decimal the central keeps.
inline std::optional<QString> decimal(const QString &stored, const ReadRow &)
{
    return QString::number(stored.toInt());
}

// A column no block carries: the read leaves the row's own value.
inline std::optional<QString> neverSent(const QString &, const ReadRow &)
{
    return std::nullopt;
}

inline std::optional<QString> fourDigits(const QString &stored, const ReadRow &)
{
    return stored.isEmpty() ? stored : stored.rightJustified(4, QLatin1Char('0'));
}

inline std::optional<QString> entryOrFirst(const QString &stored, const QStringList &table)
{
    return table.contains(stored) ? stored : table.first();
}

inline std::optional<QString> stateWordOrEmpty(const QString &stored, const QString &first, const QString &second)
{
    return stored == first || stored == second ? stored : QString();
}

// The number that goes with an automaton event or action other than an
// input or output: three digits, and 0 (or no number) not written back.
inline std::optional<QString> stepNumber(const QString &stored, bool namesInputOrOutput)
{
    if (namesInputOrOutput)
        return stored;
    if (!isNumber(stored) || stored.toInt() == 0)
        return std::nullopt;
    return QStringLiteral("%1").arg(stored.toInt(), 3, 10, QLatin1Char('0'));
}


// The transmitter, option and network blocks.
inline std::optional<QString> condition(const QString &stored, const ReadRow &)
{
    return stored == u"Marche" || stored == u"Arrêt" ? stored : QStringLiteral("Indifférent");
}

inline std::optional<QString> eventCondition(const QString &stored, const ReadRow &row)
{
    return stored == u"Non transmis" ? std::optional(stored) : condition(stored, row);
}

inline std::optional<QString> twoDigits(const QString &stored, const ReadRow &)
{
    return QString::number(stored.toInt()).rightJustified(2, QLatin1Char('0'));
}

inline std::optional<QString> flagWord(const QString &stored, const ReadRow &)
{
    return stored.startsWith(QLatin1Char('O')) ? QStringLiteral("OUI") : QStringLiteral("NON");
}

inline std::optional<QString> letter(const QString &stored, const ReadRow &row)
{
    return firstLetter(stored, row);
}

// One byte carries the cyclic test's unit and its day count: a period of
// 0 days reads as one in hours, the hours of a period in days as 0000.
inline bool periodInDays(const ReadRow &row)
{
    return row.value(QStringLiteral("TC_CHXJH")) == u"J" && row.value(QStringLiteral("TC_DUR_J")).toInt() != 0;
}

inline bool voiceDestination(const ReadTables &site, int destination)
{
    const QList<ReadRow> rows = site.value(QStringLiteral("DEST.DBF")).rows;
    return destination <= rows.size() && rows.at(destination - 1).value(QStringLiteral("PROTOCOLE")) == u"PHONIQUE";
}

// A code comes back as a word number without leading zeros for a voice
// destination, as two digits (three from 100 on) for the others; an empty
// begin code as "NON"; an end code "OUI" or "NON" empty.
inline std::optional<QString> code(const QString &stored, const ReadTables &site, int destination, bool begin)
{
    if (!isNumber(stored))
        return begin ? (stored == u"OUI" ? stored : QStringLiteral("NON")) : QString();
    return voiceDestination(site, destination) ? QString::number(stored.toInt())
                                               : QString::number(stored.toInt()).rightJustified(2, QLatin1Char('0'));
}

// The words are never sent: rebuilt from the word numbers of a voice
// destination, empty for the others and for a number past the vocabulary
// (230, the code editor's number for a word it does not know).
inline std::optional<QString> word(const ReadRow &row, const ReadTables &site, int destination, bool first)
{
    const QString code = row.value((first ? QStringLiteral("COD_D") : QStringLiteral("COD_F")) + QString::number(destination));
    if (!voiceDestination(site, destination) || !isNumber(code))
        return QString();
    return VoiceWordText(code.toInt()).value_or(QString());
}

inline QList<LossyValue> transmissionCodes()
{
    QList<LossyValue> values;
    for (int n = 1; n <= 4; ++n) {
        const QString d = QString::number(n);
        const QStringList tables{"COD_CENT.DBF", "COD_ENT.DBF"};
        values << LossyValue{tables, {"COD_D" + d}, {}, "empty goes as NON; word numbers without, digital codes with two digits",
                             [n](const QString &s, const ReadRow &, const ReadTables &site) { return code(s, site, n, true); }};
        values << LossyValue{tables, {"COD_F" + d}, {}, "an end code OUI or NON goes as no code",
                             [n](const QString &s, const ReadRow &, const ReadTables &site) { return code(s, site, n, false); }};
        values << LossyValue{tables, {"MOT_1" + d}, {}, "words are never sent: rebuilt from the word number, word 106 spelled out, none for 230",
                             [n](const QString &, const ReadRow &r, const ReadTables &site) { return word(r, site, n, true); }};
        values << LossyValue{tables, {"MOT_2" + d}, {}, "words are never sent: rebuilt from the word number, none for 230",
                             [n](const QString &, const ReadRow &r, const ReadTables &site) { return word(r, site, n, false); }};
    }
    return values;
}

} // namespace lossy_detail

inline const QList<LossyValue> &LossyValues()
{
    using namespace lossy_detail;
    const QStringList schedules{"FAMILLE.DBF", "MESAUTO.DBF", "HORLOGE.DBF"};
    static const QList<LossyValue> all = [&] {
    const QList<LossyValue> values{
        {{"ENTREE.DBF"},
         QStringList{"CARIL", "EXCL", "PART"} + series("S", 8),
         [](const QString &s, const ReadRow &r) { return std::optional(firstLetter(s, r)); },
         "a flag is sent as its first letter and stored back as that letter"},
        {{"SORTIE.DBF", "CODE_20.DBF", "CODE_100.DBF", "FAMILLE.DBF", "MESAUTO.DBF", "HORLOGE.DBF",
          "SECTEUR.DBF", "CLAVIER.DBF", "PROX.DBF"},
         QStringList{"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "CONT", "CHOIX_SECT", "VAL_HOR", "MES_FORC",
                     "VAL_SECT"},
         [](const QString &s, const ReadRow &r) { return std::optional(firstLetter(s, r)); },
         "a flag is sent as its first letter and stored back as that letter"},
        {{"CLAVIER.DBF", "PROX.DBF"},
         {"BUZZER", "ECLAIRAGE", "AFFICH", "FORCE", "BUZ_AL", "SAS"},
         [](const QString &s, const ReadRow &) {
             return std::optional(s.startsWith(QLatin1Char('O')) ? QStringLiteral("OUI") : QStringLiteral("NON"));
         },
         "a keypad or reader flag reads back \"OUI\" for 'O' and \"NON\" for any other letter"},
        {{"ENTREE.DBF"}, {"RET"}, fourDigits, "the input delay comes back as the four digits sent"},
        {{"PARAMETR.DBF"}, {"TP_EDF"}, fourDigits, "the mains-failure delay comes back as the four digits sent"},
        {{"ENTREE.DBF", "SORTIE.DBF"},
         {"ZS", "ZV", "TEMP"},
         decimal,
         "a number stored as text comes back without leading zeros"},
        {{"SORTIE.DBF"},
         {"ETAT"},
         [](const QString &s, const ReadRow &) {
             return std::optional(s == u"POS" ? QStringLiteral("POS") : QStringLiteral("NEG"));
         },
         "an output state other than \"POS\" is sent as \"NEG\""},
        {{"SORTIE.DBF"},
         {"MODE"},
         [](const QString &s, const ReadRow &) -> std::optional<QString> {
             if (s.startsWith(QLatin1Char('A')))
                 return QStringLiteral("Asservie");
             if (s.startsWith(QLatin1Char('M')))
                 return QStringLiteral("Mémorisée");
             return QStringLiteral("Temporisée");
         },
         "an output mode is sent as its first letter"},
        {{"SORTIE.DBF"},
         series("C", 8),
         [](const QString &s, const ReadRow &r) { return std::optional(firstLetter(s, r)); },
         "a condition is sent by its first letter"},
        {{"SECTEUR.DBF"},
         series("C", 8),
         [](const QString &s, const ReadRow &) -> std::optional<QString> {
             if (s.startsWith(QLatin1Char('M')))
                 return QStringLiteral("Marche");
             if (s.startsWith(QLatin1Char('A')))
                 return QStringLiteral("Arrêt");
             return QStringLiteral("Indifférent");
         },
         "a sector condition is sent by its first letter and read back as its whole word"},
        {{"FAMILLE.DBF"},
         {"REST_MES"},
         [](const QString &s, const ReadRow &) {
             return entryOrFirst(s, {"M/A", "Marche", "Arrêt", "A.temp"});
         },
         "an arming restriction other than \"Marche\", \"Arrêt\" and \"A.temp\" is sent as \"M/A\""},
        {{"MESAUTO.DBF"},
         {"PREAVIS", "DIFFERE"},
         [](const QString &s, const ReadRow &) { return std::optional(s == u"0" ? QStringLiteral("1") : s); },
         "a pre-warning or deferral of 0 minutes comes back as 1"},
        {schedules,
         series("H", 20),
         [](const QString &s, const ReadRow &) {
             return std::optional(s == u"  h  " || s == u"  h" ? QString() : s);
         },
         "an empty time, stored blank around its 'h', is sent as no time"},
        {schedules,
         series("J", 20),
         [](const QString &s, const ReadRow &) {
             return entryOrFirst(s, {"", "Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"});
         },
         "a day that is none of the seven is sent as no day"},
        {{"FAMILLE.DBF"},
         series("E", 20),
         [](const QString &s, const ReadRow &) { return stateWordOrEmpty(s, "NON", "OUI"); },
         "a state other than the schedule's two words is sent as no state"},
        {{"MESAUTO.DBF"},
         series("E", 20),
         [](const QString &s, const ReadRow &) { return stateWordOrEmpty(s, "Marche", "Arrêt"); },
         "a state other than the schedule's two words is sent as no state"},
        {{"HORLOGE.DBF"},
         series("E", 20),
         [](const QString &s, const ReadRow &) { return stateWordOrEmpty(s, "ON", "OFF"); },
         "a state other than the schedule's two words is sent as no state"},
        {{"PROX.DBF"},
         {"LIBRE"},
         [](const QString &s, const ReadRow &) { return entryOrFirst(s, {"Aucune", "Horloge 1", "Horloge 2"}); },
         "a free access other than the two clocks is sent as \"Aucune\""},
        {{"PROX.DBF"},
         {"SECOURS"},
         [](const QString &s, const ReadRow &) {
             return entryOrFirst(s, {"Badges compatibles", "Accés libre", "Accés bloqué", "Badge mémorisé"});
         },
         "an opening mode other than the four is sent as \"Badges compatibles\""},
        {{"BADG_20.DBF", "BADG_100.DBF"},
         {"EXPIRE"},
         [](const QString &s, const ReadRow &) -> std::optional<QString> {
             const QDate date = QDate::fromString(s, "yyyyMMdd");
             if (!date.isValid())
                 return s;
             return QDate(2000 + date.year() % 100, date.month(), date.day()).toString("yyyyMMdd");
         },
         "an expiry is sent with a two-digit year and comes back in 2000-2099"},
        {{"AUTOMATE.DBF"},
         {"EVENEMENT"},
         [](const QString &s, const ReadRow &) {
             return entryOrFirst(s, {"Inutilisé", "Entrée", "Sortie", "Code utilisat.", "Badge utilisat.",
                                     "Télécommande", "Horloge", "Famille"});
         },
         "an automaton event that is none of the list is sent as \"Inutilisé\""},
        {{"AUTOMATE.DBF"},
         {"CONDITION"},
         [](const QString &s, const ReadRow &) { return entryOrFirst(s, {"Inutilisé", "ON", "OFF", "Asservi"}); },
         "an automaton condition that is none of the list is sent as \"Inutilisé\""},
        {{"AUTOMATE.DBF"},
         {"MODE"},
         [](const QString &s, const ReadRow &) { return entryOrFirst(s, {"Inutilisé", "ON", "OFF"}); },
         "an automaton mode that is none of the list is sent as \"Inutilisé\""},
        {{"AUTOMATE.DBF"},
         {"ACTION"},
         [](const QString &s, const ReadRow &) {
             return entryOrFirst(s, {"Inutilisé", "Sortie", "Pas automate", "Zone vidéo", "Exclus. entrée"});
         },
         "an automaton action that is none of the list is sent as \"Inutilisé\""},
        {{"AUTOMATE.DBF"},
         {"NUM_EV"},
         [](const QString &s, const ReadRow &r) {
             return stepNumber(s, r.value("EVENEMENT") == u"Entrée" || r.value("EVENEMENT") == u"Sortie");
         },
         "a number other than an input or output comes back in three digits; 0 is not written back"},
        {{"AUTOMATE.DBF"},
         {"NUM_ACT"},
         [](const QString &s, const ReadRow &r) {
             return stepNumber(s, r.value("ACTION") == u"Sortie" || r.value("ACTION") == u"Exclus. entrée");
         },
         "a number other than an input or output comes back in three digits; 0 is not written back"},
        {{"GENER.DBF"}, {"TG", "PG", "REP_2AP"}, letter, "a flag goes as its first letter"},
        {{"GENER1.DBF"}, {"PRF_DIST"}, letter, "a flag goes as its first letter"},
        {{"DEST.DBF"}, {"ACQ_TEL1", "ACQ_TEL2", "ACQ_TEL3", "FIN_EV", "ECOUTE"}, letter, "a flag goes as its first letter"},
        {{"IMPRIME.DBF"}, {"VALIDE", "BUZZER"}, letter, "a flag goes as its first letter"},
        {{"BELCRONE.DBF"},
         {"VALIDE", "ALARME", "INCENDIE", "ASSISTANCE", "BATTERIE", "ELECTRIQUE", "AUTOSURV", "DEF_RTC", "MA_TOTAL",
          "MA_PARTIEL", "EXCLUSION", "ACCES_INST", "ACCES_DIST"},
         letter,
         "a flag goes as its first letter"},
        {{"SARBONEL.DBF"}, {"SECOURS", "NUM_INCOR", "NUM_SUBST"}, letter, "a flag goes as its first letter"},
        {{"RESEAU.DBF"}, {"DHCP", "GESTION_IP", "MODE_WIFI", "PARAMETRAG", "MAJ_TIME"}, letter, "a choice goes as its first letter"},
        {{"DEST_IP.DBF"}, {"MODE_TLS", "CMDE_T_TLS"}, letter, "a choice goes as its first letter"},
        {{"CANAL_IP.DBF"}, {"DEST_1", "DEST_2"}, flagWord, "a channel goes as one letter and comes back as OUI or NON"},
        {{"GENER.DBF"}, {"REP_SON"}, twoDigits, "a number comes back with two digits"},
        {{"GENER.DBF"}, series("REP_ASS", 8), condition, "a condition other than Marche and Arrêt comes back as Indifférent"},
        {{"GENER.DBF"}, series("EV_ASS", 8) + series("MA_ASS", 8), eventCondition, "as REP_ASS, Non transmis kept"},
        {{"GENER1.DBF", "SARBONEL.DBF"}, {"TC_ASS"}, condition, "a condition other than Marche and Arrêt comes back as Indifférent"},
        {{"GENER.DBF", "SARBONEL.DBF"},
         {"TC_CHXJH"},
         [](const QString &, const ReadRow &r) { return std::optional(periodInDays(r) ? QStringLiteral("J") : QStringLiteral("H")); },
         "one byte carries the unit and the day count: 0 days is a period in hours"},
        {{"GENER.DBF", "SARBONEL.DBF"},
         {"TC_DUR_J"},
         [](const QString &s, const ReadRow &r) { return periodInDays(r) ? twoDigits(s, r) : QStringLiteral("00"); },
         "two digits; 00 for a period in hours"},
        {{"GENER.DBF", "SARBONEL.DBF"},
         {"TC_DUR_H"},
         [](const QString &s, const ReadRow &r) { return std::optional(periodInDays(r) ? QStringLiteral("0000") : s); },
         "0000 for a period in days"},
        {{"GENER.DBF"}, {"RET_RTC"}, fourDigits, "sent as four digits"},
        {{"SARBONEL.DBF"}, {"RET_GSM"}, fourDigits, "sent as four digits"},
        {{"SARBONEL.DBF"}, {"NUM_LG", "NUM_PREF"}, decimal, "a number comes back without leading zeros"},
        {{"DEST.DBF"},
         {"RESEAU"},
         [](const QString &s, const ReadRow &) {
             const QStringList lines{"Public RTC", "Public AUTOCOM", "Prive AUTOCOM", "GSM VOIX", "GSM GPRS"};
             return std::optional(lines.contains(s) ? s : QStringLiteral("Res. LAN/WAN"));
         },
         "any other line comes back as the network"},
        {{"DEST.DBF"},
         {"NU_CLIENT"},
         [](const QString &s, const ReadRow &r) {
             if (r.value("PROTOCOLE") != u"PHONIQUE" || s == u"Par défaut" || s == u"Enregistré")
                 return std::optional(s);
             return std::optional(QStringLiteral("Aucun"));
         },
         "a voice destination's greeting other than the first two comes back as Aucun"},
        {{"COD_CENT.DBF", "CANAL_IP.DBF"},
         {"DESCRIPTIF"},
         neverSent,
         "an event's or channel's description is the program's own label, never sent"},
        {{"COD_CENT.DBF"}, {"PROT"}, neverSent, "the protocols that can report an event are the program's own, never sent"},
        {{"DEST.DBF"}, {"NOM"}, neverSent, "a destination's name is never sent"},
        {{"IMPRIME.DBF"},
         {"FORMAT"},
         [](const QString &, const ReadRow &) { return std::optional(QStringLiteral("4")); },
         "the central answers 0x60 for 80 columns; the byte sent (0x50) reads as 40"},
    };
    return values + transmissionCodes();
    }();
    return all;
}

// What the stored text of a column reads back as: the text itself unless an
// entry of the list covers it; nothing when the read leaves it as it was.
inline std::optional<QString> ReadBackValue(const QString &table, const QString &column, const QString &stored,
                                            const ReadRow &row)
{
    for (const LossyValue &value : LossyValues())
        if (value.tables.contains(table) && value.columns.contains(column))
        {
            if (value.afterReadInSite)
                throw std::logic_error("the read-back of " + column.toStdString() + " needs the site's tables");
            return value.afterRead(stored, row);
        }
    return stored;
}

// The same where the value depends on the site's other tables as stored.
inline std::optional<QString> ReadBackValue(const QString &table, const QString &column, const QString &stored,
                                            const ReadRow &row, const ReadTables &site)
{
    for (const LossyValue &value : LossyValues())
        if (value.tables.contains(table) && value.columns.contains(column))
            return value.afterReadInSite ? value.afterReadInSite(stored, row, site) : value.afterRead(stored, row);
    return stored;
}
