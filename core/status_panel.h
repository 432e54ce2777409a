#pragma once

// The status panel as data: the thirteen values the main window shows, as the texts the module's
// replies and the port-information timer put there. The window shows them; kcon-cli prints them.
// The console keeps what the module reported only as these texts, so they are the record.

#include <QString>

#include <array>

namespace kcon::core {

class MainWindow;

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

}  // namespace kcon::core
