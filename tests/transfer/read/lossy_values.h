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
#include "transfer/send/value_rules.h"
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

// A byte that the read kept outside its table ("#14") goes back as it came.
inline bool keptOutsideTable(const QString &stored)
{
    return OutsideTableByte(stored, 3).value_or(0) >= 0x10;
}

inline std::optional<QString> entryOrFirst(const QString &stored, const QStringList &table)
{
    return table.contains(stored) || keptOutsideTable(stored) ? stored : table.first();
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
             return keptOutsideTable(s) ? s : QStringLiteral("Indifférent");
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
         [](const QString &s, const ReadRow &) -> std::optional<QString> {
             // A day the read kept as its nibble ("#08") goes back as it.
             if (s.size() == 3 && s.startsWith('#') && QStringLiteral("0123456789ABCDE").contains(s.back()) &&
                 s.at(1) == '0')
                 return s;
             return entryOrFirst(s, {"", "Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"});
         },
         "a day that is none of the seven, nor kept as its nibble, is sent as no day"},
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
             if (r.value("PROTOCOLE") != u"PHONIQUE" || s == u"Par défaut" || s == u"Enregistré" ||
                 keptOutsideTable(s))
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

// ---- The other way: the bytes of a central's reply, read into the site and
// sent back ----------------------------------------------------------------
//
// What the send gives back of each item's value bytes once the read has
// stored them: the bytes as read, but where a rule below says otherwise,
// each with its reason. A byte of the row as it was (one the reply did not
// carry) is Any. Where the send refuses the value, `refusal` says why.

namespace reply_bytes {

inline constexpr int Any = -1;

struct SentBack {
    QList<int> bytes;
    QString refusal;
    // The positions in `bytes` of numbers refused as a byte of the frame's
    // own: stored as such, no send gives them back, whatever item follows.
    QList<int> unsendableAt;
};

// One field's value bytes, taken from the front of `value`.
using FieldRule = std::function<void(QByteArrayView &value, SentBack &out)>;

inline quint8 take(QByteArrayView &value)
{
    const quint8 byte = quint8(value.front());
    value = value.sliced(1);
    return byte;
}

// Refused: the send keeps every value byte at 0x10 or above, the item
// marker and the frame's own bytes lying below.
inline void refuseBelowValueBytes(quint8 byte, SentBack &out)
{
    if (byte < 0x10)
        out.refusal = QStringLiteral("a byte below 0x10 is never sent");
}

// Refused: a number goes back below its range, but never as a byte of the
// frame's own (below 0x05), the item marker or CR.
inline void refuseFrameBytes(quint8 byte, SentBack &out)
{
    if (byte < 0x05 || byte == 0x0A || byte == 0x0D)
    {
        out.refusal = QStringLiteral("a byte of the frame's own is never sent");
        out.unsendableAt << int(out.bytes.size());
    }
}

// Bytes whose read is undone by the send: a number, a delay (refused as
// refuseFrameBytes says).
inline FieldRule exact(int count = 1)
{
    return [count](QByteArrayView &value, SentBack &out) {
        for (int n = 0; n < count && !value.isEmpty(); ++n) {
            const quint8 byte = take(value);
            refuseFrameBytes(byte, out);
            out.bytes << byte;
        }
    };
}

// A number byte whose decimal (byte - `offset`, negative below the range)
// is wider than its column is not kept: the row's own number goes.
inline FieldRule number(int offset, int width)
{
    return [offset, width](QByteArrayView &value, SentBack &out) {
        const quint8 byte = take(value);
        if (QString::number(byte - offset).size() > width) {
            out.bytes << Any;
            return;
        }
        refuseFrameBytes(byte, out);
        out.bytes << byte;
    };
}

// An expiry of six digits that make a date goes back as it came; any other
// is refused by the read, and the row's own expiry goes.
inline FieldRule expiry()
{
    return [](QByteArrayView &value, SentBack &out) {
        const QByteArray digits = value.toByteArray();
        value = {};
        const bool allDigits = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits.isEmpty() || digits.size() != 6 || !allDigits ||
            !QDate(2000 + digits.mid(4, 2).toInt(), digits.mid(2, 2).toInt(), digits.left(2).toInt()).isValid())
            return;
        for (const char byte : digits)
            out.bytes << quint8(byte);
    };
}

// A flag or letter stored as its character, sent as it (a blank is kept as
// an empty column, and an empty one goes as the blank).
inline FieldRule character(int count = 1)
{
    return [count](QByteArrayView &value, SentBack &out) {
        for (int n = 0; n < count && !value.isEmpty(); ++n) {
            const quint8 byte = take(value);
            refuseBelowValueBytes(byte, out);
            out.bytes << byte;
        }
    };
}

// A keypad or reader flag is stored "OUI" for 'O' and "NON" for any other
// byte, which goes back as 'N'.
inline FieldRule yesNo()
{
    return [](QByteArrayView &value, SentBack &out) { out.bytes << (take(value) == 'O' ? 'O' : 'N'); };
}

// An entry of a field's table, or a byte outside it that the read keeps as
// the central holds it: either goes back as it came.
inline FieldRule tableEntry(int count = 1)
{
    return [count](QByteArrayView &value, SentBack &out) {
        for (int n = 0; n < count && !value.isEmpty(); ++n) {
            const quint8 byte = take(value);
            refuseBelowValueBytes(byte, out);
            out.bytes << byte;
        }
    };
}

// A condition 0x13 reads as "Indifférent" as 'I' does, and goes as 'I'.
inline FieldRule choices(int count)
{
    return [count](QByteArrayView &value, SentBack &out) {
        for (int n = 0; n < count && !value.isEmpty(); ++n) {
            const quint8 byte = take(value);
            refuseBelowValueBytes(byte, out);
            out.bytes << (byte == 0x13 ? 'I' : byte);
        }
    };
}

// An output's conditions are kept in a column of one character: a byte
// outside the table is kept as its character, and the send takes 'M' and
// 'A' for their conditions (0x11, 0x12) and a blank, kept as an empty
// column, for the empty one (0x10).
inline FieldRule outputChoices(int count)
{
    return [count](QByteArrayView &value, SentBack &out) {
        for (int n = 0; n < count && !value.isEmpty(); ++n) {
            const quint8 byte = take(value);
            refuseBelowValueBytes(byte, out);
            out.bytes << (byte == 0x13 ? 'I' : byte == 'M' ? 0x11 : byte == 'A' ? 0x12 : byte == ' ' ? 0x10 : byte);
        }
    };
}

// An input's wiring is kept in a column of two characters: a byte outside
// the table as its character, and a blank, kept as an empty column, goes as
// any text outside the table, one past it (0x15).
inline FieldRule inputState()
{
    return [](QByteArrayView &value, SentBack &out) {
        const quint8 byte = take(value);
        refuseBelowValueBytes(byte, out);
        out.bytes << (byte == ' ' ? 0x15 : byte);
    };
}

// An output mode other than 'A' and 'M' reads as "Temporisée", sent 'T'.
inline FieldRule outputMode()
{
    return [](QByteArrayView &value, SentBack &out) {
        const quint8 byte = take(value);
        out.bytes << (byte == 'A' || byte == 'M' ? byte : 'T');
    };
}

// An output state other than 0x10 ("NEG") reads as "POS", sent 0x11.
inline FieldRule outputState()
{
    return [](QByteArrayView &value, SentBack &out) { out.bytes << (take(value) == 0x10 ? 0x10 : 0x11); };
}

// A byte past a list whose read takes any other byte as its first entry
// goes back as that entry's, 0x10.
inline FieldRule listOrFirst(int size)
{
    return [size](QByteArrayView &value, SentBack &out) {
        const quint8 byte = take(value);
        out.bytes << (byte >= 0x10 && byte < 0x10 + size ? byte : 0x10);
    };
}

// A one-letter choice: the blank that 0xE2 gives is kept as an empty
// column, whose first character, its NUL, goes as 0xC2.
inline FieldRule letter()
{
    return [](QByteArrayView &value, SentBack &out) {
        const quint8 byte = take(value);
        refuseBelowValueBytes(byte, out);
        out.bytes << (byte == 0xE2 ? 0xC2 : byte);
    };
}

// A pre-warning or deferral 0x10 reads as 1 minute, sent 0x11.
inline FieldRule minutes()
{
    return [](QByteArrayView &value, SentBack &out) {
        const quint8 byte = take(value);
        refuseFrameBytes(byte, out);
        out.bytes << (byte == 0x10 ? 0x11 : byte);
    };
}

// A text is cut to its column and kept without its trailing blanks, as a
// column pads every text with blanks.
inline QByteArray keptText(QByteArrayView &value, int width, SentBack &out)
{
    QByteArray text = value.first(std::min<qsizetype>(width, value.size())).toByteArray();
    value = {};
    while (text.endsWith(' '))
        text.chop(1);
    for (const char byte : std::as_const(text))
        refuseBelowValueBytes(quint8(byte), out);
    return text;
}

inline FieldRule text(int width)
{
    return [width](QByteArrayView &value, SentBack &out) {
        for (const char byte : keptText(value, width, out))
            out.bytes << quint8(byte);
    };
}

// A delay of four characters goes back padded with '0' to four.
inline FieldRule fourCharacters()
{
    return [](QByteArrayView &value, SentBack &out) {
        const QByteArray text = keptText(value, 4, out);
        if (!text.isEmpty())
            for (const char byte : text.rightJustified(4, '0'))
                out.bytes << quint8(byte);
    };
}

// A time: the read drops the top bit of a tens nibble (0x05 reads as 0x85
// does), and ends the time at the first nibble 0xF, whatever the nibbles
// after it hold; the send puts 0xF for each digit the time lacks. A tens 7
// goes without the top bit, which would make it 0xF.
inline QList<int> timeSentBack(quint8 hour, quint8 minute)
{
    int nibbles[] = {hour >> 4, hour & 0xF, minute >> 4, minute & 0xF};
    bool ended = false;
    for (int n = 0; n < 4; ++n) {
        ended = ended || nibbles[n] == 0xF;
        if (ended)
            nibbles[n] = 0xF;
        else if (n % 2 == 0 && (nibbles[n] & 7) != 7)
            nibbles[n] = 8 + (nibbles[n] & 7);
        else if (n % 2 == 0)
            nibbles[n] = 7;
    }
    return {nibbles[0] * 16 + nibbles[1], nibbles[2] * 16 + nibbles[3]};
}

// A schedule's 20 slots: a day nibble goes back as it came, kept where it
// names no day; a state nibble other than 1 and 2 is no state, sent as 0xF;
// bytes past the 60 are not read.
inline FieldRule schedule()
{
    return [](QByteArrayView &value, SentBack &out) {
        for (int slot = 0; slot < 20 && value.size() >= 3; ++slot) {
            const quint8 dayState = take(value);
            const int day = dayState >> 4;
            const int state = dayState & 0xF;
            const quint8 sent = quint8(day * 16 + (state == 1 || state == 2 ? state : 0xF));
            refuseFrameBytes(sent, out);
            out.bytes << sent;
            const quint8 hour = take(value);
            out.bytes << timeSentBack(hour, take(value));
        }
        value = {};
    };
}

// The number of an automaton event or action that names no input or
// output: 0 is not written back, so the row's own number goes. An input or
// output past its table is kept as the central holds it.
inline FieldRule stepNumber(bool namesInputOrOutput)
{
    return [namesInputOrOutput](QByteArrayView &value, SentBack &out) {
        const quint8 byte = take(value);
        if (namesInputOrOutput)
            refuseBelowValueBytes(byte, out);
        else
            refuseFrameBytes(byte, out);
        out.bytes << (!namesInputOrOutput && byte == 0x10 ? Any : byte);
    };
}

// The code pairs of the transmitter: an end code 0xFE (transmitted without
// a code) reads as no code, sent 0xFF.
inline FieldRule codePairs(int pairs)
{
    return [pairs](QByteArrayView &value, SentBack &out) {
        for (int n = 0; n < pairs && value.size() >= 2; ++n) {
            out.bytes << take(value);
            const quint8 end = take(value);
            out.bytes << (end == 0xFE ? 0xFF : end);
        }
        value = {};
    };
}

// The fields of an item of a record block, in order; bytes past them are
// not read. `letter` is 0 for the blocks whose items have none.
inline QList<FieldRule> RecordItemLayout(const QString &block, char itemLetter, int modelCode, QByteArrayView value)
{
    const int sectors = modelCode == 3 || modelCode == 6 ? 8 : 4;
    const QMap<char, QList<FieldRule>> layouts = [&]() -> QMap<char, QList<FieldRule>> {
        if (block == u"Secteurs")
            return {{'v', {character()}}, {'d', {text(16)}}, {'e', {exact()}}, {'s', {exact()}}, {'c', {choices(sectors)}}};
        if (block == u"Codes")
            return {{'c', {text(6)}}, {'d', {text(16)}}, {'f', {character()}}, {'t', {character()}}, {'m', {character()}}};
        if (block == u"Familles")
            return {{'d', {text(16)}}, {'t', {tableEntry()}}, {'r', {listOrFirst(4)}}, {'c', {character()}},
                    {'s', {character(sectors)}}, {'v', {letter()}}, {'h', {schedule()}}};
        if (block == u"M.E.S automatique")
            return {{'v', {character()}}, {'a', {character()}}, {'p', {minutes()}}, {'d', {minutes()}},
                    {'h', {schedule()}}};
        if (block == u"Entrées")
            return {{'f', {tableEntry()}},      {'d', {text(16)}},           {'c', {character()}},
                    {'e', {character()}},       {'p', {character()}},        {'s', {character(), number(0x10, 2)}},
                    {'g', {character(sectors)}}, {'t', {inputState()}},      {'r', {fourCharacters()}}};
        if (block == u"Sorties")
            return {{'f', {tableEntry()}},      {'m', {outputMode()}},     {'t', {exact()}},
                    {'p', {outputState()}},     {'s', {character(sectors)}}, {'c', {outputChoices(sectors)}}};
        if (block == u"Claviers")
            return {{'b', {yesNo()}}, {'e', {yesNo()}}, {'a', {yesNo()}}, {'s', {character(sectors)}}};
        if (block == u"Paramétres")
            return {{'b', {text(16)}}, {'t', {fourCharacters()}}};
        if (block == u"Badges")
            return {{'d', {text(16)}}, {'b', {text(16)}}, {'f', {character()}}, {'e', {expiry()}}};
        if (block == u"Lecteur Prox.")
            return {{'p', {exact(), exact(), yesNo(), yesNo()}}, {'r', {exact()}}, {'l', {listOrFirst(3)}},
                    {'s', {listOrFirst(4)}}, {'b', {text(16)}}, {'g', {exact()}}, {'a', {yesNo()}},
                    {'t', {character(sectors)}}};
        if (block == u"Zones vidéo")
            return {{'z', {number(0x10, 2)}}};
        if (block == u"Automate") {
            // Event 1 and 2 number an input and an output, action 1 and 4
            // an output and an input.
            const int event = value.size() > 0 ? quint8(value[0]) - 0x10 : 0;
            const int action = value.size() > 3 ? quint8(value[3]) - 0x10 : 0;
            return {{0, {tableEntry(), stepNumber(event == 1 || event == 2), tableEntry(), tableEntry(),
                         stepNumber(action == 1 || action == 4), tableEntry(), text(3)}}};
        }
        if (block == u"Horloges")
            return {{0, {character(), schedule()}}};
        return {};
    }();
    return layouts.value(itemLetter);
}

// What the send gives back of an item's value bytes.
inline SentBack SentBackOf(const QList<FieldRule> &layout, QByteArrayView value)
{
    SentBack out;
    for (const FieldRule &field : layout)
        if (!value.isEmpty())
            field(value, out);
    return out;
}

// What the send gives back of a reply's items of one letter, in order: the
// last one's, refused also where it leaves a field as it was (Any) that the
// last item before to write it filled with a number no send gives back.
inline SentBack Merged(const QList<SentBack> &inOrder)
{
    SentBack merged = inOrder.last();
    for (qsizetype i = 0; i < merged.bytes.size(); ++i) {
        if (merged.bytes.at(i) != Any)
            continue;
        for (qsizetype n = inOrder.size() - 2; n >= 0; --n) {
            const SentBack &earlier = inOrder.at(n);
            if (i >= earlier.bytes.size() || earlier.bytes.at(i) == Any)
                continue;
            if (earlier.unsendableAt.contains(int(i)))
                merged.refusal = earlier.refusal;
            break;
        }
    }
    return merged;
}

} // namespace reply_bytes
