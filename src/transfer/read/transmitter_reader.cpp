#include "transfer/read/transmitter_reader.h"

#include "site/central_models.h"
#include "site/voice_words.h"
#include "transfer/read/reply_item_reader.h"
#include "transfer/send/value_rules.h"

namespace {

constexpr int kDestinations = 4;
constexpr int kInputsPerGroup = 8;
// The central keeps 30 event codes per destination; a site has fewer events.
constexpr int kCentralEventPairs = 30;
constexpr int kClientNumberWidth = 10;
constexpr int kTelephoneWidth = 16;

const QString kGener = QStringLiteral("GENER.DBF");
const QString kGener1 = QStringLiteral("GENER1.DBF");
const QString kDest = QStringLiteral("DEST.DBF");
const QString kCodCent = QStringLiteral("COD_CENT.DBF");
const QString kCodEnt = QStringLiteral("COD_ENT.DBF");
const QString kVoice = QStringLiteral("PHONIQUE");

// The letters of the block's replies; an item of any other letter is passed over.
constexpr char kLetters[] = "gdce";

// Versions that carry the cyclic test's condition and the call-back prefix.
bool readsCallBackSettings(const QString &version)
{
    static const QStringList versions{QStringLiteral("203/xxx"), QStringLiteral("204/xxx"), QStringLiteral("205/xxx"),
                                      QStringLiteral("305/xxx"), QStringLiteral("206/xxx"), QStringLiteral("306/xxx"),
                                      QStringLiteral("307/xxx")};
    return versions.contains(version);
}

// The key that answers a voice call; nothing for a byte past "9", which the
// table does not name.
std::optional<QString> acknowledgeKeyText(quint8 byte)
{
    if ((byte >= '0' && byte <= '9') || byte == '#' || byte == '*')
        return QStringLiteral("Touche ") + QLatin1Char(char(byte));
    if (byte == 0x11)
        return QStringLiteral("Raccroché");
    if (byte < '0')
        return QStringLiteral("Décroché");
    return std::nullopt;
}

QString lineText(quint8 byte)
{
    static const QStringList lines{QStringLiteral("Public RTC"), QStringLiteral("Public AUTOCOM"),
                                   QStringLiteral("Prive AUTOCOM"), QStringLiteral("GSM VOIX"),
                                   QStringLiteral("GSM GPRS")};
    return byte >= 0x10 && byte - 0x10 < lines.size() ? lines.at(byte - 0x10) : QStringLiteral("Res. LAN/WAN");
}

// The protocol; nothing for one of the plain variant outside the table.
std::optional<QString> protocolText(quint8 protocol, quint8 variant)
{
    static const QStringList protocols{QStringLiteral("PHONIQUE"),  QStringLiteral("DIGITAL 1"),
                                       QStringLiteral("DIGITAL 3"), QStringLiteral("DIGITAL 7"),
                                       QStringLiteral("DIGIT SIA N1"), QStringLiteral("DIGIT CID")};
    if (variant == 0x10) {
        if (protocol >= 0x10 && protocol - 0x10 < protocols.size())
            return protocols.at(protocol - 0x10);
        return std::nullopt;
    }
    if (protocol == 0x11)
        return QStringLiteral("DIGITAL 1   I");
    if (protocol == 0x14 && variant == 0x11)
        return QStringLiteral("DIGIT SIA N2");
    return QStringLiteral("DIGIT SIA N3");
}

// The greeting of a voice call; nothing for one outside the table.
std::optional<QString> greetingText(quint8 byte)
{
    static const QStringList greetings{QStringLiteral("Par défaut"), QStringLiteral("Enregistré"),
                                       QStringLiteral("Aucun")};
    if (byte >= 0x11 && byte - 0x11 < greetings.size())
        return greetings.at(byte - 0x11);
    return std::nullopt;
}

bool isVoice(const ReadTables &tables, int destination)
{
    return HasRow(tables, kDest, destination - 1) &&
           tables.constFind(kDest)->rows.at(destination - 1).value(QStringLiteral("PROTOCOLE")) == kVoice;
}

// One code of a destination: the code field, and the word field that the
// code's word fills for a voice destination. Every other protocol leaves
// the word empty.
void writeCode(RowWriter &row, const QString &codeColumn, const QString &wordColumn, quint8 byte, bool voice,
               bool isBegin)
{
    // A byte below 0x10 would make a negative code: refused, the code and
    // its word left as they were.
    const std::optional<TransmissionCode> code = TransmissionCodeOf(byte);
    if (!code) {
        row.refuse(codeColumn, QByteArrayView(&byte, 1));
        return;
    }
    row.set(wordColumn, QString());
    switch (code->kind) {
    case TransmissionCode::Kind::NotTransmitted:
        row.set(codeColumn, isBegin ? QStringLiteral("NON") : QString());
        return;
    case TransmissionCode::Kind::WithoutCode:
        row.set(codeColumn, isBegin ? QStringLiteral("OUI") : QString());
        return;
    case TransmissionCode::Kind::Number:
        break;
    }
    if (voice) {
        // A number past the vocabulary (230 is the code editor's number for
        // a word it does not know) keeps its number and has no word.
        row.set(codeColumn, QString::number(code->number));
        row.set(wordColumn, VoiceWordText(code->number).value_or(QString()));
    } else {
        // Two digits, three from 100 on: the code as the central keeps it.
        row.set(codeColumn, QString::number(code->number).rightJustified(2, QLatin1Char('0')));
    }
}

// The begin and end codes of one destination in one row.
void writeCodePair(RowWriter &row, int destination, quint8 begin, quint8 end, bool voice)
{
    const QString n = QString::number(destination);
    writeCode(row, QStringLiteral("COD_D") + n, QStringLiteral("MOT_1") + n, begin, voice, true);
    writeCode(row, QStringLiteral("COD_F") + n, QStringLiteral("MOT_2") + n, end, voice, false);
}

void decodeGeneral(const QByteArray &item, ReadTables &tables, int sectors, bool callBackSettings)
{
    const QString record = QStringLiteral("Paramètres généraux");
    ItemCursor cursor(item, 1, record);
    RowWriter row(tables, kGener, RowAt(tables, kGener, 0, record), record);
    row.set(QStringLiteral("TG"), CharacterOfByte(cursor.byte()));
    row.set(QStringLiteral("PG"), CharacterOfByte(cursor.byte()));
    const quint8 key = cursor.byte();
    row.setEntry(QStringLiteral("ACQUIT"), acknowledgeKeyText(key), key);
    row.set(QStringLiteral("REAPPEL"), SlotText(cursor.bytes(16)));
    row.setNumber(QStringLiteral("REP_SON"), cursor.byte(), 0x10, 2);
    row.set(QStringLiteral("REP_2AP"), CharacterOfByte(cursor.byte()));
    for (int sector = 1; sector <= sectors; ++sector)
        row.set(QStringLiteral("REP_ASS%1").arg(sector), ConditionText(cursor.byte()));
    row.set(QStringLiteral("PREFIXE"), SlotText(cursor.bytes(4)));
    ReadCyclicTest(cursor, row);
    row.set(QStringLiteral("RET_RTC"), SlotText(cursor.bytes(4)));
    for (const QString &prefix : {QStringLiteral("EV_ASS"), QStringLiteral("MA_ASS")}) {
        for (int sector = 1; sector <= sectors; ++sector)
            row.set(prefix + QString::number(sector), EventConditionText(cursor.byte()));
    }
    if (callBackSettings) {
        RowWriter gener1(tables, kGener1, RowAt(tables, kGener1, 0, record), record);
        gener1.set(QStringLiteral("TC_ASS"), ConditionText(cursor.byte()));
        gener1.set(QStringLiteral("PRF_DIST"), CharacterOfByte(cursor.byte()));
    }
}

void decodeDestination(const QByteArray &item, ReadTables &tables, int destination)
{
    const QString record = QStringLiteral("Destination %1").arg(destination);
    ItemCursor cursor(item, 1, record);
    const int answered = cursor.byte() - 0x10;
    if (answered != destination)
        RefuseReply(record, QStringLiteral("la réponse porte sur la destination %1").arg(answered));
    RowWriter row(tables, kDest, RowAt(tables, kDest, destination - 1, record), record);
    row.set(QStringLiteral("RESEAU"), lineText(cursor.byte()));
    row.set(QStringLiteral("TELEPHONE"), SlotText(cursor.bytes(kTelephoneWidth)));
    const quint8 protocol = cursor.byte();
    const quint8 variant = cursor.byte();
    row.setEntry(QStringLiteral("PROTOCOLE"), protocolText(protocol, variant), protocol);
    const QByteArrayView client = cursor.bytes(kClientNumberWidth);
    // A voice call has no client number: its greeting in the slot's first byte.
    if (row.value(QStringLiteral("PROTOCOLE")) == kVoice)
        row.setEntry(QStringLiteral("NU_CLIENT"), greetingText(quint8(client.front())), quint8(client.front()));
    else
        row.set(QStringLiteral("NU_CLIENT"), SlotText(client));
    // The sending side puts the other destination's digit where the flag is set.
    for (int flag = 1; flag <= 3; ++flag)
        row.set(QStringLiteral("ACQ_TEL%1").arg(flag), cursor.byte() >= '0' ? QStringLiteral("O") : QStringLiteral("N"));
    row.set(QStringLiteral("FIN_EV"), CharacterOfByte(cursor.byte()));
    row.set(QStringLiteral("ECOUTE"), CharacterOfByte(cursor.byte()));
}

// Item "c": the destination's codes of the central's events, one pair per
// row asked for, the rows found by their number.
void decodeCentralCodes(const QByteArray &item, ReadTables &tables, int destination, const QStringList &events)
{
    const QString record = QStringLiteral("Codes centrale destination %1").arg(destination);
    ItemCursor cursor(item, 1, record);
    const int answered = cursor.byte() - 0x10;
    if (answered != destination)
        RefuseReply(record, QStringLiteral("la réponse porte sur la destination %1").arg(answered));
    const bool voice = isVoice(tables, destination);
    for (const QString &event : events) {
        const QString eventRecord = QStringLiteral("%1, événement %2").arg(record, event);
        RowWriter row(tables, kCodCent, RowByKey(tables, kCodCent, QStringLiteral("NUM"), event, eventRecord),
                      eventRecord);
        const quint8 begin = cursor.byte();
        writeCodePair(row, destination, begin, cursor.byte(), voice);
    }
}

// Item "e": the codes of the eight inputs of one module, each with its four
// destinations' pairs, the rows found by their input number.
void decodeInputCodes(const QByteArray &item, ReadTables &tables, int module, const QStringList &inputs)
{
    const QString record = QStringLiteral("Codes entrées module %1").arg(module, 2, 10, QLatin1Char('0'));
    ItemCursor cursor(item, 1, record);
    const int answered = cursor.byte() - 0x10;
    if (answered != module)
        RefuseReply(record, QStringLiteral("la réponse porte sur le module %1").arg(answered));
    bool voice[kDestinations];
    for (int destination = 1; destination <= kDestinations; ++destination)
        voice[destination - 1] = isVoice(tables, destination);
    for (const QString &input : inputs) {
        const QString inputRecord = QStringLiteral("Codes entrée %1").arg(input);
        RowWriter row(tables, kCodEnt, RowByKey(tables, kCodEnt, QStringLiteral("ENT"), input, inputRecord),
                      inputRecord);
        for (int destination = 1; destination <= kDestinations; ++destination) {
            const quint8 begin = cursor.byte();
            writeCodePair(row, destination, begin, cursor.byte(), voice[destination - 1]);
        }
    }
}

ReadRequest request(QByteArray payload, const QString &record, char letter,
                    std::function<void(const QByteArray &item, ReadTables &tables)> decodeItem)
{
    ReadRequest request;
    request.payload = std::move(payload);
    request.letters.letters = kLetters;
    request.record = record;
    request.decode = RefusingDecoder([record, letter, decodeItem](const ReplyItems &items, ReadTables &tables) {
        for (const QByteArray &item : items) {
            if (item.isEmpty() || !QByteArrayView(kLetters).contains(item.front()))
                continue;
            if (item.front() != letter)
                RefuseReply(record, QStringLiteral("réponse à une autre demande"));
            decodeItem(item, tables);
        }
    });
    return request;
}

// The module of an input row: "031" is input 1 of module 3.
std::optional<int> moduleOf(const QString &input)
{
    bool isNumber = false;
    const int number = input.toInt(&isNumber);
    if (input.size() != 3 || !isNumber || number < 0)
        return std::nullopt;
    return number / 10;
}

} // namespace

QList<ReadRequest> TransmetteurReadRequests(const ReadingSite &site, const ReadTables &tables)
{
    QList<ReadRequest> requests;
    const int sectors = LimitsOfModel(site.modelCode).sectors;
    const bool callBackSettings = readsCallBackSettings(site.version);
    if (HasRow(tables, kGener, 0) && (!callBackSettings || HasRow(tables, kGener1, 0))) {
        requests << request(ReadRequestItem(BlockStep::Transmetteur, 'g'), QStringLiteral("Paramètres généraux"), 'g',
                            [sectors, callBackSettings](const QByteArray &item, ReadTables &t) {
                                decodeGeneral(item, t, sectors, callBackSettings);
                            });
    }
    for (int destination = 1; destination <= kDestinations && HasRow(tables, kDest, destination - 1); ++destination) {
        requests << request(ReadRequestItem(BlockStep::Transmetteur, 'd', quint8(destination + 0x10)),
                            QStringLiteral("Destination %1").arg(destination), 'd',
                            [destination](const QByteArray &item, ReadTables &t) {
                                decodeDestination(item, t, destination);
                            });
    }
    // The central's events in the selection's order, as many as it keeps.
    QStringList events;
    for (const ReadRow &row : tables.value(kCodCent).rows) {
        if (events.size() < kCentralEventPairs)
            events << row.value(QStringLiteral("NUM"));
    }
    for (int destination = 1; destination <= kDestinations && HasRow(tables, kDest, destination - 1); ++destination) {
        requests << request(ReadRequestItem(BlockStep::Transmetteur, 'c', quint8(destination + 0x10)),
                            QStringLiteral("Codes centrale destination %1").arg(destination), 'c',
                            [destination, events](const QByteArray &item, ReadTables &t) {
                                decodeCentralCodes(item, t, destination, events);
                            });
    }
    // One request per group of eight inputs: the rows of one module, whose
    // inputs 1 to 8 the reply carries in that order.
    const QList<ReadRow> inputRows = tables.value(kCodEnt).rows;
    for (qsizetype first = 0; first + kInputsPerGroup <= inputRows.size(); first += kInputsPerGroup) {
        const std::optional<int> module = moduleOf(inputRows.at(first).value(QStringLiteral("ENT")));
        if (!module || *module + 0x10 > 0xFF)
            continue;
        QStringList inputs;
        QStringList groupRows;
        for (int input = 1; input <= kInputsPerGroup; ++input) {
            inputs << QStringLiteral("%1%2").arg(*module, 2, 10, QLatin1Char('0')).arg(input);
            groupRows << inputRows.at(first + input - 1).value(QStringLiteral("ENT"));
        }
        groupRows.sort();
        if (groupRows != inputs)
            continue;
        requests << request(ReadRequestItem(BlockStep::Transmetteur, 'e', quint8(*module + 0x10)),
                            QStringLiteral("Codes entrées module %1").arg(*module, 2, 10, QLatin1Char('0')), 'e',
                            [module = *module, inputs](const QByteArray &item, ReadTables &t) {
                                decodeInputCodes(item, t, module, inputs);
                            });
    }
    for (int n = 0; n < requests.size(); ++n)
        requests[n].progress = n + 1;
    return requests;
}
