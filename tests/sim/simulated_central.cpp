/*
 * Plays a central on a pseudo-terminal or a local TCP port. Bytes enter onBytes(), are paced by
 * the baud rate on the pseudo-terminal, and are gathered into frames: plain, or AES-CBC blocks
 * over TCP once encryption is set. onFrame() records every frame, checks its shape and check byte,
 * stores configuration items and timings, and picks a misbehaviour, first from the per-frame fault
 * map and otherwise from the standing one. Replies come from a responder if one is set, otherwise
 * from stored items, the access reply or the hardware description. They are then bent by the
 * misbehaviour and sent through wire() and write(). Records persist until clearRecords().
 */
#include "sim/simulated_central.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <openssl/evp.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

namespace {

constexpr char SOH = 0x01;
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char EOT = 0x04;
constexpr quint8 AccessCommand = 0xFF;
constexpr int MaxPending = 512; // far above the 80 bytes of a frame
constexpr int BlockSize = 16;
constexpr int MaxCipherFrame = 80;
constexpr int BitsPerByte = 10; // 8N1: a start bit, eight data bits, a stop bit

// The blocks whose items carry a record index, and those without a letter.
bool HasRecordIndex(quint8 command)
{
    switch (command) {
    case 0x11:
    case 0x12:
    case 0x13:
    case 0x14:
    case 0x15:
    case 0x16:
    case 0x17:
    case 0x1D:
    case 0x1E:
    case 0x1F:
    case 0x22:
    case 0x24:
    case 0x25:
        return true;
    default:
        return false;
    }
}

bool HasLetter(quint8 command)
{
    return command != 0x22 && command != 0x24 && command != 0x25 && command != 0xFE;
}

// A block's read command is its write command + 0x64.
constexpr quint8 ReadOffset = 0x64;
// Read commands thus span 0x75 to 0x89, the range isReadRequest() accepts as the byte after the
// newline.
constexpr quint8 FirstReadCommand = 0x11 + ReadOffset;
constexpr quint8 LastReadCommand = 0x25 + ReadOffset;

// The bytes of an item after its command, as the frame carried them.
QByteArray itemBytes(const SimulatedCentral::Item &item)
{
    // Rebuilds the wire form: the record index is stored minus 0x10 and a negative index or zero
    // letter means none. Record 2, letter 'a' and value "xy" give 0x12, 'a', "xy".
    QByteArray bytes;
    if (item.record >= 0)
        bytes += char(item.record + 0x10);
    if (item.letter != 0)
        bytes += item.letter;
    return bytes + item.value;
}

QByteArray aes(const QByteArray &key, const EVP_CIPHER *cipher, bool encrypt, const QByteArray &vector,
               const QByteArray &data)
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    // Padding is off, so data must be whole blocks; one spare block of room covers the final call,
    // and the result is cut to the bytes produced. An empty vector passes no IV, as ECB needs.
    QByteArray out(data.size() + BlockSize, '\0');
    int n = 0;
    int tail = 0;
    EVP_CipherInit_ex(ctx, cipher, nullptr, reinterpret_cast<const unsigned char *>(key.constData()),
                      vector.isEmpty() ? nullptr : reinterpret_cast<const unsigned char *>(vector.constData()),
                      encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n,
                     reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
    EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.truncate(n + tail);
    return out;
}

} // namespace

SimulatedCentral::SimulatedCentral(QObject *parent)
    : QObject(parent)
{
    // Pseudo-terminal bytes reach onBytes() directly; TCP bytes are connected per socket in
    // listenTcp().
    connect(&m_pty, &PseudoTerminal::bytesRead, this, &SimulatedCentral::onBytes);
    // All nanosecond times (pacing, arrival, reply) are measured from this start.
    m_clock.start();
}

SimulatedCentral::~SimulatedCentral() = default;

bool SimulatedCentral::listenPty()
{
    return m_pty.open();
}

bool SimulatedCentral::listenTcp()
{
    // Having a server also means, elsewhere, no baud pacing, and enciphering whenever encryption
    // is set.
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One client at a time: a newer connection replaces the old one, and the gathering state
        // is reset so no half frame or cipher chain carries over.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            if (m_client)
                m_client->deleteLater();
            m_client = socket;
            m_pending.clear();
            m_pendingCipher.clear();
            m_chain = m_vector;
            m_readScheduled = false;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // With a read delay, the first readyRead arms one timer and later ones are ignored
                // until it fires, so chunks arriving within, say, 20 ms reach onBytes() as one
                // read.
                if (socket != m_client || m_readScheduled)
                    return;
                if (m_readDelayMs <= 0) {
                    onBytes(socket->readAll());
                    return;
                }
                m_readScheduled = true;
                QTimer::singleShot(m_readDelayMs, socket, [this, socket] {
                    m_readScheduled = false;
                    if (socket == m_client && socket->bytesAvailable() > 0)
                        onBytes(socket->readAll());
                });
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    // Port 0 lets the system choose; tcpPort() reports it, and 0 before listening.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 SimulatedCentral::tcpPort() const
{
    return m_server ? m_server->serverPort() : 0;
}

bool SimulatedCentral::hasClient() const
{
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

void SimulatedCentral::setEncryption(const QByteArray &passPhrase, const QByteArray &vector)
{
    m_encrypted = true;
    // The key is the 16-byte MD5 digest, the size of an AES-128 key; the chain and cipher buffer
    // restart so the next block starts at the vector.
    m_key = keyFromPassPhrase(passPhrase);
    m_vector = vector;
    m_chain = vector;
    m_pendingCipher.clear();
}

void SimulatedCentral::setMisbehaviour(Misbehaviour misbehaviour, int count)
{
    m_misbehaviour = misbehaviour;
    m_misbehaviourCount = count;
}

void SimulatedCentral::clearRecords()
{
    m_frames.clear();
    m_rawWrites.clear();
    m_items.clear();
    m_timings.clear();
}

SimulatedCentral::Configuration SimulatedCentral::configuration() const
{
    Configuration configuration;
    for (const Item &item : m_items)
        configuration[{item.command, item.record}][item.letter] = item.value;
    return configuration;
}

QList<SimulatedCentral::Item> SimulatedCentral::decodeItems(const QByteArray &payload)
{
    QList<Item> items;
    // Part 0, before the first newline, is skipped. For example, the part 0x11, 0x12, 'a', '5'
    // gives command 0x11, record 2, letter 'a' and value "5". A part too short for an index or
    // letter leaves those at their defaults.
    const QList<QByteArray> parts = payload.split('\n');
    for (qsizetype n = 1; n < parts.size(); ++n) {
        const QByteArray &part = parts[n];
        if (part.isEmpty())
            continue;
        Item item;
        item.command = quint8(part[0]);
        qsizetype pos = 1;
        if (HasRecordIndex(item.command) && pos < part.size())
            item.record = quint8(part[pos++]) - 0x10;
        if (HasLetter(item.command) && pos < part.size())
            item.letter = part[pos++];
        item.value = part.mid(pos);
        items << item;
    }
    return items;
}

void SimulatedCentral::afterWireTime(qint64 &lineFreeNs, qsizetype bytes, std::function<void()> action)
{
    const qint64 now = m_clock.nsecsElapsed();
    // Wire time is bytes × 10 bits / baud, starting when the line frees: 80 bytes at 9600 baud
    // take 83,333,333 ns, and a second call queues behind the first.
    const qint64 due = std::max(now, lineFreeNs) + bytes * BitsPerByte * 1'000'000'000LL / m_baud;
    lineFreeNs = due;
    // A timer to within a millisecond of the due time, then a short sleep to
    // it, so that the line is never faster than its rate nor late by the
    // timer's rounding.
    const int delayMs = int((due - now) / 1'000'000);
    QTimer::singleShot(delayMs, Qt::PreciseTimer, this, [this, due, action = std::move(action)] {
        // A late timer gives a negative value here and the action runs at once.
        const qint64 early = due - m_clock.nsecsElapsed();
        if (early > 0)
            std::this_thread::sleep_for(std::chrono::nanoseconds(early));
        action();
    });
}

void SimulatedCentral::dropConnection()
{
    if (m_client) {
        // Both a graceful TCP close and a closed pseudo-terminal happen, whichever line is in use.
        m_client->disconnectFromHost();
        m_client = nullptr;
    }
    m_pty.close();
}

void SimulatedCentral::resetConnection()
{
    if (!m_client)
        return;
    // A linger of no time makes the close a reset.
    const linger now{1, 0};
    ::setsockopt(int(m_client->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
    // After the zero linger, abort() ends the connection with a reset rather than a normal close.
    m_client->abort();
    m_client = nullptr;
}

quint8 SimulatedCentral::checkByte(quint8 address, const QByteArray &payload)
{
    // Two running sums seeded with the address; each lifted by 0x10 when it
    // ends below 0x10. The modem address uses the second one.
    quint8 first = address;
    quint8 second = address;
    // Sums wrap modulo 256, and the lift happens only after the loop. Address 0xF0 with payload
    // 0x10 gives first 0x00, lifted to 0x10, and second 0xF0; 0x10 is returned.
    for (char c : payload) {
        first = quint8(first + quint8(c));
        second = quint8(second + first);
    }
    if (first < 0x10)
        first += 0x10;
    if (second < 0x10)
        second += 0x10;
    return address == 0x9E ? second : first;
}

QByteArray SimulatedCentral::frame(quint8 second, quint8 address, const QByteArray &payload)
{
    // SOH, second byte, address and STX come before the payload, then ETX, check byte and EOT:
    // seven bytes around it, as onFrame() expects.
    QByteArray f;
    f += SOH;
    f += char(second);
    f += char(address);
    f += STX;
    f += payload;
    f += ETX;
    f += char(checkByte(address, payload));
    f += EOT;
    return f;
}

QByteArray SimulatedCentral::keyFromPassPhrase(const QByteArray &passPhrase)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(passPhrase.constData(), size_t(passPhrase.size()), digest, &size, EVP_md5(), nullptr);
    return QByteArray(reinterpret_cast<const char *>(digest), int(size));
}

QByteArray SimulatedCentral::encipher(const QByteArray &key, const QByteArray &vector, const QByteArray &frame)
{
    QByteArray block = frame;
    // Zero-pads to whole blocks: 21 bytes become 32, and 32 stay 32. Each frame is enciphered from
    // the vector, matching the per-frame chain reset in gatherEnciphered().
    block.append((BlockSize - block.size() % BlockSize) % BlockSize, '\0');
    return aes(key, EVP_aes_128_cbc(), true, vector, block);
}

void SimulatedCentral::onBytes(const QByteArray &bytes)
{
    // Raw bytes are recorded on arrival, before any pacing.
    m_rawWrites.append(bytes);
    // The arrival time travels with delayed bytes, so timings measure from when bytes came, not
    // when they were processed.
    const qint64 readNs = m_clock.nsecsElapsed();
    if (m_baud > 0 && !m_server)
        afterWireTime(m_rxFreeNs, bytes.size(), [this, bytes, readNs] { takeBytes(bytes, readNs); });
    else
        takeBytes(bytes, readNs);
}

void SimulatedCentral::takeBytes(const QByteArray &bytes, qint64 readNs)
{
    // The time kept is that of the chunk that began the frame being gathered.
    if (m_pending.isEmpty())
        m_pendingReadNs = readNs;
    if (m_encrypted && m_server)
        gatherEnciphered(bytes);
    else
        gatherPlain(bytes);
}

void SimulatedCentral::gatherPlain(const QByteArray &bytes)
{
    // SOH always restarts a frame, dropping any partial one. Bytes before an SOH are discarded,
    // EOT ends the frame, and more than MaxPending bytes without EOT are dropped.
    for (char c : bytes) {
        if (c == SOH)
            m_pending.clear();
        if (m_pending.isEmpty() && c != SOH)
            continue; // line noise between frames
        m_pending += c;
        if (c == EOT) {
            const QByteArray f = m_pending;
            m_pending.clear();
            onFrame(f);
        } else if (m_pending.size() > MaxPending) {
            m_pending.clear();
        }
    }
}

void SimulatedCentral::gatherEnciphered(const QByteArray &bytes)
{
    // Blocks are deciphered one by one along the chain; the block that holds
    // the EOT ends the frame and the next frame's chain starts at the vector.
    m_pendingCipher += bytes;
    while (m_pendingCipher.size() >= BlockSize) {
        const QByteArray cipherBlock = m_pendingCipher.left(BlockSize);
        m_pendingCipher.remove(0, BlockSize);
        // CBC by hand: each block is ECB-deciphered and XORed with the previous cipher block, or
        // the vector for a frame's first block.
        QByteArray plain = aes(m_key, EVP_aes_128_ecb(), false, {}, cipherBlock);
        for (int i = 0; i < BlockSize; ++i)
            plain[i] = char(plain[i] ^ m_chain[i]);
        m_chain = cipherBlock;
        m_pending += plain;
        const int eot = m_pending.indexOf(EOT);
        // The frame ends at the first EOT or at 80 plaintext bytes; the rest of that block, its
        // padding, is thrown away.
        if (eot >= 0 || m_pending.size() >= MaxCipherFrame) {
            const QByteArray f = eot >= 0 ? m_pending.left(eot + 1) : m_pending;
            m_pending.clear();
            m_chain = m_vector;
            onFrame(f);
        }
    }
}

void SimulatedCentral::onFrame(const QByteArray &f)
{
    // Recorded and signalled before any check, so tests see frames that get no answer too.
    m_frames.append(f);
    emit frameReceived(f);

    // A frame the central would not take gets no answer, as on the real line.
    const int n = int(f.size());
    // Needs at least seven bytes, SOH, second byte 0x05, this central's address, STX, and ETX and
    // EOT in place.
    if (n < 7 || f[0] != SOH || quint8(f[1]) != 0x05 || quint8(f[2]) != m_address || f[3] != STX || f[n - 3] != ETX ||
        f[n - 1] != EOT)
        return;
    const QByteArray payload = f.mid(4, n - 7);
    if (payload.contains(ETX) || quint8(f[n - 2]) != checkByte(m_address, payload))
        return;
    // Access frames do not advance m_configurationFrames. The fault map is keyed by the one-based
    // count of other frames, and each entry is used once; a fault taken from it leaves the
    // standing countdown untouched.
    const bool access = payload.size() >= 2 && payload[0] == '\n' && quint8(payload[1]) == AccessCommand;
    Misbehaviour misbehaviour = Misbehaviour::None;
    if (!access && m_faults.contains(++m_configurationFrames))
        misbehaviour = m_faults.take(m_configurationFrames);
    else
        misbehaviour = nextMisbehaviour();
    // A dropped frame stays in m_frames but gets no items, timing or reply.
    if (misbehaviour == Misbehaviour::DropFrame)
        return;
    const bool read = isReadRequest(payload);
    // The reading form's hardware questions are no configuration frames;
    // behind a responder (a keypad, a log) the same bytes are that peer's.
    if (!access && (m_responder || !hardwareReply(payload))) {
        if (!read)
            m_items += decodeItems(payload);
        // The reply time stays -1 until the next writeNow() fills it.
        m_timings.append({m_pendingReadNs, -1});
    }
    // m_previousReadReply changes only on a new request, so retries of the same request leave it
    // alone; PreviousReply sends it.
    if (read && !m_responder) {
        const QByteArray answer = readReplyPayload(payload);
        if (payload != m_lastReadRequest) {
            m_previousReadReply = m_lastReadReply;
            m_lastReadRequest = payload;
            m_lastReadReply = answer;
        }
        reply(misbehavingReadReply(answer, misbehaviour), misbehaviour);
        return;
    }
    // nullopt sends nothing, while an empty payload sends an empty acknowledgement frame.
    if (const auto answer = replyPayload(payload))
        reply(*answer, misbehaviour);
}

void SimulatedCentral::holdConfiguration(const QList<QByteArray> &payloads)
{
    // Stores items as if written, without frames or timings.
    for (const QByteArray &payload : payloads)
        m_items += decodeItems(payload);
}

void SimulatedCentral::forgetRecord(quint8 command, int record)
{
    // Removes every letter of that record, so reads of it find nothing.
    m_items.removeIf([command, record](const Item &item) { return item.command == command && item.record == record; });
}

bool SimulatedCentral::isReadRequest(const QByteArray &payload)
{
    return payload.size() >= 2 && payload[0] == '\n' && quint8(payload[1]) >= FirstReadCommand &&
           quint8(payload[1]) <= LastReadCommand;
}

QByteArray SimulatedCentral::readReplyPayload(const QByteArray &request) const
{
    QByteArray answer;
    const QList<QByteArray> parts = request.split('\n');
    for (qsizetype n = 1; n < parts.size(); ++n) {
        if (parts[n].isEmpty() || !isReadRequest('\n' + parts[n]))
            continue;
        const quint8 readCommand = quint8(parts[n][0]);
        const QByteArray heading = parts[n].mid(1);
        // Newest first, so the last write wins. A request part 0x75, 0x12, 'a' matches the newest
        // 0x11 item of record 2 with letter 'a'; a part with no match adds nothing.
        for (qsizetype k = m_items.size() - 1; k >= 0; --k) {
            const QByteArray bytes = itemBytes(m_items[k]);
            if (m_items[k].command == readCommand - ReadOffset && bytes.startsWith(heading)) {
                answer += '\n' + QByteArray(1, char(readCommand)) + bytes;
                break;
            }
        }
    }
    return answer;
}

QByteArray SimulatedCentral::misbehavingReadReply(const QByteArray &reply, Misbehaviour misbehaviour) const
{
    switch (misbehaviour) {
    case Misbehaviour::PreviousReply:
        return m_previousReadReply;
    case Misbehaviour::ForeignItems: {
        QByteArray foreign = reply;
        // Each item's read command goes back to its write command.
        for (qsizetype i = 0; i + 1 < foreign.size(); ++i)
            if (foreign[i] == '\n')
                foreign[i + 1] = char(quint8(foreign[i + 1]) - ReadOffset);
        return foreign;
    }
    case Misbehaviour::OtherRecord: {
        QByteArray other = reply;
        // The byte two after each newline, the record index for record blocks, is raised by one.
        for (qsizetype i = 0; i + 2 < other.size(); ++i)
            if (other[i] == '\n')
                other[i + 2] = char(quint8(other[i + 2]) + 1);
        return other;
    }
    case Misbehaviour::TruncatedItems: {
        QByteArray truncated;
        // Each item keeps only its first three bytes.
        for (const QByteArray &item : reply.split('\n'))
            if (!item.isEmpty())
                truncated += '\n' + item.left(3);
        return truncated;
    }
    case Misbehaviour::ExtraLetter: {
        // As a firmware that keeps one setting more in the record would.
        const QByteArray first = reply.split('\n').value(1);
        if (first.isEmpty() || !HasLetter(quint8(first[0]) - ReadOffset))
            return reply;
        const quint8 command = quint8(first[0]);
        const qsizetype letterAt = HasRecordIndex(command - ReadOffset) ? 2 : 1;
        // Adds letter '~' with value "X" after the first item's command and record index.
        return reply + '\n' + first.left(letterAt) + "~X";
    }
    case Misbehaviour::WholeRecord: {
        // As a firmware that answers a record with all it holds of it.
        const QByteArray first = reply.split('\n').value(1);
        if (first.size() < 3 || !HasRecordIndex(quint8(first[0]) - ReadOffset) ||
            !HasLetter(quint8(first[0]) - ReadOffset))
            return reply;
        const quint8 command = quint8(first[0]) - ReadOffset;
        const int record = quint8(first[1]) - 0x10;
        QByteArray whole = reply;
        // Appends each stored letter of the record missing from the reply, with its last written
        // value.
        for (const auto &[letter, value] : configuration().value({command, record}).asKeyValueRange()) {
            const QByteArray item = first.left(2) + letter + value;
            if (!reply.contains('\n' + first.left(2) + letter))
                whole += '\n' + item;
        }
        return whole;
    }
    default:
        return reply;
    }
}

SimulatedCentral::Misbehaviour SimulatedCentral::nextMisbehaviour()
{
    const Misbehaviour misbehaviour = m_misbehaviour;
    // A count of 2 gives two frames the misbehaviour and then none; a count of 0 or less keeps it
    // until changed.
    if (m_misbehaviourCount > 0 && --m_misbehaviourCount == 0)
        m_misbehaviour = Misbehaviour::None;
    return misbehaviour;
}

std::optional<QByteArray> SimulatedCentral::replyPayload(const QByteArray &payload) const
{
    // A responder answers every frame, including access and hardware questions.
    if (m_responder)
        return m_responder(payload);
    if (payload.size() >= 2 && payload[0] == '\n' && quint8(payload[1]) == AccessCommand)
        return QByteArray("\n\xFF", 2) + m_accessReply;
    if (const auto hardware = hardwareReply(payload))
        return hardware;
    return QByteArray();
}

std::optional<QByteArray> SimulatedCentral::hardwareReply(const QByteArray &payload) const
{
    const auto vector = [](const std::array<bool, 35> &flags, char set) {
        QByteArray bytes;
        // Each of the 35 flags becomes `set` or 0x10.
        for (const bool flag : flags)
            bytes += flag ? set : char(0x10);
        return bytes;
    };
    if (payload == QByteArray("\n\xD0", 2))
        return payload + char(0x10 + m_hardware.modelCode) + m_hardware.version;
    if (payload == QByteArray("\n\xCD\x61", 3))
        return payload + vector(m_hardware.relayCard, 0x12);
    if (payload == QByteArray("\n\xCC\x6D", 3))
        return payload + vector(m_hardware.present, 0x11);
    return std::nullopt;
}

void SimulatedCentral::reply(const QByteArray &payload, Misbehaviour misbehaviour)
{
    quint8 address = m_address;
    if (misbehaviour == Misbehaviour::WrongAddress)
        address = m_address == 0x10 ? 0x9E : 0x10;
    QByteArray f = frame(0x06, address, payload);
    if (misbehaviour == Misbehaviour::BadCheckByte)
        f[f.size() - 2] = char(quint8(f[f.size() - 2]) == 0xFF ? 0x10 : quint8(f[f.size() - 2]) + 1);
    if (misbehaviour == Misbehaviour::OtherShape) {
        f[1] = 0x15;
        f[3] = 0x00;
        f[4] = 0x00;
    }

    switch (misbehaviour) {
    // Silence leaves the pending reply time at -1, so whatever is written next fills it.
    case Misbehaviour::Silence:
        return;
    case Misbehaviour::DropConnection:
        dropConnection();
        return;
    case Misbehaviour::LateReply: {
        const QByteArray bytes = wire(f);
        QTimer::singleShot(m_replyDelayMs, this, [this, bytes] { write(bytes); });
        return;
    }
    case Misbehaviour::SplitWrites: {
        const QByteArray bytes = wire(f);
        const int half = int(bytes.size()) / 2;
        write(bytes.left(half));
        QTimer::singleShot(m_splitDelayMs, this, [this, rest = bytes.mid(half)] { write(rest); });
        return;
    }
    case Misbehaviour::TwoFramesInOneWrite:
        // An empty-payload acknowledgement frame comes first in the same write.
        write(wire(frame(0x06, m_address, {})) + wire(f));
        return;
    case Misbehaviour::DuplicateReply: {
        const QByteArray bytes = wire(f);
        write(bytes);
        QTimer::singleShot(m_replyDelayMs, this, [this, bytes] { write(bytes); });
        return;
    }
    default:
        write(wire(f));
    }
}

QByteArray SimulatedCentral::wire(const QByteArray &f) const
{
    // Enciphered frames get no CR.
    if (m_encrypted && m_server)
        return encipher(m_key, m_vector, f);
    // Over a modem call a frame is followed by CR, the end of every line
    // the modem hands on.
    return m_address == 0x9E ? f + '\r' : f;
}

void SimulatedCentral::write(const QByteArray &bytes)
{
    if (m_baud > 0 && !m_server) {
        // The transmit line's own free time queues consecutive writes back to back.
        afterWireTime(m_txFreeNs, bytes.size(), [this, bytes] { writeNow(bytes); });
        return;
    }
    writeNow(bytes);
}

void SimulatedCentral::writeNow(const QByteArray &bytes)
{
    m_bytesWritten += bytes.size();
    // Only the first write after a frame fills its timing, so split or duplicate replies record
    // their first part.
    if (!m_timings.isEmpty() && m_timings.last().replyNs < 0) {
        m_timings.last().replyNs = m_clock.nsecsElapsed();
        m_timings.last().replyBytes = bytes.size();
    }
    // The line writer wins over the TCP client, and the client over the pseudo-terminal.
    if (m_lineWriter) {
        m_lineWriter(bytes);
    } else if (m_client) {
        m_client->write(bytes);
        m_client->flush();
    } else {
        m_pty.write(bytes);
    }
}
