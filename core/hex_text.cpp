/*
 * Converts between bytes and hex-colon text. A table built at compile time holds every byte's two
 * upper-case digits, and both revert and toHexColon read from it. Reading text back goes through
 * ascda, which turns any character other than 0-9 and A-F into 0, so malformed, short or
 * lower-case text never fails; it just gives zero nibbles. fromHexColon reads fixed positions
 * three characters apart.
 */
#include "core/hex_text.h"

#include <array>

namespace kcon::core {

namespace {

// Every byte's two digits, looked up: a fast stream turns each received byte into text, and
// formatting through QString::arg cost more than everything else done per byte.
constexpr std::array<std::array<char16_t, 2>, 256> kDigits = [] {
    constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::array<std::array<char16_t, 2>, 256> table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte) {
        // The high nibble selects the first digit and the low nibble the second: 0xAB gives 'A'
        // and 'B'.
        table[byte] = {digits[byte >> 4], digits[byte & 0xF]};
    }
    return table;
}();

}  // namespace

QString revert(std::uint8_t byte) {
    // QChar is one 16-bit unit, so each pair of char16_t values reads directly as two QChars.
    return QString(reinterpret_cast<const QChar*>(kDigits[byte].data()), 2);
}

int ascda(char16_t code) {
    if (code >= u'0' && code <= u'9') {
        return code - u'0';
    }
    if (code >= u'A' && code <= u'F') {
        return code - u'A' + 10;
    }
    return 0;
}

std::uint8_t data(QStringView twoCharacters) {
    const auto at = [&](qsizetype i) {
        return i < twoCharacters.size() ? twoCharacters[i].unicode() : char16_t{0};
    };
    // "3A" gives 16*3 + 10 = 58 (0x3A). A one-character "3" gives 0x30, because the missing
    // character reads 0.
    return static_cast<std::uint8_t>(16 * ascda(at(0)) + ascda(at(1)));
}

QString toHexColon(const QByteArray& bytes) {
    // Three characters per byte, all of them written by the loop below, so the uninitialised
    // buffer is filled completely. Empty input gives an empty string.
    QString text(bytes.size() * 3, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char byte : bytes) {
        const auto& digits = kDigits[static_cast<std::uint8_t>(byte)];
        *out++ = digits[0];
        *out++ = digits[1];
        *out++ = u':';
    }
    return text;
}

QByteArray fromHexColon(QStringView text, int count) {
    QByteArray bytes;
    bytes.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Byte i starts at 0-based offset 3i: for "00:11:AB:", i = 2 reads "AB". An offset past
        // the end gives an empty view, so the byte is 0.
        const qsizetype at = 3 * qsizetype{i};
        bytes.append(static_cast<char>(data(at < text.size() ? text.mid(at, 2) : QStringView{})));
    }
    return bytes;
}

std::pair<std::uint8_t, std::uint8_t> passiveAddressBytes(QStringView field) {
    const QByteArray bytes = fromHexColon(field, 2);
    // fromHexColon always returns exactly count bytes, so indices 0 and 1 are in range even for an
    // empty field, which yields (0, 0).
    return {static_cast<std::uint8_t>(bytes[0]), static_cast<std::uint8_t>(bytes[1])};
}

}  // namespace kcon::core
