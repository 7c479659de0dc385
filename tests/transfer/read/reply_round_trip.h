#pragma once

// A reply of a central read into the site and the site sent back: the reply
// items handed to a block's decoder over its template rows, the row kept as
// its table keeps it (a text without its trailing blanks), and the row
// encoded by the block's send. Shared by the tests of single replies and
// the property test over the decoders' corpora and random replies.

#include "lossy_values.h"
#include "record_decoder_checks.h"

#include "transfer/send/access_blocks.h"
#include "transfer/send/automaton_clock_blocks.h"
#include "transfer/send/block_payload.h"
#include "transfer/send/input_output_blocks.h"
#include "transfer/send/sector_keypad_blocks.h"
#include "transfer/send/user_blocks.h"

namespace reply_round_trip {

// A record block as both sides know it, in the order of
// record_decoder_checks::readers().
struct RecordBlock {
    QString name; // the list name
    int framesPerRow;
    bool indexed; // the items carry a record index
    bool lettered;
    std::function<QByteArray(const SiteRowReader &row, const SendingSite &site, int rowNumber, int frame)> send;
};

inline const QList<RecordBlock> &RecordBlocks()
{
    const auto part = [](int frame) { return frame == 0 ? FramePart::A : FramePart::B; };
    static const QList<RecordBlock> blocks{
        {"Entrées", 1, true, true, [](auto &row, auto &site, int, int) { return EncodeEntreeFrame(row, site); }},
        {"Sorties", 1, true, true, [](auto &row, auto &site, int, int) { return EncodeSortieFrame(row, site); }},
        {"Secteurs", 1, true, true, [](auto &row, auto &site, int, int) { return EncodeSecteurFrame(row, site); }},
        {"Claviers", 1, true, true, [](auto &row, auto &site, int, int) { return EncodeClavierFrame(row, site); }},
        {"Paramétres", 1, false, true, [](auto &row, auto &, int, int) { return EncodeParametreFrame(row); }},
        {"Codes", 1, true, true, [](auto &row, auto &site, int, int) { return EncodeCodeFrame(row, site); }},
        {"Familles", 2, true, true,
         [part](auto &row, auto &site, int, int frame) { return EncodeFamilleFrame(row, site, part(frame)); }},
        {"M.E.S automatique", 2, true, true,
         [part](auto &row, auto &site, int, int frame) { return EncodeMesAutoFrame(row, site, part(frame)); }},
        {"Badges", 1, true, true, [](auto &row, auto &site, int, int) { return EncodeBadgeFrame(row, site); }},
        {"Lecteur Prox.", 1, true, true, [](auto &row, auto &site, int, int) { return EncodeProxFrame(row, site); }},
        {"Zones vidéo", 1, true, true, [](auto &row, auto &, int, int) { return EncodeZoneVideoFrame(row); }},
        {"Automate", 1, true, false,
         [](auto &row, auto &, int rowNumber, int) { return EncodeAutomateFrame(row, rowNumber); }},
        {"Horloges", 1, true, false, [](auto &row, auto &, int, int) { return EncodeHorlogeFrame(row); }},
    };
    return blocks;
}

inline const RecordBlock &RecordBlockNamed(const QString &name)
{
    for (const RecordBlock &block : RecordBlocks())
        if (block.name == name)
            return block;
    throw std::logic_error("no record block " + name.toStdString());
}

// The letter of a reply item, or of a payload item after its command byte.
inline char LetterOf(const RecordBlock &block, QByteArrayView item)
{
    const qsizetype at = block.indexed ? 1 : 0;
    return block.lettered && item.size() > at ? item[at] : 0;
}

inline QByteArrayView ValueOf(const RecordBlock &block, QByteArrayView item)
{
    const qsizetype head = (block.indexed ? 1 : 0) + (block.lettered ? 1 : 0);
    return item.size() >= head ? item.sliced(head) : QByteArrayView();
}

// A block's template rows and requests on a model, built once.
struct Prepared {
    QString file;
    ReadTables tables;
    QList<ReadRequest> requests;
};

inline const Prepared &PreparedOf(int block, int modelCode)
{
    static QHash<int, Prepared> prepared;
    auto it = prepared.find(block * 8 + modelCode);
    if (it == prepared.end()) {
        const record_decoder_checks::Reader &reader = record_decoder_checks::readers().at(block);
        const QString file = reader.file(modelCode);
        const ReadTables tables = record_decoder_checks::templateTables(file);
        it = prepared.insert(block * 8 + modelCode,
                             {file, tables, reader.build({modelCode, QStringLiteral("307/xxx"), {}}, tables)});
    }
    return *it;
}

// The item letters a request asks for (0 for items without letters).
inline QByteArray AskedLetters(int block, int modelCode, int request)
{
    const RecordBlock &sides = RecordBlocks().at(block);
    QByteArray letters;
    for (const QByteArray &item : PreparedOf(block, modelCode).requests.at(request).payload.split('\n').mid(1))
        letters += LetterOf(sides, QByteArrayView(item).sliced(1));
    return letters;
}

struct RoundTrip {
    QString readRefusal;   // the read refused the reply
    bool outsideModel = false; // the send leaves the record out on this model
    QString sendRefusal;   // the send refused the row
    ReadRow stored;        // the row as its table keeps it
    // The value bytes the send gives back, by item letter (0 for items
    // without letters).
    QMap<char, QByteArray> sent;
};

// The row as a table keeps it: a text without trailing blanks or NULs.
inline ReadRow Kept(const QString &file, ReadRow row)
{
    const CatalogueTable *table = FindCatalogueTable(file);
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (table->columnIndex(it.key()) < 0 || table->column(it.key()).type != ColumnType::Character)
            continue;
        while (it.value().endsWith(QLatin1Char(' ')) || it.value().endsWith(QChar(0)))
            it.value().chop(1);
    }
    return row;
}

// The row as the send reads it through a dataset: a date dd/MM/yyyy.
inline SiteRowReader SentRow(const QString &file, const ReadRow &row)
{
    const CatalogueTable *table = FindCatalogueTable(file);
    return [table, row](const QString &column) {
        const QString text = row.value(column);
        if (table->columnIndex(column) < 0 || table->column(column).type != ColumnType::Date || text.isEmpty())
            return text;
        return QDate::fromString(text, "yyyyMMdd").toString("dd/MM/yyyy");
    };
}

// Reads `items` as the reply to request `request` (from 0) of a block on a
// site of `modelCode`, and sends the row back.
inline RoundTrip RoundTripOf(int block, int modelCode, int request, const ReplyItems &items)
{
    const RecordBlock &sides = RecordBlocks().at(block);
    const Prepared &prepared = PreparedOf(block, modelCode);
    const QString &file = prepared.file;
    ReadTables tables = prepared.tables;
    const ReadRequest &asked = prepared.requests.at(request);
    RoundTrip trip;
    if (const std::optional<ReplyRefusal> refusal = asked.decode(items, tables)) {
        trip.readRefusal = refusal->reason;
        return trip;
    }
    const int row = asked.progress - 1;
    trip.stored = Kept(file, tables.value(file).rows.at(row));
    try {
        const QByteArray payload = sides.send(SentRow(file, trip.stored), {modelCode, QStringLiteral("307/xxx")},
                                              row + 1, request % sides.framesPerRow);
        for (const QByteArray &item : payload.split('\n').mid(1)) {
            const QByteArrayView afterCommand = QByteArrayView(item).sliced(1);
            trip.sent.insert(LetterOf(sides, afterCommand), ValueOf(sides, afterCommand).toByteArray());
        }
    } catch (const BlockRefusal &refusal) {
        if (refusal.refusal().kind == SendRefusal::Kind::RecordOutsideModel)
            trip.outsideModel = true;
        else
            trip.sendRefusal = refusal.refusal().message();
    }
    return trip;
}

// The request index (from 0) of the row whose key column holds `key`, and
// frame `frame` of it.
inline int RequestOf(int block, int modelCode, const QString &key, int frame = 0)
{
    const QList<ReadRequest> &requests = PreparedOf(block, modelCode).requests;
    for (int n = 0; n < requests.size(); ++n)
        if (requests.at(n).record == key)
            return n + frame;
    throw std::logic_error("no record " + key.toStdString());
}

inline int BlockIndex(const QString &name)
{
    for (int n = 0; n < RecordBlocks().size(); ++n)
        if (RecordBlocks().at(n).name == name)
            return n;
    throw std::logic_error("no record block " + name.toStdString());
}

// The bytes the send gives back for `value`, Any bytes taken from `sent`.
inline bool Matches(const reply_bytes::SentBack &expected, QByteArrayView sent)
{
    if (sent.size() < expected.bytes.size())
        return false;
    for (qsizetype n = 0; n < expected.bytes.size(); ++n)
        if (expected.bytes.at(n) != reply_bytes::Any && expected.bytes.at(n) != quint8(sent[n]))
            return false;
    return true;
}

inline QString Shown(const reply_bytes::SentBack &expected)
{
    QStringList bytes;
    for (int byte : expected.bytes)
        bytes << (byte == reply_bytes::Any ? QStringLiteral("..") : QStringLiteral("%1").arg(byte, 2, 16, QChar('0')));
    return bytes.join(' ');
}

// Checks one reply's round trip against the lossy list; answers what went
// wrong, or "" (also for a reply the read refuses or a record the send does
// not carry on the model).
inline QString CheckRoundTrip(int block, int modelCode, int request, const ReplyItems &items, bool *taken = nullptr)
{
    const RecordBlock &sides = RecordBlocks().at(block);
    const RoundTrip trip = RoundTripOf(block, modelCode, request, items);
    if (taken)
        *taken = trip.readRefusal.isEmpty() && !trip.outsideModel;
    if (!trip.readRefusal.isEmpty() || trip.outsideModel)
        return {};
    // The items of each letter asked, in order: the last wrote what is
    // stored, but for the fields it left as the ones before wrote them.
    const QByteArray asked = AskedLetters(block, modelCode, request);
    QMap<char, QList<QByteArrayView>> read;
    for (const QByteArray &item : items) {
        const char letter = LetterOf(sides, item);
        if (asked.contains(letter) && item.size() >= (sides.indexed ? 1 : 0) + (sides.lettered ? 1 : 0))
            read[letter] << ValueOf(sides, item);
    }
    QString refusal;
    QStringList differences;
    for (auto it = read.cbegin(); it != read.cend(); ++it) {
        QList<reply_bytes::SentBack> inOrder;
        for (const QByteArrayView value : it.value())
            inOrder << reply_bytes::SentBackOf(reply_bytes::RecordItemLayout(sides.name, it.key(), modelCode, value),
                                               value);
        const reply_bytes::SentBack expected = reply_bytes::Merged(inOrder);
        if (!expected.refusal.isEmpty()) {
            refusal = expected.refusal;
            continue;
        }
        if (!trip.sendRefusal.isEmpty())
            continue;
        if (!trip.sent.contains(it.key()) || !Matches(expected, trip.sent.value(it.key())))
            differences << QStringLiteral("%1 item '%2': read %3, sent back %4, expected %5")
                               .arg(sides.name, QString(QLatin1Char(it.key() ? it.key() : '-')),
                                    it.value().last().toByteArray().toHex(' '), trip.sent.value(it.key()).toHex(' '),
                                    Shown(expected));
    }
    if (refusal.isEmpty() != trip.sendRefusal.isEmpty())
        differences << QStringLiteral("%1: send refusal \"%2\", expected \"%3\"").arg(sides.name, trip.sendRefusal, refusal);
    return differences.join('\n');
}

// An input of the record decoders' fuzz target: the block, then the model
// and request, then the items.
struct CorpusInput {
    int block;
    int modelCode;
    int request;
    ReplyItems items;
};

inline std::optional<CorpusInput> InputOf(const QByteArray &bytes)
{
    if (bytes.size() < 2)
        return std::nullopt;
    const int block = quint8(bytes[0]) % record_decoder_checks::readers().size();
    const int modelCode = 1 + (quint8(bytes[1]) & 0x7) % 6;
    const int requests = int(PreparedOf(block, modelCode).requests.size());
    if (requests == 0)
        return std::nullopt;
    // The sequencer ends a reply at its first NUL or ETX: an item holds neither.
    const QByteArray items = bytes.mid(2);
    if (items.contains('\0') || items.contains('\x03'))
        return std::nullopt;
    return CorpusInput{block, modelCode, (quint8(bytes[1]) >> 3) % requests, items.isEmpty() ? ReplyItems{} : items.split('\n')};
}

} // namespace reply_round_trip
