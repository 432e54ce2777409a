/*
 * Wires the help menu's two language items to one shared choice of the language for the next
 * start. Each trigger restores the check marks, asks `remember` to keep a new choice, and tells
 * the operator either that the choice takes effect at the next start or what could not be written.
 * The choice lives in a shared_ptr captured by both handlers, so it outlives this function and
 * both items see the same value. main and toolkit are captured by reference and must outlive the
 * menu items.
 */
#include "core/language_menu.h"

#include "core/main_window.h"
#include "core/main_window_texts.h"
#include "core/texts.h"
#include "ui/toolkit.h"

#include <memory>

namespace kcon::core {

void connectLanguageMenu(MainWindow& main, ui::Toolkit& toolkit, Language current,
                         RememberLanguage remember) {
    // The language of the next start, shared by both items' handlers.
    auto chosen = std::make_shared<Language>(current);
    const auto showChoice = [&main, chosen] {
        main.languageChinese->setChecked(*chosen == Language::Chinese);
        main.languageEnglish->setChecked(*chosen == Language::English);
    };
    showChoice();
    const auto choose = [&toolkit, chosen, showChoice, remember](Language language) {
        // Called before either early return, this puts the marks back on the remembered choice
        // whatever state the trigger left them in, so picking the current language again, or a
        // failed save, still leaves the menu right.
        showChoice();
        if (language == *chosen) {
            return;
        }
        // A non-empty result names what could not be written. The choice is left unchanged, so the
        // menu keeps showing the language the next start will actually use.
        if (const QString unwritten = remember(language); !unwritten.isEmpty()) {
            // Nothing changes at the next start: "after restart" would promise what will not
            // happen.
            toolkit.messageBox(main_texts::kLanguageNotSaved.arg(unwritten), texts::kTitleWarning,
                               ui::MessageIcon::Warning);
            return;
        }
        *chosen = language;
        showChoice();
        toolkit.messageBox(language == Language::English ? main_texts::kLanguageChosenEnglish
                                                         : main_texts::kLanguageChosenChinese,
                           texts::kTitleHint, ui::MessageIcon::Information);
    };
    main.languageChinese->onTriggered([choose] { choose(Language::Chinese); });
    main.languageEnglish->onTriggered([choose] { choose(Language::English); });
}

}  // namespace kcon::core
