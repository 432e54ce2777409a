#pragma once

// What the module reported in the last status pass, as data: the bytes of its replies, kept
// beside the panel's texts by the reply parser and forgotten with them. The window shows the
// texts; kcon-cli prints these, the same whatever language the texts are in.

#include <QByteArray>

#include <optional>

namespace kcon::core {

struct ModuleReport {
    std::optional<QByteArray> frequencies;  // six BCD bytes: transmit, then receive
    std::optional<bool> passive;            // working mode
    std::optional<QByteArray> address;      // the two characters of the passive address
    std::optional<QByteArray> version;      // the module's eleven characters
    std::optional<bool> nineBit;            // data bits
    std::optional<bool> powerSaving;        // work form
    std::optional<bool> slave;              // station in the power-saving form
    bool working = false;                   // the presence query was answered
};

}  // namespace kcon::core
