#pragma once

// How long the link waits, in milliseconds; the defaults are the values the
// centrals are used to, and tests shorten them.
namespace LinkDelays {
inline constexpr int AccessCheck = 1000;     // access reply examined after the request
inline constexpr int AccessCheckSlow = 5000; // the same over a modem session, W or G
inline constexpr int ReplyTimeout = 5000;    // a frame without reply
inline constexpr int KeypadSocketReplyTimeout = 10000;
inline constexpr int ReplyRead = 100; // the form reads a reply this long after it came
inline constexpr int KeypadSerialRead = 500;
inline constexpr int ReadBackAccessRead = 250;
inline constexpr int ReadBackLanQuestion = 15000; // a hardware question's reply over TCP/IP
inline constexpr int LanConnect = 10000;      // a TCP connection that is never made
inline constexpr int SerialTestAnswer = 1000; // the port test reads what came by then
inline constexpr int LanTestAnswer = 5000;    // the port test's wait once connected
// The remote call's modem steps.
inline constexpr int RemoteCallTick = 1000; // one step of the call a second
inline constexpr int CallBackReply = 3500;  // the central's answer to a call-back request
inline constexpr int ModemSettle = 100;     // a modem's port just opened, before its first command
} // namespace LinkDelays
