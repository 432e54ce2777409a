#include "core/parity_menu.h"

#include "core/main_window.h"
#include "core/serial_link.h"
#include "core/serial_settings.h"
#include "core/shared_state.h"
#include "core/texts.h"

namespace kcon::core {

void connectParityMenu(MainWindow& main, SerialLink& link, const SharedState& state) {
    const std::pair<ui::Action*, const QString*> items[] = {
        {main.parityNone, &kTailNone}, {main.parityOdd, &kTailOdd},
        {main.parityEven, &kTailEven}, {main.paritySpace, &kTailSpace},
        {main.parityMark, &kTailMark},
    };
    // A plain pair, not a structured binding: clang 14 does not let a lambda capture one.
    for (const auto& item : items) {
        const QString* tail = item.second;
        item.first->onTriggered([&main, &link, &state, tail] {
            link.setSettings(state.comrate + *tail);
            main.setCaption(texts::kParityCaptionPrefix + link.settings());
        });
    }
}

}  // namespace kcon::core
