#pragma once

// What the monitoring tests read and write on the simulated central's side.

#include "sim/simulated_central.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QStringList>

#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

// The login reply that accepts a session of account 1234: byte 0, 0xFF, 'a'.
inline const QByteArray LoginAccepted = QByteArrayLiteral("1234 C 0\xff" "a");

// Everything the program wrote, as one text (TCP may join two lines).
inline QByteArray Written(const SimulatedCentral &central)
{
    QByteArray all;
    for (const QByteArray &write : central.rawWrites())
        all += write;
    return all;
}

// This process's TCP connections over IPv4: each end's descriptor and ports.
struct ConnectionEnd {
    int fd = -1;
    quint16 localPort = 0;
    quint16 peerPort = 0;
};

inline QList<ConnectionEnd> ConnectionEnds()
{
    QList<ConnectionEnd> ends;
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString &name : fds) {
        const int fd = name.toInt();
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t localSize = sizeof local;
        socklen_t peerSize = sizeof peer;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localSize) == 0 && local.sin_family == AF_INET
            && ::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerSize) == 0)
            ends.append({fd, ntohs(local.sin_port), ntohs(peer.sin_port)});
    }
    return ends;
}

// Whether every byte either end of the central's connection has written has
// been read: none waits to be sent or acknowledged, none lies unread, and
// each end takes what it reads in the same turn of the event loop (the
// session as a line, the central into its records). A test waits for this
// where a line leaves no sign, and between two lines of the central, which
// come far apart: written together, they may come in one read, one line.
inline bool ConnectionQuiet(const SimulatedCentral &central)
{
    bool centralsEnd = false;
    bool sessionsEnd = false;
    for (const ConnectionEnd &end : ConnectionEnds()) {
        const bool centrals = end.localPort == central.tcpPort();
        if (!centrals && end.peerPort != central.tcpPort())
            continue;
        int unsent = -1;
        int unread = -1;
        if (::ioctl(end.fd, SIOCOUTQ, &unsent) != 0 || ::ioctl(end.fd, SIOCINQ, &unread) != 0 || unsent != 0
            || unread != 0)
            return false;
        (centrals ? centralsEnd : sessionsEnd) = true;
    }
    return centralsEnd && sessionsEnd;
}

#include <QHash>
#include <QSet>
#include <QTimer>

#include <array>
#include <functional>

// The central's monitoring side, written from the line layouts apart from the
// program's decoders: it takes each read of the connection as one line, as a
// central does, checks its check digit and answers each request as a central
// with the state below would. Every reply goes in a write of its own.
// A read that holds more than one line is a fault of the program (a central
// would carry out its first line only): it is recorded in `joinedReads`.
class MonitoringCentralSide : public QObject {
public:
    struct Input {
        QByteArray label;
        int sector = 1;
        int function = 1;
        int wiring = 3;
        std::array<int, 3> nibbles{}; // states, alarms, tamper
    };
    struct Sector {
        QByteArray name; // at most 16 characters
        int state = 1;
        bool pointsOpen = false;
        QByteArray alarm;
    };

    explicit MonitoringCentralSide(SimulatedCentral &central)
        : m_central(central)
    {
        present.fill(false);
        present[8] = true;
        for (auto &kind : states)
            kind.fill(1);
        states[0].fill(100); // dialogue rate
        m_poll.setInterval(1);
        connect(&m_poll, &QTimer::timeout, this, [this] { readLines(); });
        m_poll.start();
    }

    // What the central answers.
    int modelIndex = 2; // 7440
    QByteArray version = "307xxx";
    std::array<bool, 35> present;
    // By request: 0 dialogue rate (204 't'), 1 tamper, 2 supply, 3 mains, 4 battery (205 't', 'a', 's', 'b').
    std::array<std::array<int, 35>, 5> states;
    std::array<Input, 128> inputs;
    QList<Sector> sectors; // sectors 1..n; the others are answered with no sector
    bool answerCommands = false; // a reply line after each output command

    // Bodies left unanswered, and replies put in the place of the right ones.
    QSet<QByteArray> silentTo;
    QHash<QByteArray, QByteArrayList> replacedReplies;

    // Every body received, in order, the lines whose check digit failed, and
    // the reads that held more than one line.
    QByteArrayList bodies;
    int badLines = 0;
    QByteArrayList joinedReads;

    void setModulePresent(int module, bool on = true) { present[size_t(8 + module)] = on; }

    // Writes a reply line for the account 1234, as its own write.
    void reply(const QByteArray &payload) { m_central.writeRaw("1234 C " + payload); }

    static QByteArray Number(int value) { return QByteArray(1, char(value + 0x10)); }

private:
    static bool CheckDigitHolds(const QByteArray &line)
    {
        int sum = 0;
        for (char c : line)
            sum += c == '0' ? 10 : (c >= 'B' && c <= 'F') ? c - 'B' + 11 : c - '0';
        return sum % 15 == 0;
    }

    // The simulated central records each read of the connection apart.
    void readLines()
    {
        const QList<QByteArray> &reads = m_central.rawWrites();
        if (reads.size() < m_seenReads) // the records were cleared
            m_seenReads = 0;
        while (m_seenReads < reads.size())
            takeLine(reads[m_seenReads++]);
    }

    void takeLine(QByteArray line)
    {
        if (line.size() > 16) {
            joinedReads << line;
            line.truncate(16);
        }
        if (line.size() < 16 || !CheckDigitHolds(line)) {
            ++badLines;
            return;
        }
        if (line.startsWith("123400")) // the login
            return;
        const QByteArray body = line.mid(4, 11);
        bodies << body;
        answer(body);
    }

    void answer(const QByteArray &body)
    {
        if (silentTo.contains(body))
            return;
        if (replacedReplies.contains(body)) {
            for (const QByteArray &payload : replacedReplies.value(body))
                send(payload);
            return;
        }
        for (const QByteArray &payload : replies(body))
            send(payload);
    }

    // Each reply a little apart, so that the program reads it as one line.
    void send(const QByteArray &payload)
    {
        QTimer::singleShot(5, this, [this, payload] { reply(payload); });
    }

    QByteArrayList replies(const QByteArray &body)
    {
        if (body == "18150000000")
            return {"0\xd0" + Number(modelIndex) + version};
        if (body == "18153101001") {
            QByteArray flags;
            for (bool on : present)
                flags += on ? 'O' : 'N';
            return {"0\xcc" "p" + flags};
        }
        static const QByteArrayList stateBodies{"18153201001", "18153301001", "18153401001", "18153501001",
                                                "18153601001"};
        if (const qsizetype kind = stateBodies.indexOf(body); kind >= 0) {
            QByteArray payload = kind == 0 ? QByteArray("0\xcc" "t") : "0\xcd" + QByteArray(1, "tasb"[kind - 1]);
            for (int value : states[size_t(kind)])
                payload += Number(value);
            return {payload};
        }
        if (body.startsWith("18161000")) {
            const int index = body.mid(8).toInt();
            const Input &input = inputs[size_t(index)];
            return {"0\xda" + Number(index) + Number(input.sector) + Number(input.function) + Number(input.wiring)
                    + input.label};
        }
        static const QByteArrayList views{"05", "06", "07"}; // states, alarms, tamper
        if (body.startsWith("1816") && views.contains(body.mid(4, 2)) && body.mid(6, 4) == "0100") {
            const qsizetype view = views.indexOf(body.mid(4, 2));
            const bool page2 = body.endsWith("002");
            QByteArray payload = QByteArray("0") + char(page2 ? 0xc9 : 0xc8) + "eat"[view] + "??";
            for (int i = 0; i < 64; ++i)
                payload += char(0x30 | inputs[size_t((page2 ? 64 : 0) + i)].nibbles[size_t(view)]);
            return {payload};
        }
        if (body.startsWith("1814070") && body.endsWith("000")) {
            const int index = body.mid(7, 1).toInt();
            if (index >= sectors.size())
                return {"0\xd4\xff" + QByteArray(16, '\x10') + Number(0) + Number(0) + "\x03"};
            const Sector &s = sectors[index];
            return {"0\xd4" + Number(index) + s.name.leftJustified(16, '\x10', true) + Number(s.state)
                    + Number(s.pointsOpen ? 1 : 0) + s.alarm + "\x03"};
        }
        static const QHash<QByteArray, int> sectorCommands{
            {"181402", 1}, {"183402", 2}, {"183456", 3}, {"183408", 4}};
        if (sectorCommands.contains(body.first(6)) && body.endsWith("000")) {
            const int index = body.mid(6, 2).toInt();
            if (index < sectors.size())
                sectors[index].state = sectorCommands.value(body.first(6));
            return {};
        }
        if ((body.startsWith("18152000") || body.startsWith("18352000")) && answerCommands)
            return {"0\xd1" "ok"};
        return {};
    }

    SimulatedCentral &m_central;
    QTimer m_poll;
    qsizetype m_seenReads = 0;
};
