#pragma once

#include "sim/pseudo_terminal.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

// A central for the tests: it listens on a pseudo-terminal or on a loopback
// TCP port, gathers the program's frames with a check of its own, answers
// them and records them. It can encipher its side of a TCP link (AES-128-CBC
// from OpenSSL) and misbehave on demand.
//
// Its frame code is written from the frame rules alone and shares nothing
// with the program's codec, so that a fault in one is caught by the other.
class SimulatedCentral : public QObject {
    Q_OBJECT
public:
    enum class Misbehaviour {
        None,
        Silence,             // no reply at all
        LateReply,           // reply after replyDelayMs()
        BadCheckByte,        // reply with a wrong check byte
        WrongAddress,        // reply from the other address (0x10 <-> 0x9E)
        SplitWrites,         // reply in two writes, splitDelayMs() apart
        TwoFramesInOneWrite, // a stale acknowledgement, then the reply, in one write
        DropConnection,      // close the line instead of replying
        DuplicateReply,      // reply, then the same reply again after replyDelayMs()
        DropFrame,           // the frame is lost on the line: not taken, no reply
        OtherShape,          // reply whose bytes 1, 3 and 4 are not the usual ACK, STX, ETX
        // Block reads only:
        PreviousReply,  // the answer to the previous read request (resends aside), instead of this one's
        ForeignItems,   // the reply's items under the write command instead of the read command
        OtherRecord,    // the reply's items for the next record (record index byte + 1)
        TruncatedItems, // each item cut two bytes after its command (a record's index and letter)
        ExtraLetter,    // one item more for the first item's record, of a letter no block reads ('~')
        WholeRecord,    // after the items asked, every other item the central holds for the first item's
                        // record (a family's schedule with its settings), where the items carry a record
    };

    // One item of a configuration frame the central took: 0x0A, command,
    // record index + 0x10 where the block has one, letter where the block
    // has one, value bytes.
    struct Item {
        quint8 command = 0;
        int record = -1; // the record index; -1 for the blocks without one
        char letter = 0; // 0 for the blocks without letters
        QByteArray value;
    };
    // The central's configuration: for each (command, record) the latest
    // value of each letter, as the frames it took left them.
    using RecordKey = std::pair<quint8, int>;
    using Configuration = QMap<RecordKey, QMap<char, QByteArray>>;

    // When a configuration frame came off the line and when its reply went
    // out, in nanoseconds of clock().
    struct FrameTiming {
        qint64 firstByteNs = -1;
        qint64 replyNs = -1;
        qint64 replyBytes = 0; // the reply's bytes on the line
    };

    // Reply payload for one received frame (the bytes between STX and ETX),
    // or nothing to stay silent. The default answers the access request with
    // accessReply() and acknowledges everything else with an empty frame.
    using Responder = std::function<std::optional<QByteArray>(const QByteArray &payload)>;

    explicit SimulatedCentral(QObject *parent = nullptr);
    ~SimulatedCentral() override;

    // Opens a pseudo-terminal; the program opens devicePath() as its serial port.
    bool listenPty();
    QString devicePath() const { return m_pty.devicePath(); }
    // Waits up to `ms` until bytes the program wrote are on the
    // pseudo-terminal, without taking them.
    bool waitForBytes(int ms) const { return m_pty.waitForBytes(ms); }

    // Talks over a line that another peer carries (a modem's call): the
    // central writes through `writer` and is fed with lineBytes().
    void attachToLine(std::function<void(const QByteArray &)> writer) { m_lineWriter = std::move(writer); }
    void lineBytes(const QByteArray &bytes) { onBytes(bytes); }

    // Listens on 127.0.0.1 on a free port.
    bool listenTcp();
    quint16 tcpPort() const;

    void setAddress(quint8 address) { m_address = address; }
    void setAccessReply(char letter) { m_accessReply = letter; }
    void setResponder(Responder responder) { m_responder = std::move(responder); }

    // What the central answers to the reading form's three hardware
    // questions (version 0A D0, relay cards 0A CD 61, modules 0A CC 6D).
    // These questions are not configuration frames, but they count for
    // setMisbehaviourAt.
    struct Hardware {
        quint8 modelCode = 2;           // as the central codes it: 0 7410, 1 7420, 2 7440, 3 7411 ...
        QByteArray version = "206A01"; // six characters, the first three the version's digits
        std::array<bool, 35> present{};  // keypads 0-7, -, modules 1-15, readers 0-7, printer, GSM, transmitter
        std::array<bool, 35> relayCard{}; // by the same positions
    };
    void setHardware(const Hardware &hardware) { m_hardware = hardware; }
    const Hardware &hardware() const { return m_hardware; }
    // The reply payload to a hardware question; nothing for another payload.
    std::optional<QByteArray> hardwareReply(const QByteArray &payload) const;

    // Enciphers replies and deciphers requests (TCP only): key = MD5 of the
    // pass phrase bytes, CBC restarted at the vector for every frame.
    void setEncryption(const QByteArray &passPhrase, const QByteArray &vector);
    void clearEncryption() { m_encrypted = false; }

    // Applies to the next `count` replies (-1: until changed).
    void setMisbehaviour(Misbehaviour misbehaviour, int count = -1);
    // Applies to the `frameNumber`-th configuration frame received (every
    // valid frame after the access request counts, resends included, from 1).
    void setMisbehaviourAt(int frameNumber, Misbehaviour misbehaviour) { m_faults.insert(frameNumber, misbehaviour); }
    // Paces the line at `baud` bits a second, 8N1 (ten bits a byte): a frame
    // is taken once its last byte would have come, and a reply is written
    // once its bytes would have gone out. 0: no pacing.
    void setBaudRate(int baud) { m_baud = baud; }
    void setReplyDelayMs(int ms) { m_replyDelayMs = ms; }
    // Reads the TCP connection `ms` after bytes come, all that has come by
    // then in one read, as a central busy with its own loop does; 0 reads
    // them at once.
    void setReadDelayMs(int ms) { m_readDelayMs = ms; }
    void setSplitDelayMs(int ms) { m_splitDelayMs = ms; }

    // Every frame gathered, valid or not, deciphered, SOH to EOT.
    const QList<QByteArray> &receivedFrames() const { return m_frames; }
    // The bytes of every write the program made, as they came off the line.
    const QList<QByteArray> &rawWrites() const { return m_rawWrites; }
    // The bytes the central has written, as they went on the line.
    qint64 bytesWritten() const { return m_bytesWritten; }
    void clearRecords();

    // Block reads: a request of items 0x0A, read command (the write command
    // + 0x64), record index and/or letter is answered with, for each item,
    // the latest item of the write command taken whose bytes begin with the
    // request item's, under the read command; an item the central does not
    // hold is left out. `payloads` are taken as if they had been sent (the
    // frames of a site's send plan), without reply.
    void holdConfiguration(const QList<QByteArray> &payloads);
    // The central lacks a record of a block (`command`, the write command):
    // every item taken for it is forgotten, and its read is answered with a
    // frame without items.
    void forgetRecord(quint8 command, int record);
    static bool isReadRequest(const QByteArray &payload);

    // Every item of the configuration frames taken, in order (read requests
    // left out).
    const QList<Item> &items() const { return m_items; }
    Configuration configuration() const;
    // Configuration frames taken (not lost), resends included.
    int configurationFrames() const { return int(m_timings.size()); }
    const QList<FrameTiming> &timings() const { return m_timings; }
    const QElapsedTimer &clock() const { return m_clock; }
    // Splits a configuration payload into its items.
    static QList<Item> decodeItems(const QByteArray &payload);

    // Writes bytes as they are, as a modem or a noisy line would.
    void writeRaw(const QByteArray &bytes) { write(bytes); }

    // Ends the line now, as a pulled cable or a closed connection.
    void dropConnection();
    // Resets the TCP connection (RST), as a central that aborts it.
    void resetConnection();
    bool hasClient() const;

    static quint8 checkByte(quint8 address, const QByteArray &payload);
    static QByteArray frame(quint8 second, quint8 address, const QByteArray &payload);
    static QByteArray keyFromPassPhrase(const QByteArray &passPhrase);
    static QByteArray encipher(const QByteArray &key, const QByteArray &vector, const QByteArray &frame);

signals:
    void frameReceived(const QByteArray &frame);

private:
    void onBytes(const QByteArray &bytes);
    void gatherPlain(const QByteArray &bytes);
    void gatherEnciphered(const QByteArray &bytes);
    void takeBytes(const QByteArray &bytes, qint64 readNs);
    void onFrame(const QByteArray &frame);
    std::optional<QByteArray> replyPayload(const QByteArray &payload) const;
    QByteArray readReplyPayload(const QByteArray &request) const;
    QByteArray misbehavingReadReply(const QByteArray &reply, Misbehaviour misbehaviour) const;
    Misbehaviour nextMisbehaviour();
    void reply(const QByteArray &payload, Misbehaviour misbehaviour);
    // Runs `action` once `bytes` bytes have gone over the line after what is
    // already on it in that direction.
    void afterWireTime(qint64 &lineFreeNs, qsizetype bytes, std::function<void()> action);
    QByteArray wire(const QByteArray &frame) const;
    void write(const QByteArray &bytes);
    void writeNow(const QByteArray &bytes);

    quint8 m_address = 0x10;
    Hardware m_hardware;
    char m_accessReply = 'a';
    Responder m_responder;

    bool m_encrypted = false;
    QByteArray m_key;
    QByteArray m_vector;
    QByteArray m_chain; // previous ciphertext block of the frame being gathered
    QByteArray m_pendingCipher;

    Misbehaviour m_misbehaviour = Misbehaviour::None;
    int m_misbehaviourCount = -1;
    int m_replyDelayMs = 2000;
    int m_splitDelayMs = 50;
    int m_readDelayMs = 0;
    bool m_readScheduled = false;

    QMap<int, Misbehaviour> m_faults;
    int m_configurationFrames = 0;
    int m_baud = 0;
    QElapsedTimer m_clock;
    qint64 m_rxFreeNs = 0;
    qint64 m_txFreeNs = 0;
    qint64 m_pendingReadNs = -1;
    QList<Item> m_items;
    QByteArray m_lastReadRequest;
    QByteArray m_lastReadReply;
    QByteArray m_previousReadReply; // the answer to the read request before the last one
    QList<FrameTiming> m_timings;

    QByteArray m_pending; // bytes of the frame being gathered
    QList<QByteArray> m_frames;
    QList<QByteArray> m_rawWrites;
    qint64 m_bytesWritten = 0;

    PseudoTerminal m_pty;
    std::function<void(const QByteArray &)> m_lineWriter;

    QTcpServer *m_server = nullptr;
    QPointer<QTcpSocket> m_client;
};
