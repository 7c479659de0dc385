/*
 * Implements the frame builder and its refusals. The constructor finds the block and its catalogue
 * table. An index method must run before the first item, because openItem writes the index only
 * once it is set. Each value rule appends bytes or refuses the field. A refusal throws at once,
 * unless a thread-local RefusalCollector exists; then it is recorded and the payload carries on.
 * payload() then throws for the first refusal, checks the frame length and checks for the 0x00 and
 * 0x03 bytes.
 */
#include "transfer/send/block_payload.h"

#include "link/link_frame.h"
#include "platform/dbase/windows1252.h"
#include "transfer/send/field_names.h"

namespace {

// Each slot reads the three columns J<n>, E<n> and H<n>.
constexpr int kScheduleSlots = 20;

// An unknown table name is a fault of the program, not of the site, so it throws logic_error
// rather than a refusal.
const CatalogueTable &catalogueTable(const QString &fileName)
{
    const CatalogueTable *table = FindCatalogueTable(fileName);
    if (!table)
        throw std::logic_error("no catalogue table " + fileName.toStdString());
    return *table;
}

// A one-row table has an empty record, and then the message names only the block.
QString recordPart(const SendRefusal &refusal)
{
    return refusal.record.isEmpty() ? QString() : QStringLiteral(", enregistrement « %1 »").arg(refusal.record);
}

} // namespace

QString SendRefusal::fieldName() const
{
    return block + QStringLiteral(", ") + EditorFieldName(file, field, record);
}

// A secret value is never quoted. An empty value gets its own wording, because quoting it would
// show « ».
QString SendRefusal::message() const
{
    switch (kind) {
    case Kind::BadValue:
        if (secret)
            return QStringLiteral("%1 : la valeur ne peut pas être transmise à la centrale.").arg(fieldName());
        if (value.isEmpty())
            return QStringLiteral("%1 : une valeur vide ne peut pas être transmise à la centrale.").arg(fieldName());
        return QStringLiteral("%1 : la valeur « %2 » ne peut pas être transmise à la centrale.")
            .arg(fieldName(), dbase::ShownText(value));
    case Kind::RecordOutsideModel:
        return QStringLiteral("%1 : l'enregistrement « %2 » n'existe pas sur ce modèle de centrale ; il n'est pas "
                              "transmis.")
            .arg(block, record);
    case Kind::FrameTooLong:
        return QStringLiteral("%1%2 : les valeurs ne tiennent pas dans une trame.").arg(block, recordPart(*this));
    case Kind::TextTooLong:
        return QStringLiteral("%1 : le texte dépasse les %2 caractères que la centrale accepte.")
            .arg(fieldName())
            .arg(limit);
    case Kind::RowsMissing:
        return QStringLiteral("%1 : la table %2 ne compte pas les %3 lignes attendues.").arg(block, record).arg(limit);
    }
    // Reached only for a kind value outside the enum; it gives an empty text.
    return {};
}

// what() carries the French message, so a handler that reads only what() still shows it to the
// installer.
BlockRefusal::BlockRefusal(SendRefusal refusal)
    : std::runtime_error(refusal.message().toStdString())
    , m_refusal(std::move(refusal))
{
}

BlockPayload::BlockPayload(BlockStep step, const SiteRowReader &row, const QString &tableFile)
    : m_block(ConfigBlockOf(step))
    , m_row(row)
    , m_table(catalogueTable(tableFile))
{
}

// A key outside the searched keys throws directly rather than through refuse. Even under a
// collector, the row is therefore left out at once instead of being collected.
void BlockPayload::indexByKey(int searched)
{
    const QString &column = m_table.keyColumn;
    m_record = value(column);
    const std::optional<int> position = KeyedRecordIndex(m_record, m_table.keys(), searched);
    if (!position)
        throw BlockRefusal({SendRefusal::Kind::RecordOutsideModel, m_block.listName, m_record, column, m_record});
    indexByPosition(*position, m_record);
}

void BlockPayload::indexByNumber(const QString &column, int count)
{
    m_record = value(column);
    const std::optional<int> index = NumberedRecordIndex(m_record, count);
    if (!index)
        throw BlockRefusal({SendRefusal::Kind::RecordOutsideModel, m_block.listName, m_record, column, m_record});
    indexByPosition(*index, m_record);
}

// IndexByte gives nothing for an index it cannot encode; such a row is also left out as outside
// the model.
void BlockPayload::indexByPosition(int index, const QString &recordName)
{
    m_record = recordName;
    m_index = IndexByte(index);
    if (!m_index)
        throw BlockRefusal({SendRefusal::Kind::RecordOutsideModel, m_block.listName, m_record, {}, m_record});
}

// Blocks that never set an index get items with no index byte.
void BlockPayload::openItem()
{
    m_bytes.append(char(ItemMarker));
    m_bytes.append(char(m_block.writeCommand));
    if (m_index)
        m_bytes.append(char(*m_index));
}

BlockPayload &BlockPayload::item(char letter)
{
    openItem();
    m_bytes.append(letter);
    return *this;
}

BlockPayload &BlockPayload::itemWithoutLetter()
{
    openItem();
    return *this;
}

namespace {

// Collectors stack per thread. Each one keeps the one before it and restores it when destroyed, so
// they must end in the reverse order of their creation.
thread_local RefusalCollector *currentCollector = nullptr;

} // namespace

RefusalCollector::RefusalCollector(QList<SendRefusal> &refusals)
    : m_refusals(refusals)
    , m_previous(currentCollector)
{
    currentCollector = this;
}

RefusalCollector::~RefusalCollector()
{
    currentCollector = m_previous;
}

RefusalCollector *RefusalCollector::current()
{
    return currentCollector;
}

// A secret refusal keeps its value field empty, so the stored text never reaches the message.
void BlockPayload::refuse(const QString &column, Secrecy secrecy)
{
    const bool secret = secrecy == Secrecy::Secret;
    refuse({SendRefusal::Kind::BadValue, m_block.listName, m_record, column, secret ? QString() : value(column), 0,
            secret, m_table.fileName});
}

// With no collector the first refusal throws. Otherwise every refusal is collected, the first is
// kept, and payload() throws for it later.
void BlockPayload::refuse(const SendRefusal &refusal)
{
    RefusalCollector *collector = RefusalCollector::current();
    if (!collector)
        throw BlockRefusal(refusal);
    collector->refusals() << refusal;
    if (!m_refused)
        m_refused = refusal;
}

void BlockPayload::useRow(const SiteRowReader &row, const QString &record)
{
    m_row = row;
    m_record = record;
}

BlockPayload &BlockPayload::byte(quint8 value)
{
    m_bytes.append(char(value));
    return *this;
}

BlockPayload &BlockPayload::firstCharacter(const QString &column)
{
    return apply(column, FirstCharacter);
}

// For example, prefix "S" and count 3 read S1, S2 and S3.
BlockPayload &BlockPayload::firstCharacters(const QString &prefix, int count)
{
    for (int n = 1; n <= count; ++n)
        firstCharacter(prefix + QString::number(n));
    return *this;
}

BlockPayload &BlockPayload::letterIndex(const QString &column)
{
    return apply(column, LetterIndexByte);
}

BlockPayload &BlockPayload::number(const QString &column)
{
    return apply(column, NumberByte);
}

BlockPayload &BlockPayload::delay(const QString &column)
{
    return apply(column, DelayByte);
}

// After separateFieldsWith, a text holding the separator is refused; before it, every text that
// TextBytes accepts passes.
std::optional<QByteArray> BlockPayload::fieldText(const QString &text, int width) const
{
    std::optional<QByteArray> bytes = TextBytes(text, width);
    if (bytes && m_separator && bytes->contains(char(*m_separator)))
        return std::nullopt;
    return bytes;
}

BlockPayload &BlockPayload::text(const QString &column)
{
    const int width = m_table.column(column).width;
    return apply(column, [this, width](const QString &text) { return fieldText(text, width); });
}

// The length is checked first, so an overlong text is refused with its limit and never cut. A
// shorter text is then encoded with maxLength as its width.
BlockPayload &BlockPayload::boundedText(const QString &column, int maxLength, Secrecy secrecy)
{
    const QString text = value(column);
    if (text.size() > maxLength) {
        refuse({SendRefusal::Kind::TextTooLong, m_block.listName, m_record, column, {}, maxLength,
                secrecy == Secrecy::Secret, m_table.fileName});
        return *this;
    }
    const std::optional<QByteArray> bytes = fieldText(text, maxLength);
    if (!bytes) {
        refuse(column, secrecy);
        return *this;
    }
    m_bytes.append(*bytes);
    return *this;
}

// The bound is the column's own width, and a refusal never shows the value.
BlockPayload &BlockPayload::secretText(const QString &column)
{
    return boundedText(column, m_table.column(column).width, Secrecy::Secret);
}

BlockPayload &BlockPayload::paddedText(const QString &column)
{
    const int width = m_table.column(column).width;
    return apply(column, [width](const QString &text) { return PaddedText(text, width); });
}

BlockPayload &BlockPayload::fourDigitNumber(const QString &column)
{
    return apply(column, FourDigitNumber);
}

BlockPayload &BlockPayload::code(const QString &column)
{
    return apply(column, CodeByte);
}

// ConditionByte always gives a byte here, so these columns never refuse.
BlockPayload &BlockPayload::conditions(const QString &prefix, int count)
{
    for (int n = 1; n <= count; ++n)
        byte(ConditionByte(value(prefix + QString::number(n))));
    return *this;
}

BlockPayload &BlockPayload::eventConditions(const QString &prefix, int count)
{
    for (int n = 1; n <= count; ++n)
        byte(EventConditionByte(value(prefix + QString::number(n))));
    return *this;
}

BlockPayload &BlockPayload::cyclicTest()
{
    const QString period = QStringLiteral("TC_CHXJH");
    // number() returns the payload, so "0000" follows the day count. Any period other than "J" or
    // "H" is refused, yet the start is still appended.
    if (value(period) == u"J")
        number(QStringLiteral("TC_DUR_J")).m_bytes.append("0000");
    else if (value(period) == u"H")
        byte(0x10).paddedText(QStringLiteral("TC_DUR_H"));
    else
        refuse(period);
    return paddedText(QStringLiteral("TC_DEBUT"));
}

BlockPayload &BlockPayload::zeroPad4(const QString &column)
{
    return apply(column, ZeroPad4);
}

BlockPayload &BlockPayload::choices(const QString &prefix, int count)
{
    for (int n = 1; n <= count; ++n)
        applyToList(prefix + QString::number(n), ChoiceByte);
    return *this;
}

BlockPayload &BlockPayload::listByte(const QString &column, const QStringList &list, quint8 base)
{
    return applyToList(column, [&](const QString &text, int width) { return TableByte(text, list, base, width); });
}

// A text found in no entry is sent as the first entry, 0x10.
BlockPayload &BlockPayload::listByteOrFirst(const QString &column, const QStringList &list)
{
    return applyToList(column,
                       [&](const QString &text, int width) { return TableByteOrFirst(text, list, 0x10, width); });
}

BlockPayload &BlockPayload::date(const QString &column)
{
    return apply(column, DateBytes);
}

// A slot that fails is skipped, and the loop goes on so that a collector sees every bad slot. If
// the day and state give a valid byte, the time is blamed; otherwise the day is.
BlockPayload &BlockPayload::schedule(const StateWords &words)
{
    for (int n = 1; n <= kScheduleSlots; ++n) {
        const QString day = QStringLiteral("J%1").arg(n);
        const QString state = QStringLiteral("E%1").arg(n);
        const QString time = QStringLiteral("H%1").arg(n);
        const std::optional<QByteArray> slot = ScheduleSlot(value(day), value(state), value(time), words);
        if (!slot) {
            refuse(IsItemValueByte(DayStateByte(value(day), value(state), words)) ? time : day);
            continue;
        }
        m_bytes.append(*slot);
    }
    return *this;
}

// The checks run in order: the first refusal, then the length, then the forbidden bytes. A
// collected refusal therefore wins over a frame that is also too long.
QByteArray BlockPayload::payload() const
{
    if (m_refused)
        throw BlockRefusal(*m_refused);
    if (m_bytes.size() > MaxPayloadLength)
        throw BlockRefusal({SendRefusal::Kind::FrameTooLong, m_block.listName, m_record, {}, {}});
    // Every rule keeps its bytes clear of these; finding one is a fault of
    // this program, not of the stored data.
    if (m_bytes.contains('\0') || m_bytes.contains(char(FrameEtx)))
        throw std::logic_error("a configuration payload carries 0x00 or 0x03");
    return m_bytes;
}
