#pragma once

// The settings string of the serial link ("9600,N,8,1") and the speeds the console offers.

#include "platform/serial_port.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace kcon::core {

// Speeds offered by the set-up dialog and tried by the automatic search, in this order.
inline constexpr std::array<int, 9> kSpeeds = {1200,  2400,  4800,  9600, 14400,
                                               19200, 28800, 38400, 57600};

QStringList speedTexts();

// Settings tails: the console always uses 8 data bits and 1 stop bit.
inline const QString kTailNoneUpper = QStringLiteral(",N,8,1");
inline const QString kTailMarkUpper = QStringLiteral(",M,8,1");
inline const QString kTailNone = QStringLiteral(",n,8,1");
inline const QString kTailOdd = QStringLiteral(",o,8,1");
inline const QString kTailEven = QStringLiteral(",e,8,1");
inline const QString kTailSpace = QStringLiteral(",s,8,1");
inline const QString kTailMark = QStringLiteral(",m,8,1");

// "9600,N,8,1" (parity letter in either case) to line settings; nullopt if malformed.
std::optional<platform::LineSettings> parseSettings(const QString& settings);

}  // namespace kcon::core
