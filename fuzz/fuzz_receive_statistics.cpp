// The receive statistics over arbitrary received bytes: any expected blocks, any interval, the
// bytes split into reads anywhere, time passing between them.
//
// Input: a byte choosing the candidates (bits 0-2 the standard blocks, bit 3 a user block made
// of the next byte's count of bytes after it), a byte for the interval (0: learned, else tens of
// milliseconds), then reads: a length byte, a byte of milliseconds before it, the bytes.

#include "datatests/data_files.h"
#include "datatests/receive_statistics.h"
#include "fuzz/fuzz_check.h"

#include <QByteArray>

#include <algorithm>

#include <chrono>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kcon;
    using Millis = std::chrono::milliseconds;
    constexpr int kStretches = 8;
    std::size_t at = 0;
    const auto next = [&]() -> int { return at < size ? data[at++] : 0; };

    const int choice = next();
    const int interval = next();
    std::vector<QByteArray> candidates;
    for (std::size_t i = 0; i < datatests::standardData().size(); ++i) {
        if (choice & (1 << i)) {
            candidates.push_back(datatests::lineReadBytes(datatests::standardData()[i].text));
        }
    }
    if (choice & 8) {
        const std::size_t length = std::min<std::size_t>(std::size_t(next()) % 64, size - at);
        candidates.emplace_back(reinterpret_cast<const char*>(data + at), qsizetype(length));
        at += length;
    }
    datatests::ReceiveStatistics statistics(
        candidates, interval == 0 ? std::nullopt : std::optional(Millis(10 * interval)), Millis{50},
        Millis{100}, kStretches);

    Millis now{0};
    std::int64_t received = 0;
    while (at < size) {
        const std::size_t wanted = std::size_t(next());
        now += Millis(next());
        // What is left of the input after both header bytes.
        const std::size_t length = std::min<std::size_t>(wanted, size - at);
        const fuzz::ExactBuffer<char> read(reinterpret_cast<const char*>(data + at), length);
        at += length;
        statistics.bytesReceived(QByteArray(read.data(), qsizetype(read.size())), now);
        received += qsizetype(length);
        statistics.advance(now + Millis(next() % 4 == 0 ? 1000 : 1));

        const auto& f = statistics.figures();
        KCON_FUZZ_CHECK(f.bytesReceived == received);
        KCON_FUZZ_CHECK(f.strayBytes >= 0 && f.strayBytes <= received);
        KCON_FUZZ_CHECK(f.bitsCompared <= 8 * received);
        KCON_FUZZ_CHECK(f.bitErrors >= 0 && 4 * f.bitErrors <= f.bitsCompared);
        KCON_FUZZ_CHECK(f.lost >= 0 && f.duplicated >= 0 && f.pauses >= 0);
        KCON_FUZZ_CHECK(statistics.history().size() <= std::size_t(kStretches));
        const auto loss = f.lossRate();
        KCON_FUZZ_CHECK(!loss || (*loss >= 0 && *loss <= 1));
    }
    return 0;
}
