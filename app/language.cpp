#include "app/language.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTranslator>

namespace kcon::app {

namespace {

const QString kSettingKey = QStringLiteral("language");
// Built by CMake from translations/kcon_en.ts into the program's resources.
const QString kEnglishCatalogue = QStringLiteral(":/i18n/kcon_en.qm");

bool isUnsetLocale(const QString& name) {
    return name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX") ||
           name.startsWith(QLatin1String("C.")) || name.startsWith(QLatin1String("C-"));
}

}  // namespace

Language languageForLocale(const QStringList& uiLanguages) {
    if (uiLanguages.isEmpty()) {
        return Language::Chinese;
    }
    const QString& preferred = uiLanguages.constFirst();
    if (isUnsetLocale(preferred) || preferred.startsWith(QLatin1String("zh"))) {
        return Language::Chinese;
    }
    return Language::English;
}

std::optional<Language> languageNamed(const QString& name) {
    if (name == QLatin1String("zh")) {
        return Language::Chinese;
    }
    if (name == QLatin1String("en")) {
        return Language::English;
    }
    return std::nullopt;
}

QString languageName(Language language) {
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("zh");
}

Language chooseLanguage(std::optional<Language> commandLine, std::optional<Language> remembered,
                        const QStringList& uiLanguages) {
    if (commandLine) {
        return *commandLine;
    }
    if (remembered) {
        return *remembered;
    }
    return languageForLocale(uiLanguages);
}

std::optional<Language> rememberedLanguage(const QSettings& settings) {
    return languageNamed(settings.value(kSettingKey).toString());
}

void rememberLanguage(QSettings& settings, Language language) {
    settings.setValue(kSettingKey, languageName(language));
    settings.sync();
}

bool installConsoleTranslation(Language language) {
    if (language == Language::Chinese) {
        return true;
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(kEnglishCatalogue)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

}  // namespace kcon::app
