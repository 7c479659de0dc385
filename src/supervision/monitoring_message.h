#pragma once

// The lines of the monitoring connection: short texts without terminator,
// laid out like Contact ID messages (account, message type, qualifier,
// event, group, zone, check digit) on the way to the central, and
// "account C payload" / "account H text" lines on the way back. Nothing here
// touches a socket; every read is bounded by the bytes received.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The most a received line holds (the receive buffer keeps one byte for its end).
inline constexpr qsizetype MonitoringLineMax = 159;

// The Contact ID check digit of the first 15 characters of a line: each
// character counts its digit value ('0' counts 10), and the check value
// 1-15 brings the sum of all 16 to a multiple of 15. Written 1-9 as
// '1'-'9', 10 as '0', 11-15 as 'B'-'F'. Takes exactly the first 15 bytes.
char ContactIdCheckChar(QByteArrayView first15);

// The account as the lines carry it: 4 characters, a shorter one padded on
// the left with '0', of a longer one the first 4.
QByteArray MonitoringAccount(QByteArrayView account);

// The login line (16 characters): account, "00", the length digit of the
// site's remote access code, the code padded with '0' to 8, check digit.
// The code counts at most its 6 stored characters.
QByteArray MonitoringLogin(QByteArrayView account, QByteArrayView codeDist);

// A command line (16 characters): account, the 11-digit body, check digit.
QByteArray MonitoringEvent(QByteArrayView account, QByteArrayView body);

// Position of the payload in a received line addressed to `account`, or 0
// when the line is not for this program. Reply lines (" C ") are taken at
// any time, history lines (" H ") once logged in. The first token, up to the
// first blank, must be the account as typed or as the lines carry it.
qsizetype ParseMonitoringLine(QByteArrayView line, QByteArrayView account, bool loggedIn);
// The marker letter of an accepted line ('C' or 'H' when well formed).
char MonitoringMarker(QByteArrayView line, qsizetype payloadPosition);

// Reply types, payload byte 1.
enum class MonitoringReply : quint8 {
    Login = 0xFF,
    Ident = 0xD0,
    BusModules = 0xCC,  // 'p' presence, 't' dialogue rate
    ModuleStates = 0xCD, // 't' tamper, 'a' supply or relay card, 's' mains, 'b' battery
    InputDescription = 0xDA,
    InputStatesPage1 = 0xC8,
    InputStatesPage2 = 0xC9,
    SectorState = 0xD4,
};

// Positions on the central's bus: keypads 0-7, the central, EXM modules 1-15,
// proximity readers 0-7, printer, GSM interface, transmitter.
inline constexpr int BusPositions = 35;

// Whether the payload is the reply type `type` (bytes 1, and 2 when given).
bool IsMonitoringReply(QByteArrayView payload, MonitoringReply type, char subType = 0);

// The login reply accepting the session.
bool IsLoginAccepted(QByteArrayView payload);

struct IdentReply {
    int modelIndex = 0; // 0 7410, 1 7420, 2 7440, 3 7411, 4 7421, 5 7441, 7 7450
    QString model;   // "7410" ... "7450", empty when the index names none
    QString version; // "307/xxx"
};
std::optional<IdentReply> DecodeIdentReply(QByteArrayView payload);
// The caption of an identified central, "Varnelis 7440 307/xxx", or
// "Modèle inconnu" for a model of no name (asked again).
QString IdentCaption(const IdentReply &reply);

// One flag per bus position reported (at most BusPositions): module present.
std::optional<QList<bool>> DecodePresenceReply(QByteArrayView payload);

// One value per bus position reported (at most BusPositions), of the
// dialogue-rate reply (0xCC 't') or a state reply (0xCD 't', 'a', 's', 'b').
// A byte below the offset gives a negative value, which reads as a fault.
std::optional<QList<int>> DecodeModuleStateReply(QByteArrayView payload);

// The index must be 0-127; the sector, the function (1-19), the wiring (1-4)
// and the label are given as the central sent them, for the display to judge
// (a byte below the offset gives a negative value).
struct InputDescription {
    int input = 0; // 0-127
    int sector = 0;
    int function = 0;
    int wiring = 0;
    QString label;
};
std::optional<InputDescription> DecodeInputDescriptionReply(QByteArrayView payload);

// A page of any kind letter is taken: the display reads the inputs of a kind
// it does not know as inaccessible.
struct InputStates {
    char kind = 0;       // 'e' states, 't' tamper, 'a' alarms; 0 when the page ends before it
    int firstInput = 0;  // 0 on page 1, 64 on page 2
    QList<int> nibbles;  // the state nibble of each input reported, at most 64
};
std::optional<InputStates> DecodeInputStatesReply(QByteArrayView payload);

// The record a sector state reply fills: none when the reply names no sector
// 0-7 (0xFF: the central has no sector there) or ends before its open-points
// byte. A state byte below the offset gives a negative state, which is no
// known state.
struct SectorState {
    int sector = 0; // 0-7
    QString name;
    int state = 0; // 1 disarmed, 2 armed total, 3 armed partial, 4 armed with exclusion; others unknown
    bool pointsOpen = false;
    QString alarm;
};
std::optional<SectorState> DecodeSectorStateReply(QByteArrayView payload);
