/*
 * Runs the port choice's link test. Over the serial port, start writes the empty frame and reads
 * once when the wait ends. Over TCP/IP, it opens a LanConnection, sends the empty frame once
 * connected, and accepts the first read or reply that matches. Every outcome goes through finish,
 * which closes port and connection, stops the timer, clears the running flag, emits finished and
 * then shows the message. One timer serves both waits, its timeout branching on m_overLan.
 */
#include "link/link_test.h"

#include "link/com_rs232.h"
#include "link/link_environment.h"
#include "link/link_frame.h"

namespace {

const QString SerialTitle = QStringLiteral("Dialogue RS232");
const QString SerialErrorTitle = QStringLiteral("Erreur RS232");
const QString LanTitle = QStringLiteral("Dialogue TCP/IP");
const QString LanErrorTitle = QStringLiteral("Erreur TCP/IP");
const QString Answered = QStringLiteral("Réponse de la centrale");
const QString NotAnswered = QStringLiteral("Pas de réponse de la centrale");

} // namespace

bool IsLinkTestAnswer(QByteArrayView answer)
{
    // Two bytes or fewer fail; byte 0 and anything past byte 2 are ignored, so 01 06 10 followed
    // by anything passes.
    return answer.size() > 2 && quint8(answer[1]) == FrameAck && quint8(answer[2]) == LocalFrameAddress;
}

LinkTest::LinkTest(LinkEnvironment &environment, QObject *parent)
    : LinkTest(environment, Delays(), parent)
{
}

LinkTest::LinkTest(LinkEnvironment &environment, Delays delays, QObject *parent)
    : QObject(parent)
    , m_environment(environment)
    , m_delays(delays)
{
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, [this] {
        // Over TCP/IP this timer is started only once connected; a connection that never comes
        // ends through LanConnection's failed signal.
        if (m_overLan)
            finish(LanErrorTitle, NotAnswered);
        else
            onSerialWaitOver();
    });
    connect(&m_lan, &LanConnection::connected, this, [this] {
        m_lan.send(EmptyFrame(LocalFrameAddress));
        m_wait.start(m_delays.lanAnswer);
    });
    // Each read is judged by itself; a reply that TCP split over reads is
    // judged once whole.
    connect(&m_lan, &LanConnection::readArrived, this, &LinkTest::onLanAnswer);
    connect(&m_lan, &LanConnection::replyReceived, this, &LinkTest::onLanAnswer);
    connect(&m_lan, &LanConnection::failed, this, [this](const QString &text) { finish(LanErrorTitle, text); });
}

bool LinkTest::start(const QString &choice)
{
    // A second start while one runs is refused, so the timer, port and connection serve one test
    // at a time.
    if (m_running)
        return false;
    m_overLan = choice.trimmed() == QLatin1String("LAN");
    if (!m_overLan) {
        m_running = true;
        startSerial(serialDeviceName(choice));
        return true;
    }
    const std::optional<LanSettings> settings = m_environment.lanSettings();
    // Here m_running stays false and finished() is not emitted; the false return is the only
    // outcome.
    if (!settings || !m_lan.open(*settings, m_delays.lanConnect))
        return false;
    m_running = true;
    return true;
}

void LinkTest::startSerial(const QString &device)
{
    if (!OpenSerialPort(m_port, device, Com_rs232::CentraleBaudRate)) {
        // Since m_running was set before, finished() is emitted before start returns true.
        finish(SerialErrorTitle, QStringLiteral("COM non valide ou utilisé"));
        return;
    }
    // Bytes already waiting are dropped so that only what arrives after the empty frame is judged.
    m_port.clear(QSerialPort::AllDirections);
    m_port.write(EmptyFrame(LocalFrameAddress));
    m_wait.start(m_delays.serialAnswer);
}

void LinkTest::onSerialWaitOver()
{
    const QByteArray answer = m_port.read(MaxAnswerBytes);
    if (IsLinkTestAnswer(answer))
        finish(SerialTitle, Answered);
    else
        finish(SerialErrorTitle, NotAnswered);
}

void LinkTest::onLanAnswer(const QByteArray &answer)
{
    // Anything else is ignored and the wait goes on.
    if (m_running && IsLinkTestAnswer(answer.left(MaxAnswerBytes)))
        finish(LanTitle, Answered);
}

void LinkTest::cancel()
{
    m_wait.stop();
    m_port.close();
    m_lan.close();
    m_running = false;
}

void LinkTest::finish(const QString &title, const QString &text)
{
    cancel();
    emit finished();
    // The error icon is shown for every text but the answered one, including the connection
    // failures passed through.
    m_environment.showMessage(title, text, text != Answered);
}
