#pragma once

#include "link/lan_connection.h"
#include "link/link_delays.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>

class LinkEnvironment;

// The link test of the port choice: sends the empty frame over the chosen
// link and waits for the central's acknowledgement, then shows the outcome.
// Only bytes 1 and 2 of the answer are looked at (0x06 and 0x10), over the
// serial port as over TCP/IP, so a central that garbles the rest (or never
// ends its frame) still shows the link works.
class LinkTest : public QObject {
    Q_OBJECT
public:
    // How long the answer is waited for, in milliseconds.
    struct Delays {
        int serialAnswer = LinkDelays::SerialTestAnswer;
        int lanAnswer = LinkDelays::LanTestAnswer; // after the connection is made
        int lanConnect = LinkDelays::LanConnect;   // a connection that is never made
    };
    // The serial test reads this much of the answer at most.
    static constexpr int MaxAnswerBytes = 100;

    explicit LinkTest(LinkEnvironment &environment, QObject *parent = nullptr);
    LinkTest(LinkEnvironment &environment, Delays delays, QObject *parent = nullptr);

    // Tests the chosen link: a serial device name, or "LAN" for the site's
    // TCP/IP address. False when nothing starts (LAN without a usable
    // address); finished() follows every start.
    bool start(const QString &choice);
    bool isRunning() const { return m_running; }
    // Ends a running test without an outcome.
    void cancel();

signals:
    // The test is over; its outcome is shown right after.
    void finished();

private:
    void startSerial(const QString &device);
    void startLan(const LanSettings &settings);
    void onSerialWaitOver();
    void onLanAnswer(const QByteArray &answer);
    void finish(const QString &title, const QString &text);

    LinkEnvironment &m_environment;
    Delays m_delays;
    QSerialPort m_port;
    LanConnection m_lan;
    QTimer m_wait;
    bool m_running = false;
    bool m_overLan = false;
};

// The central's acknowledgement as the link test knows it.
bool IsLinkTestAnswer(QByteArrayView answer);
