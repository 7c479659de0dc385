/*
 * Reads back what the simulated central holds after a send and compares it, field by field, with
 * the rows of the site's dBase tables, returning each mismatch as a line of text. Rows opens a
 * table or an SQL selection, and NumberByte, Slot, Conditions and FirstCharacters turn stored
 * bytes and row columns into strings that can be compared. Comparison::block walks each row of a
 * selection and finds the record keyed by the block's command byte and the row's record index. It
 * then runs a check specific to the block, whose callback appends the differences. CompareWithSite
 * runs one such block for each name listed in `blocks`, then compares the network frames directly,
 * because those are keyed by frame number rather than by row.
 */
#pragma once

// The simulated central's configuration read back field by field and
// compared with the site's tables. The decoding is written from the block
// layouts alone, apart from the program's encoders, so that a fault in
// either shows as a difference.

#include "platform/dbase/query.h"
#include "platform/dbase/table.h"
#include "sim/simulated_central.h"
#include "site/site_bd.h"

#include <QDir>
#include <QStringList>

#include <functional>

namespace central_view {

using Row = SiteRowReader;
using Fields = QMap<char, QByteArray>;

// The rows of a site table or selection, each copied as read.
inline QList<Row> Rows(const QString &folder, const QString &fileOrSql)
{
    // Text that begins with "SELECT" (the match is case-sensitive) runs as a query. Any other text
    // is opened as a table file by name, so both "PARAMETR.DBF" and a selection over a table can
    // be passed.
    std::unique_ptr<dbase::Dataset> dataset;
    if (fileOrSql.startsWith(QLatin1String("SELECT"))) {
        auto query = std::make_unique<dbase::Query>();
        query->setSql(fileOrSql);
        dataset = std::move(query);
    } else {
        auto table = std::make_unique<dbase::Table>();
        table->setTableName(fileOrSql);
        dataset = std::move(table);
    }
    // The folder is set as the database before open, so table names and FROM clauses are looked up
    // in the site's folder.
    dataset->setDatabaseName(folder);
    dataset->open();
    return SnapshotRows(*dataset);
}

// The texts travel in the tables' one-byte code page.
inline QString Text(const QByteArray &bytes)
{
    // Latin-1 turns each byte into the character of the same value. Accented letters and bytes
    // below 0x20 therefore reach the comparison unchanged, and no differing byte is lost in
    // decoding.
    return QString::fromLatin1(bytes);
}

// Joins the first character of the columns prefix1 to prefixcount. With prefix "S", count 4, S1
// "O" and S2 to S4 "N", the result is "ONNN". An empty column adds nothing, so the result is then
// shorter than count.
inline QString FirstCharacters(const Row &row, const QString &prefix, int count)
{
    QString flags;
    for (int n = 1; n <= count; ++n)
        flags += row(prefix + QString::number(n)).left(1);
    return flags;
}

// Indifférent, Marche, Arrêt stored as their first letter.
inline QByteArray Conditions(const Row &row, const QString &prefix, int count)
{
    // One byte is added per recognised column. A column whose first letter is not I, M or A, or an
    // empty column, adds no byte. C1 "Indifférent", C2 "Marche", C3 "Arrêt" and C4 "Indifférent"
    // give 49 11 12 49.
    QByteArray bytes;
    for (int n = 1; n <= count; ++n) {
        const QString c = row(prefix + QString::number(n)).left(1);
        if (c == "I")
            bytes += '\x49';
        else if (c == "M")
            bytes += '\x11';
        else if (c == "A")
            bytes += '\x12';
    }
    return bytes;
}

inline int NumberByte(const QByteArray &value, int offset = 0x10)
{
    // Only the first byte is read, and an empty value gives -1. A sector entry-delay byte 0x2D
    // with offset 0x0F gives 30.
    return value.isEmpty() ? -1 : quint8(value[0]) - offset;
}

// Day and state nibbles and the BCD time of one slot, back to the stored texts.
inline QString Slot(const QByteArray &slot, const QStringList &states)
{
    // A slot is three bytes. The high nibble of the first is the day, 1 to 7, and its low nibble
    // is the state, 1 or 2, used as an index into `states`. The next two bytes are the hours and
    // minutes as BCD digits plus 0x80. Slot 11 87 B0 with states {"Marche", "Arrêt"} gives
    // "Lundi|Marche|07h30". An unused slot, FF FF FF, gives "||".
    static const QStringList days{"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"};
    const int day = quint8(slot[0]) >> 4;
    const int state = quint8(slot[0]) & 0x0F;
    // For example, 0x87 less 0x80 is 0x07, whose two nibbles print as "0" and "7".
    const auto bcd = [](quint8 b) { return QString::number((b - 0x80) >> 4) + QString::number((b - 0x80) & 0x0F); };
    // An hour byte of 0xFF marks a slot with no time, so the minute byte is not decoded.
    const QString time = quint8(slot[1]) == 0xFF ? QString() : bcd(quint8(slot[1])) + 'h' + bcd(quint8(slot[2]));
    return (day >= 1 && day <= 7 ? days[day - 1] : QString()) + '|' +
           (state >= 1 && state <= 2 ? states[state - 1] : QString()) + '|' + time;
}

// Builds "day|state|time" from the columns Jn, En and Hn, the same shape that Slot returns.
inline QString StoredSlot(const Row &row, int n)
{
    QString time = row(QStringLiteral("H%1").arg(n));
    // remove strips every space in place, so "07 h 30" compares as "07h30". A time left as just
    // "h" (blank hours and minutes) becomes empty, to match a slot whose hour byte is 0xFF.
    if (time.remove(' ') == QLatin1String("h"))
        time.clear();
    return row(QStringLiteral("J%1").arg(n)) + '|' + row(QStringLiteral("E%1").arg(n)) + '|' + time;
}

// Compares what the central holds for one block with the rows it came
// from; each difference is named "block record letter: central ≠ site".
class Comparison {
public:
    // The configuration is held by reference, so it must outlive this object.
    Comparison(const SimulatedCentral::Configuration &configuration, const QString &folder)
        : m_configuration(configuration)
        , m_folder(folder)
    {
    }

    // Filled in the order of blocks and then rows. It is public so that CompareWithSite can also
    // add the differences found in the network frames.
    QStringList differences;

    // Every row of the selection must have its record, and every check
    // must hold on it.
    void block(const QString &name, quint8 command, const QString &selection,
               const std::function<int(const Row &)> &recordOf,
               const std::function<void(const Row &, const Fields &,
                                        const std::function<void(char, QString, QString)> &)> &check)
    {
        // Each call reopens the selection, so the rows are the tables as they are on disk at that
        // moment.
        for (const Row &row : Rows(m_folder, selection)) {
            // Blocks without a record index pass a function that returns -1, and that -1 is then
            // the record part of the key.
            const int record = recordOf(row);
            const auto found = m_configuration.constFind({command, record});
            // A missing record is reported once, for example "Codes 3: no record", and the checks
            // for that row are skipped.
            if (found == m_configuration.constEnd()) {
                differences << QStringLiteral("%1 %2: no record").arg(name).arg(record);
                continue;
            }
            // The callback appends a line only when the two texts differ, for example "Secteurs 1
            // e: 31 ≠ 30".
            check(row, *found, [&](char letter, const QString &central, const QString &site) {
                if (central != site)
                    differences
                        << QStringLiteral("%1 %2 %3: %4 ≠ %5").arg(name).arg(record).arg(letter).arg(central, site);
            });
        }
    }

    // What the central holds for a record; empty when it has none.
    Fields record(quint8 command, int record) const { return m_configuration.value({command, record}); }

    // The number of records the central holds for a command.
    int records(quint8 command) const
    {
        // Scans every key and counts those whose command matches; each match adds 1 through the
        // bool.
        int count = 0;
        for (auto it = m_configuration.constBegin(); it != m_configuration.constEnd(); ++it)
            count += it.key().first == command;
        return count;
    }

private:
    const SimulatedCentral::Configuration &m_configuration;
    QString m_folder;
};

inline int InputRecord(const QString &ent)
{
    return ent.left(2).toInt() * 8 + ent.mid(2, 1).toInt() - 1;
}

inline int OutputRecord(const QString &sort)
{
    const int module = sort.left(2).toInt();
    const int output = sort.mid(2, 1).toInt();
    return module == 0 ? output - 1 : 6 + (module - 1) * 8 + output - 1;
}

// The blocks of a site compared field by field: sectors, codes, families,
// automatic arming, inputs, outputs, keypads, parameters, printer,
// Belcastrone, GSM interface, badges, readers, video zones, network and
// clocks.
// `sectors` is the model's sector count, `familyCount` its families and
// `familySectors` the sector flags of a family.
inline QStringList CompareWithSite(const SimulatedCentral::Configuration &configuration, const QString &folder,
                                   const QStringList &blocks, int sectors, int familyCount, int familySectors,
                                   const QString &codeTable, const QString &badgeTable, const QString &inputs,
                                   const QString &outputs, const QString &keypads, const QString &readers)
{
    Comparison c(configuration, folder);
    using Check = std::function<void(char, QString, QString)>;
    // Decodes the first byte of an item as decimal text. A missing item gives "-1", which shows as
    // a difference against any site number of 0 or more.
    const auto number = [](const Fields &f, char letter, int offset = 0x10) {
        return QString::number(NumberByte(f.value(letter), offset));
    };
    // With eight sectors every SECTEUR row is compared, otherwise only the rows with TYPE = 0. For
    // the record, "SECTEUR 2" from character 8 on is 2, which is record 1.
    if (blocks.contains("Secteurs"))
        c.block(
            "Secteurs", 0x16, sectors == 8 ? "SELECT * FROM SECTEUR.DBF" : "SELECT * FROM SECTEUR.DBF WHERE TYPE = 0",
            [](const Row &r) { return r("SECTEUR").mid(8).toInt() - 1; },
            [&](const Row &r, const Fields &f, const Check &same) {
                same('v', Text(f.value('v')), r("VAL_SECT").left(1));
                same('d', Text(f.value('d')), r("NOM"));
                // Delays use offset 0x0F: 30 s is byte 0x2D, so 240 is the largest delay that fits
                // in 0xFF.
                same('e', number(f, 'e', 0x0F), QString::number(r("TEMPO_ENT").toInt()));
                same('s', number(f, 's', 0x0F), QString::number(r("TEMPO_SORT").toInt()));
                // Conditions are compared as hexadecimal because 0x11 and 0x12 do not print.
                same('c', f.value('c').toHex(), Conditions(r, "C", sectors).toHex());
            });
    // NUM "003" is record 2.
    if (blocks.contains("Codes"))
        c.block(
            "Codes", 0x13, codeTable, [](const Row &r) { return r("NUM").toInt() - 1; },
            [&](const Row &r, const Fields &f, const Check &same) {
                same('c', Text(f.value('c')), r("CODE"));
                same('d', Text(f.value('d')), r("NOM"));
                same('f', Text(f.value('f')), r("FAMILLE").left(1));
                same('t', Text(f.value('t')), r("CONT").left(1));
            });
    // `inputs` is the text that follows IN in the query. The record is worked out from the
    // three-digit ENT.
    if (blocks.contains("Entrées"))
        c.block(
            "Entrées", 0x11, "SELECT * FROM ENTREE.DBF WHERE MOD IN " + inputs,
            [](const Row &r) { return InputRecord(r("ENT")); },
            [&](const Row &r, const Fields &f, const Check &same) {
                static const QStringList states{"EF", "EO", "NF", "NO"};
                // Function bytes start at 0x11 for function 1. "02 TEMPORISEE" gives 1 on the site
                // side, and byte 0x12 less 0x11 gives 1 on the central side.
                same('f', number(f, 'f', 0x11), QString::number(r("FONCTION").left(2).toInt() - 1));
                same('d', Text(f.value('d')), r("DESCRIPTIF"));
                same('c', Text(f.value('c')), r("CARIL").left(1));
                same('e', Text(f.value('e')), r("EXCL").left(1));
                same('p', Text(f.value('p')), r("PART").left(1));
                // The 's' item holds the main-sector letter, then a byte for the surveillance
                // zone. SP "1" with ZS "0", and bytes 31 10, both give "1/0".
                same('s', Text(f.value('s').left(1)) + '/' + QString::number(NumberByte(f.value('s').mid(1))),
                     r("SP").left(1) + '/' + QString::number(r("ZS").toInt()));
                // A non-empty delay is padded to four digits, so "30" becomes "0030". An empty
                // delay stays empty.
                same('r', Text(f.value('r')), r("RET").isEmpty() ? QString() : r("RET").rightJustified(4, '0'));
                same('g', Text(f.value('g')), FirstCharacters(r, "S", sectors));
                // The wiring is an index into EF, EO, NF and NO, compared with the byte less 0x11.
                // "NF" is 2, stored as byte 0x13.
                same('t', number(f, 't', 0x11), QString::number(states.indexOf(r("ETAT"))));
            });
    if (blocks.contains("Sorties"))
        c.block(
            "Sorties", 0x12, "SELECT * FROM SORTIE.DBF WHERE MOD IN " + outputs,
            [](const Row &r) { return OutputRecord(r("SORT")); },
            [&](const Row &r, const Fields &f, const Check &same) {
                same('f', number(f, 'f', 0x11), QString::number(r("FONCTION").left(2).toInt() - 1));
                same('m', Text(f.value('m')), r("MODE").left(1));
                // The output time uses the 0x0F offset, like the sector delays.
                same('t', number(f, 't', 0x0F), QString::number(r("TEMP").toInt()));
                // POS is expected as byte 0x11, and every other state as 0x10.
                same('p', f.value('p').toHex(), r("ETAT") == "POS" ? "11" : "10");
                same('s', Text(f.value('s')), FirstCharacters(r, "S", sectors));
                same('c', f.value('c').toHex(), Conditions(r, "C", sectors).toHex());
            });
    if (blocks.contains("Claviers"))
        c.block(
            "Claviers", 0x17, "SELECT * FROM CLAVIER.DBF WHERE CLAV IN " + keypads,
            [](const Row &r) { return r("CLAVIER").mid(8).toInt(); },
            [&](const Row &r, const Fields &f, const Check &same) {
                same('b', Text(f.value('b')), r("BUZZER").left(1));
                same('e', Text(f.value('e')), r("ECLAIRAGE").left(1));
                same('a', Text(f.value('a')), r("AFFICH").left(1));
                same('s', Text(f.value('s')), FirstCharacters(r, "S", sectors));
            });
    if (blocks.contains("Paramétres"))
        c.block(
            "Paramétres", 0x18, "PARAMETR.DBF", [](const Row &) { return -1; },
            [&](const Row &r, const Fields &f, const Check &same) {
                same('b', Text(f.value('b')), r("BANNIERE"));
                // The mains delay is padded to four digits, so "60" becomes "0060".
                same('t', Text(f.value('t')), r("TP_EDF").rightJustified(4, '0'));
            });
    if (blocks.contains("Imprimante"))
        c.block(
            "Imprimante", 0x1A, "IMPRIME.DBF", [](const Row &) { return -1; },
            [&](const Row &r, const Fields &f, const Check &same) {
                same('v', Text(f.value('v')), r("VALIDE").left(1));
                same('b', Text(f.value('b')), r("BUZZER").left(1));
                // Line spacing is stored as text and compared with the number written without
                // leading zeros.
                same('i', Text(f.value('i')), QString::number(r("INTERLIG").toInt()));
                // The format byte is read without an offset and compared with ten times FORMAT, so
                // FORMAT 6 expects byte 60.
                same('f', QString::number(NumberByte(f.value('f'), 0)), QString::number(r("FORMAT").toInt() * 10));
            });
    if (blocks.contains("Familles"))
        c.block(
            "Familles", 0x14,
            familyCount == 9 ? "SELECT * FROM FAMILLE.DBF" : "SELECT * FROM FAMILLE.DBF WHERE TYPE = 0",
            [](const Row &r) { return r("FAMILLE").mid(8).toInt() - 1; },
            [&](const Row &r, const Fields &f, const Check &same) {
                static const QStringList rights{"Aucun", "Armement", "Consultation", "Modification"};
                static const QStringList restrictions{"M/A", "Marche", "Arrêt", "A.temp"};
                same('d', Text(f.value('d')), r("NOM"));
                // Right and restriction are indexes into these lists, plus 0x10. "Modification"
                // and "A.temp" both give byte 0x13.
                same('t', number(f, 't'), QString::number(rights.indexOf(r("DROIT"))));
                same('r', number(f, 'r'), QString::number(restrictions.indexOf(r("REST_MES"))));
                same('c', Text(f.value('c')), r("CHOIX_SECT").left(1));
                same('s', Text(f.value('s')), FirstCharacters(r, "S", familySectors));
                // The time-restriction byte less 0x10 is added to 'N', so byte 0x13 gives "Q".
                same('v', QString(QChar('N' + NumberByte(f.value('v')))), r("VAL_HORL"));
                // Twenty three-byte slots follow one another in 'h', and slot n starts at byte
                // 3(n-1). For families, state 1 is NON and state 2 is OUI.
                for (int n = 1; n <= 20; ++n)
                    same('h', Slot(f.value('h').mid(3 * (n - 1), 3), {"NON", "OUI"}), StoredSlot(r, n));
            });
    if (blocks.contains("M.E.S automatique"))
        c.block(
            "M.E.S automatique", 0x15,
            sectors == 8 ? "SELECT * FROM MESAUTO.DBF" : "SELECT * FROM MESAUTO.DBF WHERE TYPE = 0",
            [](const Row &r) { return r("MES_HOR").mid(17).toInt() - 1; },
            [&](const Row &r, const Fields &f, const Check &same) {
                same('v', Text(f.value('v')), r("VAL_HOR").left(1));
                same('a', Text(f.value('a')), r("MES_FORC").left(1));
                // Pre-warning and delay use the default offset 0x10, so 5 is byte 0x15.
                same('p', number(f, 'p'), QString::number(r("PREAVIS").toInt()));
                same('d', number(f, 'd'), QString::number(r("DIFFERE").toInt()));
                for (int n = 1; n <= 20; ++n)
                    same('h', Slot(f.value('h').mid(3 * (n - 1), 3), {"Marche", "Arrêt"}), StoredSlot(r, n));
            });
    if (blocks.contains("Belcastrone"))
        c.block(
            "Belcastrone", 0x1B, "BELCRONE.DBF", [](const Row &) { return -1; },
            [&](const Row &r, const Fields &f, const Check &same) {
                QString flags;
                // The twelve flag columns, one letter each, in the order they are sent.
                for (const char *flag : {"ALARME", "INCENDIE", "ASSISTANCE", "BATTERIE", "ELECTRIQUE", "AUTOSURV",
                                         "DEF_RTC", "MA_TOTAL", "MA_PARTIEL", "EXCLUSION", "ACCES_INST", "ACCES_DIST"})
                    flags += r(flag).left(1);
                same('v', Text(f.value('v')), r("VALIDE").left(1));
                same('c', Text(f.value('c')), r("NUM_CLIENT"));
                // The flags are padded with eighteen 'N' to make thirty characters.
                same('a', Text(f.value('a')), flags + QString(18, 'N'));
            });
    if (blocks.contains("Interface GSM"))
        c.block(
            "Interface GSM", 0x1C, "SARBONEL.DBF", [](const Row &) { return -1; },
            [&](const Row &r, const Fields &f, const Check &same) {
                const QByteArray t = f.value('t');
                // Condition in hexadecimal: Marche is 11, Arrêt is 12 and any other value is 49,
                // the same bytes that Conditions uses.
                const QString condition = r("TC_ASS") == "Marche" ? "11" : r("TC_ASS") == "Arrêt" ? "12" : "49";
                // A period in days is its count plus 0x10, written in lowercase hexadecimal,
                // followed by "0000": 3 days give "130000". A period in hours is "10" followed by
                // TC_DUR_H as stored.
                const QString period = r("TC_CHXJH") == "J" ? QString::number(r("TC_DUR_J").toInt() + 0x10, 16) + "0000"
                                                            : "10" + r("TC_DUR_H");
                same('s', Text(f.value('s')), r("SECOURS").left(1));
                same('r', Text(f.value('r')), r("RET_GSM").rightJustified(4, '0'));
                // The 't' item is split as follows: the first byte and the bytes from 9 on as
                // hexadecimal, and bytes 1 to 8 as two four-character texts. The site side is the
                // period, then the start, then the condition. toHex and base-16 QString::number
                // both use lowercase, so the two sides match.
                same('t', t.left(1).toHex() + Text(t.mid(1, 4)) + Text(t.mid(5, 4)) + t.mid(9).toHex(),
                     period + r("TC_DEBUT") + condition);
                // The 'f' item holds the line length and then the prefix length, each as a byte
                // less 0x10.
                same('f', QStringLiteral("%1/%2").arg(NumberByte(f.value('f'))).arg(NumberByte(f.value('f').mid(1))),
                     QStringLiteral("%1/%2").arg(r("NUM_LG").toInt()).arg(r("NUM_PREF").toInt()));
                // The 'n' item is two one-letter flags followed by the telephone number.
                same('n', Text(f.value('n')), r("NUM_INCOR").left(1) + r("NUM_SUBST").left(1) + r("NUM_TEL"));
            });
    if (blocks.contains("Badges"))
        c.block(
            "Badges", 0x1D, badgeTable, [](const Row &r) { return r("NUM").toInt() - 1; },
            [&](const Row &r, const Fields &f, const Check &same) {
                same('d', Text(f.value('d')), r("NOM"));
                same('b', Text(f.value('b')), r("BADGE"));
                same('f', Text(f.value('f')), r("FAMILLE").left(1));
            });
    if (blocks.contains("Lecteur Prox."))
        c.block(
            "Lecteur Prox.", 0x1E, "SELECT * FROM PROX.DBF WHERE LECT IN " + readers,
            [](const Row &r) { return r("LECT").toInt(); },
            [&](const Row &r, const Fields &f, const Check &same) {
                const QByteArray p = f.value('p');
                // The 'p' item holds the passage time less 0x0F, the alarm time less 0x10, then
                // the FORCE and BUZ_AL letters. Bytes FF 10 4F 4E give "240/0/ON".
                same('p',
                     QStringLiteral("%1/%2/%3").arg(NumberByte(p, 0x0F)).arg(NumberByte(p.mid(1))).arg(Text(p.mid(2))),
                     QStringLiteral("%1/%2/%3%4")
                         .arg(r("CP_RET").toInt())
                         .arg(r("CP_AL").toInt())
                         .arg(r("FORCE").left(1), r("BUZ_AL").left(1)));
                same('r', number(f, 'r'), QString::number(r("RELAIS").toInt()));
                same('b', Text(f.value('b')), r("BADGE"));
                // LG uses the default offset, so byte 0x20 is 16.
                same('g', number(f, 'g'), QString::number(r("LG").toInt()));
                same('a', Text(f.value('a')), r("SAS").left(1));
                same('t', Text(f.value('t')), FirstCharacters(r, "S", sectors));
            });
    if (blocks.contains("Zones vidéo"))
        c.block(
            "Zones vidéo", 0x1F, "SELECT * FROM ENTREE.DBF WHERE MOD IN " + inputs,
            [](const Row &r) { return InputRecord(r("ENT")); },
            [&](const Row &r, const Fields &f, const Check &same) {
                // Every item present, whatever its letter, is compared with ZV. Byte 0x30 gives
                // 32.
                for (auto it = f.constBegin(); it != f.constEnd(); ++it)
                    same(it.key(), QString::number(NumberByte(it.value())), QString::number(r("ZV").toInt()));
            });
    if (blocks.contains("Horloges"))
        c.block(
            "Horloges", 0x25, "HORLOGE.DBF", [](const Row &r) { return r("HORLOGE").mid(8).toInt() - 1; },
            [&](const Row &r, const Fields &f, const Check &same) {
                // A clock record keeps its value under key 0 rather than a letter: the validity
                // flag first, then twenty three-byte slots from byte 1.
                const QByteArray value = f.value(0);
                same('v', Text(value.left(1)), r("VAL_HOR").left(1));
                for (int n = 1; n <= 20; ++n)
                    same(char('0' + n % 10), Slot(value.mid(1 + 3 * (n - 1), 3), {"ON", "OFF"}), StoredSlot(r, n));
            });
    if (blocks.contains("Réseaux LAN/WAN")) {
        // Each frame: fields of one row joined by 0x10; 'R' the RESEAU row,
        // '1' and '2' the rows of DEST_IP.
        static const QList<std::pair<char, QStringList>> frames{
            {'R', {"DHCP", "ADRESSE_IP", "MASQUE_IP", "PORT_IP", "GESTION_IP", "MODE_WIFI"}},
            {'R', {"PASSERELLE", "DNS", "FIREWALL", "PORT_GPRS", "PARAMETRAG"}},
            {'R', {"DDNS", "NOM_DDNS"}},
            {'R', {"UTIL_DDNS", "PASS_DDNS", "MAJ_TIME"}},
            {'1', {"ADR_IP_TLS", "PORT_TLS", "UTIL_TLS"}},
            {'1', {"PASS_TLS", "MODE_TLS", "CMDE_T_TLS", "ADR_T_TLS"}},
            {'1', {"MONITORING", "CODE_T_TLS", "PORT_T_TLS"}},
            {'2', {"ADR_IP_TLS", "PORT_TLS", "UTIL_TLS"}},
            {'2', {"PASS_TLS", "MODE_TLS", "CMDE_T_TLS", "ADR_T_TLS"}},
            {'2', {"MONITORING", "CODE_T_TLS", "PORT_T_TLS"}},
            {'R', {"SERV_MAIL", "UTIL_MAIL"}},
            {'R', {"PASS_MAIL", "UTIL_GPRS", "PASS_GPRS"}},
            {'R', {"DEST1_MAIL", "DEST2_MAIL"}},
            {'R', {"CENTRE_SMS", "UTIL_SMS"}},
            {'R', {"PASS_SMS", "DEST1_SMS", "DEST2_SMS"}},
            {'R', {"OBJET_MAIL"}},
            {'R', {"RES_WIFI", "CLE_WIFI"}},
            {'R', {"APN_GPRS", "ENCRYPT"}},
        };
        // first() is read without a check, so RESEAU.DBF must hold at least one row.
        const Row network = Rows(folder, "RESEAU.DBF").first();
        const QList<Row> destinations = Rows(folder, "DEST_IP.DBF");
        const QList<Row> channels = Rows(folder, "CANAL_IP.DBF");
        // Frames are numbered from 1, and each is the central's record of command 0x22 with that
        // number.
        for (int k = 1; k <= int(frames.size()); ++k) {
            const auto &[source, fields] = frames[k - 1];
            // '1' and '2' select the first and second DEST_IP rows.
            const Row &row = source == 'R' ? network : destinations[source - '1'];
            QStringList values;
            for (const QString &field : fields)
                values << row(field);
            // Frame 16 also carries two runs of sixteen letters, one for DEST_1 and one for
            // DEST_2, taken from the first sixteen CANAL_IP rows.
            if (k == 16) {
                for (const char *recipient : {"DEST_1", "DEST_2"}) {
                    QString run;
                    for (int n = 0; n < 16; ++n)
                        run += channels[n](recipient).left(1);
                    values << run;
                }
            }
            // A missing record gives an empty text, which differs from any site frame that has
            // content.
            const QString central = Text(c.record(0x22, k).value(0));
            const QString site = values.join(QChar(0x10));
            if (central != site)
                c.differences << QStringLiteral("Réseaux LAN/WAN %1: %2 ≠ %3").arg(k).arg(central, site);
        }
    }
    return c.differences;
}

} // namespace central_view
