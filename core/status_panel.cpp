#include "core/status_panel.h"

#include "core/main_window.h"
#include "core/main_window_texts.h"

#include <cstring>

namespace kcon::core {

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

bool isReported(const QString& value) {
    return value != main_texts::kUnknownValue;
}

}  // namespace kcon::core
