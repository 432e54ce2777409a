/*
 * Builds the status panel in two forms. statusPanel copies the thirteen label texts of the main
 * window in table order. statusValues rebuilds each value from the module's report, the shared
 * state and the serial link, so it reads the same in any language. The helpers turn each optional
 * or raw piece into a Value and give the monostate (unknown) when a piece is absent or malformed.
 * Both key lookups scan in order with strcmp, take the first match and return an empty result for
 * an absent key.
 */
#include "core/status_panel.h"

#include "core/hex_text.h"
#include "core/main_window.h"
#include "core/main_window_texts.h"
#include "core/serial_link.h"
#include "core/shared_state.h"

#include <cstring>

namespace kcon::core {

namespace {

using Value = StatusValue::Value;

Value word(const char* text) {
    return QString::fromLatin1(text);
}

// An absent optional is unknown; otherwise true picks ifSet and false picks ifClear, e.g.
// passive=true gives "passive".
Value flag(const std::optional<bool>& set, const char* ifClear, const char* ifSet) {
    if (!set) {
        return {};
    }
    return word(*set ? ifSet : ifClear);
}

// Three BCD bytes as kHz; unknown when a nibble is not a decimal digit.
Value kilohertz(const std::optional<QByteArray>& frequencies, qsizetype first) {
    // Needs three bytes from first on, so first=3 needs a size of at least 6. Each byte goes
    // through revert, the three results are joined and parsed in base 10, and a failed parse
    // leaves the value unknown.
    if (!frequencies || frequencies->size() < first + 3) {
        return {};
    }
    bool decimal = false;
    const qint64 khz = QString(revert(std::uint8_t(frequencies->at(first))) +
                               revert(std::uint8_t(frequencies->at(first + 1))) +
                               revert(std::uint8_t(frequencies->at(first + 2))))
                           .toLongLong(&decimal, 10);
    return decimal ? Value(khz) : Value();
}

// The two characters the module keeps ("0A") as the address they spell in hexadecimal.
Value address(const std::optional<QByteArray>& characters) {
    // Exactly two characters are accepted; any character outside 0-9, A-F and a-f makes the whole
    // address unknown.
    if (!characters || characters->size() != 2) {
        return {};
    }
    qint64 value = 0;
    for (const char c : *characters) {
        const int digit = (c >= '0' && c <= '9')   ? c - '0'
                          : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                          : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                                   : -1;
        if (digit < 0) {
            return {};
        }
        // Each digit shifts the value by one hex place: "0A" gives 0, then 0*16+10 = 10, and "1F"
        // gives 1*16+15 = 31.
        value = value * 16 + digit;
    }
    return value;
}

Value version(const std::optional<QByteArray>& text) {
    return text ? Value(QString::fromLatin1(*text)) : Value();
}

// The port's parity letter in a settings string such as "1200,m,8,1".
Value parity(const QString& settings) {
    static const std::pair<char16_t, const char*> kWords[] = {
        {u'n', "none"}, {u'o', "odd"}, {u'e', "even"}, {u'm', "mark"}, {u's', "space"}};
    // The second comma-separated field, lower-cased, so "M" also matches mark; a string without a
    // comma gives an empty field and so unknown.
    const QString letter = settings.section(QLatin1Char(','), 1, 1).toLower();
    for (const auto& [code, name] : kWords) {
        if (letter == QChar(code)) {
            return word(name);
        }
    }
    return {};
}

Value speed(const QString& settings) {
    bool number = false;
    // The first comma-separated field, e.g. 1200 from "1200,m,8,1"; a non-numeric field is
    // unknown.
    const qint64 value = settings.section(QLatin1Char(','), 0, 0).toLongLong(&number);
    return number ? Value(value) : Value();
}

// The standard data length choice, as the length menu names it.
Value standardLength(std::int16_t standlen) {
    static constexpr std::array<qint64, 3> kLengths = {20, 48, 192};
    // standlen 0, 1 and 2 map to 20, 48 and 192 bytes; a negative or larger index is unknown
    // rather than read out of range.
    if (standlen < 0 || standlen >= std::ssize(kLengths)) {
        return {};
    }
    return kLengths[std::size_t(standlen)];
}

}  // namespace

StatusPanel statusPanel(const MainWindow& main) {
    return {{{
        {"mode", main.Label31->text()},
        {"address", main.Label11->text()},
        {"tx_frequency", main.Label22->text()},
        {"rx_frequency", main.Label21->text()},
        {"port", main.Label12->text()},
        {"version", main.Label23->text()},
        {"parity", main.Label13->text()},
        {"data_bits", main.Label100->text()},
        {"speed", main.Label15->text()},
        {"length", main.Label24->text()},
        {"work_form", main.Label20->text()},
        {"station", main.Label33->text()},
        {"status", main.Label27->text()},
    }}};
}

QString StatusPanel::value(const char* key) const {
    for (const Field& field : fields) {
        if (std::strcmp(field.key, key) == 0) {
            return field.value;
        }
    }
    return {};
}

// Any text other than the unknown marker counts as reported, even an empty one.
bool isReported(const QString& value) {
    return value != main_texts::kUnknownValue;
}

std::vector<StatusValue> statusValues(const MainWindow& main, const SharedState& state,
                                      const SerialLink& link) {
    using Type = StatusValue::Type;
    const ModuleReport& module = main.reported;
    const bool open = link.isOpen();
    // Port, port number, parity and speed come from the link, so they are reported only while it
    // is open and are unknown otherwise.
    const auto ifOpen = [open](Value value) { return open ? value : Value(); };
    return {
        {"mode", Type::Word, flag(module.passive, "active", "passive")},
        {"address", Type::Number, address(module.address)},
        {"tx_frequency", Type::Number, kilohertz(module.frequencies, 0)},
        {"rx_frequency", Type::Number, kilohertz(module.frequencies, 3)},
        {"port", Type::Word, ifOpen(link.deviceFor(link.commPort()))},
        {"port_number", Type::Number, ifOpen(qint64(link.commPort()))},
        {"version", Type::Word, version(module.version)},
        {"parity", Type::Word, ifOpen(parity(link.settings()))},
        {"data_bits", Type::Number,
         module.nineBit ? Value(qint64(*module.nineBit ? 9 : 8)) : Value()},
        {"speed", Type::Number, ifOpen(speed(link.settings()))},
        {"length", Type::Number, standardLength(state.standlen)},
        {"work_form", Type::Word, flag(module.powerSaving, "normal", "power-saving")},
        {"station", Type::Word, flag(module.slave, "master", "slave")},
        {"status", Type::Word, module.working ? word("working") : Value()},
    };
}

StatusValue::Value statusValue(const std::vector<StatusValue>& values, const char* key) {
    for (const StatusValue& value : values) {
        if (std::strcmp(value.key, key) == 0) {
            return value.value;
        }
    }
    return {};
}

}  // namespace kcon::core
