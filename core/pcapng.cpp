/*
 * Builds the bytes of a pcapng capture: a header made of a section block and a single interface
 * block, then one enhanced packet block per monitor row. block() pads each body to four bytes and
 * writes its total length both before and after it, and the block fields are written
 * little-endian. A packet's data is the program's own record of a row: a version, the kind, the
 * line states, the meaning text and the raw bytes. Each packet is stamped with the row's
 * wall-clock time in microseconds and flagged by direction.
 */
#include "core/pcapng.h"

#include <QtEndian>

namespace kcon::core {

namespace {

constexpr std::uint32_t kSectionHeaderBlock = 0x0A0D0D0A;
constexpr std::uint32_t kInterfaceBlock = 0x00000001;
constexpr std::uint32_t kEnhancedPacketBlock = 0x00000006;
constexpr std::uint32_t kByteOrderMagic = 0x1A2B3C4D;
constexpr std::uint16_t kEndOfOptions = 0;
constexpr std::uint16_t kShbUserApplication = 4;
constexpr std::uint16_t kIfName = 2;
constexpr std::uint16_t kEpbFlags = 2;
// Direction bits of the packet flags.
constexpr std::uint32_t kInbound = 1;
constexpr std::uint32_t kOutbound = 2;
constexpr qint64 kMicrosPerMilli = 1000;
// The meaning's length goes into a 16-bit field, so its UTF-8 text is cut to fit.
constexpr qsizetype kMaxMeaningBytes = 0xFFFF;

void put16(QByteArray& out, std::uint16_t value) {
    const std::uint16_t le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

void put32(QByteArray& out, std::uint32_t value) {
    const std::uint32_t le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

// Pads by the buffer's own size, so this aligns only because each body starts at a four-byte
// offset inside its block.
void pad(QByteArray& out) {
    while (out.size() % 4 != 0) {
        out.append('\0');
    }
}

// The length field holds the unpadded size; the zero padding follows the value.
void option(QByteArray& out, std::uint16_t code, const QByteArray& value) {
    put16(out, code);
    put16(out, static_cast<std::uint16_t>(value.size()));
    out.append(value);
    pad(out);
}

void endOptions(QByteArray& out) {
    put16(out, kEndOfOptions);
    put16(out, 0);
}

// A block: type, total length, body (padded), total length again.
QByteArray block(std::uint32_t type, QByteArray body) {
    pad(body);
    QByteArray out;
    // The 12 counts the type and the two length fields; e.g. a 28-byte body gives a 40-byte block.
    const auto total = static_cast<std::uint32_t>(body.size() + 12);
    out.reserve(total);
    put32(out, type);
    put32(out, total);
    out.append(body);
    put32(out, total);
    return out;
}

QByteArray optionText(const QString& text) {
    // An option's length is 16 bits.
    return text.toUtf8().left(0xFFF0);
}

// Line events get no direction bits.
std::uint32_t directionFlags(RowDirection direction) {
    switch (direction) {
        case RowDirection::ToModule:
            return kOutbound;
        case RowDirection::FromModule:
            return kInbound;
        case RowDirection::Line:
            break;
    }
    return 0;
}

}  // namespace

QByteArray pcapngHeader(const QString& application, const QString& device) {
    QByteArray section;
    put32(section, kByteOrderMagic);
    put16(section, 1);  // version 1.0
    put16(section, 0);
    put32(section, 0xFFFFFFFF);  // section length not given
    put32(section, 0xFFFFFFFF);
    option(section, kShbUserApplication, optionText(application));
    endOptions(section);

    QByteArray interface;
    put16(interface, kPcapngLinkType);
    put16(interface, 0);
    put32(interface, 0);  // no snapshot limit
    // With an empty device name, the interface gets no name option.
    if (!device.isEmpty()) {
        option(interface, kIfName, optionText(device));
    }
    endOptions(interface);
    return block(kSectionHeaderBlock, section) + block(kInterfaceBlock, interface);
}

QByteArray packetData(const MonitorRow& row) {
    const QByteArray meaning = row.meaning.toUtf8().left(kMaxMeaningBytes);
    QByteArray data;
    data.reserve(6 + meaning.size() + row.bytes.size());
    // A six-byte head: version, kind, line bits (DTR 1, RTS 2, so both on gives 3), a zero byte,
    // then the meaning's length in big-endian, unlike the block fields.
    data.append(static_cast<char>(kPacketFormatVersion));
    data.append(static_cast<char>(row.kind));
    data.append(static_cast<char>((row.dtr ? 1 : 0) | (row.rts ? 2 : 0)));
    data.append('\0');
    const std::uint16_t length = qToBigEndian(static_cast<std::uint16_t>(meaning.size()));
    data.append(reinterpret_cast<const char*>(&length), sizeof length);
    data.append(meaning);
    data.append(row.bytes);
    return data;
}

QByteArray pcapngPacket(const MonitorRow& row) {
    const QByteArray data = packetData(row);
    // e.g. epochMillis 1500 gives 1500000 microseconds, written as the high 32 bits and then the
    // low 32 bits.
    const auto micros = static_cast<std::uint64_t>(row.epochMillis * kMicrosPerMilli);
    QByteArray body;
    body.reserve(data.size() + 40);
    put32(body, 0);  // the one interface
    put32(body, static_cast<std::uint32_t>(micros >> 32));
    put32(body, static_cast<std::uint32_t>(micros & 0xFFFFFFFF));
    // The captured and original lengths are equal, because the data is never cut short here.
    put32(body, static_cast<std::uint32_t>(data.size()));
    put32(body, static_cast<std::uint32_t>(data.size()));
    body.append(data);
    // The data is padded before the flags option so that the option starts aligned.
    pad(body);
    QByteArray flags;
    put32(flags, directionFlags(row.direction));
    option(body, kEpbFlags, flags);
    endOptions(body);
    return block(kEnhancedPacketBlock, body);
}

}  // namespace kcon::core
