#pragma once

#include <QByteArrayView>
#include <QObject>
#include <QSerialPort>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>

class LinkEnvironment;

// The program's one serial reader. It owns the open port (the local link to
// a central at 19200 baud, or the modem at 2400 baud), gathers what arrives
// into RxBuffer and wakes the form named by OwnerCode once a frame (EOT) or a
// modem reply (CR) has come in. It lives in the GUI thread: QSerialPort
// signals stand in for a reader thread, and every chunk is handled before
// the next one is read.
//
// It reports what the modem session needs (line activity, modem replies, a
// lost carrier or port) by signals and writes no program state itself.
class Com_rs232 : public QObject {
    Q_OBJECT
public:
    static constexpr int RxBufferSize = 256;
    static constexpr int CentraleBaudRate = 19200;
    static constexpr int ModemBaudRate = 2400;
    static constexpr char CentraleEventChar = 0x04; // EOT ends a frame
    static constexpr char ModemEventChar = 0x0D;    // CR ends a modem reply
    // How often the carrier-detect line is looked at on ports that report it.
    static inline int CarrierPollMs = 250;
    // Bytes held back while the event character has not come; past this
    // much line noise they go to RxBuffer anyway, where the newest stay.
    static constexpr qint64 MaxHeldBytes = 4096;

    explicit Com_rs232(LinkEnvironment &environment, QObject *parent = nullptr);
    ~Com_rs232() override;

    // Opens the port named in INI.DBF `COM` for a local session; true at
    // once when a port is already open (a modem session holds it).
    bool OpenCentralePort();
    // Opens the modem's port; no message on failure, the caller reports.
    bool OpenModemPort(const QString &portName);
    // Closes the port. A stopped reader is not reopened.
    void Stop();
    // Drops DTR, which makes a modem leave its call, then closes the port.
    void DropLineAndStop();
    // Empties RxBuffer, purges the port and writes the bytes.
    void Send(QByteArrayView bytes);

    // Handles one chunk read from the port.
    void ReceiveBytes(QByteArrayView chunk);
    // True when RxBuffer holds a frame of the modem address with a good check.
    bool CheckRemoteFrame() const;
    // Matches RxBuffer (past a frame of the call at its start) against the
    // modem's replies; a reply found empties the buffer and is reported.
    void ParseModemReply();
    void MarkCarrierLost();

    // Reads the carrier-detect line: true on, false off, nothing when the
    // port does not report its lines (a pseudo-terminal, some adapters).
    using CarrierProbe = std::function<std::optional<bool>(QSerialPort &)>;
    // Replaces how the line is read; the watch starts again from the line's
    // state now.
    void setCarrierProbe(CarrierProbe probe);

    // The bytes received since the last send; no parser reads beyond them.
    QByteArrayView receivedBytes() const;
    void clearReceived();

    bool isPortOpen() const { return m_port.isOpen(); }
    // The device of the port last opened, as named to open it ("/dev/ttyUSB0").
    QString portName() const { return m_deviceName; }

    // Form to wake: 0 none, 1 sending, 2 reading, 3 history, 4 recorder,
    // 5 keypad emulation.
    int OwnerCode = 0;

signals:
    // A frame or a modem reply has come in for the form `ownerCode`.
    void ownerWakeUp(int ownerCode);
    // A frame end or a line end came: the far end is alive.
    void lineActivity();
    // One of the modem's replies (ModemReply) was recognised.
    void modemReplied(int reply);
    // The carrier-detect line dropped during a call.
    void carrierLost();
    // The port failed under the reader (a USB adapter pulled) and is closed.
    void portLost();

private:
    bool openPort(const QString &deviceName, int baudRate, char eventChar);
    void ClosePortHandle();
    void onReadyRead();
    void onPortError(QSerialPort::SerialPortError error);
    void pollCarrier();
    void watchCarrier();

    LinkEnvironment &m_environment;
    QSerialPort m_port;
    QString m_deviceName;
    char m_eventChar = CentraleEventChar;
    QTimer m_carrierTimer;
    CarrierProbe m_carrierProbe;
    bool m_carrierPresent = false;

    std::array<quint8, RxBufferSize> RxBuffer{};
    int RxCount = 0;
};

// Opens a port for framed exchanges with a central or a modem: 8 data bits,
// no parity, one stop bit, no flow control; closed again when any of it fails.
bool OpenSerialPort(QSerialPort &port, const QString &deviceName, int baudRate);

// This machine's serial devices, sorted.
QStringList SystemSerialPorts();

// The device to open for a stored port name: an older "COM1".."COM9" names
// /dev/ttyS0../dev/ttyS8; anything else is the device's own name.
QString serialDeviceName(const QString &storedName);
