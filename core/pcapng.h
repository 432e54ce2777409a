#pragma once

// The link monitor's rows as a pcapng capture for Wireshark: one packet per row on a user link
// type, the direction in the packet's flags, the row's time to the millisecond. Each packet's
// data is a small header (what the console made of the bytes) followed by the bytes themselves:
//
//   byte 0     format version (1)
//   byte 1     kind: 0 command, 1 reply, 2 data, 3 line event
//   byte 2     line state: bit 0 DTR, bit 1 RTS
//   byte 3     0
//   bytes 4-5  length N of the meaning, big-endian
//   N bytes    the meaning as the monitor shows it, UTF-8
//   the rest   the bytes on the line
//
// The dissector in packaging/wireshark/kcon.lua reads this header and decodes the module's
// frames itself.

#include "core/link_monitor.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace kcon::core {

// LINKTYPE_USER0: a link type no other protocol claims, which a user's dissector takes.
inline constexpr std::uint16_t kPcapngLinkType = 147;
inline constexpr std::uint8_t kPacketFormatVersion = 1;

// The section header and the one interface (named after the device) every capture starts with.
QByteArray pcapngHeader(const QString& application, const QString& device);
// One row as an enhanced packet block.
QByteArray pcapngPacket(const MonitorRow& row);
// A row's packet data: the header above and the row's bytes.
QByteArray packetData(const MonitorRow& row);

}  // namespace kcon::core
