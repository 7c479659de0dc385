/*
 * Tests the dynamic-address client in three layers: the pure helpers that build the request, parse
 * the answer and check stored values, then whole exchanges against FakeService on loopback. In an
 * exchange the client connects to the fake's port and sends its request. The fake gathers the
 * request and, once the blank line arrives, runs the row's script to write or withhold an answer.
 * The client must then emit finished exactly once, with a message and a body, and must not connect
 * again. The fake's request and connection counters are the shared state each exchange checks
 * afterwards.
 */
#include "link/crypto/base64.h"
#include "link/dynamic_address.h"
#include "link/ip_address.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <functional>

using ServiceScript = std::function<void(QTcpSocket *)>;
// QFETCH and QSignalSpy need these types registered with the meta-type system to carry them as row
// data.
Q_DECLARE_METATYPE(ServiceAccount)
Q_DECLARE_METATYPE(ServiceScript)

namespace {

// A dynamic-address service on loopback: it records the request it gets and
// answers with the script's writes.
class FakeService : public QObject {
public:
    // Called once the whole request (up to its blank line) has come.
    std::function<void(QTcpSocket *)> answer;
    // Accumulates the bytes of every read on every connection, so an exchange can compare the full
    // request with BuildServiceRequest.
    QByteArray request;

    FakeService()
    {
        // Listens on loopback on a port the system picks; tests read it back through port()
        // instead of fixing one.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            ++connections;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                request += socket->readAll();
                // Reads can end anywhere in the request, so the script is held back until the
                // accumulated bytes end with the blank line that closes the headers.
                if (request.endsWith("\r\n\r\n") && answer)
                    answer(socket);
            });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    // Counts accepted connections; exchanges expect exactly one, which shows the client does not
    // reconnect by itself.
    int connections = 0;

private:
    QTcpServer m_server;
};

ServiceAccount Account()
{
    return {QStringLiteral("localhost"), QStringLiteral("installateur"), QStringLiteral("s3cret"),
            QStringLiteral("SITE-12")};
}

const QByteArray GoodBody = "IP address 203.0.113.45, port 9001";

// Without withLength the answer gives no Content-Length, so the end of its body is marked only by
// the server closing or by the client's time limit.
QByteArray HttpAnswer(const QByteArray &body, bool withLength = false)
{
    QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";
    if (withLength)
        answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return answer + "\r\n" + body;
}

} // namespace

class TestDynamicAddress : public QObject {
    Q_OBJECT
private slots:
    void requestBytes_data();
    void requestBytes();
    void answerParsing_data();
    void answerParsing();
    void storedValuesAreChecked_data();
    void storedValuesAreChecked();
    void exchanges_data();
    void exchanges();
    void refusedConnection();
};

void TestDynamicAddress::requestBytes_data()
{
    QTest::addColumn<ServiceAccount>("account");
    QTest::addColumn<QByteArray>("firstLine");
    QTest::addColumn<QByteArray>("hostLine");
    QTest::newRow("plain") << Account() << QByteArray("GET /view/index.php?hostname=SITE-12 HTTP/1.1")
                           << QByteArray("Host: localhost");
    // A site name cannot add a header or end the request line early.
    QTest::newRow("hostile site name")
        << ServiceAccount{"dyn.example", "u", "p", "A B\r\nX-Injected: 1&x=é"}
        << QByteArray("GET /view/index.php?hostname=A%20B%0D%0AX-Injected%3A%201%26x%3D%E9 HTTP/1.1")
        << QByteArray("Host: dyn.example");
    // The carriage return and line feed inside the service name are expected to be dropped from
    // the Host header rather than split it.
    QTest::newRow("service with a line break") << ServiceAccount{"dyn\r\n.example", "u", "p", "s"}
                                               << QByteArray("GET /view/index.php?hostname=s HTTP/1.1")
                                               << QByteArray("Host: dyn.example");
}

void TestDynamicAddress::requestBytes()
{
    QFETCH(ServiceAccount, account);
    QFETCH(QByteArray, firstLine);
    QFETCH(QByteArray, hostLine);
    // The expected header carries Base64 of the Latin-1 bytes of user and password joined by a
    // colon, and the request ends with an empty line.
    const QByteArray expected = firstLine + "\r\nAuthorization: Basic " +
                                (account.user.toLatin1() + ':' + account.password.toLatin1()).toBase64() +
                                "\r\nAccept: */*\r\n" + hostLine + "\r\nConnection: Keep-Alive\r\n\r\n";
    QCOMPARE(BuildServiceRequest(account), expected);
}

void TestDynamicAddress::answerParsing_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("hasBody");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    QTest::newRow("usual") << HttpAnswer(GoodBody) << true << "203.0.113.45" << "9001";
    QTest::newRow("no blank line") << QByteArray("HTTP/1.1 200 OK\r\n" + GoodBody) << false << "" << "";
    QTest::newRow("no comma: the address runs to the end")
        << HttpAnswer("IP address 10.0.0.1 port 80") << true << "10.0.0.1 port 80" << "80";
    QTest::newRow("no port") << HttpAnswer("IP address 10.0.0.1,") << true << "10.0.0.1" << "";
    QTest::newRow("shorter than 12 characters") << HttpAnswer("IP address ") << true << "" << "";
    // The prefix up to the port is 26 characters, so a body cut to 79 characters keeps 79 - 26 =
    // 53 of the 60 sevens as the port.
    QTest::newRow("body cut to 79 characters")
        << HttpAnswer("IP address 10.0.0.2, port " + QByteArray(60, '7')) << true << "10.0.0.2"
        << QString(79 - 26, QLatin1Char('7'));
}

void TestDynamicAddress::answerParsing()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, hasBody);
    QFETCH(QString, address);
    QFETCH(QString, port);
    // With no blank line between headers and body there is no body at all, and the address and
    // port are not parsed.
    const std::optional<QByteArray> body = ServiceAnswerBody(answer);
    QCOMPARE(bool(body), hasBody);
    if (!body)
        return;
    QVERIFY(body->size() <= 79);
    QCOMPARE(ParseServiceAddress(QString::fromLatin1(*body)), address);
    QCOMPARE(ParseServicePort(QString::fromLatin1(*body)), port);
}

void TestDynamicAddress::storedValuesAreChecked_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("quad");
    QTest::addColumn<bool>("port");
    QTest::newRow("address") << "192.168.1.254" << true << false;
    QTest::newRow("byte too large") << "192.168.1.256" << false << false;
    QTest::newRow("three parts") << "10.0.1" << false << false;
    QTest::newRow("empty part") << "10..0.1" << false << false;
    QTest::newRow("host name") << "central.example" << false << false;
    QTest::newRow("signed") << "+1.2.3.4" << false << false;
    // Port numbers are expected from 1 to 65535, with nothing but digits; 0, 65536 and trailing
    // text are refused.
    QTest::newRow("port") << "65535" << false << true;
    QTest::newRow("port zero") << "0" << false << false;
    QTest::newRow("port too large") << "65536" << false << false;
    QTest::newRow("port with text") << "80 x" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestDynamicAddress::storedValuesAreChecked()
{
    QFETCH(QString, text);
    QFETCH(bool, quad);
    QFETCH(bool, port);
    QCOMPARE(IsDottedQuad(text), quad);
    QCOMPARE(IsPortNumber(text), port);
}

void TestDynamicAddress::exchanges_data()
{
    using Script = ServiceScript;
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("answer, then close") << Script([](QTcpSocket *s) {
        s->write(HttpAnswer(GoodBody));
        s->disconnectFromHost();
    }) << QString::fromLatin1(GoodBody) << GoodBody;
    QTest::newRow("answer with its length, connection kept")
        << Script([](QTcpSocket *s) { s->write(HttpAnswer(GoodBody, true)); }) << QString::fromLatin1(GoodBody)
        << GoodBody;
    // The pieces are written 50 ms apart, so the client must join the header and the two parts of
    // the body from separate reads.
    QTest::newRow("answer split across reads") << Script([](QTcpSocket *s) {
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n");
        s->flush();
        QTimer::singleShot(50, s, [s] {
            s->write("\r\nIP address 203.0.113.45");
            s->flush();
            QTimer::singleShot(50, s, [s] {
                s->write(", port 9001");
                s->disconnectFromHost();
            });
        });
    }) << QString::fromLatin1(GoodBody) << GoodBody;
    QTest::newRow("answer without its blank line") << Script([](QTcpSocket *s) {
        s->write("HTTP/1.1 200 OK\r\n" + GoodBody);
        s->disconnectFromHost();
    }) << ServiceMessages::BadAnswer << QByteArray();
    // A 1024-byte body is expected to be refused as a bad answer rather than cut, so body comes
    // back empty.
    QTest::newRow("answer of 1024 bytes") << Script([](QTcpSocket *s) {
        s->write(HttpAnswer(QByteArray(1024, 'x')));
    }) << ServiceMessages::BadAnswer << QByteArray();
    // The answer has no length and the connection stays open, yet the row expects the body to be
    // reported.
    QTest::newRow("server never closes after its answer")
        << Script([](QTcpSocket *s) { s->write(HttpAnswer(GoodBody)); }) << QString::fromLatin1(GoodBody) << GoodBody;
    QTest::newRow("server never answers") << Script([](QTcpSocket *) {}) << ServiceMessages::NoAnswer << QByteArray();
    QTest::newRow("closed without a word") << Script([](QTcpSocket *s) { s->disconnectFromHost(); })
                                           << ServiceMessages::NoAnswer << QByteArray();
}

void TestDynamicAddress::exchanges()
{
    QFETCH(ServiceScript, script);
    QFETCH(QString, message);
    QFETCH(QByteArray, body);
    FakeService service;
    service.answer = script;
    DynamicAddressClient client;
    client.setPort(service.port());
    // The 500 ms limit ends the rows where the fake never answers or never closes; the QTRY
    // timeout of 5000 ms leaves ample room above it.
    client.setTimeLimit(500);
    QSignalSpy finished(&client, &DynamicAddressClient::finished);
    client.start(Account());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    QCOMPARE(finished.at(0).at(0).toString(), message);
    QCOMPARE(finished.at(0).at(1).toByteArray(), body);
    // The fake answers only after the blank line, so this also checks that the request the client
    // sent matches the built one byte for byte.
    QCOMPARE(service.request, BuildServiceRequest(Account()));
    QVERIFY(!client.isRunning());
    // Nothing more comes, and the client never connects again by itself.
    QTest::qWait(700);
    // Waiting 700 ms outlasts the 500 ms limit, so a timer still running would show up here as a
    // second signal.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(service.connections, 1);
}

void TestDynamicAddress::refusedConnection()
{
    quint16 closedPort = 0;
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        closedPort = server.serverPort();
    }
    DynamicAddressClient client;
    client.setPort(closedPort);
    QSignalSpy finished(&client, &DynamicAddressClient::finished);
    client.start(Account());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 5000);
    // A failed connection gives the same message as a server that never answers, with an empty
    // body.
    QCOMPARE(finished.at(0).at(0).toString(), ServiceMessages::NoAnswer);
    QVERIFY(finished.at(0).at(1).toByteArray().isEmpty());
}

QTEST_GUILESS_MAIN(TestDynamicAddress)
#include "test_dynamic_address.moc"
