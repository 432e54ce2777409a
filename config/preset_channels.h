#pragma once

// freq.mak, the five preset channels of the production test: one line of five channel records
// of 18 characters, each the hex-colon text of the six value bytes of a frequency set
// ("22:91:00:22:91:00:" is 229100 kHz out and back). Small functions over the file's bytes, so
// the dialogs and buttons share one reading of it.
//
// The file is read two ways. The dialogs read it as text: the items of the file (ended by a
// comma or a line break) joined, line breaks dropped. The channel buttons read its raw bytes
// and address channel k at byte offset 18(k-1). Both meet the same records in a file the
// console wrote.

#include "core/command_table.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

namespace kcon::config {

inline const QString kFreqFile = QStringLiteral("freq.mak");
inline constexpr int kChannelCount = 5;
inline constexpr int kRecordLength = 18;
inline constexpr int kChannelsLength = kChannelCount * kRecordLength;

// The line written when freq.mak is missing: every channel at 229100 kHz both ways.
QByteArray defaultFreqLine();

// The file as the dialogs read it: every item joined.
QString freqText(const QByteArray& fileBytes);

// The six transmit and six receive digits of a channel, as the dialogs and tool tips show them.
struct ChannelDigits {
    QString transmit;
    QString receive;
};
// Channel k (1 to 5) of the joined text; nullopt when the text ends before the record does.
std::optional<ChannelDigits> channelDigits(QStringView text, int channel);
// The record of two six-digit texts: "22:91:00:22:91:00:".
QString channelRecord(QStringView transmit, QStringView receive);
// The joined text with channel k replaced, the other four records as they were; nullopt when
// the text does not hold all five records. Anything after the fifth record is not kept: it is
// no channel, and would shift nothing the console reads.
std::optional<QString> withChannel(QStringView text, int channel, QStringView record);

// Whether a channel button can send channel k from the raw bytes: the record must be there
// whole, and each of its twelve digits a decimal digit, as a frequency field carries them
// (junk would otherwise read as 0 and retune the module to 000.000 MHz).
enum class RecordCheck { Ok, Short, NotDecimal };
RecordCheck checkChannelRecord(const QByteArray& fileBytes, int channel);

// The frequency fields a channel button sends, from the raw bytes at offset 18(k-1); nullopt
// unless checkChannelRecord() finds the record Ok.
std::optional<std::pair<core::FrequencyField, core::FrequencyField>> channelFields(
    const QByteArray& fileBytes, int channel);

// A channel button's tool tip, "发射频率229100接收频率229100", and the caption it shows while it
// has the focus, "229100  229100": characters 5 to 10 of the tip, two spaces, its last six.
QString channelToolTip(const ChannelDigits& digits);
QString focusedChannelCaption(const QString& toolTip);

}  // namespace kcon::config
