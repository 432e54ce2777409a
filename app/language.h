#pragma once

// Which language the console speaks, and Qt's translators for it: the command line's --lang,
// else the operator's choice remembered from the help menu, else the system's locale.

#include "core/language.h"

#include <QString>
#include <QStringList>

#include <optional>

class QSettings;

namespace kcon::app {

using core::Language;

// Chinese for a zh locale and for the C/POSIX locale (no language set), English for any other.
// uiLanguages as QLocale::uiLanguages() gives them, the preferred first.
Language languageForLocale(const QStringList& uiLanguages);
// "zh" or "en" (--lang and the remembered setting); nullopt for anything else.
std::optional<Language> languageNamed(const QString& name);
QString languageName(Language language);

// The language the console starts in: the command line, else the remembered choice, else the
// locale.
Language chooseLanguage(std::optional<Language> commandLine, std::optional<Language> remembered,
                        const QStringList& uiLanguages);

// The choice made in the help menu, kept for the next start (QSettings: organization and
// application "kcon").
std::optional<Language> rememberedLanguage(const QSettings& settings);
void rememberLanguage(QSettings& settings, Language language);

// Installs the console's translation for language (none for Chinese, the source). Needs a
// QCoreApplication; once per program. False if the translation could not be loaded.
bool installConsoleTranslation(Language language);

}  // namespace kcon::app
