#pragma once

// The help menu's "Language / 语言": the operator picks the language of the next start.

#include "core/language.h"

#include <QString>

#include <functional>

namespace kcon::ui {
class Toolkit;
}

namespace kcon::core {

class MainWindow;

// Keeps a choice for the next start; empty when it was kept, otherwise what could not be written
// (the settings file).
using RememberLanguage = std::function<QString(Language)>;

// current: the language the console speaks now, checked in the menu. remember keeps a choice
// for the next start; the operator is told that it takes effect then, or that it could not be
// kept (the menu then goes on showing the language of the next start as it was).
void connectLanguageMenu(MainWindow& main, ui::Toolkit& toolkit, Language current,
                         RememberLanguage remember);

}  // namespace kcon::core
