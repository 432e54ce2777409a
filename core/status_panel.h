#pragma once

// The status panel as data: the thirteen values the main window shows, as the texts the module's
// replies and the port-information timer put there. The window shows them; kcon-cli prints them.
// The console keeps what the module reported only as these texts, so they are the record.

#include <QString>

#include <array>
#include <variant>
#include <vector>

namespace kcon::core {

class MainWindow;
class SerialLink;
struct SharedState;

struct StatusPanel {
    struct Field {
        const char* key;  // the name kcon-cli prints it under
        QString value;    // the panel's text; "****" until reported
    };
    // In the order of the window's status table: mode, passive address, transmit and receive
    // frequency, port, version, parity, data bits, speed, data length, work form, station,
    // status.
    std::array<Field, 13> fields;

    // The value under a key; empty for a key that is not in the panel.
    QString value(const char* key) const;
};

// What the panel shows now.
StatusPanel statusPanel(const MainWindow& main);

// Whether the panel holds a reported value rather than the "****" of a value not (yet) read.
bool isReported(const QString& value);

// A status value as a program reads it: a number (frequencies in kHz, speed in Bd, data bits,
// address, length in bytes, port number) or a word (fixed lowercase words, the device path, the
// module's version text); nothing while it is not known. Made from what the module's replies
// and the port hold, never from the panel's texts, so it reads the same in every language.
struct StatusValue {
    enum class Type { Number, Word };
    using Value = std::variant<std::monostate, qint64, QString>;

    const char* key;
    Type type;
    Value value;

    bool known() const { return !std::holds_alternative<std::monostate>(value); }
    bool operator==(const StatusValue&) const = default;
};

// The panel's fields in the panel's order, the port as its device and its number (port,
// port_number).
std::vector<StatusValue> statusValues(const MainWindow& main, const SharedState& state,
                                      const SerialLink& link);

// The value under a key; unknown for a key that is not there.
StatusValue::Value statusValue(const std::vector<StatusValue>& values, const char* key);

}  // namespace kcon::core
