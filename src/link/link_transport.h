#pragma once

#include "link/lan_connection.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QPointer>

class Com_rs232;
class LinkEnvironment;

// How a session form's frames reach the central: the serial port, the modem
// session's call or TCP/IP. The session link talks to this interface only;
// each carrier keeps its own rules behind it.
class LinkTransport : public QObject {
    Q_OBJECT
public:
    // The reply timings of a session form differ by how replies come: in
    // chunks from a serial reader, or as whole socket reads.
    enum class Carriage { Serial, Socket };

    using QObject::QObject;

    virtual Carriage carriage() const = 0;
    // Opens the link; false when it cannot (the reason is shown where there
    // is one). connected() follows, at once or once a connection is made.
    virtual bool open() = 0;
    // Stop, end of transfer, refused access: the exchange ends.
    virtual void close() = 0;
    // The form is left: a local port closes too.
    virtual void release() { close(); }
    virtual void send(QByteArrayView frame) = 0;
    // The reply bytes received since the last frame sent.
    virtual QByteArrayView received() const = 0;
    virtual bool encrypted() const { return false; }
    // A carrier on which the central answers the access request slowly.
    virtual bool slowAccess() const { return false; }
    // The title of the box that reports a failure of this carrier.
    virtual QString failureTitle() const = 0;

signals:
    // The link is open: the access request may go.
    void connected();
    // A reply (or part of one) has come in.
    void replyArrived();
    // The link failed under the session (a connection refused or closed, a
    // serial port gone); `text` is the user's message.
    void failed(const QString &text);
};

// The PC's own serial port, opened by the form's reader (INI.DBF `COM`).
class SerialTransport final : public LinkTransport {
public:
    SerialTransport(Com_rs232 &reader, int ownerCode, QObject *parent = nullptr);

    Carriage carriage() const override { return Carriage::Serial; }
    bool open() override;
    void close() override {}
    void release() override;
    void send(QByteArrayView frame) override;
    QByteArrayView received() const override;
    QString failureTitle() const override;

private:
    QPointer<Com_rs232> m_reader;
};

// The call of the modem session: its reader is shared with the remote call
// form and outlives this form, and it may go at any moment with the call.
class ModemTransport final : public LinkTransport {
public:
    ModemTransport(int ownerCode, QObject *parent = nullptr);

    Carriage carriage() const override { return Carriage::Serial; }
    bool open() override;
    void close() override {}
    void send(QByteArrayView frame) override;
    QByteArrayView received() const override;
    bool slowAccess() const override { return true; }
    QString failureTitle() const override;
};

// TCP/IP to the site's chosen address (ADR_IP.DBF), enciphered when asked.
class TcpTransport final : public LinkTransport {
public:
    TcpTransport(LinkEnvironment &environment, int connectLimitMs, QObject *parent = nullptr);

    Carriage carriage() const override { return Carriage::Socket; }
    bool open() override;
    void close() override;
    void send(QByteArrayView frame) override;
    QByteArrayView received() const override { return m_reply; }
    bool encrypted() const override { return m_socket.encrypted(); }
    bool slowAccess() const override { return m_overInternet; }
    QString failureTitle() const override;

private:
    LinkEnvironment &m_environment;
    int m_connectLimitMs;
    LanConnection m_socket;
    QByteArray m_reply;
    bool m_overInternet = false;
};
