#include "core/hex_text.h"

namespace kcon::core {

QString revert(std::uint8_t byte) {
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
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
    return static_cast<std::uint8_t>(16 * ascda(at(0)) + ascda(at(1)));
}

QString toHexColon(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        text += revert(static_cast<std::uint8_t>(byte));
        text += QLatin1Char(':');
    }
    return text;
}

QByteArray fromHexColon(QStringView text, int count) {
    QByteArray bytes;
    bytes.reserve(count);
    for (int i = 0; i < count; ++i) {
        const qsizetype at = 3 * qsizetype{i};
        bytes.append(static_cast<char>(data(at < text.size() ? text.mid(at, 2) : QStringView{})));
    }
    return bytes;
}

std::pair<std::uint8_t, std::uint8_t> passiveAddressBytes(QStringView field) {
    const QByteArray bytes = fromHexColon(field, 2);
    return {static_cast<std::uint8_t>(bytes[0]), static_cast<std::uint8_t>(bytes[1])};
}

}  // namespace kcon::core
