#pragma once

// The console's shared state: the public variables of the main window and of the standard
// module that every window reads and writes for the whole run. Names are the console's own.

#include <QString>

#include <cstdint>
#include <optional>

namespace kcon::core {

// Console mode; 3 once the set-up dialog has been answered with OK or 自动检测.
inline constexpr int kConsoleModeReady = 3;

// Last passive-mode request, for the "!" reply parser.
enum PassiveCommand : std::int16_t { kNoPassiveCommand = 0, kMemoryCheck = 1, kReadData = 12 };

struct SharedState {
    // --- main ---
    std::optional<int> mode;    // empty until the set-up dialog sets it
    QString comrate;            // port speed as decimal text, "1200" ... "57600"
    QString portnum;            // port number as decimal text
    QString portjiou;           // data-bit choice text of the set-up dialog
    bool search_com = false;    // true for the rest of the run once 自动检测 was pressed
    std::int16_t standlen = 0;  // standard data length: 0 = 20, 1 = 48, 2 = 192 bytes
    QString stand20, stand48, stand192;  // built-in standard data, hex-colon text
    std::int16_t command = kNoPassiveCommand;
    QString moudle_add;           // hex-colon text of the "!" reply being collected
    std::uint8_t usedatalen = 0;  // length byte of a read-data reply
    // --- Module1 ---
    bool reply_flag = false;       // true: received bytes are parsed as module replies
    std::int16_t reply_state = 0;  // reply parser state
    QString comset;                // saved port settings, re-applied by the data-bits reply
    std::int16_t search_step = 0;  // automatic search step, 0 to 18
    // --- the console's own ---
    // The connection (`Connection::id`) on which a module-speed set went out and its speed reply
    // has not been parsed yet; 0: none. The module sends that reply only after the set: any
    // other time the bytes are noise, and taking them would move the port away from the module
    // and tell the operator of a set nobody made.
    std::uint64_t speedSetConnection = 0;
};

}  // namespace kcon::core
