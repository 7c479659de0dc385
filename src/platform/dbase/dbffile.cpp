#include "dbffile.h"

#include "dberror.h"
#include "file_failure.h"
#include "save_journal.h"
#include "staged_file.h"
#include "windows1252.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace dbase {

namespace {

constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
constexpr int kNameSize = 11;
constexpr char kHeaderEnd = 0x0D;
constexpr char kFileEnd = 0x1A;
constexpr char kVersionDbase3 = 0x03;
constexpr char kVersionDbase3Memo = char(0x83);
constexpr char kVersionDbase4Memo = char(0x8B);
// Declares the code page to readers that look: Windows ANSI, that is 1252.
constexpr int kLanguageDriverOffset = 29;
constexpr char kLanguageDriverWindowsAnsi = 0x03;
constexpr int kMemoBlockSize = 512;
constexpr int kMemoFieldWidth = 10;
// Memo texts from this size on are decoded once per table (see text()).
constexpr qsizetype kDecodedMemoFloor = 4096;
constexpr int kMaxCharWidth = 254;
constexpr int kMaxNumericWidth = 20;
// A dBase IV memo block starts with this marker, then the length of the
// block's used part (marker and length included).
constexpr char kDbase4MemoMarker[] = {char(0xFF), char(0xFF), 0x08, 0x00};
constexpr int kDbase4MemoHeader = 8;
// Version byte bit of a table whose memo file has the dBase IV layout (0x8B).
constexpr uchar kDbase4MemoFlag = 0x08;
constexpr char kDbase4MemoEnd = 0x1F;

DbfFile::SaveObserver &saveObserver()
{
    static DbfFile::SaveObserver observer;
    return observer;
}

void reachStep(const QString &path, DbfFile::SaveStep step)
{
    DbfFile::reachSaveStep(path, step);
}

QString fileLabel(const QString &path)
{
    return QFileInfo(path).fileName();
}

[[noreturn]] void damaged(const QString &path, const QString &why)
{
    throw DbError(DbError::Kind::Damaged, QStringLiteral("Table endommagée : %1 (%2)").arg(fileLabel(path), why));
}

// The block a memo cell names; 0 for none (blanks, or zero bytes as some
// writers leave), -1 for a cell that is no number.
qint64 blockOf(QByteArrayView ref)
{
    QByteArray digits = ref.toByteArray().replace('\0', ' ').trimmed();
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    const qint64 block = digits.toLongLong(&ok);
    return ok && block >= 0 ? block : -1;
}

// A file the program would refuse to read back is not written.
void refuseUnreadableSize(const QString &path, qsizetype size)
{
    if (size > LargestSiteFile)
        throw DbError(DbError::Kind::Damaged,
                      QStringLiteral("Écriture impossible : %1 (fichier trop grand pour un fichier de site)")
                          .arg(fileLabel(path)));
}

std::optional<FieldType> typeFromCode(char code)
{
    switch (code) {
    case 'C':
        return FieldType::Character;
    case 'N':
        return FieldType::Numeric;
    case 'F':
        return FieldType::Float;
    case 'D':
        return FieldType::Date;
    case 'L':
        return FieldType::Logical;
    case 'M':
        return FieldType::Memo;
    default:
        return std::nullopt;
    }
}

char typeCode(FieldType type)
{
    switch (type) {
    case FieldType::Character:
        return 'C';
    case FieldType::Numeric:
        return 'N';
    case FieldType::Float:
        return 'F';
    case FieldType::Date:
        return 'D';
    case FieldType::Logical:
        return 'L';
    case FieldType::Memo:
        return 'M';
    }
    return 'C';
}

bool widthFits(const FieldDef &field)
{
    switch (field.type) {
    case FieldType::Character:
        return field.width >= 1 && field.width <= kMaxCharWidth;
    case FieldType::Numeric:
    case FieldType::Float:
        return field.width >= 1 && field.width <= kMaxNumericWidth && field.decimals >= 0 &&
               field.decimals < field.width;
    case FieldType::Date:
        return field.width == 8;
    case FieldType::Logical:
        return field.width == 1;
    case FieldType::Memo:
        return field.width == kMemoFieldWidth;
    }
    return false;
}

bool validFieldName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,9}$"));
    return pattern.match(name).hasMatch();
}

QByteArray rightAligned(const QByteArray &text, int width)
{
    return QByteArray(width - text.size(), ' ') + text;
}

// Number text as the program writes it: a plain decimal, right-aligned, with
// the column's decimals. Empty when the text is no number.
QByteArray formatNumber(const QString &text, int decimals)
{
    static const QRegularExpression pattern(QStringLiteral("^([+-]?)(\\d+)(\\.\\d*)?$|^([+-]?)\\.\\d+$"));
    if (!pattern.match(text).hasMatch())
        return {};
    if (decimals == 0 && !text.contains(u'.')) {
        QString digits = text;
        const bool negative = digits.startsWith(u'-');
        if (negative || digits.startsWith(u'+'))
            digits.remove(0, 1);
        while (digits.size() > 1 && digits.startsWith(u'0'))
            digits.remove(0, 1);
        if (digits == u"0")
            return "0";
        return ((negative ? QStringLiteral("-") : QString()) + digits).toLatin1();
    }
    return QByteArray::number(text.toDouble(), 'f', decimals);
}

} // namespace

FieldDef FieldDef::character(const QString &name, int width)
{
    return {name, FieldType::Character, width, 0};
}

FieldDef FieldDef::numeric(const QString &name, int width, int decimals)
{
    return {name, FieldType::Numeric, width, decimals};
}

FieldDef FieldDef::date(const QString &name)
{
    return {name, FieldType::Date, 8, 0};
}

FieldDef FieldDef::logical(const QString &name)
{
    return {name, FieldType::Logical, 1, 0};
}

FieldDef FieldDef::memo(const QString &name)
{
    return {name, FieldType::Memo, kMemoFieldWidth, 0};
}

DbfFile::DbfFile(const QList<FieldDef> &fields)
    : m_fields(fields)
{
    for (const FieldDef &field : fields) {
        if (!validFieldName(field.name) || !widthFits(field))
            throw DbError(DbError::Kind::Damaged,
                          QStringLiteral("Définition de champ incorrecte : %1").arg(field.name));
    }
    layout();
}

void DbfFile::layout()
{
    m_offsets.clear();
    m_memoFields.clear();
    m_recordLength = 1;
    for (int f = 0; f < m_fields.size(); ++f) {
        m_offsets.append(m_recordLength);
        m_recordLength += m_fields[f].width;
        if (m_fields[f].type == FieldType::Memo)
            m_memoFields.append(f);
    }
}

QByteArrayView DbfFile::rowBytes(int row) const
{
    return QByteArrayView(m_rows).sliced(qsizetype(row) * m_recordLength, m_recordLength);
}

qsizetype DbfFile::memoCell(int row, int field) const
{
    return qsizetype(row) * m_memoFields.size() + m_memoFields.indexOf(field);
}

namespace {

// The bytes of a table file, read into one block. Its header gives its
// length (the header, the rows it counts, an end mark): a longer file is
// refused before its rows are read, a shorter one once they are; one that
// agrees with its header but is larger than any site's file is refused too,
// before its rows are read.
QByteArray readTableFile(const QString &path)
{
    RegularFile file(path, QStringLiteral("Table introuvable : %1"));
    QByteArray data = file.read(kHeaderSize);
    if (file.size() < kHeaderSize + 1)
        damaged(path, QStringLiteral("fichier tronqué"));
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    const uchar version = bytes[0];
    const int level = version & 0x07;
    if (level != 3 && level != 4)
        damaged(path, QStringLiteral("version de fichier inconnue 0x%1").arg(version, 2, 16, QChar(u'0')));
    const quint32 recordCount = qFromLittleEndian<quint32>(bytes + 4);
    const int headerLength = qFromLittleEndian<quint16>(bytes + 8);
    const int recordLength = qFromLittleEndian<quint16>(bytes + 10);
    if (headerLength > file.size())
        damaged(path, QStringLiteral("en-tête plus long que le fichier"));
    if (recordLength == 0)
        damaged(path, QStringLiteral("longueur d'enregistrement incohérente"));
    const quint64 rowsEnd = quint64(headerLength) + quint64(recordCount) * quint64(recordLength);
    // Whole rows behind the counted ones would be lost by the next save.
    if (quint64(file.size()) > rowsEnd && quint64(file.size()) - rowsEnd >= quint64(recordLength))
        damaged(path, QStringLiteral("nombre d'enregistrements plus petit que le fichier"));
    RefuseHugeSiteFile(file);
    file.appendRest(data);
    return data;
}

// A memo file is read whole, whatever next free block its header names:
// another writer may have left it behind the file's end, or at 0, and the
// texts behind it are still read. Only one larger than a site's file is
// refused, before the rest of it is read.
QByteArray readMemoFile(const QString &memoPath)
{
    RegularFile file(memoPath, QStringLiteral("Fichier mémo introuvable : %1"));
    RefuseHugeSiteFile(file);
    return file.readRest();
}

// The text whose block starts at `start` in a memo file of `fileSize`
// bytes (`memo` may be padded with zeros behind them), as the table's reader
// takes it. Only a dBase IV table has blocks with a marker, whose length
// gives the text (unreadable when it runs past the file); in a dBase III memo
// the same bytes are the start of a text, which runs to its first 0x1A, or
// to the file's end (open).
struct StoredText {
    QByteArrayView text;
    // Behind the text, or behind a dBase IV block's used part (unreadable:
    // as far as its length claims, its header at least).
    qint64 end = 0;
    bool marked = false;
    bool open = false;
    bool readable = true;
};
StoredText storedText(const QByteArray &memo, qint64 start, qsizetype fileSize, bool dbase4)
{
    const QByteArrayView bytes = QByteArrayView(memo).first(fileSize);
    if (dbase4 && bytes.sliced(start).startsWith(QByteArrayView(kDbase4MemoMarker, 4))) {
        const quint32 length =
            start + kDbase4MemoHeader <= fileSize ? qFromLittleEndian<quint32>(bytes.data() + start + 4) : 0;
        if (length < kDbase4MemoHeader || quint64(start) + length > quint64(fileSize))
            return {{}, start + qMax<qint64>(length, kDbase4MemoHeader), true, false, false};
        QByteArrayView text = bytes.sliced(start + kDbase4MemoHeader, length - kDbase4MemoHeader);
        // Some writers count their end marks in the length.
        while (text.endsWith(kFileEnd) || text.endsWith(kDbase4MemoEnd))
            text.chop(1);
        return {text, start + length, true, false, true};
    }
    const qsizetype mark = bytes.indexOf(kFileEnd, start);
    const qint64 end = mark < 0 ? fileSize : mark;
    return {bytes.sliced(start, end - start), end, false, mark < 0, true};
}

} // namespace

DbfFile DbfFile::load(const QString &path)
{
    QByteArray data = readTableFile(path);
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    const uchar version = bytes[0];
    const quint32 recordCount = qFromLittleEndian<quint32>(bytes + 4);
    const int headerLength = qFromLittleEndian<quint16>(bytes + 8);
    const int recordLength = qFromLittleEndian<quint16>(bytes + 10);

    DbfFile table;
    int pos = kHeaderSize;
    for (;; pos += kDescriptorSize) {
        if (pos >= headerLength)
            damaged(path, QStringLiteral("fin de l'en-tête introuvable"));
        if (data.at(pos) == kHeaderEnd)
            break;
        if (pos + kDescriptorSize > headerLength)
            damaged(path, QStringLiteral("en-tête tronqué"));
        const QByteArray rawName = data.mid(pos, kNameSize);
        // Names are written in capitals, so a table reads the same after our save.
        const QString name = QString::fromLatin1(rawName.left(rawName.indexOf('\0'))).trimmed().toUpper();
        const char code = data.at(pos + kNameSize);
        const auto type = typeFromCode(code);
        if (!type)
            throw DbError(DbError::Kind::UnknownFieldType,
                          QStringLiteral("Type de champ inconnu « %1 » (champ %2) dans %3")
                              .arg(QString::fromLatin1(&code, 1), name, fileLabel(path)));
        const FieldDef field{name, *type, bytes[pos + 16], bytes[pos + 17]};
        if (!validFieldName(name) || table.fieldIndex(name) >= 0)
            damaged(path, QStringLiteral("nom de champ incorrect « %1 »").arg(name));
        if (!widthFits(field))
            damaged(path, QStringLiteral("largeur incorrecte du champ %1").arg(name));
        table.m_fields.append(field);
    }
    table.layout();
    if (table.m_fields.isEmpty() || table.m_recordLength != recordLength)
        damaged(path, QStringLiteral("longueur d'enregistrement incohérente"));
    const quint64 rowsEnd = quint64(headerLength) + quint64(recordCount) * quint64(recordLength);
    if (rowsEnd > quint64(data.size()))
        damaged(path, QStringLiteral("fichier tronqué"));

    // The rows stay in the block read, without the header before them.
    table.m_recordCount = int(recordCount);
    table.m_rows = std::move(data);
    table.m_rows.remove(0, headerLength);
    table.m_rows.truncate(qsizetype(recordCount) * recordLength);
    if (!table.hasMemo())
        return table;
    table.m_memos.resize(qsizetype(recordCount) * table.m_memoFields.size());

    // Memo texts: dBase III blocks end with 0x1A; dBase IV blocks carry their
    // length and the block size sits in the memo file's header.
    const QString memoPath = memoPathFor(path);
    const QByteArray memo = readMemoFile(memoPath);
    const bool dbase4Memo = version & kDbase4MemoFlag;
    int blockSize = kMemoBlockSize;
    if (dbase4Memo && memo.size() >= 22) {
        const int declared = qFromLittleEndian<quint16>(memo.constData() + 20);
        if (declared > 0)
            blockSize = declared;
    }
    // Rows that name one block share its text. A row whose block lies past
    // the file, inside the text of a block before it, or whose cell is no
    // block number, reads as empty and is told by isMemoUnreadable(): the
    // other rows read as another dBase reader shows them. The blocks are
    // read in their order and each text only when it starts behind the one
    // before, so that the texts read never add up to more than the file.
    std::vector<qint64> named;
    for (int row = 0; row < table.m_recordCount; ++row) {
        for (const int f : std::as_const(table.m_memoFields)) {
            const qint64 block = blockOf(table.rowBytes(row).sliced(table.m_offsets[f], kMemoFieldWidth));
            if (block > 0)
                named.push_back(block);
        }
    }
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    QHash<qint64, QByteArray> textOfBlock;
    qint64 reach = 0; // where the last text read ends
    for (const qint64 block : named) {
        // The header is no text, though small dBase IV blocks number it too.
        const qint64 start = block * blockSize;
        if (start < qMax<qint64>(reach, kMemoBlockSize) || start >= memo.size())
            continue;
        const StoredText stored = storedText(memo, start, memo.size(), dbase4Memo);
        if (!stored.readable)
            continue;
        reach = stored.end;
        textOfBlock.insert(block, stored.text.toByteArray());
    }
    for (int row = 0; row < table.m_recordCount; ++row) {
        for (const int f : std::as_const(table.m_memoFields)) {
            const qint64 block = blockOf(table.rowBytes(row).sliced(table.m_offsets[f], kMemoFieldWidth));
            if (block == 0)
                continue;
            if (const auto text = textOfBlock.constFind(block); text != textOfBlock.cend())
                table.m_memos[table.memoCell(row, f)] = *text;
            else
                table.m_unreadMemos.insert(memoKey(row, f));
        }
    }
    table.m_memoFile = QFileInfo(memoPath).absoluteFilePath();
    table.m_dbase4BlockSize = dbase4Memo ? blockSize : 0;
    return table;
}

namespace {

// How a table's memo file lays out its texts: dBase III blocks of 512
// bytes, or dBase IV blocks of the size its header gives (the header takes
// 512 bytes all the same).
struct MemoFormat {
    qint64 blockSize = kMemoBlockSize;
    bool dbase4 = false;

    qint64 blocksOf(qint64 bytes) const { return (bytes + blockSize - 1) / blockSize; }
    qint64 headerBlocks() const { return blocksOf(kMemoBlockSize); }
    // The bytes of a text written into its blocks, with its end marks.
    QByteArray block(const QByteArray &text) const
    {
        QByteArray bytes;
        if (dbase4) {
            bytes = QByteArray(kDbase4MemoMarker, 4) + QByteArray(4, '\0') + text + kDbase4MemoEnd;
            qToLittleEndian<quint32>(quint32(kDbase4MemoHeader + text.size()), bytes.data() + 4);
        } else {
            bytes = text + QByteArray(2, kFileEnd);
        }
        bytes.resize(blocksFor(text.size()) * blockSize, '\0');
        return bytes;
    }
    qint64 blocksFor(qsizetype textSize) const
    {
        return blocksOf(dbase4 ? kDbase4MemoHeader + textSize + 1 : textSize + 2);
    }
};

// The blocks [first, end) that the text at `block` takes in a memo file of
// `fileSize` bytes: up to its end mark and the second one written after it
// (a dBase IV block's used part and the end mark behind it). Empty when the
// block lies outside the file. A text without an end mark runs to the end
// of the file, and would run on into whatever is written behind it.
struct TextSpan {
    qint64 first = 0;
    qint64 end = 0;
    bool closed = true;
    // Where the used part of a dBase IV block ends whose length claims bytes
    // past the file's end (0 for any other block): it reads once the file
    // reaches that far.
    qint64 claimEnd = 0;
};
TextSpan textSpan(const QByteArray &memo, qint64 block, const MemoFormat &format, qsizetype fileSize)
{
    const qint64 start = block * format.blockSize;
    if (block <= 0 || start >= fileSize)
        return {};
    const StoredText stored = storedText(memo, start, fileSize, format.dbase4);
    if (stored.readable && stored.marked)
        return {block, format.blocksOf(qMin<qint64>(stored.end + 1, fileSize))};
    // An unreadable dBase IV block keeps its bytes in the file, and its
    // header whole, so that no text added gives it a length; what its length
    // claims past the file's end is the caller's to keep clear.
    if (stored.marked) {
        const qint64 header = start + kDbase4MemoHeader;
        const qint64 length = stored.end - start;
        return {block, format.blocksOf(qMin(stored.end, qMax<qint64>(fileSize, header))), true,
                length > kDbase4MemoHeader && stored.end > fileSize ? stored.end : 0};
    }
    const qsizetype mark = QByteArrayView(memo).first(fileSize).indexOf(kFileEnd, start);
    const qint64 stop = mark < 0 ? fileSize : qMin<qint64>(mark + 2, fileSize);
    return {block, format.blocksOf(stop), mark >= 0};
}

// Which blocks of a memo file a save may not write over, as runs of blocks
// in use: the work follows the texts, not the blocks, which a dBase IV file
// may make a few bytes small.
class MemoBlocks {
public:
    void use(qint64 first, qint64 end)
    {
        if (first >= end)
            return;
        // Runs that touch or overlap the new one join it.
        auto run = m_runs.upper_bound(first);
        if (run != m_runs.begin() && std::prev(run)->second >= first)
            --run;
        while (run != m_runs.end() && run->first <= end) {
            first = qMin(first, run->first);
            end = qMax(end, run->second);
            run = m_runs.erase(run);
        }
        m_runs.emplace_hint(run, first, end);
    }
    void use(const TextSpan &text) { use(text.first, text.end); }
    // The first of `count` blocks free in a row, after the header; behind
    // the last block in use when the file has no such run.
    qint64 findFree(qint64 count) const
    {
        qint64 from = 1;
        for (const auto &[first, end] : m_runs) {
            if (first - from >= count)
                return from;
            from = qMax(from, end);
        }
        return from;
    }
    qint64 end() const { return m_runs.empty() ? 0 : m_runs.crbegin()->second; } // behind the last block in use
    qint64 count() const
    {
        qint64 blocks = 0;
        for (const auto &[first, end] : m_runs)
            blocks += end - first;
        return blocks;
    }
    // Whether any block of [first, end) is in use.
    bool usesAny(qint64 first, qint64 end) const
    {
        const auto after = m_runs.lower_bound(end);
        return after != m_runs.begin() && std::prev(after)->second > first;
    }
    // The runs of free blocks from `from` to the last block in use.
    std::vector<std::pair<qint64, qint64>> freeRuns(qint64 from) const
    {
        std::vector<std::pair<qint64, qint64>> free;
        for (const auto &[first, end] : m_runs) {
            if (first > from)
                free.emplace_back(from, first);
            from = qMax(from, end);
        }
        return free;
    }

private:
    std::map<qint64, qint64> m_runs; // first block, behind the last
};

} // namespace

DbfFile::MemoPlacement DbfFile::placeMemos(const QString &path, bool whole) const
{
    const QString memoPath = memoPathFor(path);
    MemoPlacement placed;
    const MemoFormat format{m_dbase4BlockSize > 0 ? m_dbase4BlockSize : kMemoBlockSize, m_dbase4BlockSize > 0};
    QByteArray before;
    if (QFile::exists(memoPath))
        before = readMemoFile(memoPath);
    placed.memo = before;
    placed.memo.resize(format.blocksOf(qMax<qint64>(before.size(), kMemoBlockSize)) * format.blockSize, '\0');
    // A file written anew keeps nothing of the old header but what it sets;
    // a dBase IV table reads its block size there.
    if (whole)
        placed.memo.replace(0, kMemoBlockSize, QByteArray(kMemoBlockSize, '\0'));
    if (format.dbase4)
        qToLittleEndian<quint16>(quint16(format.blockSize), placed.memo.data() + 20);
    const qint64 fileBlocks = placed.memo.size() / format.blockSize;
    MemoBlocks kept; // blocks whose bytes stay as they are
    MemoBlocks live; // blocks the rows saved point at
    kept.use(0, format.headerBlocks());
    live.use(0, format.headerBlocks());

    // The table on disk reads its texts until the new one replaces it. Its
    // blocks are known only when it reads as this program wrote it: a dBase
    // IV memo file, or a table that does not load, has new texts go behind
    // every block of the memo file. An empty memo file too has the rows on
    // disk name blocks, none of which they read.
    bool openText = false; // a text of the table on disk that the file's end ends
    // The blocks that unreadable memos name, of the table on disk or of the
    // rows saved.
    std::vector<qint64> unread;
    if (!whole && QFile::exists(path)) {
        try {
            const DbfFile onDisk = load(path);
            // Blocks of another layout are not this one's to tell.
            if (onDisk.hasMemo() && onDisk.m_dbase4BlockSize != m_dbase4BlockSize)
                kept.use(0, fileBlocks);
            for (int row = 0; row < onDisk.m_recordCount; ++row) {
                for (const int f : onDisk.m_memoFields) {
                    const qint64 block = blockOf(onDisk.rowBytes(row).sliced(onDisk.m_offsets[f], kMemoFieldWidth));
                    if (block > 0 && onDisk.m_unreadMemos.contains(memoKey(row, f)))
                        unread.push_back(block);
                    if (onDisk.m_dbase4BlockSize != m_dbase4BlockSize)
                        continue;
                    const TextSpan text = textSpan(placed.memo, block, format, before.size());
                    kept.use(text);
                    openText = openText || !text.closed;
                }
            }
        } catch (const DbError &) {
            kept.use(0, fileBlocks);
        }
    }
    placed.refs.resize(m_memos.size());
    for (int row = 0; row < m_recordCount; ++row) {
        for (const int f : m_memoFields) {
            const QByteArrayView stored = rowBytes(row).sliced(m_offsets[f], kMemoFieldWidth);
            if (!m_unreadMemos.contains(memoKey(row, f)))
                continue;
            // Its row keeps the cell as it is until a text is set in it.
            placed.refs[memoCell(row, f)] = stored.toByteArray();
            if (const qint64 block = blockOf(stored); block > 0)
                unread.push_back(block);
        }
    }
    // Those inside the header need nothing: the header stays, and reads as no text.
    std::erase_if(unread, [&](qint64 block) { return block < format.headerBlocks(); });
    std::sort(unread.begin(), unread.end());
    unread.erase(std::unique(unread.begin(), unread.end()), unread.end());
    // What an unreadable memo names inside the file keeps its bytes, up to
    // its end mark: no end mark is put there, which would make it a valid
    // empty memo, and no text of another row runs on from it. The bytes of
    // the text it lies inside stay too where the rows saved still name that
    // text (below), so that it still reads as unreadable.
    std::vector<TextSpan> inPlace;
    const auto pastTheEnd = std::lower_bound(unread.cbegin(), unread.cend(), fileBlocks);
    const std::vector<qint64> unreadInside(unread.cbegin(), pastTheEnd);
    for (const qint64 block : unreadInside)
        inPlace.push_back(textSpan(placed.memo, block, format, before.size()));
    const auto runsOverUnread = [&](const TextSpan &span) {
        const auto named = std::upper_bound(unreadInside.cbegin(), unreadInside.cend(), span.first);
        return named != unreadInside.cend() && *named < span.end;
    };
    // Past the file's end, new texts keep clear of the blocks they name.
    unread.erase(unread.cbegin(), pastTheEnd);

    // A text that its block holds keeps it, when the rows point at blocks of
    // this memo file in the layout written here: every text while the file
    // is not written anew, and then those holding an unreadable memo. An
    // empty text keeps the block whose end mark gives it, as another writer
    // may leave one (an unreadable memo past the end has one once the file
    // grows over it).
    const bool rowsPointHere = m_memoFile == QFileInfo(memoPath).absoluteFilePath();
    QList<std::pair<int, int>> toWrite; // row, field
    for (int row = 0; row < m_recordCount; ++row) {
        for (const int f : m_memoFields) {
            if (m_unreadMemos.contains(memoKey(row, f)))
                continue;
            QByteArray &ref = placed.refs[memoCell(row, f)];
            ref = QByteArray(kMemoFieldWidth, ' ');
            const qint64 block = blockOf(rowBytes(row).sliced(m_offsets[f], kMemoFieldWidth));
            const QByteArray &text = m_memos[memoCell(row, f)];
            const TextSpan span = textSpan(placed.memo, block, format, before.size());
            const bool holdsText = rowsPointHere && span.end > 0 &&
                                   storedText(placed.memo, block * format.blockSize, before.size(), format.dbase4).text == text;
            const bool keepsPlace = text.isEmpty() ? span.closed : !whole ? span.closed : runsOverUnread(span);
            if (holdsText && keepsPlace) {
                ref = rightAligned(QByteArray::number(block), kMemoFieldWidth);
                inPlace.push_back(span);
                live.use(span);
                continue;
            }
            if (text.isEmpty())
                continue;
            // dBase III ends a memo at its first 0x1A: such a text would be cut.
            if (!format.dbase4 && text.contains(kFileEnd))
                throw DbError(DbError::Kind::BadCharacter,
                              QStringLiteral("Le mémo %1 de la ligne %2 contient le caractère 0x1A, que la table "
                                             "ne peut pas enregistrer : %3 n'est pas modifiée")
                                  .arg(m_fields[f].name)
                                  .arg(row + 1)
                                  .arg(fileLabel(path)));
            toWrite.append({row, f});
        }
    }
    // A text kept that runs to the file's end without an end mark would run
    // on into the texts written behind it: a file written anew gives it one
    // there, and a save that adds blocks writes the file anew.
    const qint64 closedEnd = format.blocksOf(before.size() + 2);
    for (const TextSpan &span : std::as_const(inPlace)) {
        openText = openText || !span.closed;
        kept.use(span.first, whole && !span.closed ? closedEnd : span.end);
    }
    if (whole && std::any_of(inPlace.cbegin(), inPlace.cend(), [](const TextSpan &span) { return !span.closed; })) {
        placed.memo.resize(closedEnd * format.blockSize, '\0');
        placed.memo.replace(before.size(), 2, QByteArray(2, kFileEnd));
    }
    // Blocks added to the file come behind the next free block its header
    // names as well, unless that lies past any site's file or the file is
    // written anew.
    const qint64 headerFree = whole || before.size() < 4 ? 0 : qFromLittleEndian<quint32>(before.constData());
    const qint64 appendFrom =
        headerFree <= LargestSiteFile / format.blockSize ? qMax(fileBlocks, headerFree) : fileBlocks;
    // An end mark put in a block that an unreadable memo names takes this many.
    const qint64 markBlocks = format.blocksOf(2);
    // A dBase IV block whose length claims bytes past the file's end reads
    // once the file reaches them: a save that takes the file that far puts
    // no text of its own into what the block claims (its texts go behind
    // it), and one that stays short of it may use those bytes, which the
    // block never reads. So a claim costs no growth but where the file must
    // grow past it anyway.
    struct Claim {
        qint64 first = 0;
        qint64 end = 0; // behind its last block
        qint64 endByte = 0;
        bool keptClear = false;
    };
    std::vector<Claim> claims;
    for (const TextSpan &span : std::as_const(inPlace)) {
        if (span.claimEnd > 0)
            claims.push_back({span.first, format.blocksOf(span.claimEnd), span.claimEnd});
    }
    std::vector<qint64> firstBlocks; // of each text of toWrite
    MemoBlocks taken;
    for (;;) {
        taken = kept;
        for (const Claim &claim : claims) {
            if (claim.keptClear)
                taken.use(claim.first, claim.end);
        }
        MemoBlocks written;
        firstBlocks.clear();
        bool appendFromReached = appendFrom == fileBlocks;
        for (const auto &[row, f] : std::as_const(toWrite)) {
            const qint64 count = format.blocksFor(m_memos[memoCell(row, f)].size());
            qint64 first = taken.findFree(count);
            for (;;) {
                if (!appendFromReached && first + count > fileBlocks) {
                    taken.use(fileBlocks, appendFrom);
                    appendFromReached = true;
                } else if (const auto named = std::lower_bound(unread.cbegin(), unread.cend(), first);
                           named != unread.cend() && *named < first + count) {
                    taken.use(*named, *named + markBlocks);
                } else {
                    break;
                }
                first = taken.findFree(count);
            }
            taken.use(first, first + count);
            written.use(first, first + count);
            firstBlocks.push_back(first);
        }
        // A claim the file now reaches, with a text written into it, is kept
        // clear and the texts are placed again.
        bool reached = false;
        for (Claim &claim : claims) {
            if (claim.endByte <= taken.end() * format.blockSize && written.usesAny(claim.first, claim.end)) {
                claim.keptClear = true;
                reached = true;
            }
        }
        if (!reached)
            break;
    }
    kept = taken;
    for (qsizetype text = 0; text < toWrite.size(); ++text) {
        const auto &[row, f] = toWrite[text];
        const QByteArray block = format.block(m_memos[memoCell(row, f)]);
        const qint64 first = firstBlocks[text];
        const qint64 count = block.size() / format.blockSize;
        live.use(first, first + count);
        if (placed.memo.size() < (first + count) * format.blockSize)
            placed.memo.resize((first + count) * format.blockSize, '\0');
        placed.memo.replace(first * format.blockSize, block.size(), block);
        placed.refs[memoCell(row, f)] = rightAligned(QByteArray::number(first), kMemoFieldWidth);
    }
    // The file ends with its last block in use, which its header names; the
    // rest of the header stays (a dBase IV table still reads its block size).
    // A file written anew holds nothing of the old one's dead texts.
    placed.memo.resize(kept.end() * format.blockSize, '\0');
    if (whole) {
        for (const auto &[first, end] : kept.freeRuns(format.headerBlocks()))
            std::fill(placed.memo.begin() + first * format.blockSize, placed.memo.begin() + end * format.blockSize, '\0');
    }
    // A block past the old end that an unreadable memo names, now inside the
    // file, gets an end mark: its row reads as empty, never as the bytes of
    // texts written behind it.
    for (const qint64 named : unread) {
        if (named >= kept.end())
            break;
        placed.memo.replace(named * format.blockSize, 2, QByteArray(2, kFileEnd));
    }
    qToLittleEndian<quint32>(quint32(kept.end()), placed.memo.data());
    // A header that names another next free block (another writer's) is left
    // as it is while no block changes.
    if (placed.memo.size() == before.size() && QByteArrayView(placed.memo).sliced(4) == QByteArrayView(before).sliced(4))
        placed.memo = before;
    placed.changed = before.isEmpty() || placed.memo != before;
    const qint64 blocks = placed.memo.size() / format.blockSize;
    const bool wasteful = placed.memo.size() > MemoRewriteFloor && 2 * (blocks - live.count()) > blocks;
    placed.rewrite = wasteful || (openText && placed.memo.size() != before.size());
    return placed;
}

void DbfFile::save(const QString &path)
{
    save(path, false);
}

void DbfFile::save(const QString &path, bool journaled)
{
    std::optional<StagedFile> memoFile;
    QList<QByteArray> refs;
    if (hasMemo()) {
        MemoPlacement placed = placeMemos(path, false);
        if (placed.rewrite) {
            // Every row's text moves: the old table cannot read the new memo
            // file, which the journal of a joint save sees to.
            if (!journaled) {
                saveTogether({{this, path}});
                return;
            }
            placed = placeMemos(path, true);
        }
        if (placed.changed) {
            const QString memoPath = memoPathFor(path);
            refuseUnreadableSize(memoPath, placed.memo.size());
            memoFile.emplace(memoPath).write(placed.memo);
            reachStep(path, SaveStep::MemoStaged);
        }
        refs = placed.refs;
    }

    QByteArray out(kHeaderSize, '\0');
    const QDate today = QDate::currentDate();
    out[0] = !hasMemo() ? kVersionDbase3 : m_dbase4BlockSize > 0 ? kVersionDbase4Memo : kVersionDbase3Memo;
    out[1] = char(today.year() - 1900);
    out[2] = char(today.month());
    out[3] = char(today.day());
    qToLittleEndian<quint32>(quint32(m_recordCount), out.data() + 4);
    qToLittleEndian<quint16>(quint16(kHeaderSize + kDescriptorSize * m_fields.size() + 1), out.data() + 8);
    qToLittleEndian<quint16>(quint16(m_recordLength), out.data() + 10);
    out[kLanguageDriverOffset] = kLanguageDriverWindowsAnsi;
    for (int f = 0; f < m_fields.size(); ++f) {
        QByteArray descriptor(kDescriptorSize, '\0');
        descriptor.replace(0, m_fields[f].name.size(), m_fields[f].name.toUpper().toLatin1());
        descriptor[kNameSize] = typeCode(m_fields[f].type);
        qToLittleEndian<quint32>(quint32(m_offsets[f]), descriptor.data() + 12);
        descriptor[16] = char(m_fields[f].width);
        descriptor[17] = char(m_fields[f].decimals);
        out += descriptor;
    }
    out += kHeaderEnd;
    out.reserve(out.size() + m_rows.size() + 1);
    // Each memo cell names the block its text has in the memo file written.
    const auto setRefs = [&](QByteArray &rows, qsizetype start) {
        for (int row = 0; row < m_recordCount && !refs.isEmpty(); ++row) {
            for (const int f : std::as_const(m_memoFields)) {
                const QByteArray &ref = refs[memoCell(row, f)];
                std::copy(ref.cbegin(), ref.cend(),
                          rows.begin() + start + qsizetype(row) * m_recordLength + m_offsets[f]);
            }
        }
    };
    const qsizetype rowsStart = out.size();
    out += m_rows;
    setRefs(out, rowsStart);
    out += kFileEnd;
    refuseUnreadableSize(path, out.size());

    StagedFile tableFile(path);
    tableFile.write(out);
    reachStep(path, SaveStep::TableStaged);
    // The memo file first: the table on disk, old or new, then finds its memos.
    if (memoFile) {
        memoFile->commit();
        reachStep(path, SaveStep::MemoCommitted);
    }
    tableFile.commit();
    reachStep(path, SaveStep::TableCommitted);

    m_memoFile = hasMemo() ? QFileInfo(memoPathFor(path)).absoluteFilePath() : QString();
    setRefs(m_rows, 0);
}

void DbfFile::saveTogether(const QList<std::pair<DbfFile *, QString>> &tables)
{
    if (tables.isEmpty())
        return;
    const QDir folder = QFileInfo(tables.first().second).dir();

    // A save points the rows at the memo blocks it wrote: tables whose files
    // are put back must forget them too.
    QList<DbfFile> objects;
    QList<SaveJournal::FileBefore> before; // every file, as it was
    for (const auto &[table, path] : tables) {
        objects << *table;
        const QString memoPath = memoPathFor(path);
        before.append({path, QFile::exists(path) ? std::optional(readTableFile(path)) : std::nullopt});
        before.append({memoPath, QFile::exists(memoPath) ? std::optional(readMemoFile(memoPath)) : std::nullopt});
    }

    // The journal names files of its own folder only, so that what a
    // journal found in a site folder undoes stays in that folder: tables of
    // several folders are put back only while the program runs.
    const bool journaled = std::all_of(before.cbegin(), before.cend(), [&](const auto &file) {
        return QFileInfo(file.first).dir() == folder;
    });
    const SaveJournal journal(folder.path(), before, journaled);

    int attempted = 0;
    try {
        for (const auto &[table, path] : tables) {
            ++attempted;
            table->save(path, journaled);
        }
    } catch (const DbError &error) {
        for (int i = 0; i < attempted; ++i)
            *tables.at(i).first = objects.at(i);
        const QStringList unrestored = journal.undo();
        if (unrestored.isEmpty())
            throw;
        throw SaveJournal::notUndone(error.kind(), error.message(), unrestored);
    }
    journal.commit();
}

DbfFile DbfFile::loadFromFolder(const QString &folder, const QString &fileName, QString &path)
{
    for (int attempt = 1;; ++attempt) {
        try {
            path = fileName.isEmpty() ? QString() : findFile(folder, fileName);
            if (path.isEmpty())
                throw DbError(DbError::Kind::FileMissing, QStringLiteral("Table introuvable : %1").arg(fileName));
            return load(path);
        } catch (const DbError &error) {
            if (error.kind() != DbError::Kind::FileMissing || attempt == 2)
                throw;
        }
    }
}

void DbfFile::setSaveObserver(SaveObserver observer)
{
    saveObserver() = std::move(observer);
}

void DbfFile::reachSaveStep(const QString &path, SaveStep step)
{
    if (saveObserver())
        saveObserver()(path, step);
}

QString DbfFile::findFile(const QString &folder, const QString &fileName)
{
    const QFileInfo wanted(QDir(folder).filePath(fileName));
    if (wanted.isFile())
        return wanted.filePath();
    const QDir dir = wanted.dir();
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(wanted.fileName(), Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

QString DbfFile::memoPathFor(const QString &tablePath)
{
    const QFileInfo info(tablePath);
    const QString suffix = info.suffix();
    const bool lower = !suffix.isEmpty() && suffix == suffix.toLower();
    const QString name = info.completeBaseName() + (lower ? QStringLiteral(".dbt") : QStringLiteral(".DBT"));
    const QString found = findFile(info.path(), name);
    return found.isEmpty() ? QDir(info.path()).filePath(name) : found;
}

int DbfFile::fieldIndex(const QString &name) const
{
    for (int f = 0; f < m_fields.size(); ++f) {
        if (m_fields[f].name.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    }
    return -1;
}

bool DbfFile::hasMemo() const
{
    return std::any_of(m_fields.begin(), m_fields.end(), [](const FieldDef &f) { return f.type == FieldType::Memo; });
}

void DbfFile::addField(const FieldDef &field)
{
    if (fieldIndex(field.name) >= 0)
        throw DbError(DbError::Kind::FieldExists, QStringLiteral("Le champ %1 existe déjà").arg(field.name));
    if (!validFieldName(field.name) || !widthFits(field))
        throw DbError(DbError::Kind::Damaged, QStringLiteral("Définition de champ incorrecte : %1").arg(field.name));
    const int oldLength = m_recordLength;
    const qsizetype oldMemoColumns = m_memoFields.size();
    m_fields.append(field);
    layout();
    QByteArray rows;
    rows.reserve(qsizetype(m_recordCount) * m_recordLength);
    for (int row = 0; row < m_recordCount; ++row) {
        rows.append(QByteArrayView(m_rows).sliced(qsizetype(row) * oldLength, oldLength));
        rows.append(field.width, ' ');
    }
    m_rows = std::move(rows);
    if (field.type != FieldType::Memo)
        return;
    // The new memo column comes last in each row's cells.
    QList<QByteArray> memos;
    for (int row = 0; row < m_recordCount; ++row) {
        memos.append(m_memos.mid(row * oldMemoColumns, oldMemoColumns));
        memos.append(QByteArray());
    }
    m_memos = std::move(memos);
}

DbfRecord DbfFile::record(int row) const
{
    DbfRecord record;
    record.raw = rowBytes(row).toByteArray();
    record.memos.resize(m_fields.size());
    for (const int f : m_memoFields)
        record.memos[f] = m_memos.at(memoCell(row, f));
    return record;
}

void DbfFile::setRecord(int row, const DbfRecord &record)
{
    Q_ASSERT(record.raw.size() == m_recordLength);
    std::copy(record.raw.cbegin(), record.raw.cend(), m_rows.begin() + qsizetype(row) * m_recordLength);
    for (const int f : std::as_const(m_memoFields))
        setMemo(row, f, record.memos.at(f));
}

void DbfFile::setMemo(int row, int field, const QByteArray &text)
{
    m_memos[memoCell(row, field)] = text;
    if (!text.isEmpty())
        m_unreadMemos.remove(memoKey(row, field));
}

DbfFile DbfFile::emptyCopy() const
{
    DbfFile copy(m_fields);
    copy.m_dbase4BlockSize = m_dbase4BlockSize;
    return copy;
}

void DbfFile::copyValue(DbfRecord &record, int field, const DbfFile &from, const DbfRecord &source,
                        int fromField) const
{
    const FieldDef &def = m_fields.at(field);
    if (def != from.m_fields.at(fromField)) {
        setText(record, field, from.text(source, fromField));
        return;
    }
    if (def.type == FieldType::Memo)
        record.memos[field] = source.memos.at(fromField);
    else
        record.raw.replace(m_offsets[field], def.width, source.raw.sliced(from.m_offsets[fromField], def.width));
}

DbfRecord DbfFile::blankRecord() const
{
    DbfRecord record;
    record.raw = QByteArray(m_recordLength, ' ');
    record.memos.resize(m_fields.size());
    return record;
}

int DbfFile::appendRecord(const DbfRecord &record)
{
    Q_ASSERT(record.raw.size() == m_recordLength);
    m_rows.append(record.raw);
    for (const int f : std::as_const(m_memoFields))
        m_memos.append(record.memos.at(f));
    return m_recordCount++;
}

void DbfFile::setDeleted(int row, bool deleted)
{
    m_rows[qsizetype(row) * m_recordLength] = deleted ? '*' : ' ';
}

QString DbfFile::text(int row, int field) const
{
    if (m_fields.at(field).type == FieldType::Memo)
        return memoText(m_memos.at(memoCell(row, field)));
    return valueText(rowBytes(row), field);
}

void DbfFile::setText(int row, int field, const QString &value)
{
    const QByteArray stored = storedBytes(field, value);
    if (m_fields.at(field).type == FieldType::Memo) {
        setMemo(row, field, stored);
        return;
    }
    std::copy(stored.cbegin(), stored.cend(), m_rows.begin() + qsizetype(row) * m_recordLength + m_offsets[field]);
}

QString DbfFile::text(const DbfRecord &record, int field) const
{
    if (m_fields.at(field).type == FieldType::Memo)
        return memoText(record.memos.at(field));
    return valueText(record.raw, field);
}

QString DbfFile::valueText(QByteArrayView rowBytes, int field) const
{
    const FieldDef &def = m_fields.at(field);
    const QByteArrayView bytes = rowBytes.sliced(m_offsets[field], def.width);
    switch (def.type) {
    case FieldType::Character: {
        qsizetype end = bytes.size();
        while (end > 0 && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0'))
            --end;
        return fromWindows1252(bytes.first(end));
    }
    case FieldType::Numeric:
    case FieldType::Float:
        return QString::fromLatin1(bytes).trimmed();
    case FieldType::Date: {
        const QString date = QString::fromLatin1(bytes).trimmed();
        return date == u"00000000" ? QString() : date;
    }
    case FieldType::Logical:
        switch (bytes[0]) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            return QStringLiteral("T");
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            return QStringLiteral("F");
        default:
            return {};
        }
    case FieldType::Memo:
        break;
    }
    return {};
}

QString DbfFile::memoText(const QByteArray &memo) const
{
    if (memo.size() < kDecodedMemoFloor)
        return fromWindows1252(memo);
    auto decoded = m_decodedMemos.constFind(memo.constData());
    if (decoded == m_decodedMemos.cend())
        decoded = m_decodedMemos.insert(memo.constData(), {memo, fromWindows1252(memo)});
    return decoded->second;
}

void DbfFile::setText(DbfRecord &record, int field, const QString &value) const
{
    const QByteArray stored = storedBytes(field, value);
    if (m_fields.at(field).type == FieldType::Memo)
        record.memos[field] = stored;
    else
        record.raw.replace(m_offsets[field], m_fields.at(field).width, stored);
}

QByteArray DbfFile::storedBytes(int field, const QString &value) const
{
    const FieldDef &def = m_fields.at(field);
    const auto encoded = toWindows1252(value);
    if (!encoded)
        throw BadCharacterError(def.name, firstUnstorableCharacter(value));
    // dBase III ends a memo at its first 0x1A; a dBase IV block keeps it.
    if (def.type == FieldType::Memo && m_dbase4BlockSize == 0 && encoded->contains(kFileEnd))
        throw BadCharacterError(def.name, QString(QChar(kFileEnd)));
    const auto tooWide = [&] {
        return DbError(DbError::Kind::ValueTooWide,
                       QStringLiteral("Valeur trop longue pour le champ %1 (%2 caractères au plus) : « %3 »")
                           .arg(def.name)
                           .arg(def.width)
                           .arg(value));
    };
    const QString trimmed = value.trimmed();
    QByteArray stored;
    switch (def.type) {
    case FieldType::Character:
        if (encoded->size() > def.width)
            throw tooWide();
        stored = *encoded + QByteArray(def.width - encoded->size(), ' ');
        break;
    case FieldType::Numeric:
    case FieldType::Float:
        if (!trimmed.isEmpty()) {
            stored = formatNumber(trimmed, def.decimals);
            if (stored.isEmpty())
                throw DbError(DbError::Kind::NotANumber,
                              QStringLiteral("'%1' n'est pas un nombre correct (champ %2)").arg(value, def.name));
            if (stored.size() > def.width)
                throw tooWide();
        }
        stored = rightAligned(stored, def.width);
        break;
    case FieldType::Date:
        if (!trimmed.isEmpty()) {
            if (trimmed.size() != 8 || !QDate::fromString(trimmed, QStringLiteral("yyyyMMdd")).isValid())
                throw DbError(DbError::Kind::BadDate, QStringLiteral("'%1' n'est pas une date correcte").arg(value));
        }
        stored = trimmed.isEmpty() ? QByteArray(8, ' ') : trimmed.toLatin1();
        break;
    case FieldType::Logical: {
        const QString upper = trimmed.toUpper();
        if (upper.isEmpty())
            stored = " ";
        else if (upper == u"T" || upper == u"Y" || upper == u"O")
            stored = "T";
        else if (upper == u"F" || upper == u"N")
            stored = "F";
        else
            throw DbError(DbError::Kind::BadLogical,
                          QStringLiteral("'%1' n'est pas une valeur logique correcte (champ %2)").arg(value, def.name));
        break;
    }
    case FieldType::Memo:
        stored = *encoded;
        break;
    }
    return stored;
}

} // namespace dbase
