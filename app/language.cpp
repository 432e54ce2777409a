/*
 * Chooses the console's language and installs its translation. The choice goes from the command
 * line to the remembered setting to the first of the system's UI languages. The setting stores the
 * short names "zh" or "en" that languageName writes and languageNamed reads back. English uses a
 * loaded catalogue wrapped so that chosen contexts keep their source text; Chinese, the source,
 * needs no translator.
 */
#include "app/language.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTranslator>

#include <utility>

namespace kcon::app {

namespace {

// The setting holds "zh" or "en"; any other value, or no value, reads back as nullopt and falls
// through to the locale.
const QString kSettingKey = QStringLiteral("language");
// Built by CMake from translations/kcon_en.ts into the program's resources.
const QString kEnglishCatalogue = QStringLiteral(":/i18n/kcon_en.qm");

// Besides "C" and "POSIX", variants such as "C.UTF-8" also count as having no language set.
bool isUnsetLocale(const QString& name) {
    return name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX") ||
           name.startsWith(QLatin1String("C.")) || name.startsWith(QLatin1String("C-"));
}

// A translator that leaves the texts of some contexts in the source.
class PartialTranslator final : public QTranslator {
public:
    explicit PartialTranslator(QStringList declinedContexts)
        : m_declined(std::move(declinedContexts)) {}

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        // An empty result means no translation, so Qt goes on to other translators and otherwise
        // keeps the source text.
        if (m_declined.contains(QLatin1String(context))) {
            return {};
        }
        return QTranslator::translate(context, sourceText, disambiguation, n);
    }

private:
    QStringList m_declined;
};

}  // namespace

Language languageForLocale(const QStringList& uiLanguages, Language unsetLocale) {
    // Only the first entry counts: ["C.UTF-8"] gives unsetLocale, ["zh-CN","en"] gives Chinese,
    // and ["de-DE","zh"] gives English.
    if (uiLanguages.isEmpty() || isUnsetLocale(uiLanguages.constFirst())) {
        return unsetLocale;
    }
    return uiLanguages.constFirst().startsWith(QLatin1String("zh")) ? Language::Chinese
                                                                    : Language::English;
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
                        const QStringList& uiLanguages, Language unsetLocale) {
    if (commandLine) {
        return *commandLine;
    }
    if (remembered) {
        return *remembered;
    }
    return languageForLocale(uiLanguages, unsetLocale);
}

std::optional<Language> rememberedLanguage(const QSettings& settings) {
    return languageNamed(settings.value(kSettingKey).toString());
}

bool rememberLanguage(QSettings& settings, Language language) {
    settings.setValue(kSettingKey, languageName(language));
    // Writing now lets status() report a failed write instead of leaving it to a later save.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

std::unique_ptr<QTranslator> englishTranslation(const QStringList& declinedContexts) {
    auto translator = std::make_unique<PartialTranslator>(declinedContexts);
    if (!translator->load(kEnglishCatalogue)) {
        return nullptr;
    }
    return translator;
}

bool installConsoleTranslation(Language language, const QStringList& declinedContexts) {
    if (language == Language::Chinese) {
        return true;
    }
    std::unique_ptr<QTranslator> translator = englishTranslation(declinedContexts);
    if (!translator) {
        return false;
    }
    QCoreApplication::installTranslator(translator.get());
    // installTranslator does not take ownership, so the application object becomes the parent that
    // deletes it at exit.
    translator.release()->setParent(QCoreApplication::instance());
    return true;
}

}  // namespace kcon::app
