// A flood of noise on an enciphered TCP link during the link test: a peer in
// a thread of its own writes 10 MB of random bytes as soon as the test
// connects. Prints the longest the event loop went without turning and how
// late the test's answer time-out came; fails (exit code 1) when the loop was
// blocked more than 50 ms or the time-out was not on time (50 ms late at most).
#include "link/link_test.h"
#include "support/fake_link_environment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

constexpr qsizetype FloodBytes = 10 * 1024 * 1024;
constexpr int AnswerWaitMs = 2000;
constexpr qint64 LimitMs = 50;

// Accepts one connection and floods it with noise.
class NoisePeer : public QObject {
public:
    quint16 listen()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            QByteArray noise(FloodBytes, Qt::Uninitialized);
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
            socket->write(noise);
        });
        return m_server.serverPort();
    }

private:
    QTcpServer m_server{this};
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    QThread peerThread;
    NoisePeer peer;
    peer.moveToThread(&peerThread);
    peerThread.start();
    quint16 port = 0;
    QMetaObject::invokeMethod(
        &peer, [&] { port = peer.listen(); }, Qt::BlockingQueuedConnection);

    FakeLinkEnvironment environment;
    environment.com = QStringLiteral("LAN");
    LanSettings lan;
    lan.connexion = QStringLiteral("L");
    lan.ipLocal = QStringLiteral("127.0.0.1");
    lan.portExt = QString::number(port);
    lan.valEncryp = QStringLiteral("O");
    lan.cleEncryp = QStringLiteral("flood");
    environment.lan = lan;

    LinkTest::Delays delays;
    delays.lanAnswer = AnswerWaitMs;
    LinkTest test(environment, delays);

    // The loop's pulse: a zero timer runs whenever the loop turns.
    QElapsedTimer sinceTurn;
    qint64 longestBlock = 0;
    QTimer pulse;
    QObject::connect(&pulse, &QTimer::timeout, [&] { longestBlock = std::max(longestBlock, sinceTurn.restart()); });

    QElapsedTimer sinceStart;
    qint64 finishedAfter = 0;
    QObject::connect(&test, &LinkTest::finished, [&] {
        finishedAfter = sinceStart.elapsed();
        app.quit();
    });
    sinceStart.start();
    sinceTurn.start();
    pulse.start(0);
    test.start(QStringLiteral("LAN"));
    app.exec();
    pulse.stop();

    peerThread.quit();
    peerThread.wait();

    // The answer wait starts once connected, a few milliseconds after the
    // start; a coarse timer may fire up to 5 % early.
    const qint64 late = finishedAfter - AnswerWaitMs;
    const bool onTime = late >= -AnswerWaitMs / 20 && late <= LimitMs;
    std::printf("flood %lld MB enciphered: loop blocked at most %lld ms; time-out after %lld ms (%lld ms late); %s\n",
                qlonglong(FloodBytes / (1024 * 1024)), qlonglong(longestBlock), qlonglong(finishedAfter),
                qlonglong(late), qPrintable(environment.messages.join(QStringLiteral("; "))));
    return longestBlock <= LimitMs && onTime ? 0 : 1;
}
