#pragma once

// Which language the console speaks, and Qt's translators for it: the command line's --lang,
// else the operator's choice remembered from the help menu, else the system's locale.

#include "core/language.h"

#include <QString>
#include <QStringList>
#include <QTranslator>

#include <memory>
#include <optional>

class QSettings;

namespace kcon::app {

using core::Language;

// Chinese for a zh locale, English for any other; the C/POSIX locale (no language set) stands
// for unsetLocale: Chinese in the window, as it always spoke, English on the command line, which
// scripts run under cron or systemd have always read. uiLanguages as QLocale::uiLanguages()
// gives them, the preferred first.
Language languageForLocale(const QStringList& uiLanguages,
                           Language unsetLocale = Language::Chinese);
// "zh" or "en" (--lang and the remembered setting); nullopt for anything else.
std::optional<Language> languageNamed(const QString& name);
QString languageName(Language language);

// The language the console starts in: the command line, else the remembered choice, else the
// locale.
Language chooseLanguage(std::optional<Language> commandLine, std::optional<Language> remembered,
                        const QStringList& uiLanguages, Language unsetLocale = Language::Chinese);

// The choice made in the help menu, kept for the next start (QSettings: organization and
// application "kcon").
std::optional<Language> rememberedLanguage(const QSettings& settings);
// False when the settings file could not be written (its directory cannot be made, no
// permission, a full disk).
bool rememberLanguage(QSettings& settings, Language language);

// The console's English translation, not installed, with the texts of the contexts declined
// left in the source; nullptr when it cannot be loaded.
std::unique_ptr<QTranslator> englishTranslation(const QStringList& declinedContexts = {});

// Installs the console's translation for language (none for Chinese, the source), but for the
// contexts declined. Needs a QCoreApplication; once per program. False if the translation could
// not be loaded.
bool installConsoleTranslation(Language language, const QStringList& declinedContexts = {});

}  // namespace kcon::app
