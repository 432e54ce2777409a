#include "simulation/module_model.h"

#include <QStringList>

#include <array>

namespace kcon::sim {

namespace {

constexpr char kLead = char(0xD7);
constexpr char kPassiveLead = '$';
constexpr char kPassiveReplyLead = '!';
constexpr char kCarriageReturn = 0x0D;
constexpr char kSet = 0x01;
constexpr char kQuery = 0x02;

// Memory-check answer: the module reports whether it holds data waiting to be read.
constexpr char kMemoryEmpty = '0';
constexpr char kMemoryHoldsData = '1';

constexpr int kFirstBaudCode = 3;
constexpr std::array<int, 9> kBauds = {1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600};

enum Code : unsigned char {
    kPresence = 0xFE,
    kPresenceReply = 0xFD,
    kFrequency = 0xFF,
    kMode = 0xF8,
    kAddress = 0xE2,
    kVersion = 0xEC,
    kDataBits = 0xAB,
    kBaud = 0xF2,
    kWorkForm = 0xA5,
    kStation = 0xA2,
    kPatternStart = 0xA9,
    kPatternStop = 0xA8,
};

// Length of a set frame, lead byte included; 0 for codes that cannot be set.
int setFrameLength(unsigned char code) {
    switch (code) {
        case kFrequency:
            return 9;
        case kAddress:
        case kDataBits:
            return 5;
        case kMode:
        case kBaud:
        case kWorkForm:
        case kStation:
            return 4;
        default:
            return 0;
    }
}

bool isQueryable(unsigned char code) {
    switch (code) {
        case kFrequency:
        case kMode:
        case kAddress:
        case kDataBits:
        case kWorkForm:
        case kStation:
            return true;
        default:
            return false;
    }
}

QByteArray packFrequency(int khz) {
    QByteArray packed;
    const QByteArray digits = QByteArray::number(khz).rightJustified(6, '0').right(6);
    for (int i = 0; i < 6; i += 2) {
        packed += char(((digits[i] - '0') << 4) | (digits[i + 1] - '0'));
    }
    return packed;
}

// Fields with a nibble above 9 are not frequencies; the module keeps its old one.
std::optional<int> unpackFrequency(const QByteArray& field) {
    int khz = 0;
    for (const char byte : field) {
        const int high = (static_cast<unsigned char>(byte) >> 4) & 0x0F;
        const int low = byte & 0x0F;
        if (high > 9 || low > 9) {
            return std::nullopt;
        }
        khz = khz * 100 + high * 10 + low;
    }
    return khz;
}

// A one-byte switch value: 0 or 1, anything else is not a valid setting.
std::optional<bool> flagValue(char byte) {
    if (byte == 0 || byte == 1) {
        return byte == 1;
    }
    return std::nullopt;
}

}  // namespace

std::optional<LineSettings> parseLineSettings(const QString& text) {
    const QStringList fields = text.trimmed().split(u',');
    if (fields.size() != 4 || fields[2].trimmed() != u"8" || fields[3].trimmed() != u"1") {
        return std::nullopt;
    }
    bool ok = false;
    const int baud = fields[0].trimmed().toInt(&ok);
    if (!ok || baud <= 0) {
        return std::nullopt;
    }
    const QString letter = fields[1].trimmed().toLower();
    static const QString kLetters = QStringLiteral("noems");
    static constexpr std::array<Parity, 5> kParities = {Parity::None, Parity::Odd, Parity::Even,
                                                        Parity::Mark, Parity::Space};
    if (letter.size() != 1 || !kLetters.contains(letter)) {
        return std::nullopt;
    }
    return LineSettings{baud, kParities[kLetters.indexOf(letter)]};
}

QString toString(const LineSettings& settings) {
    static constexpr std::array<char, 5> kLetters = {'n', 'o', 'e', 'm', 's'};
    return QStringLiteral("%1,%2,8,1")
        .arg(settings.baudRate)
        .arg(QChar::fromLatin1(kLetters[static_cast<int>(settings.parity)]));
}

int baudForCode(int code) {
    const int index = code - kFirstBaudCode;
    return index >= 0 && index < int(kBauds.size()) ? kBauds[index] : 0;
}

int codeForBaud(int baudRate) {
    for (int i = 0; i < int(kBauds.size()); ++i) {
        if (kBauds[i] == baudRate) {
            return i + kFirstBaudCode;
        }
    }
    return 0;
}

ModuleModel::ModuleModel(ModuleState initial) : m_state(std::move(initial)) {}

LineSettings ModuleModel::ownLineSettings() const {
    return {baudForCode(m_state.speedCode),
            m_state.dataBits == DataBits::Nine ? Parity::Mark : Parity::None};
}

bool ModuleModel::answersAt(const LineSettings& settings) const {
    return !m_matchLine || settings == ownLineSettings();
}

bool ModuleModel::lineMatches() const {
    return !m_line || answersAt(*m_line);
}

QByteArray ModuleModel::feed(const QByteArray& written) {
    QByteArray reply;
    // Echoed bytes stand where the data stood among the frames.
    take(written, reply, reply);
    return reply;
}

QByteArray ModuleModel::feed(const QByteArray& written, QByteArray& echoed) {
    QByteArray reply;
    take(written, reply, echoed);
    return reply;
}

void ModuleModel::take(const QByteArray& written, QByteArray& reply, QByteArray& echoed) {
    if (m_silent) {
        return;
    }
    m_pending += written;
    while (!m_pending.isEmpty()) {
        // Bytes sent in a format the module does not listen at arrive as garbage. This is
        // checked per frame because a speed or data-bits change takes effect at once, and the
        // rest of the burst was still written in the old format.
        if (!lineMatches()) {
            m_pending.clear();
            break;
        }
        int used = 0;
        Parse result = Parse::Invalid;
        if (m_pending[0] == kLead) {
            result = takeCommand(used, reply);
        } else if (m_pending[0] == kPassiveLead && m_state.mode == Mode::Passive) {
            result = takePassiveRequest(used, reply, echoed);
        }
        if (result == Parse::Incomplete) {
            break;
        }
        if (result == Parse::Invalid) {
            // Not the start of a frame: plain data for the radio link. Resynchronise on the
            // next byte, which may be a lead byte.
            if (m_echoData && m_state.mode == Mode::Active) {
                echoed += m_pending[0];
            }
            used = 1;
        }
        m_pending.remove(0, used);
    }
}

ModuleModel::Parse ModuleModel::takeCommand(int& used, QByteArray& reply) {
    if (m_pending.size() < 2) {
        return Parse::Incomplete;
    }
    const auto code = static_cast<unsigned char>(m_pending[1]);
    const QByteArray head = m_pending.left(2);
    switch (code) {
        case kPresence:
            used = 2;
            reply += kLead;
            reply += char(kPresenceReply);
            return Parse::Done;
        case kVersion:
            used = 2;
            reply += head + m_state.version.leftJustified(11, ' ', true);
            return Parse::Done;
        case kPatternStart:
        case kPatternStop:
            used = 2;
            m_state.pattern = code == kPatternStart;
            return Parse::Done;
        default:
            break;
    }
    const int setLength = setFrameLength(code);
    if (setLength == 0 && !isQueryable(code)) {
        return Parse::Invalid;
    }
    if (m_pending.size() < 3) {
        return Parse::Incomplete;
    }
    const char operation = m_pending[2];
    if (operation == kQuery && isQueryable(code)) {
        used = 3;
        reply += head + kQuery;
        switch (code) {
            case kFrequency:
                reply += packFrequency(m_state.txKhz) + packFrequency(m_state.rxKhz);
                break;
            case kMode:
                reply += char(m_state.mode == Mode::Passive);
                break;
            case kAddress:
                reply += m_state.address;
                break;
            case kDataBits:
                reply += char(m_state.dataBits == DataBits::Nine);
                break;
            case kWorkForm:
                reply += char(m_state.workForm == WorkForm::PowerSaving);
                break;
            case kStation:
                reply += char(m_state.station == Station::Slave);
                break;
        }
        return Parse::Done;
    }
    if (operation != kSet || setLength == 0) {
        return Parse::Invalid;
    }
    if (m_pending.size() < setLength) {
        return Parse::Incomplete;
    }
    used = setLength;
    const QByteArray value = m_pending.mid(3, setLength - 3);
    // Values outside a setting's range are taken as a whole frame and change nothing.
    switch (code) {
        case kFrequency: {
            const auto tx = unpackFrequency(value.left(3));
            const auto rx = unpackFrequency(value.mid(3));
            if (tx && rx) {
                m_state.txKhz = *tx;
                m_state.rxKhz = *rx;
            }
            break;
        }
        case kMode:
            if (const auto passive = flagValue(value[0])) {
                m_state.mode = *passive ? Mode::Passive : Mode::Active;
            }
            break;
        case kAddress:
            m_state.address = value;
            break;
        case kDataBits:
            if (const auto nine = flagValue(value[0])) {
                m_state.dataBits = *nine ? DataBits::Nine : DataBits::Eight;
            }
            break;
        case kBaud:
            // Confirmed at the old speed; the new one applies to everything after this frame.
            if (baudForCode(value[0]) != 0) {
                reply += head + kSet + value[0];
                m_state.speedCode = value[0];
            }
            break;
        case kWorkForm:
            if (const auto saving = flagValue(value[0])) {
                m_state.workForm = *saving ? WorkForm::PowerSaving : WorkForm::Normal;
            }
            break;
        case kStation:
            if (const auto slave = flagValue(value[0])) {
                m_state.station = *slave ? Station::Slave : Station::Master;
            }
            break;
    }
    return Parse::Done;
}

QByteArray ModuleModel::passiveReplyHead() const {
    return QByteArray(1, kPassiveReplyLead) + m_state.address;
}

ModuleModel::Parse ModuleModel::takePassiveRequest(int& used, QByteArray& reply,
                                                   QByteArray& echoed) {
    if (m_pending.size() < 4) {
        return Parse::Incomplete;
    }
    const char letter = m_pending[3];
    int length = 0;
    if (letter == 'R') {
        length = 5;
    } else if (letter == 'W') {
        if (m_pending.size() < 5) {
            return Parse::Incomplete;
        }
        length = 6 + static_cast<unsigned char>(m_pending[4]);
    } else {
        return Parse::Invalid;
    }
    if (m_pending.size() < length) {
        return Parse::Incomplete;
    }
    if (m_pending[length - 1] != kCarriageReturn) {
        return Parse::Invalid;
    }
    used = length;
    // A request for another address is someone else's business; it is skipped whole so that
    // its data bytes are not mistaken for frames.
    if (m_pending.mid(1, 2) != m_state.address) {
        return Parse::Done;
    }
    if (letter == 'R') {
        reply +=
            passiveReplyHead() + char(m_state.stored.size()) + m_state.stored + kCarriageReturn;
        m_state.stored.clear();
    } else if (length == 6) {
        // A write without data is how the host asks whether anything is waiting.
        reply += passiveReplyHead() + (m_state.stored.isEmpty() ? kMemoryEmpty : kMemoryHoldsData) +
                 kCarriageReturn;
    } else {
        // The data goes out over the radio; with no far station modelled it comes back into
        // this module's own memory, where the host can read it.
        m_state.stored = m_pending.mid(5, length - 6);
        // A far station looping the data gives back what went over the radio: the data part.
        if (m_echoData) {
            echoed += m_state.stored;
        }
    }
    return Parse::Done;
}

}  // namespace kcon::sim
