#pragma once

#include "sim/pseudo_terminal.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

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

    // Enciphers replies and deciphers requests (TCP only): key = MD5 of the
    // pass phrase bytes, CBC restarted at the vector for every frame.
    void setEncryption(const QByteArray &passPhrase, const QByteArray &vector);
    void clearEncryption() { m_encrypted = false; }

    // Applies to the next `count` replies (-1: until changed).
    void setMisbehaviour(Misbehaviour misbehaviour, int count = -1);
    void setReplyDelayMs(int ms) { m_replyDelayMs = ms; }
    void setSplitDelayMs(int ms) { m_splitDelayMs = ms; }

    // Every frame gathered, valid or not, deciphered, SOH to EOT.
    const QList<QByteArray> &receivedFrames() const { return m_frames; }
    // The bytes of every write the program made, as they came off the line.
    const QList<QByteArray> &rawWrites() const { return m_rawWrites; }
    void clearRecords();

    // Writes bytes as they are, as a modem or a noisy line would.
    void writeRaw(const QByteArray &bytes) { write(bytes); }

    // Ends the line now, as a pulled cable or a closed connection.
    void dropConnection();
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
    void onFrame(const QByteArray &frame);
    std::optional<QByteArray> replyPayload(const QByteArray &payload) const;
    void reply(const QByteArray &payload);
    QByteArray wire(const QByteArray &frame) const;
    void write(const QByteArray &bytes);

    quint8 m_address = 0x10;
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

    QByteArray m_pending; // bytes of the frame being gathered
    QList<QByteArray> m_frames;
    QList<QByteArray> m_rawWrites;

    PseudoTerminal m_pty;
    std::function<void(const QByteArray &)> m_lineWriter;

    QTcpServer *m_server = nullptr;
    QPointer<QTcpSocket> m_client;
};
