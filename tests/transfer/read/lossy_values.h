#pragma once

// The stored values that do not come back from a central as they were sent:
// the send keeps less than the table holds (a flag's first letter, a time's
// blanks, a date's century), or the read gives the one form the central
// keeps. One list for every test that sends a site and reads it back.
//
// Each entry gives the tables and columns it covers, what a stored text (as
// the read step loads it: a date as yyyyMMdd) reads back as, and why. `afterRead` answers nothing where the read does
// not write the value back at all (the row keeps what it had).

#include "transfer/read/read_block.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct LossyValue {
    QStringList tables; // file names
    QStringList columns;
    // The text read back for `stored`, in a row that held `row` when sent.
    std::function<std::optional<QString>(const QString &stored, const ReadRow &row)> afterRead;
    QString reason;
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

} // namespace lossy_detail

inline const QList<LossyValue> &LossyValues()
{
    using namespace lossy_detail;
    const QStringList schedules{"FAMILLE.DBF", "MESAUTO.DBF", "HORLOGE.DBF"};
    static const QList<LossyValue> values{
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
    };
    return values;
}

// What the stored text of a column reads back as: the text itself unless an
// entry of the list covers it; nothing when the read leaves it as it was.
inline std::optional<QString> ReadBackValue(const QString &table, const QString &column, const QString &stored,
                                            const ReadRow &row)
{
    for (const LossyValue &value : LossyValues())
        if (value.tables.contains(table) && value.columns.contains(column))
            return value.afterRead(stored, row);
    return stored;
}
