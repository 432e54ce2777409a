/*
 * Builds passive frames from the status panel's address field and names written blocks for the
 * link monitor. A write header is kPassiveLead, the high and low address bytes, the letter and a
 * count byte; a memory check or read frame ends with kPassiveEnd.
 */
#include "datatests/passive_frame.h"

#include "core/command_table.h"
#include "core/hex_text.h"
#include "core/monitor_texts.h"
#include "core/texts.h"

#include <cassert>

namespace kcon::datatests {

namespace {

// The head every request shares: lead, high byte, low byte, letter, with nothing after it.
QByteArray addressed(QStringView addressField, char letter) {
    const auto [high, low] = core::passiveAddressBytes(addressField);
    QByteArray frame;
    frame.append(kPassiveLead);
    frame.append(static_cast<char>(high));
    frame.append(static_cast<char>(low));
    frame.append(letter);
    return frame;
}

}  // namespace

WorkingMode workingMode(QStringView modeField) {
    if (modeField == core::texts::kModeActive) {
        return WorkingMode::Active;
    }
    if (modeField == core::texts::kModePassive) {
        return WorkingMode::Passive;
    }
    return WorkingMode::Neither;
}

QByteArray passiveWriteHeader(QStringView addressField, int dataBytes) {
    assert(dataBytes >= 0 && dataBytes <= kMaxPassiveDataBytes);
    QByteArray header = addressed(addressField, kWriteLetter);
    // The data length as one byte; the assert holds it to 0..255 in debug builds.
    header.append(static_cast<char>(dataBytes));
    return header;
}

QByteArray memoryCheckRequest(QStringView addressField) {
    // A zero count with the end byte straight after it, and no data between.
    return passiveWriteHeader(addressField, 0) + kPassiveEnd;
}

QByteArray readRequest(QStringView addressField) {
    return addressed(addressField, kReadLetter) + kPassiveEnd;
}

QString passiveAddressText(QStringView addressField) {
    const auto [high, low] = core::passiveAddressBytes(addressField);
    return core::addressNumberText(high, low);
}

QString dataBlockName(bool standard, qsizetype bytes, WorkingMode mode, QStringView addressField) {
    namespace mt = core::monitor_texts;
    const QString data = (standard ? mt::kStandardBlock : mt::kUserBlock).arg(bytes);
    // Only passive mode wraps the name in the write frame's; active and neither give the bare data
    // name.
    if (mode != WorkingMode::Passive) {
        return data;
    }
    return mt::kPassiveWrite.arg(data, passiveAddressText(addressField)).arg(bytes);
}

}  // namespace kcon::datatests
