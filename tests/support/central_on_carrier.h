#pragma once

#include "link/lan_encryption.h"
#include "link/session_link.h"
#include "support/central_settings.h"
#include "support/modem_call.h"

#include <memory>

// What a session runs on.
enum class Carrier { PseudoTerminal, Tcp, EncipheredTcp, Modem };

// The simulated central at the far end of a carrier, and the link's
// settings pointing at it: its pseudo-terminal, TCP on 127.0.0.1 (plain or
// enciphered with PassPhrase), or a modem call made as the remote call
// makes it. A TCP carrier goes by the ADR_IP.DBF `CONNEXION` given: "L"
// the local network's address, "W" the outside one.
struct CentralOnCarrier {
    inline static const QString PassPhrase = QStringLiteral("Clé de Noël");

    std::unique_ptr<ModemCall> call; // the modem carrier only
    SimulatedCentral ownCentral;
    SimulatedCentral &central;
    FakeLinkEnvironment environment;

    explicit CentralOnCarrier(Carrier carrier, const QString &tcpConnexion = QStringLiteral("L"))
        : call(carrier == Carrier::Modem ? std::make_unique<ModemCall>() : nullptr)
        , central(call ? call->central : ownCentral)
    {
        if (carrier != Carrier::Modem)
            ListenForTheProgram(central, environment, carrier == Carrier::PseudoTerminal ? QString() : tcpConnexion);
        if (carrier == Carrier::EncipheredTcp) {
            environment.lan->valEncryp = QStringLiteral("O");
            environment.lan->cleEncryp = PassPhrase;
            central.setEncryption(PassPhrase.toLatin1(), LanEncryption::CentraleVector());
        }
    }
};

// A session's profile with its waits shortened for a test: the access
// check, the reply time-out and the pause after each reception.
inline SessionProfile ShortWaits(SessionProfile profile, int replyTimeoutMs, int pauseMs, int accessCheckMs = 200)
{
    profile.accessCheckMs = profile.slowAccessCheckMs = accessCheckMs;
    profile.serialReplyTimeoutMs = profile.socketReplyTimeoutMs = replyTimeoutMs;
    profile.serialReadTxdMs = profile.socketReadTxdMs = pauseMs;
    return profile;
}
