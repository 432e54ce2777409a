// The hex-colon readers over arbitrary text: byte counts, two-character reads and passive
// addresses.

#include "core/hex_text.h"
#include "fuzz/fuzz_check.h"

#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kcon;
    if (size < 2) {
        return 0;
    }
    // The first two bytes ask for a count, negative ones included; the rest is the text.
    std::int16_t count = 0;
    std::memcpy(&count, data, sizeof count);
    const fuzz::ExactBuffer<char16_t> units(reinterpret_cast<const char16_t*>(data + 2),
                                            (size - 2) / 2);
    const QStringView text(units.data(), qsizetype(units.size()));

    const QByteArray bytes = core::fromHexColon(text, count);
    KCON_FUZZ_CHECK(bytes.size() == std::max<int>(count, 0));
    // Each byte is the two characters at its place, read by data(); missing ones read 0.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const qsizetype at = 3 * i;
        const QStringView pair = at < text.size() ? text.mid(at, 2) : QStringView{};
        KCON_FUZZ_CHECK(static_cast<std::uint8_t>(bytes[i]) == core::data(pair));
    }

    const auto [high, low] = core::passiveAddressBytes(text);
    const QByteArray address = core::fromHexColon(text, 2);
    KCON_FUZZ_CHECK(high == static_cast<std::uint8_t>(address[0]));
    KCON_FUZZ_CHECK(low == static_cast<std::uint8_t>(address[1]));

    // Every prefix and window of the text through data(), which must stop at the view's end.
    for (qsizetype at = 0; at <= text.size(); ++at) {
        core::data(text.sliced(at));
        core::data(text.sliced(at, std::min<qsizetype>(1, text.size() - at)));
    }

    // What the console writes reads back as the same bytes.
    const QByteArray raw(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const QString written = core::toHexColon(raw);
    KCON_FUZZ_CHECK(written.size() == 3 * raw.size());
    KCON_FUZZ_CHECK(core::fromHexColon(written, int(raw.size())) == raw);
    return 0;
}
