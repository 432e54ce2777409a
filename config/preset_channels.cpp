/*
 * Reads and rewrites the fixed-width channel records of a frequency file: kChannelCount records of
 * kRecordLength characters, each holding three transmit then three receive two-digit pairs with a
 * colon after every pair, as in the default record "22:91:00:22:91:00:". freqText strips commas
 * and line breaks so the records run together. channelDigits and checkChannelRecord find channel n
 * at (n-1)*kRecordLength, and withChannel splices a record built by channelRecord back into the
 * text. The tooltip and focused caption wrap the digits in the texts from config_texts.
 */
#include "config/preset_channels.h"

#include "config/config_texts.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace kcon::config {

namespace {

// Offsets within a record of the three transmit and the three receive pairs.
constexpr int kTransmitPairs[] = {0, 3, 6};
constexpr int kReceivePairs[] = {9, 12, 15};
// The last character of a record that is read: the second digit of its last pair.
constexpr int kRecordReadLength = kRecordLength - 1;
// The transmit digits follow the tip's transmit label (characters 5 to 10 in Chinese).
constexpr int kDigits = 6;

bool isChannel(int channel) {
    return channel >= 1 && channel <= kChannelCount;
}

// Channel 3 starts at 2*kRecordLength. Callers check isChannel first.
int recordStart(int channel) {
    return (channel - 1) * kRecordLength;
}

// Joins the pair at each offset, so "22:91:00:" with offsets 0, 3 and 6 gives "229100".
QString pairs(QStringView record, const int (&offsets)[3]) {
    QString digits;
    for (const int offset : offsets) {
        digits.append(record.mid(offset, 2));
    }
    return digits;
}

}  // namespace

QByteArray defaultFreqLine() {
    return QByteArrayLiteral("22:91:00:22:91:00:").repeated(kChannelCount);
}

QString freqText(const QByteArray& fileBytes) {
    QString text = QString::fromLatin1(fileBytes);
    // Commas and line breaks between records are removed so that channel offsets count only record
    // characters.
    text.remove(QLatin1Char(','));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

std::optional<ChannelDigits> channelDigits(QStringView text, int channel) {
    // Only kRecordReadLength characters are needed, so text that lacks the final colon of its last
    // record still reads.
    if (!isChannel(channel) || text.size() < recordStart(channel) + kRecordReadLength) {
        return std::nullopt;
    }
    const QStringView record = text.mid(recordStart(channel), kRecordReadLength);
    return ChannelDigits{pairs(record, kTransmitPairs), pairs(record, kReceivePairs)};
}

// Expects six digits per side. Each side becomes three pairs with a colon after each, so "229100"
// and "229100" give "22:91:00:22:91:00:".
QString channelRecord(QStringView transmit, QStringView receive) {
    QString record;
    for (const QStringView digits : {transmit, receive}) {
        for (const QStringView pair : {digits.left(2), digits.mid(2, 2), digits.right(2)}) {
            record.append(pair);
            record.append(QLatin1Char(':'));
        }
    }
    return record;
}

std::optional<QString> withChannel(QStringView text, int channel, QStringView record) {
    // Requires at least kChannelsLength characters and a full-length record. Anything beyond
    // kChannelsLength is dropped from the result.
    if (!isChannel(channel) || text.size() < kChannelsLength || record.size() != kRecordLength) {
        return std::nullopt;
    }
    const int end = recordStart(channel) + kRecordLength;
    QString next = text.left(recordStart(channel)).toString();
    next.append(record);
    next.append(text.mid(end, kChannelsLength - end));
    return next;
}

RecordCheck checkChannelRecord(const QByteArray& fileBytes, int channel) {
    // Checks the raw file bytes, not the text from freqText, and only the digit positions; colons
    // are not checked.
    if (!isChannel(channel) || fileBytes.size() < recordStart(channel) + kRecordReadLength) {
        return RecordCheck::Short;
    }
    const QByteArray record = fileBytes.mid(recordStart(channel), kRecordReadLength);
    const auto decimalPairs = [&record](const int(&offsets)[3]) {
        return std::all_of(std::begin(offsets), std::end(offsets), [&record](int offset) {
            return std::isdigit(static_cast<unsigned char>(record[offset])) &&
                   std::isdigit(static_cast<unsigned char>(record[offset + 1]));
        });
    };
    return decimalPairs(kTransmitPairs) && decimalPairs(kReceivePairs) ? RecordCheck::Ok
                                                                       : RecordCheck::NotDecimal;
}

std::optional<std::pair<core::FrequencyField, core::FrequencyField>> channelFields(
    const QByteArray& fileBytes, int channel) {
    if (checkChannelRecord(fileBytes, channel) != RecordCheck::Ok) {
        return std::nullopt;
    }
    return core::frequencyFieldsFromRecord(
        QString::fromLatin1(fileBytes.mid(recordStart(channel), kRecordLength)));
}

QString channelToolTip(const ChannelDigits& digits) {
    return texts::kTipTransmit + digits.transmit + texts::kTipReceive + digits.receive;
}

QString focusedChannelCaption(const QString& toolTip) {
    const qsizetype transmitStart = texts::kTipTransmit.toString().size();
    // Takes the six characters after the transmit label and the last six of the tip, which are the
    // receive digits when channelToolTip built it.
    return toolTip.mid(transmitStart, kDigits) + texts::kChannelFocusGap + toolTip.right(kDigits);
}

}  // namespace kcon::config
