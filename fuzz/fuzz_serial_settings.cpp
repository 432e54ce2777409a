// The settings-string parser over arbitrary text.

#include "core/serial_settings.h"
#include "fuzz/fuzz_check.h"

#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kcon;
    // Both the text a file or prompt gives (Latin-1 bytes) and arbitrary UTF-16 units.
    const fuzz::ExactBuffer<char> bytes(reinterpret_cast<const char*>(data), size);
    // The UTF-16 view takes size / 2 units, so an odd last byte is dropped. fromRawData wraps the
    // buffer without copying, and the buffer outlives the strings.
    const fuzz::ExactBuffer<char16_t> units(reinterpret_cast<const char16_t*>(data), size / 2);
    const QString inputs[] = {
        QString::fromLatin1(bytes.data(), qsizetype(bytes.size())),
        QString::fromRawData(reinterpret_cast<const QChar*>(units.data()), qsizetype(units.size())),
    };
    for (const QString& settings : inputs) {
        const auto parsed = core::parseSettings(settings);
        if (!parsed) {
            continue;
        }
        // Any string the parser accepts gives a positive baud rate, five to eight data bits and
        // one or two stop bits.
        KCON_FUZZ_CHECK(parsed->baudRate > 0);
        KCON_FUZZ_CHECK(parsed->dataBits >= 5 && parsed->dataBits <= 8);
        KCON_FUZZ_CHECK(parsed->stopBits == 1 || parsed->stopBits == 2);
        // An accepted string has exactly three commas, so it has four fields.
        KCON_FUZZ_CHECK(settings.count(QLatin1Char(',')) == 3);
    }
    return 0;
}
