#pragma once

// Every frame the console exchanges with the radio module's command interface, in one place:
// the frames it sends (built here, byte by byte), the replies the parser recognises (code, body
// length and parser state), the baud codes, and the senders that put a set frame on the line
// with the DTR and pause the module needs before it listens.
//
// A module frame is the lead byte 0xD7, a command code, an operation byte for the items that can
// be both set and queried, then the value bytes. No length byte, no checksum, no terminator: the
// code fixes the length, so the parser needs the body lengths below to find a reply's end.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace kcon::platform {
class Sleeper;
}
namespace kcon::core {

struct SharedState;
class SerialLink;
struct Connection;
class StatusQuery;

inline constexpr std::uint8_t kLeadByte = 0xD7;
// First byte of an answer to a passive-mode request ("!").
inline constexpr std::uint8_t kPassiveReplyByte = 0x21;

// Command codes (second byte of a frame).
namespace code {
inline constexpr std::uint8_t kPresence = 0xFE;
inline constexpr std::uint8_t kFrequency = 0xFF;
inline constexpr std::uint8_t kMode = 0xF8;
inline constexpr std::uint8_t kAddress = 0xE2;
inline constexpr std::uint8_t kVersion = 0xEC;
inline constexpr std::uint8_t kDataBits = 0xAB;
inline constexpr std::uint8_t kBaud = 0xF2;
inline constexpr std::uint8_t kWorkForm = 0xA5;
inline constexpr std::uint8_t kStation = 0xA2;
inline constexpr std::uint8_t kPatternStart = 0xA9;
inline constexpr std::uint8_t kPatternStop = 0xA8;
// Reply code of the presence reply; the other replies carry the code of their item.
inline constexpr std::uint8_t kPresenceReply = 0xFD;
}  // namespace code

// Operation byte after the code of a settable item.
inline constexpr std::uint8_t kOpSet = 0x01;
inline constexpr std::uint8_t kOpQuery = 0x02;

// Value bytes of the set frames.
enum class ModuleMode : std::uint8_t { Active = 0x00, Passive = 0x01 };
enum class DataBits : std::uint8_t { Eight = 0x00, Nine = 0x01 };
enum class WorkForm : std::uint8_t { Normal = 0x00, PowerSaving = 0x01 };
enum class Station : std::uint8_t { Master = 0x00, Slave = 0x01 };

// A frequency in kHz as six decimal digits in packed BCD, the first digit in the high nibble
// of the first byte: 229100 kHz is 22 91 00.
using FrequencyField = std::array<std::uint8_t, 3>;

// From the text of a frequency box: the pairs are the first two, the third and fourth and the
// last two characters, each packed by `bcdbyte`. The boxes are meant to hold six digits; a
// shorter text gives overlapping pairs, and a character that is not a digit, or is missing,
// counts 0.
FrequencyField frequencyField(QStringView text);
// 16 * (first digit) + (second digit); a character that is not a decimal digit counts 0.
std::uint8_t bcdbyte(QStringView pair);
// Transmit and receive field from a channel record of freq.mak ("22:91:00:22:91:00:"), by the
// hex digit values of the record's characters; missing characters read 0.
std::pair<FrequencyField, FrequencyField> frequencyFieldsFromRecord(QStringView record);

// The two address characters of an address set: the module keeps its passive address as the
// character codes of its upper-case hex text, "0"-padded to two characters.
struct AddressCharacters {
    std::uint8_t high = '0';
    std::uint8_t low = '0';
    friend bool operator==(const AddressCharacters&, const AddressCharacters&) = default;
};
// Upper-case hex text without leading zeros, "0" to "FF".
QString addressText(int address);
// From the hex text of the address dialog: one character is "0"-padded; of a longer text the
// first and the last character count. An empty text stands for address 0.
AddressCharacters addressCharacters(QStringView hexText);
AddressCharacters addressCharacters(int address);
// The passive address two characters on the line spell, as its number ("0A": "10"), as status
// reports it; characters that are not hex digits (no module keeps those) as their bytes,
// "3A:47:".
QString addressNumberText(std::uint8_t high, std::uint8_t low);

// Baud codes: the module numbers its serial speeds 3 (1200) to 11 (57600), in the order of the
// speeds the console offers.
inline constexpr std::uint8_t kFirstBaudCode = 3;
inline constexpr std::uint8_t kLastBaudCode = 11;
std::optional<int> speedForBaudCode(int baudCode);
std::optional<std::uint8_t> baudCodeForSpeed(int speed);

// --- Frames sent ---
QByteArray presenceQuery();
QByteArray frequencyQuery();
QByteArray frequencySet(const FrequencyField& transmit, const FrequencyField& receive);
QByteArray modeQuery();
QByteArray modeSet(ModuleMode mode);
QByteArray addressQuery();
QByteArray addressSet(AddressCharacters address);
QByteArray versionQuery();
QByteArray dataBitsQuery();
// Five bytes: the module expects a trailing 0x00 after the value.
QByteArray dataBitsSet(DataBits bits);
QByteArray baudSet(std::uint8_t baudCode);
QByteArray workFormQuery();
QByteArray workFormSet(WorkForm form);
QByteArray stationQuery();
QByteArray stationSet(Station station);
QByteArray patternStart();
QByteArray patternStop();

// --- Replies parsed ---
// States of the reply parser `reply_state`. The numbers are the console's own: 15 to 19 are
// never entered.
enum ReplyState : std::int16_t {
    kAwaitLead = 0,
    kAwaitCode = 1,
    kVersionBody = 2,
    kFrequencyBody = 3,
    kModeBody = 4,
    kAddressBody = 5,
    kDataBitsBody = 6,
    kPassiveHead = 7,      // "!": the two bytes A B
    kPassiveResult = 8,    // "!": result or length byte C
    kReadEmptyEnd = 9,     // closing byte after a read-data answer without data
    kMemoryEmptyEnd = 10,  // closing byte after "memory empty"
    kMemoryHeldEnd = 11,   // closing byte after "memory holds data"
    kReadDataBody = 12,    // the `usedatalen` data bytes
    kReadDataEnd = 13,     // closing byte after the data
    kSpeedBody = 14,
    kWorkFormBody = 20,
    kStationBody = 21,
};

// What the value bytes of a reply may hold. The module only ever reports values it can take, so
// a body holding anything else is line noise that happened to begin like a reply: the parser
// drops it as it drops any other noise, and the panel never shows an impossible value.
enum class ReplyValues : std::uint8_t {
    Any,            // the speed reply, whose unknown code keeps the line
    Printable,      // the version: eleven printable ASCII characters, the whole body
    PackedBcd,      // frequency fields: every nibble a decimal digit
    ZeroOrOne,      // mode, data bits, work form, station: 0x00 or 0x01
    HexCharacters,  // the passive address: character codes of hex digits
};

// A reply code after the lead byte: the state that reads its body, how many bytes the body
// has, and what its value bytes (those after the operation byte) may be. The presence reply
// has no body and is acted on at once (state kAwaitLead).
struct ReplyKind {
    std::uint8_t code;
    ReplyState state;
    int bodyLength;
    ReplyValues values;
};
inline constexpr std::array<ReplyKind, 9> kReplies = {{
    {code::kPresenceReply, kAwaitLead, 0, ReplyValues::Any},
    {code::kVersion, kVersionBody, 11, ReplyValues::Printable},
    {code::kFrequency, kFrequencyBody, 7, ReplyValues::PackedBcd},  // x T1 T2 T3 R1 R2 R3
    {code::kMode, kModeBody, 2, ReplyValues::ZeroOrOne},            // x M
    {code::kAddress, kAddressBody, 3, ReplyValues::HexCharacters},  // x H L
    {code::kDataBits, kDataBitsBody, 2, ReplyValues::ZeroOrOne},    // x D
    {code::kBaud, kSpeedBody, 2, ReplyValues::Any},                 // x C
    {code::kWorkForm, kWorkFormBody, 2, ReplyValues::ZeroOrOne},    // x W
    {code::kStation, kStationBody, 2, ReplyValues::ZeroOrOne},      // x S
}};
// nullptr for a code the console does not know.
const ReplyKind* replyFor(std::uint8_t replyCode);
// The reply whose body the parser reads in `state`; nullptr for the states that read no body of
// a module frame.
const ReplyKind* replyBodyIn(std::int16_t state);
// Whether a whole body (operation byte first, where the reply has one) holds values the module
// can report.
bool holdsPossibleValues(const ReplyKind& kind, const QByteArray& body);

// --- What frames mean, in the link monitor's words ---
// Six BCD digits of a frequency field at `first` as the status panel shows them: "433.925".
QString frequencyText(const QByteArray& bytes, qsizetype first);
// A frame the console writes: "查询工作模式", "设置频率 发射 433.925 MHz 接收 433.875 MHz";
// nullopt for bytes that are no module frame (not the lead byte, a code the table does not
// know, a length no frame of that code has).
std::optional<QString> describeFrame(const QByteArray& frame);
// The value bytes (after the operation byte) of a set frame or a reply of the item `itemCode`
// as text ("发射 433.925 MHz 接收 433.875 MHz", "主动模式"); empty for an item without values.
QString describeValue(std::uint8_t itemCode, const QByteArray& values);
// The item a reply code names ("频率"); the code in hex for one the table does not know.
QString replyName(std::uint8_t replyCode);

// The senders of the set frames, as the dialogs and menus call them. Each puts the frame on the
// line the way the module needs it: DTR asserted (the module only listens to commands while it
// is), mostly a 100 ms pause for the module to switch over, then one write. Sets that the
// console reads back start the re-query; the others leave the follow-up to their caller.
class ModuleCommands {
public:
    ModuleCommands(SerialLink& link, platform::Sleeper& sleeper, SharedState& state,
                   StatusQuery& statusQuery);

    // `Form2` OK and the production channel buttons; re-query follows.
    void sendFrequencySet(const FrequencyField& transmit, const FrequencyField& receive);
    // `addressdr` OK: the port's settings are saved in `comset` for the data-bits reply to put
    // back; re-query follows.
    void sendModeSet(ModuleMode mode);
    // `addressme` OK. No pause; the caller starts Timer25, whose tick calls
    // sendAddressFollowUp().
    void sendAddressSet(AddressCharacters address);
    // Timer25's presence query after an address set: the status fields are not cleared.
    void sendAddressFollowUp();
    // `Form3` OK. The caller ends the console afterwards; no reply is awaited.
    void sendDataBitsSet(DataBits bits);
    // `Form4` OK. The module's speed reply moves the port to the new speed.
    void sendBaudSet(std::uint8_t baudCode);
    // Menu items of "工作形式设置" and "主从站点设置"; re-query follows.
    void sendWorkFormSet(WorkForm form);
    void sendStationSet(Station station);
    // Production buttons "发射1010" / "停发1010". Only once the set-up dialog has been answered
    // (`mode` 3); false when nothing was sent.
    bool sendPatternStart();
    bool sendPatternStop();

    // The connection a settings dialog opens on, and whether it has ended since
    // (SerialLink::hasEnded): the dialog's 确定 then sends nothing, since the port it was meant
    // for is gone and a port opened since may lead to another module.
    Connection connection() const;
    bool hasEnded(Connection connection) const;

private:
    void raiseDtrAndSettle();
    bool sendPattern(const QByteArray& frame);

    SerialLink& m_link;
    platform::Sleeper& m_sleeper;
    SharedState& m_state;
    StatusQuery& m_statusQuery;
};

}  // namespace kcon::core
