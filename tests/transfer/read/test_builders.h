/*
 * Builds canned read requests and the decoders of their replies for three indexed blocks and the
 * one-request parameters block. Builders maps each block step to a lambda that reads the site's
 * tables and returns its requests. IndexedRequests makes one request per table row, and each
 * request carries a decoder that writes the reply into the same row later. The decoder finds that
 * row by its position at build time, so the tables it gets must keep that row order.
 */
#pragma once

// Request builders and decoders of a few fields of three blocks, written
// for the sequencer's tests apart from the block decoders: sectors (state
// and name), parameters (banner), keypads (buzzer) and inputs
// (description). A state or flag item without its byte is refused, as a
// malformed reply; a text may be empty.

#include "platform/dbase/windows1252.h"
#include "site/table_catalogue.h"
#include "transfer/read/read_plan.h"

namespace test_builders {

// Only trailing blanks are dropped, and leading ones stay, so bytes "AB  " give "AB". Empty bytes
// give an empty text.
inline QString TextOf(const QByteArray &bytes)
{
    QString text = dbase::fromWindows1252(bytes);
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// One request per row: each letter asked as 0x0A, command, index, letter;
// the reply's item of each letter written into `columns` of the row.
inline QList<ReadRequest> IndexedRequests(const ReadTable &table, quint8 command,
                                          const std::function<int(const ReadRow &)> &index, const QString &recordColumn,
                                          const QMap<char, QString> &columns, const QByteArray &byteLetters = {})
{
    QList<ReadRequest> requests;
    for (int r = 0; r < table.rows.size(); ++r) {
        // The index byte is 0x10 plus the zero-based index, so index 2 gives 0x12.
        const char i = char(0x10 + index(table.rows[r]));
        ReadRequest request;
        // The letters follow the map's key order, so for the sectors the 'd' triple comes before
        // the 'v' triple in one payload.
        for (auto letter = columns.cbegin(); letter != columns.cend(); ++letter)
            request.payload += QByteArray("\n") + char(command) + i + letter.key();
        // progress counts rows from 1, so the last row's request reports the table's row count.
        request.record = table.rows[r].value(recordColumn);
        request.progress = r + 1;
        const QString file = table.file;
        request.decode = [file, r, columns, byteLetters](const ReplyItems &items,
                                                         ReadTables &tables) -> std::optional<ReplyRefusal> {
            ReadRow &row = tables[file].rows[r];
            for (const QByteArray &item : items) {
                // A reply item holds a letter at offset 1 and its value from offset 2. A letter in
                // byteLetters needs at least one value byte, so "xv" is refused while "xd" is
                // accepted as an empty name.
                if (item.size() < 2 || (byteLetters.contains(item[1]) && item.size() < 3))
                    return ReplyRefusal{QStringLiteral("%1 : élément sans valeur").arg(file)};
                // Letters the row has no column for are skipped without refusal.
                if (columns.contains(item[1]))
                    row[columns.value(item[1])] = TextOf(item.mid(2));
            }
            return std::nullopt;
        };
        requests << request;
    }
    return requests;
}

inline int SectorIndex(const ReadRow &row)
{
    // mid(8) keeps what follows the first eight characters, so "SECTEUR 2" gives 2 and index 1. A
    // number outside 1..8, or text that is no number (toInt gives 0), gives index 8.
    const int n = row.value(QStringLiteral("SECTEUR")).mid(8).toInt();
    return n >= 1 && n <= 8 ? n - 1 : 8;
}

inline ReadBuilders Builders()
{
    ReadBuilders builders;
    builders.insert(BlockStep::Secteurs, [](const ReadingSite &, const ReadTables &tables) {
        return IndexedRequests(tables.value(QStringLiteral("SECTEUR.DBF")), 0x7A, SectorIndex,
                               QStringLiteral("SECTEUR"),
                               {{'v', QStringLiteral("VAL_SECT")}, {'d', QStringLiteral("NOM")}}, "v");
    });
    builders.insert(BlockStep::Entrees, [](const ReadingSite &, const ReadTables &tables) {
        const auto position = [](const ReadRow &row) {
            return int(InputKeys().indexOf(row.value(QStringLiteral("ENT"))));
        };
        return IndexedRequests(tables.value(QStringLiteral("ENTREE.DBF")), 0x75, position, QStringLiteral("ENT"),
                               {{'d', QStringLiteral("DESCRIPTIF")}});
    });
    builders.insert(BlockStep::Parametres, [](const ReadingSite &, const ReadTables &) {
        ReadRequest request;
        // The literal is split so that the hex escape stops at 0x7C. Written as one literal, the
        // 'b' would be read as part of the escape.
        request.payload = QByteArray("\n\x7C"
                                     "b");
        request.progress = 1;
        request.decode = [](const ReplyItems &items, ReadTables &tables) -> std::optional<ReplyRefusal> {
            for (const QByteArray &item : items) {
                // Here the letter sits at offset 0 and the value follows it, unlike in the indexed
                // replies. The banner is written into the table's first row.
                if (item.isEmpty())
                    return ReplyRefusal{QStringLiteral("PARAMETR.DBF : élément vide")};
                if (item[0] == 'b')
                    tables[QStringLiteral("PARAMETR.DBF")].rows[0][QStringLiteral("BANNIERE")] = TextOf(item.mid(1));
            }
            return std::nullopt;
        };
        return QList<ReadRequest>{request};
    });
    builders.insert(BlockStep::Claviers, [](const ReadingSite &, const ReadTables &tables) {
        return IndexedRequests(
            tables.value(QStringLiteral("CLAVIER.DBF")), 0x7B,
            [](const ReadRow &row) { return row.value(QStringLiteral("CLAVIER")).mid(8).toInt(); },
            QStringLiteral("CLAVIER"), {{'b', QStringLiteral("BUZZER")}}, "b");
    });
    return builders;
}

} // namespace test_builders
