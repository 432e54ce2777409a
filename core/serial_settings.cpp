/*
 * Gives the offered speeds as texts and parses settings strings into platform line settings.
 */
#include "core/serial_settings.h"

namespace kcon::core {

QStringList speedTexts() {
    QStringList texts;
    for (const int speed : kSpeeds) {
        texts << QString::number(speed);
    }
    return texts;
}

namespace {

std::optional<platform::Parity> parityFromLetter(QChar letter) {
    // Case-insensitive, so "n" and "N" both give None; any other letter gives nullopt.
    switch (letter.toUpper().unicode()) {
        case u'N':
            return platform::Parity::None;
        case u'O':
            return platform::Parity::Odd;
        case u'E':
            return platform::Parity::Even;
        case u'M':
            return platform::Parity::Mark;
        case u'S':
            return platform::Parity::Space;
        default:
            return std::nullopt;
    }
}

}  // namespace

std::optional<platform::LineSettings> parseSettings(const QString& settings) {
    const QStringList fields = settings.split(QLatin1Char(','));
    // "9600,N,8,1" passes this check, while "9600,N,8" and "9600,NO,8,1" fail here.
    if (fields.size() != 4 || fields[1].size() != 1) {
        return std::nullopt;
    }
    bool speedOk = false, dataOk = false, stopOk = false;
    // Speed must be positive, data bits 5 to 8, stop bits 1 or 2, or nothing is returned.
    const int speed = fields[0].toInt(&speedOk);
    const int dataBits = fields[2].toInt(&dataOk);
    const int stopBits = fields[3].toInt(&stopOk);
    const auto parity = parityFromLetter(fields[1][0]);
    if (!speedOk || speed <= 0 || !dataOk || dataBits < 5 || dataBits > 8 || !stopOk ||
        (stopBits != 1 && stopBits != 2) || !parity) {
        return std::nullopt;
    }
    return platform::LineSettings{speed, *parity, dataBits, stopBits};
}

}  // namespace kcon::core
