// freq.mak read both ways the console reads it (as joined text and by byte offset), and a
// channel written back, over arbitrary file bytes.

#include "config/preset_channels.h"
#include "fuzz/fuzz_check.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kcon;
    using namespace kcon::config;
    const fuzz::ExactBuffer<char> file(reinterpret_cast<const char*>(data), size);
    // Raw data: the readers see exactly the file's bytes and no terminator after them.
    const QByteArray bytes = QByteArray::fromRawData(file.data(), qsizetype(file.size()));

    const QString text = freqText(bytes);
    KCON_FUZZ_CHECK(text.size() <= bytes.size());
    KCON_FUZZ_CHECK(!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('\n')) &&
                    !text.contains(QLatin1Char('\r')));

    // Channels outside 1 to 5 included: they must read as missing, never out of bounds.
    for (int channel = -1; channel <= kChannelCount + 1; ++channel) {
        const bool isChannel = channel >= 1 && channel <= kChannelCount;
        const qsizetype recordEnd = qsizetype(kRecordLength) * channel;

        const auto digits = channelDigits(text, channel);
        KCON_FUZZ_CHECK(digits.has_value() == (isChannel && text.size() >= recordEnd - 1));
        if (digits) {
            KCON_FUZZ_CHECK(digits->transmit.size() == 6 && digits->receive.size() == 6);
            // The focused caption shows the two frequencies of the tip, whatever they hold.
            const QString caption = focusedChannelCaption(channelToolTip(*digits));
            KCON_FUZZ_CHECK(caption.startsWith(digits->transmit) &&
                            caption.endsWith(digits->receive));
            const QString record = channelRecord(digits->transmit, digits->receive);
            KCON_FUZZ_CHECK(record.size() == kRecordLength);
            const auto next = withChannel(text, channel, record);
            KCON_FUZZ_CHECK(next.has_value() == (text.size() >= kChannelsLength));
            if (next) {
                // Five records exactly, the changed one reading back as written.
                KCON_FUZZ_CHECK(next->size() == kChannelsLength);
                const auto back = channelDigits(*next, channel);
                KCON_FUZZ_CHECK(back && back->transmit == digits->transmit &&
                                back->receive == digits->receive);
            }
        }

        const RecordCheck check = checkChannelRecord(bytes, channel);
        KCON_FUZZ_CHECK((check == RecordCheck::Short) ==
                        !(isChannel && bytes.size() >= recordEnd - 1));
        // Only twelve decimal digits are ever sent.
        const auto fields = channelFields(bytes, channel);
        KCON_FUZZ_CHECK(fields.has_value() == (check == RecordCheck::Ok));
    }
    // A caption from any tool tip, however short.
    focusedChannelCaption(text);
    return 0;
}
