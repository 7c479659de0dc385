#pragma once

// The reading form's three hardware questions to a central (its model and
// firmware version, the relay cards of its extension modules, its modules)
// and the parsers of their replies. A reply is taken only when it is a
// right frame carrying every byte the question asks for; one that is short,
// garbled or of another question gives nothing, so nothing half-read ever
// reaches the site row.

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>

// The equipment a central reports, by position: keypads 0-7 at 0-7, 8 not
// used, the extension modules 1-15 at 9-23, the proximity readers 0-7 at
// 24-31, then the printer, the GSM interface and the transmitter.
inline constexpr int HardwarePositions = 35;
namespace HardwarePosition {
inline constexpr int FirstKeypad = 0;
inline constexpr int FirstModule = 9; // module m at FirstModule + m - 1
inline constexpr int FirstReader = 24;
inline constexpr int Printer = 32;
inline constexpr int Gsm = 33;
inline constexpr int Transmitter = 34;
} // namespace HardwarePosition

// 0 absent, 1 present, by position.
using ModuleVector = std::array<quint8, HardwarePositions>;
// Relay-card marks by position: '8' a relay card fitted, '4' none. Only the
// module positions mean anything.
using RelayVector = std::array<char, HardwarePositions>;

inline constexpr char RelayFitted = '8';
inline constexpr char RelayAbsent = '4';

// Command bytes of the three questions, and the letters the last two carry.
inline constexpr quint8 VersionQuestion = 0xD0;
inline constexpr quint8 RelaysQuestion = 0xCD;
inline constexpr quint8 RelaysLetter = 0x61;
inline constexpr quint8 ModulesQuestion = 0xCC;
inline constexpr quint8 ModulesLetter = 0x6D;

// The firmware version in a version reply: six characters, the first three
// the version's digits on the centrals the program knows.
inline constexpr int ReportedVersionLength = 6;

struct CentralVersion {
    int modelCode = 0;  // as the central codes it (0 to 5, 8), or any other byte's code
    QByteArray version; // ReportedVersionLength characters, as sent
};

// What the central reported, as the received-configuration dialog takes it.
struct HardwareReport {
    int modelCode = 0; // 8 for a code 3 with a version 307
    QByteArray version;
    ModuleVector modules{};
    RelayVector relays{};
};

// The payloads of the three questions.
QByteArray VersionRequestPayload();
QByteArray RelaysRequestPayload();
QByteArray ModulesRequestPayload();

// The replies, read from the bytes received since the question went on a
// session at `frameAddress`: SOH at byte 0, the session's address at byte 2,
// a right check byte, the question's command (and letter) at bytes 5 (and
// 6), then every byte the question asks for before the frame's ETX:
// - version: the model code + 0x10, then six version characters, whatever
//   they are (a model code the program does not know is shown and taken as
//   a 7440's);
// - relay cards: 35 bytes, a relay card where the byte is 0x12;
// - modules: 35 bytes, each 0x10 (absent) or 0x11 (present).
// Anything else gives nothing.
std::optional<CentralVersion> ParseVersionReply(QByteArrayView received, quint8 frameAddress);
std::optional<RelayVector> ParseRelaysReply(QByteArrayView received, quint8 frameAddress);
std::optional<ModuleVector> ParseModulesReply(QByteArrayView received, quint8 frameAddress);

