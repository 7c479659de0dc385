/*
 * Tests a modem on its own serial port, apart from the modem session. start opens the port and
 * sends the command; each single-shot wait then reads the answer and either finishes on OK or
 * ERROR, or sends the command again until Rounds is reached. finish closes everything before it
 * emits finished() and shows the outcome.
 */
#include "link/modem_test.h"

#include "link/com_rs232.h"
#include "link/link_environment.h"

ModemTest::ModemTest(LinkEnvironment &environment, QObject *parent)
    : QObject(parent)
    , m_environment(environment)
{
    m_wait.setSingleShot(true);
    m_wait.setTimerType(Qt::PreciseTimer);
    connect(&m_wait, &QTimer::timeout, this, &ModemTest::onRoundOver);
}

void ModemTest::start(const QString &portName, const QString &command)
{
    cancel();
    // An empty command becomes "AT\r"; "ATZ" becomes "ATZ\r".
    m_command = (command.isEmpty() ? QByteArray("AT") : command.toLatin1()) + '\r';
    if (!OpenSerialPort(m_port, serialDeviceName(portName), Com_rs232::CentraleBaudRate)) {
        finish(QStringLiteral("Erreur"), QStringLiteral("COM non valide ou utilisé"));
        return;
    }
    m_round = 1;
    sendRound();
}

void ModemTest::sendRound()
{
    // Both directions are purged so that each round reads only the answer to its own write.
    m_port.clear(QSerialPort::AllDirections);
    m_port.write(m_command);
    m_wait.start(roundMs);
}

void ModemTest::onRoundOver()
{
    // What lies beyond one read's worth is dropped with the next purge.
    const QByteArray answer = m_port.read(MaxAnswerBytes);
    if (answer.contains("OK")) {
        finish(QStringLiteral("Dialogue"), QStringLiteral("Réponse du modem"));
    } else if (answer.contains("ERROR")) {
        finish(QStringLiteral("Erreur"), QStringLiteral("Initialisation du modem"));
    } else if (m_round == Rounds) {
        finish(QStringLiteral("Erreur"), QStringLiteral("Pas de réponse du modem"));
    } else {
        ++m_round;
        sendRound();
    }
}

void ModemTest::cancel()
{
    m_wait.stop();
    if (m_port.isOpen())
        m_port.close();
    // m_round at 0 is what isRunning() reports as stopped.
    m_round = 0;
}

void ModemTest::finish(const QString &title, const QString &text)
{
    // Cancelled before the signal, so a handler of finished() already sees the test as not
    // running. Only the success text is shown without the error flag.
    cancel();
    emit finished();
    m_environment.showMessage(title, text, text != QStringLiteral("Réponse du modem"));
}
