#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

// The far end of a pseudo-terminal: the program opens devicePath() as its
// serial port, and the peer of a test reads and writes here. The line is raw
// on both sides (no echo, no CR/LF translation), and a pseudo-terminal
// reports none of the modem lines.
class PseudoTerminal : public QObject {
    Q_OBJECT
public:
    explicit PseudoTerminal(QObject *parent = nullptr);
    ~PseudoTerminal() override;

    bool open();
    bool isOpen() const { return m_master >= 0; }
    QString devicePath() const { return m_devicePath; }
    void write(const QByteArray &bytes);
    // Waits up to `ms` for the program's bytes to be there to read, and
    // reads none of them.
    bool waitForBytes(int ms) const;
    // Ends the line, as a pulled adapter does.
    void close();

signals:
    void bytesRead(const QByteArray &bytes);

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_devicePath;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
