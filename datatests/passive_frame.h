#pragma once

// Frames for a module in passive mode, "$" A1 A2 letter ... 0x0D, and how the data tests read
// the working mode and the passive address from the status panel's fields.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>

namespace kcon::datatests {

inline constexpr char kPassiveLead = '$';
inline constexpr char kWriteLetter = 'W';
inline constexpr char kReadLetter = 'R';
inline constexpr char kPassiveEnd = 0x0D;
// The count byte of a write frame holds no more.
inline constexpr int kMaxPassiveDataBytes = 255;

// The working mode as the status panel's mode field shows it: any text but the two mode names
// (the field shows "****" until the module has reported) is neither.
enum class WorkingMode { Active, Passive, Neither };
WorkingMode workingMode(QStringView modeField);

// "$" A1 A2 "W" N, the address bytes from the passive-address field ("30:41:"); N must fit a
// byte (the callers refuse longer data before they get here).
QByteArray passiveWriteHeader(QStringView addressField, int dataBytes);
// A write frame with no data: the module answers whether its memory holds data.
QByteArray memoryCheckRequest(QStringView addressField);
QByteArray readRequest(QStringView addressField);

// The passive address of the field as the monitor's rows say it: the number its two characters
// spell ("0A": "10").
QString passiveAddressText(QStringView addressField);
// Names of the blocks the data tests write, as the link monitor shows them: standard or user
// data of its length, in a passive write frame with the address and length it carries.
QString dataBlockName(bool standard, qsizetype bytes, WorkingMode mode, QStringView addressField);

}  // namespace kcon::datatests
