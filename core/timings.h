#pragma once

// Every pause and timer interval of the console, in one place.

#include <chrono>

namespace kcon::core::timings {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// Start-up and set-up.
inline constexpr Millis kFirstDialogDelay = 50ms;  // Timer1 at load
inline constexpr Millis kPresencePause = 2000ms;   // before the first presence query
inline constexpr Millis kPresenceWait = 500ms;     // Timer1 after the presence query
inline constexpr Millis kFailedOpenRetry = 100ms;  // Timer1 after a failed open
inline constexpr Millis kSearchStep = 500ms;       // Timer26
// While the set-up dialog is shown its port list follows devices plugged in and pulled out:
// about as soon as the operator looks again, at the cost of one listing a second.
inline constexpr Millis kPortWatch = 1000ms;  // canshuset.portWatch

// Receive handler and status queries.
inline constexpr Millis kEndOfBurst = 200ms;         // Timer6
inline constexpr Millis kFirstStatusQuery = 1000ms;  // Timer27, first pass
inline constexpr Millis kNextStatusQuery = 300ms;    // Timer27, later steps and passes
inline constexpr Millis kRequery = 500ms;            // Timer28
inline constexpr Millis kAddressRequery = 200ms;     // Timer25
// The longest a status pass takes after its presence reply (the first query after 1000 ms,
// then eight steps of 300 ms), with room for the machine: a bound for whoever waits on one.
inline constexpr Millis kStatusPassLength = 4s;
// After the data-bits set, before the port takes the new frame format: the frame, five
// characters, takes under 60 ms at the slowest speed; the rest is room for the driver and the
// module's memory.
inline constexpr Millis kFrameFormatChange = 500ms;

// Main window.
inline constexpr Millis kBlink = 300ms;     // Timer2
inline constexpr Millis kClock = 1000ms;    // Timer12
inline constexpr Millis kPortInfo = 100ms;  // Timer22

// Continuous-send window.
inline constexpr Millis kContinuousClose = 50ms;  // Timer2 of dataset

// Senders.
inline constexpr Millis kDtrSettle = 100ms;  // after raising DTR

// Data tests.
inline constexpr Millis kSendStart = 50ms;        // Timer10, Timer11: the send timers
inline constexpr Millis kSendDisplay = 200ms;     // Timer4, Timer5: the sent data shown
inline constexpr Millis kRequestCaption = 200ms;  // the send-area caption red before a request
inline constexpr Millis kReadButtonBack = 200ms;  // Timer29: "读数据" enabled again

// Receive log. Its bursts end after the same quiet time as the receive area's (kEndOfBurst).
// What has come in reaches the file at least this often:
inline constexpr Millis kLogFlush = 1000ms;
// A write that failed inside the receive path is told just after it:
inline constexpr Millis kLogFailureReport = 1ms;

}  // namespace kcon::core::timings
