#pragma once

// Hex-colon text: every byte the operator sees or a data file keeps is written as two
// upper-case hex digits followed by ":" ("00:11:AB:").

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <utility>

namespace kcon::core {

// A byte as two upper-case hex digits.
QString revert(std::uint8_t byte);
// A hex digit character to its value; anything but 0-9 and A-F (lower case included) reads 0.
int ascda(char16_t code);
// Two hex digit characters to a byte, by ascda.
std::uint8_t data(QStringView twoCharacters);

QString toHexColon(const QByteArray& bytes);
// Byte i from the characters at 1-based positions 3i+1 and 3i+2; colons are not looked at.
// Missing characters read as 0.
QByteArray fromHexColon(QStringView text, int count);
// The two address bytes of a passive-address field ("30:41:").
std::pair<std::uint8_t, std::uint8_t> passiveAddressBytes(QStringView field);

}  // namespace kcon::core
