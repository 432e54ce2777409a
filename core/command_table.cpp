/*
 * Builds the byte frames sent to the module and converts values between text, packed BCD, address
 * characters and baud codes. It also checks reply bodies against the values they may hold and
 * turns sent frames into readable text through the kSentFrames table. ModuleCommands writes those
 * frames over the SerialLink, usually raising DTR and pausing first, and after frequency, mode,
 * work-form and station sets asks StatusQuery to read the module back. Address and baud sets
 * instead touch SharedState, through the reply flag, the parser reset and the connection recorded
 * for the speed reply.
 */
#include "core/command_table.h"

#include "core/hex_text.h"
#include "core/monitor_texts.h"
#include "core/receive_handler.h"
#include "core/serial_link.h"
#include "core/serial_settings.h"
#include "core/shared_state.h"
#include "core/status_query.h"
#include "core/timings.h"
#include "platform/sleep.h"

#include <QByteArrayView>

#include <algorithm>
#include <initializer_list>

namespace kcon::core {

namespace {

// Copies the listed bytes in order into a new array; reserving first avoids regrowth while
// appending.
QByteArray frame(std::initializer_list<std::uint8_t> bytes) {
    QByteArray out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (const std::uint8_t byte : bytes) {
        out.append(static_cast<char>(byte));
    }
    return out;
}

// Any character other than 0 to 9 counts as 0, so bad input still yields a byte instead of
// failing.
int decimalDigit(QChar character) {
    const char16_t c = character.unicode();
    return c >= u'0' && c <= u'9' ? c - u'0' : 0;
}

// QChar::toLatin1 gives 0 for a character outside Latin-1.
std::uint8_t characterCode(QChar character) {
    return static_cast<std::uint8_t>(character.toLatin1());
}

}  // namespace

// Packs two decimal characters into one BCD byte: "12" gives 16*1+2, that is 0x12. A missing or
// non-digit character counts as 0, so "1" gives 0x10.
std::uint8_t bcdbyte(QStringView pair) {
    const int high = pair.size() > 0 ? decimalDigit(pair[0]) : 0;
    const int low = pair.size() > 1 ? decimalDigit(pair[1]) : 0;
    return static_cast<std::uint8_t>(16 * high + low);
}

// Splits six digits into three BCD bytes, so "433925" gives 0x43, 0x39 and 0x25. The last pair
// comes from right(2), so shorter text reuses its final digits.
FrequencyField frequencyField(QStringView text) {
    return {bcdbyte(text.mid(0, 2)), bcdbyte(text.mid(2, 2)), bcdbyte(text.right(2))};
}

// Indexes six bytes of what fromHexColon returns for a count of 6: the first three are the
// transmit field and the next three the receive field.
std::pair<FrequencyField, FrequencyField> frequencyFieldsFromRecord(QStringView record) {
    const QByteArray bytes = fromHexColon(record, 6);
    const auto at = [&](int i) { return static_cast<std::uint8_t>(bytes[i]); };
    return {{at(0), at(1), at(2)}, {at(3), at(4), at(5)}};
}

// Upper-case hex without padding, so 200 gives "C8" and 10 gives "A".
QString addressText(int address) {
    return QString::number(address, 16).toUpper();
}

// Empty text gives a default AddressCharacters. One character is padded with a leading '0', so "A"
// gives '0' and 'A'. Longer text uses its first and last characters, so "C8" gives 'C' and '8'.
AddressCharacters addressCharacters(QStringView hexText) {
    if (hexText.isEmpty()) {
        return {};
    }
    const std::uint8_t low = characterCode(hexText.back());
    return {hexText.size() == 1 ? std::uint8_t{'0'} : characterCode(hexText.front()), low};
}

AddressCharacters addressCharacters(int address) {
    return addressCharacters(addressText(address));
}

// Reads two hex characters as one number, so 'C' and '8' give "200". If either is not a hex digit,
// both bytes are shown through revert, each followed by a colon.
QString addressNumberText(std::uint8_t high, std::uint8_t low) {
    const auto digit = [](std::uint8_t c) {
        return (c >= '0' && c <= '9')   ? c - '0'
               : (c >= 'A' && c <= 'F') ? c - 'A' + 10
               : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                        : -1;
    };
    if (digit(high) < 0 || digit(low) < 0) {
        return revert(high) + QLatin1Char(':') + revert(low) + QLatin1Char(':');
    }
    return QString::number(digit(high) * 16 + digit(low));
}

// Codes outside kFirstBaudCode to kLastBaudCode have no speed. Inside that range the code minus
// kFirstBaudCode indexes kSpeeds.
std::optional<int> speedForBaudCode(int baudCode) {
    if (baudCode < kFirstBaudCode || baudCode > kLastBaudCode) {
        return std::nullopt;
    }
    return kSpeeds[static_cast<std::size_t>(baudCode - kFirstBaudCode)];
}

// Linear search; the first matching index plus kFirstBaudCode is the code, and a speed not in the
// table gives nullopt.
std::optional<std::uint8_t> baudCodeForSpeed(int speed) {
    for (std::size_t i = 0; i < kSpeeds.size(); ++i) {
        if (kSpeeds[i] == speed) {
            return static_cast<std::uint8_t>(kFirstBaudCode + i);
        }
    }
    return std::nullopt;
}

// Ties the size of the speed table to the code range, so both conversions cover the same codes.
static_assert(kLastBaudCode - kFirstBaudCode + 1 == kSpeeds.size());

QByteArray presenceQuery() {
    return frame({kLeadByte, code::kPresence});
}

QByteArray frequencyQuery() {
    return frame({kLeadByte, code::kFrequency, kOpQuery});
}

// Transmit bytes come before receive bytes, three each after the set operation byte.
QByteArray frequencySet(const FrequencyField& transmit, const FrequencyField& receive) {
    return frame({kLeadByte, code::kFrequency, kOpSet, transmit[0], transmit[1], transmit[2],
                  receive[0], receive[1], receive[2]});
}

QByteArray modeQuery() {
    return frame({kLeadByte, code::kMode, kOpQuery});
}

QByteArray modeSet(ModuleMode mode) {
    return frame({kLeadByte, code::kMode, kOpSet, static_cast<std::uint8_t>(mode)});
}

QByteArray addressQuery() {
    return frame({kLeadByte, code::kAddress, kOpQuery});
}

QByteArray addressSet(AddressCharacters address) {
    return frame({kLeadByte, code::kAddress, kOpSet, address.high, address.low});
}

QByteArray versionQuery() {
    return frame({kLeadByte, code::kVersion});
}

QByteArray dataBitsQuery() {
    return frame({kLeadByte, code::kDataBits, kOpQuery});
}

QByteArray dataBitsSet(DataBits bits) {
    // The data-bits set carries a trailing 0x00 after the value, giving the two value bytes that
    // kSentFrames expects.
    return frame({kLeadByte, code::kDataBits, kOpSet, static_cast<std::uint8_t>(bits), 0x00});
}

QByteArray baudSet(std::uint8_t baudCode) {
    return frame({kLeadByte, code::kBaud, kOpSet, baudCode});
}

QByteArray workFormQuery() {
    return frame({kLeadByte, code::kWorkForm, kOpQuery});
}

QByteArray workFormSet(WorkForm form) {
    return frame({kLeadByte, code::kWorkForm, kOpSet, static_cast<std::uint8_t>(form)});
}

QByteArray stationQuery() {
    return frame({kLeadByte, code::kStation, kOpQuery});
}

QByteArray stationSet(Station station) {
    return frame({kLeadByte, code::kStation, kOpSet, static_cast<std::uint8_t>(station)});
}

QByteArray patternStart() {
    return frame({kLeadByte, code::kPatternStart});
}

QByteArray patternStop() {
    return frame({kLeadByte, code::kPatternStop});
}

// Returns a pointer into kReplies, or nullptr for a code with no entry.
const ReplyKind* replyFor(std::uint8_t replyCode) {
    for (const ReplyKind& kind : kReplies) {
        if (kind.code == replyCode) {
            return &kind;
        }
    }
    return nullptr;
}

// Only kinds with a body are matched, and the first kind in kReplies with that parser state wins.
const ReplyKind* replyBodyIn(std::int16_t state) {
    for (const ReplyKind& kind : kReplies) {
        if (kind.bodyLength > 0 && kind.state == state) {
            return &kind;
        }
    }
    return nullptr;
}

// Any length other than the kind's bodyLength is rejected before any value is checked.
bool holdsPossibleValues(const ReplyKind& kind, const QByteArray& body) {
    if (body.size() != kind.bodyLength) {
        return false;
    }
    const auto all = [](QByteArrayView bytes, auto possible) {
        return std::all_of(bytes.begin(), bytes.end(), [&possible](char byte) {
            return possible(static_cast<std::uint8_t>(byte));
        });
    };
    // The operation byte leads every body but the version's; the module's own byte is not read.
    const QByteArrayView values = QByteArrayView(body).sliced(1);
    switch (kind.values) {
        // Any accepts a body of the right length without looking at its bytes.
        case ReplyValues::Any:
            return true;
        case ReplyValues::Printable:
            // Printable checks the whole body, including its first byte, because the version body
            // has no operation byte.
            return all(body, [](std::uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; });
        case ReplyValues::PackedBcd:
            return all(values,
                       [](std::uint8_t byte) { return (byte >> 4) <= 9 && (byte & 0x0F) <= 9; });
        case ReplyValues::ZeroOrOne:
            return all(values, [](std::uint8_t byte) { return byte <= 1; });
        case ReplyValues::HexCharacters:
            return all(values, [](std::uint8_t byte) {
                return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'F') ||
                       (byte >= 'a' && byte <= 'f');
            });
    }
    return false;
}

// Bytes past the end read as 0. The three bytes are joined through revert and split after the
// third character, so six digits read as three before the point and three after.
QString frequencyText(const QByteArray& bytes, qsizetype first) {
    const auto at = [&](qsizetype i) {
        return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : std::uint8_t{0};
    };
    const QString digits = revert(at(first)) + revert(at(first + 1)) + revert(at(first + 2));
    return digits.left(3) + QLatin1Char('.') + digits.mid(3);
}

namespace {

namespace mt = monitor_texts;

// The value bytes of a set frame (after the operation byte) as text.
using ValueText = QString (*)(const QByteArray& values);

QString frequencyValue(const QByteArray& values) {
    return mt::kFrequencyValue.arg(frequencyText(values, 0), frequencyText(values, 3));
}
QString modeValue(const QByteArray& values) {
    // Only the Active value reads as active; any other byte shows passive.
    return std::uint8_t(values[0]) == std::uint8_t(ModuleMode::Active) ? mt::kModeActive
                                                                       : mt::kModePassive;
}
// A missing second byte is taken as '0', so a short value still forms a pair for
// addressNumberText.
QString addressValue(const QByteArray& values) {
    const auto at = [&](qsizetype i) {
        return i < values.size() ? static_cast<std::uint8_t>(values[i]) : std::uint8_t{'0'};
    };
    return addressNumberText(at(0), at(1));
}
QString dataBitsValue(const QByteArray& values) {
    // Only the Eight value shows eight bits; any other byte shows nine.
    return std::uint8_t(values[0]) == std::uint8_t(DataBits::Eight) ? mt::kDataBitsEight
                                                                    : mt::kDataBitsNine;
}
QString baudValue(const QByteArray& values) {
    const std::uint8_t baudCode = values[0];
    const auto speed = speedForBaudCode(baudCode);
    // A code outside the speed table is shown as an unknown code instead of a speed.
    return speed ? mt::kSpeedValue.arg(*speed) : mt::kUnknownCode.arg(revert(baudCode));
}
QString workFormValue(const QByteArray& values) {
    // Only Normal shows the normal form; any other byte shows power saving.
    return std::uint8_t(values[0]) == std::uint8_t(WorkForm::Normal) ? mt::kFormNormal
                                                                     : mt::kFormPowerSaving;
}
QString stationValue(const QByteArray& values) {
    // Only Master shows master; any other byte shows slave.
    return std::uint8_t(values[0]) == std::uint8_t(Station::Master) ? mt::kStationMaster
                                                                    : mt::kStationSlave;
}

// The frames the console sends, by code: a frame without an operation byte is `plainName`
// alone; an item that is set and queried has the query (lead, code, kOpQuery) and the set
// frame with `setValueBytes` value bytes. The builders above make exactly these (a test holds
// them to it).
struct SentFrame {
    std::uint8_t code;
    const Text* name;
    bool hasOperation;
    int setValueBytes;
    ValueText value;
};
const std::array<SentFrame, 11> kSentFrames = {{
    {code::kPresence, &mt::kPresenceQuery, false, 0, nullptr},
    {code::kVersion, &mt::kVersion, false, 0, nullptr},
    {code::kPatternStart, &mt::kPatternStart, false, 0, nullptr},
    {code::kPatternStop, &mt::kPatternStop, false, 0, nullptr},
    {code::kFrequency, &mt::kFrequency, true, 6, frequencyValue},
    {code::kMode, &mt::kMode, true, 1, modeValue},
    {code::kAddress, &mt::kAddress, true, 2, addressValue},
    {code::kDataBits, &mt::kDataBits, true, 2, dataBitsValue},  // value, then 0x00
    {code::kBaud, &mt::kBaud, true, 1, baudValue},
    {code::kWorkForm, &mt::kWorkForm, true, 1, workFormValue},
    {code::kStation, &mt::kStation, true, 1, stationValue},
}};

// Linear search over kSentFrames; nullptr for a code the console never sends.
const SentFrame* sentFrameFor(std::uint8_t frameCode) {
    for (const SentFrame& frame : kSentFrames) {
        if (frame.code == frameCode) {
            return &frame;
        }
    }
    return nullptr;
}

}  // namespace

// Frames that are too short, have the wrong lead byte, an unknown code, or a size that does not
// fit their kind give nullopt instead of a guess.
std::optional<QString> describeFrame(const QByteArray& frame) {
    if (frame.size() < 2 || std::uint8_t(frame[0]) != kLeadByte) {
        return std::nullopt;
    }
    const SentFrame* kind = sentFrameFor(std::uint8_t(frame[1]));
    if (kind == nullptr) {
        return std::nullopt;
    }
    if (!kind->hasOperation) {
        if (frame.size() != 2) {
            return std::nullopt;
        }
        // The version query is the only one of these that asks for something.
        return kind->code == code::kVersion ? mt::kQuery.arg(kind->name->toString())
                                            : kind->name->toString();
    }
    // A three-byte frame with the query operation is a query of any operation-taking item.
    if (frame.size() == 3 && std::uint8_t(frame[2]) == kOpQuery) {
        return mt::kQuery.arg(kind->name->toString());
    }
    // A set must carry exactly setValueBytes after the operation byte, so the value function
    // always gets its full count, for example 6 for frequency.
    if (frame.size() == 3 + kind->setValueBytes && std::uint8_t(frame[2]) == kOpSet) {
        return mt::kSet.arg(kind->name->toString(), kind->value(frame.mid(3)));
    }
    return std::nullopt;
}

// An unknown code, a frame kind with no value function, or empty values give an empty string.
// Non-empty values are needed because every value function reads values[0].
QString describeValue(std::uint8_t itemCode, const QByteArray& values) {
    const SentFrame* kind = sentFrameFor(itemCode);
    if (kind == nullptr || kind->value == nullptr || values.isEmpty()) {
        return {};
    }
    return kind->value(values);
}

QString replyName(std::uint8_t replyCode) {
    // The presence reply is checked first. Every other code is named after the sent frame with the
    // same code, or shown as an unknown code.
    if (replyCode == code::kPresenceReply) {
        return mt::kPresenceReply;
    }
    const SentFrame* kind = sentFrameFor(replyCode);
    return kind != nullptr ? kind->name->toString() : mt::kUnknownCode.arg(revert(replyCode));
}

ModuleCommands::ModuleCommands(SerialLink& link, platform::Sleeper& sleeper, SharedState& state,
                               StatusQuery& statusQuery)
    : m_link(link), m_sleeper(sleeper), m_state(state), m_statusQuery(statusQuery) {}

// Raises DTR, then waits kDtrSettle before the caller writes.
void ModuleCommands::raiseDtrAndSettle() {
    m_link.setDtr(true);
    m_sleeper.sleep(timings::kDtrSettle);
}

void ModuleCommands::sendFrequencySet(const FrequencyField& transmit,
                                      const FrequencyField& receive) {
    raiseDtrAndSettle();
    m_link.write(frequencySet(transmit, receive));
    // The requery reads the module back after the set, so the panel shows the module's answer.
    m_statusQuery.startRequery();
}

void ModuleCommands::sendModeSet(ModuleMode mode) {
    raiseDtrAndSettle();
    // The link's current settings are copied into the shared state before the mode frame goes out.
    m_state.comset = m_link.settings();
    m_link.setDtr(true);
    m_link.write(modeSet(mode));
    m_statusQuery.startRequery();
}

// Writes without the settle pause or a requery; sendAddressFollowUp is the separate step that
// sends the presence query afterwards.
void ModuleCommands::sendAddressSet(AddressCharacters address) {
    m_link.setDtr(true);
    m_link.write(addressSet(address));
}

void ModuleCommands::sendAddressFollowUp() {
    // Sets the reply flag before the parser reset and the write, so the presence reply is taken
    // in.
    m_state.reply_flag = true;
    m_link.setDtr(true);
    // A reply cut short earlier may have left the parser mid-body with a raised threshold, and
    // then the two-byte presence reply would never raise a receive event.
    resetReplyParser(m_state, m_link);
    m_link.write(presenceQuery());
}

void ModuleCommands::sendDataBitsSet(DataBits bits) {
    raiseDtrAndSettle();
    m_link.setDtr(true);
    m_link.write(dataBitsSet(bits));
}

void ModuleCommands::sendBaudSet(std::uint8_t baudCode) {
    raiseDtrAndSettle();
    m_link.setDtr(true);
    // The speed reply has to reach the parser: the port only follows the module through it.
    m_state.reply_flag = true;
    // Records the id of the connection the speed set went out on, in the shared state, before the
    // write.
    m_state.speedSetConnection = m_link.connection().id;
    m_link.write(baudSet(baudCode));
}

void ModuleCommands::sendWorkFormSet(WorkForm form) {
    raiseDtrAndSettle();
    m_link.write(workFormSet(form));
    m_statusQuery.startRequery();
}

void ModuleCommands::sendStationSet(Station station) {
    raiseDtrAndSettle();
    m_link.write(stationSet(station));
    m_statusQuery.startRequery();
}

Connection ModuleCommands::connection() const {
    return m_link.connection();
}

// Passes straight through to the link, so callers such as the profile dialog test a connection
// they saved earlier.
bool ModuleCommands::hasEnded(Connection connection) const {
    return m_link.hasEnded(connection);
}

bool ModuleCommands::sendPatternStart() {
    return sendPattern(patternStart());
}

bool ModuleCommands::sendPatternStop() {
    return sendPattern(patternStop());
}

// Writes only while the console mode is kConsoleModeReady; otherwise nothing is sent and false
// tells the caller.
bool ModuleCommands::sendPattern(const QByteArray& frame) {
    if (m_state.mode != kConsoleModeReady) {
        return false;
    }
    m_link.setDtr(true);
    m_link.write(frame);
    return true;
}

}  // namespace kcon::core
