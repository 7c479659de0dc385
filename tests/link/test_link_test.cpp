/*
 * Runs LinkTest, the port test that sends one empty local frame and reports a "title|text"
 * message, against a SimulatedCentral listening on a pseudo-terminal or a loopback TCP port. It
 * also checks the port choice form TForm_com, which runs the same test. FakeLinkEnvironment stands
 * in for the stored settings: its com and lan fields hold the site's port and LAN settings, and
 * its messages list collects each message shown. Each test sets the central's misbehaviour before
 * starting, then waits on the finished signal, on isRunning or on the form's test button before
 * reading the messages.
 */
#include "link/forms/form_com.h"
#include "link/lan_encryption.h"
#include "link/link_test.h"
#include "sim/simulated_central.h"
#include "support/fake_link_environment.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using Misbehaviour = SimulatedCentral::Misbehaviour;

namespace {

// This is the upper bound for every QTRY wait. Those waits end as soon as their condition holds,
// so it only lengthens a run that fails.
constexpr int Patience = 15000; // generous: the CI machine may be loaded

// How long a test waits for the answer. The serial test always waits its
// time out and reads then; the TCP/IP test ends at a good answer.
constexpr int SilenceWait = 100;                          // nothing is coming
constexpr int AnswerWait = LinkDelays::SerialTestAnswer;  // an answer comes, good or not
constexpr int GoodAnswerWait = LinkDelays::LanTestAnswer; // TCP/IP: ends when the answer is in

// Both answer waits get the same value, so a row's wait holds whichever carrier it runs on. The
// default suits rows where no answer comes.
LinkTest::Delays testDelays(int wait = SilenceWait)
{
    LinkTest::Delays delays;
    delays.serialAnswer = wait;
    delays.lanAnswer = wait;
    delays.lanConnect = Patience; // a refused connection fails at once
    return delays;
}

// Points the local, external and GPRS addresses all at loopback and both ports at the given port,
// so any connexion letter reaches the same listener. Port 0 gives no usable address, as
// lanFailures shows.
LanSettings lanTo(quint16 port, const QString &connexion = QStringLiteral("L"))
{
    LanSettings lan;
    lan.connexion = connexion;
    lan.ipLocal = lan.adrExt = lan.adrGprs = QStringLiteral("127.0.0.1");
    lan.portExt = lan.portGprs = QString::number(port);
    return lan;
}

} // namespace

class TestLinkTest : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void answerJudgedByItsFirstBytes_data();
    void answerJudgedByItsFirstBytes();
    void portThatCannotOpen();
    void lanFailures();
    void offeredPorts();
    void storedPortNotFreeIsShownChosen_data();
    void storedPortNotFreeIsShownChosen();
};

// Rows pair carrier, connexion letter and encryption with the central's misbehaviour, the single
// message expected and the answer wait. Serial rows that get an answer wait the full serial answer
// time, since the serial test reads only when that time is up.
void TestLinkTest::answers_data()
{
    QTest::addColumn<bool>("overLan");
    QTest::addColumn<QString>("connexion");
    QTest::addColumn<bool>("enciphered");
    QTest::addColumn<int>("misbehaviour");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("wait");
    const QString serialOk = "Dialogue RS232|Réponse de la centrale";
    const QString serialNo = "Erreur RS232|Pas de réponse de la centrale";
    const QString lanOk = "Dialogue TCP/IP|Réponse de la centrale";
    const QString lanNo = "Erreur TCP/IP|Pas de réponse de la centrale";
    QTest::newRow("serial") << false << "" << false << int(Misbehaviour::None) << serialOk << AnswerWait;
    QTest::newRow("serial, silence") << false << "" << false << int(Misbehaviour::Silence) << serialNo << SilenceWait;
    // The serial test does not look at the check byte, so a bad one still counts as an answer. A
    // reply from another address does not.
    QTest::newRow("serial, bad check still answers")
        << false << "" << false << int(Misbehaviour::BadCheckByte) << serialOk << AnswerWait;
    QTest::newRow("serial, other address")
        << false << "" << false << int(Misbehaviour::WrongAddress) << serialNo << AnswerWait;
    QTest::newRow("LAN") << true << "L" << false << int(Misbehaviour::None) << lanOk << GoodAnswerWait;
    QTest::newRow("LAN, enciphered") << true << "L" << true << int(Misbehaviour::None) << lanOk << GoodAnswerWait;
    // Over WAN, enciphered, with the central's answer spread over several writes.
    QTest::newRow("WAN, enciphered, split")
        << true << "W" << true << int(Misbehaviour::SplitWrites) << lanOk << GoodAnswerWait;
    QTest::newRow("GPRS in clear") << true << "G" << false << int(Misbehaviour::None) << lanOk << GoodAnswerWait;
    QTest::newRow("LAN, silence") << true << "L" << false << int(Misbehaviour::Silence) << lanNo << SilenceWait;
    QTest::newRow("LAN, other address") << true << "L" << false << int(Misbehaviour::WrongAddress) << lanNo
                                        << AnswerWait;
}

void TestLinkTest::answers()
{
    QFETCH(bool, overLan);
    QFETCH(QString, connexion);
    QFETCH(bool, enciphered);
    QFETCH(int, misbehaviour);
    QFETCH(QString, message);
    QFETCH(int, wait);
    SimulatedCentral central;
    FakeLinkEnvironment environment;
    QString choice;
    // LAN rows go through the central's TCP port with the choice "LAN". Serial rows pass the
    // pseudo-terminal path itself as the choice.
    if (overLan) {
        QVERIFY(central.listenTcp());
        environment.lan = lanTo(central.tcpPort(), connexion);
        // GPRS ignores the site's wish for encryption.
        environment.lan->valEncryp = enciphered || connexion == "G" ? QStringLiteral("O") : QStringLiteral("N");
        environment.lan->cleEncryp = QStringLiteral("été");
        if (enciphered)
            central.setEncryption("\xE9t\xE9", LanEncryption::CentraleVector());
        choice = QStringLiteral("LAN");
    } else {
        QVERIFY(central.listenPty());
        choice = central.devicePath();
    }
    // The misbehaviour is set before start, so the first frame already meets it.
    central.setMisbehaviour(Misbehaviour(misbehaviour));
    LinkTest test(environment, testDelays(wait));
    QSignalSpy finished(&test, &LinkTest::finished);

    // start returns true at once. The verdict arrives later through finished.
    QVERIFY(test.start(choice));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, Patience);
    QCOMPARE(environment.messages, QStringList{message});
    // In every row the central received the empty local frame exactly once, whatever it answered.
    QCOMPARE(central.receivedFrames(), QList<QByteArray>{QByteArray::fromHex("01051002031004")});
    // The raw bytes recorded total 7 for that frame in clear and 16 when it is enciphered.
    QCOMPARE(central.rawWrites().join().size(), enciphered ? 16 : 7);
}

void TestLinkTest::answerJudgedByItsFirstBytes_data()
{
    QTest::addColumn<bool>("overLan");
    QTest::addColumn<QByteArray>("answer");
    // Neither answer is a whole frame: one lacks its EOT, the other starts with 0xFF instead of
    // SOH. Both still carry 0x06 and 0x10 at bytes 1 and 2.
    const QByteArray unended = QByteArray::fromHex("010610020310");
    const QByteArray badStart = QByteArray::fromHex("FF0610");
    QTest::newRow("serial, frame without EOT") << false << unended;
    QTest::newRow("TCP, frame without EOT") << true << unended;
    QTest::newRow("serial, bad first byte") << false << badStart;
    QTest::newRow("TCP, bad first byte") << true << badStart;
}

// Both carriers look at bytes 1 and 2 only, whatever surrounds them.
void TestLinkTest::answerJudgedByItsFirstBytes()
{
    QFETCH(bool, overLan);
    QFETCH(QByteArray, answer);
    SimulatedCentral central;
    FakeLinkEnvironment environment;
    QVERIFY(overLan ? central.listenTcp() : central.listenPty());
    if (overLan)
        environment.lan = lanTo(central.tcpPort());
    // Silence stops the central's own reply, and the handler below answers each frame received
    // with the row's raw bytes instead.
    central.setMisbehaviour(Misbehaviour::Silence);
    connect(&central, &SimulatedCentral::frameReceived, &central, [&] { central.writeRaw(answer); });
    LinkTest test(environment, testDelays());
    QSignalSpy finished(&test, &LinkTest::finished);
    QVERIFY(test.start(overLan ? QStringLiteral("LAN") : central.devicePath()));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, Patience);
    QCOMPARE(environment.messages, QStringList{overLan ? QStringLiteral("Dialogue TCP/IP|Réponse de la centrale")
                                                       : QStringLiteral("Dialogue RS232|Réponse de la centrale")});
}

void TestLinkTest::portThatCannotOpen()
{
    SimulatedCentral central;
    QVERIFY(central.listenPty());
    // Opening the pseudo-terminal here first keeps the link test from opening it.
    QSerialPort holder(central.devicePath());
    QVERIFY(holder.open(QIODevice::ReadWrite));
    FakeLinkEnvironment environment;
    LinkTest test(environment, testDelays());
    // A held port and a port that does not exist end with the same message. One LinkTest object
    // runs both.
    for (const QString &device : {central.devicePath(), QStringLiteral("/dev/varnelis-no-such-port")}) {
        environment.messages.clear();
        // start still returns true for a port it cannot open. The failure comes through the run,
        // whose end isRunning shows.
        QVERIFY(test.start(device));
        QTRY_VERIFY_WITH_TIMEOUT(!test.isRunning(), Patience);
        QCOMPARE(environment.messages, QStringList{"Erreur RS232|COM non valide ou utilisé"});
    }
}

void TestLinkTest::lanFailures()
{
    FakeLinkEnvironment environment;
    LinkTest test(environment, testDelays(GoodAnswerWait)); // every failure ends it early

    // No usable address: nothing happens.
    environment.lan = lanTo(0);
    // start refuses at once and shows no message, so the list needs no clearing before the next
    // run.
    QVERIFY(!test.start(QStringLiteral("LAN")));
    QVERIFY(environment.messages.isEmpty());

    // Listening on port 0 takes a free port. Closing it then leaves a port nothing listens on, so
    // the connection is refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    environment.lan = lanTo(closed.serverPort());
    closed.close();
    QVERIFY(test.start(QStringLiteral("LAN")));
    QTRY_VERIFY_WITH_TIMEOUT(!test.isRunning(), Patience);
    QCOMPARE(environment.messages, QStringList{"Erreur TCP/IP|Pas de réponse de la centrale"});

    SimulatedCentral central;
    QVERIFY(central.listenTcp());
    // DropConnection gets its own message, not the no-answer one.
    central.setMisbehaviour(Misbehaviour::DropConnection);
    environment.lan = lanTo(central.tcpPort());
    environment.messages.clear();
    QVERIFY(test.start(QStringLiteral("LAN")));
    QTRY_VERIFY_WITH_TIMEOUT(!test.isRunning(), Patience);
    QCOMPARE(environment.messages, QStringList{"Erreur TCP/IP|Erreur connexion centrale"});
}

void TestLinkTest::offeredPorts()
{
    SimulatedCentral free;
    SimulatedCentral busy;
    QVERIFY(free.listenPty());
    QVERIFY(busy.listenPty());
    QSerialPort holder(busy.devicePath());
    QVERIFY(holder.open(QIODevice::ReadWrite));
    const QString missing = QStringLiteral("/dev/varnelis-no-such-port");

    FakeLinkEnvironment environment;
    {
        // With no ports listed only LAN is offered, and with no stored com the test button stays
        // disabled.
        TForm_com form(nullptr, environment, nullptr, [] { return QStringList(); });
        QCOMPARE(form.offeredChoices(), QStringList{"LAN"});
        QVERIFY(!form.Button_Test_Dialogue->isEnabled()); // nothing stored yet
    }

    environment.com = QStringLiteral("LAN");
    TForm_com form(nullptr, environment, nullptr, [&] {
        return QStringList{free.devicePath(), busy.devicePath(), missing};
    });
    // The held port and the absent one are left out, so only the free pseudo-terminal joins LAN,
    // and the stored LAN stays chosen.
    QCOMPARE(form.offeredChoices(), (QStringList{"LAN", free.devicePath()}));
    QCOMPARE(form.choice(), QStringLiteral("LAN"));
    QVERIFY(form.Button_Test_Dialogue->isEnabled());

    // Closing with "&Fermer" keeps the new choice.
    form.choose(free.devicePath());
    form.OKBtn->click();
    QCOMPARE(environment.com, free.devicePath());
}

// A stored port that cannot be opened now (absent, or held by another
// program) is shown as stored, chosen: the installer sees which port the
// site uses, its test reports the port, and closing keeps it.
void TestLinkTest::storedPortNotFreeIsShownChosen_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("held"); // a pseudo-terminal that another program holds, else none
    QTest::newRow("DOS name, no such port") << QStringLiteral("COM9") << false;
    QTest::newRow("device, no such port") << QStringLiteral("/dev/varnelis-no-such-port") << false;
    // The held port's path is known only once the pseudo-terminal exists, so this row leaves it
    // empty and the test fills it in.
    QTest::newRow("device held by another program") << QString() << true;
}

void TestLinkTest::storedPortNotFreeIsShownChosen()
{
    QFETCH(QString, stored);
    QFETCH(bool, held);
    SimulatedCentral busy;
    QVERIFY(busy.listenPty());
    // The holder is made in every row but opened only when held. In the other rows the
    // pseudo-terminal exists but is not used.
    QSerialPort holder(busy.devicePath());
    if (held) {
        QVERIFY(holder.open(QIODevice::ReadWrite));
        stored = busy.devicePath();
    }
    FakeLinkEnvironment environment;
    environment.com = stored;

    // The lister names the held pseudo-terminal or nothing, so the stored port is offered only
    // because it is stored.
    TForm_com form(nullptr, environment, nullptr, [&] { return held ? QStringList{busy.devicePath()} : QStringList(); });
    QCOMPARE(form.offeredChoices(), (QStringList{"LAN", stored}));
    // The checked radio button in the form's button group carries the stored name as its text.
    QAbstractButton *checked = form.findChild<QButtonGroup *>()->checkedButton();
    QVERIFY(checked);
    QCOMPARE(checked->text(), stored);
    QCOMPARE(form.choice(), stored);
    QVERIFY(form.Button_Test_Dialogue->isEnabled());
    form.Button_Test_Dialogue->click();
    // The test button is enabled again once the run ends, and waiting for that is how the test
    // sees the run is over.
    QTRY_VERIFY_WITH_TIMEOUT(form.Button_Test_Dialogue->isEnabled(), Patience);
    QCOMPARE(environment.messages, QStringList{"Erreur RS232|COM non valide ou utilisé"});
    form.OKBtn->click();
    QCOMPARE(environment.com, stored);
}

// QTEST_MAIN makes a QApplication, which the widgets of TForm_com need.
QTEST_MAIN(TestLinkTest)
#include "test_link_test.moc"
