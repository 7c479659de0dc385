#pragma once

#include <QObject>
#include <QSerialPort>
#include <QTimer>

class LinkEnvironment;

// The modem test of the modem choice: sends the initialisation command (or
// "AT" when there is none) up to five times, a second apart, until the
// modem answers OK or ERROR, then shows the outcome. It runs at the central
// link's 19200 baud, not the call's 2400.
class ModemTest : public QObject {
    Q_OBJECT
public:
    static constexpr int Rounds = 5;
    static constexpr int MaxAnswerBytes = 99; // what one round reads at most

    explicit ModemTest(LinkEnvironment &environment, QObject *parent = nullptr);

    // How long each round waits for the answer, in milliseconds.
    int roundMs = 1000;

    // Starts the test on `portName` with `command` (without its CR).
    void start(const QString &portName, const QString &command);
    bool isRunning() const { return m_round > 0; }
    // Ends a running test without an outcome.
    void cancel();

signals:
    // The test is over; its outcome is shown right after.
    void finished();

private:
    void sendRound();
    void onRoundOver();
    void finish(const QString &title, const QString &text);

    LinkEnvironment &m_environment;
    QSerialPort m_port;
    QTimer m_wait;
    QByteArray m_command;
    int m_round = 0;
};
