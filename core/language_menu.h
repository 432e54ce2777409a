#pragma once

// The help menu's "Language / 语言": the operator picks the language of the next start.

#include "core/language.h"

#include <functional>

namespace kcon::ui {
class Toolkit;
}

namespace kcon::core {

class MainWindow;

// current: the language the console speaks now, checked in the menu. remember keeps a choice
// for the next start; the operator is told that it takes effect then.
void connectLanguageMenu(MainWindow& main, ui::Toolkit& toolkit, Language current,
                         std::function<void(Language)> remember);

}  // namespace kcon::core
