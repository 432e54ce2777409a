// The help menu's language choice when it cannot be kept: the settings file cannot be written,
// so nothing changes at the next start and the operator is told that, not "after restart".

#include "app/language.h"
#include "tests/logic/console_fixture.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace kcon::testing {
namespace {

using app::Language;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

// A settings file whose directory cannot be made: its parent is a regular file. (A read-only
// directory would not do: tests may run as root, whom permissions do not stop.)
TEST(LanguageSaveTest, ASettingsFileThatCannotBeWrittenIsReported) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("kcon")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSettings unwritable(dir.filePath(QStringLiteral("kcon/kcon.conf")), QSettings::IniFormat);
    EXPECT_FALSE(app::rememberLanguage(unwritable, Language::English));

    QSettings writable(dir.filePath(QStringLiteral("config/kcon.conf")), QSettings::IniFormat);
    EXPECT_TRUE(app::rememberLanguage(writable, Language::English));
}

TEST(LanguageSaveTest, AChoiceThatCouldNotBeSavedIsSaidSoAndTheMenuKeepsTheLanguageItHad) {
    ConsoleFixture f;
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("kcon")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSettings settings(dir.filePath(QStringLiteral("kcon/kcon.conf")), QSettings::IniFormat);
    std::vector<Language> tried;
    f.console.offerLanguages(Language::Chinese, [&](Language chosen) {
        tried.push_back(chosen);
        return app::rememberLanguage(settings, chosen) ? QString() : settings.fileName();
    });
    sim::ModuleState module;
    module.speedCode = 3;  // 1200 bit/s, the set-up dialog's default
    f.attachModule(module);
    f.start();
    ASSERT_TRUE(f.toolkit.click("canshuset", "Command1"));
    f.clock.advance(10s);
    f.toolkit.clearMessages();

    ASSERT_TRUE(f.toolkit.trigger("languageEnglish"));
    ASSERT_EQ(f.toolkit.messages().size(), 1u);
    const auto& said = f.toolkit.messages()[0];
    EXPECT_EQ(said.icon, ui::MessageIcon::Warning);
    EXPECT_EQ(said.text, QStringLiteral("无法保存语言选择：无法写入 %1。\r\r"
                                        "The language choice could not be saved: %1 cannot be "
                                        "written.")
                             .arg(settings.fileName()));
    EXPECT_THAT(said.text.toStdString(), Not(HasSubstr("started again")));
    // The next start speaks as this one: the menu still shows it.
    EXPECT_TRUE(f.toolkit.action("languageChinese")->isChecked());
    EXPECT_FALSE(f.toolkit.action("languageEnglish")->isChecked());

    // Chosen again, it is tried again, not taken as done.
    ASSERT_TRUE(f.toolkit.trigger("languageEnglish"));
    EXPECT_EQ(tried, (std::vector<Language>{Language::English, Language::English}));
    EXPECT_EQ(f.toolkit.messages().size(), 2u);
}

}  // namespace
}  // namespace kcon::testing
