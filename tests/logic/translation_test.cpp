// The console's language: which one it starts in, the help menu's choice, and that every text
// an operator reads goes through the translation (a pseudo-translation marks each text it
// reaches; a text without the mark was never given to it).

#include "app/language.h"
#include "config/profile_texts.h"
#include "core/link_monitor.h"
#include "core/main_window.h"
#include "core/main_window_texts.h"
#include "core/monitor_texts.h"
#include "core/monitor_window.h"
#include "core/texts.h"
#include "tests/logic/console_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace kcon::testing {
namespace {

using app::Language;

TEST(LanguageChoiceTest, LocaleCommandLineAndRememberedChoice) {
    struct Case {
        QStringList uiLanguages;
        std::optional<Language> commandLine;
        std::optional<Language> remembered;
        Language expected;
        // What the C/POSIX locale stands for: the window's Chinese, kcon-cli's English.
        Language unsetLocale = Language::Chinese;
    };
    const Case cases[] = {
        {{QStringLiteral("zh-CN"), QStringLiteral("zh")}, {}, {}, Language::Chinese},
        {{QStringLiteral("zh-Hant-TW")}, {}, {}, Language::Chinese},
        {{QStringLiteral("C")}, {}, {}, Language::Chinese},
        {{}, {}, {}, Language::Chinese},
        {{QStringLiteral("en-US"), QStringLiteral("en")}, {}, {}, Language::English},
        {{QStringLiteral("de-DE"), QStringLiteral("zh-CN")}, {}, {}, Language::English},
        {{QStringLiteral("en-US")}, {}, Language::Chinese, Language::Chinese},
        {{QStringLiteral("zh-CN")}, {}, Language::English, Language::English},
        {{QStringLiteral("zh-CN")}, Language::English, Language::Chinese, Language::English},
        {{QStringLiteral("en-GB")}, Language::Chinese, {}, Language::Chinese},
        {{QStringLiteral("C")}, {}, {}, Language::English, Language::English},
        {{}, {}, {}, Language::English, Language::English},
        {{QStringLiteral("zh-CN")}, {}, {}, Language::Chinese, Language::English},
        {{QStringLiteral("C")}, {}, Language::Chinese, Language::Chinese, Language::English},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::chooseLanguage(c.commandLine, c.remembered, c.uiLanguages, c.unsetLocale),
                  c.expected)
            << c.uiLanguages.join(QLatin1Char(',')).toStdString();
    }
    EXPECT_EQ(app::languageNamed(QStringLiteral("en")), Language::English);
    EXPECT_EQ(app::languageNamed(QStringLiteral("zh")), Language::Chinese);
    EXPECT_EQ(app::languageNamed(QStringLiteral("fr")), std::nullopt);
    EXPECT_EQ(app::languageNamed(QString()), std::nullopt);
}

TEST(LanguageChoiceTest, RememberedAcrossSettingsObjects) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kcon.conf"));
    {
        QSettings settings(file, QSettings::IniFormat);
        EXPECT_EQ(app::rememberedLanguage(settings), std::nullopt);
        app::rememberLanguage(settings, Language::English);
    }
    const QSettings again(file, QSettings::IniFormat);
    EXPECT_EQ(app::rememberedLanguage(again), Language::English);
}

// A module at the set-up dialog's defaults, found with 确定, its status read.
void connectModule(ConsoleFixture& f, sim::ModuleState initial = {}) {
    initial.speedCode = 3;  // 1200 bit/s, the set-up dialog's default
    f.attachModule(initial);
    f.start();
    ASSERT_TRUE(f.toolkit.click("canshuset", "Command1"));
    f.clock.advance(10s);
    ASSERT_FALSE(f.setupShown());
}

TEST(LanguageMenuTest, ChoosingTheOtherLanguageRemembersItAndSaysWhenItApplies) {
    ConsoleFixture f;
    std::vector<Language> remembered;
    f.console.offerLanguages(Language::Chinese, [&remembered](Language chosen) {
        remembered.push_back(chosen);
        return QString();
    });
    connectModule(f);
    f.toolkit.clearMessages();
    const auto* chinese = f.toolkit.action("languageChinese");
    const auto* english = f.toolkit.action("languageEnglish");
    EXPECT_TRUE(chinese->isChecked());
    EXPECT_FALSE(english->isChecked());

    // The language spoken now: nothing to remember, nothing to say.
    ASSERT_TRUE(f.toolkit.trigger("languageChinese"));
    EXPECT_TRUE(remembered.empty());
    EXPECT_TRUE(f.toolkit.messages().empty());

    ASSERT_TRUE(f.toolkit.trigger("languageEnglish"));
    EXPECT_THAT(remembered, ::testing::ElementsAre(Language::English));
    ASSERT_EQ(f.toolkit.messages().size(), 1u);
    EXPECT_THAT(f.toolkit.messages()[0].text.toStdString(),
                ::testing::HasSubstr("The console will speak English when it is started again"));
    EXPECT_FALSE(chinese->isChecked());
    EXPECT_TRUE(english->isChecked());
    // The menu reads the same in both languages, so that anyone finds the way back.
    EXPECT_EQ(f.toolkit.menu("languageMenu")->title(), QStringLiteral("Language / 语言"));
}

// Every text it translates comes back between markers; no catalogue behind it.
class PseudoTranslator final : public QTranslator {
public:
    QString translate(const char* /*context*/, const char* source, const char* /*disambiguation*/,
                      int /*n*/) const override {
        if (source == nullptr || *source == '\0') {
            return {};
        }
        return QStringLiteral("⟦") + QString::fromUtf8(source) + QStringLiteral("⟧");
    }
    bool isEmpty() const override { return false; }
};

// The reason text is not a translated text, or empty when it is: Chinese outside the markers,
// or words in a text with no marker at all (hex data, numbers, settings like "9600,n,8,1" and
// the port list's "1  ttyUSB0" are data, not words).
QString untranslatedPart(const QString& text) {
    static const QRegularExpression marked(QStringLiteral("⟦[^⟦⟧]*⟧"));
    static const QRegularExpression chinese(
        QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    static const QRegularExpression data(
        QStringLiteral("^(([0-9A-F]{2}:)*[0-9A-F]{0,2}|([0-9A-F]{2} )*[0-9A-F]{2}|\\d+  \\S+)$"));
    QString rest = text;
    for (QString before; before != rest;) {
        before = rest;
        rest.replace(marked, QStringLiteral("_"));
    }
    if (rest.contains(chinese)) {
        return QStringLiteral("Chinese outside the translation");
    }
    if (rest == text && rest.contains(word) && !data.match(rest.trimmed()).hasMatch()) {
        return QStringLiteral("words that never went through the translation");
    }
    return {};
}

// What kcon-cli makes of the window's translation: the link monitor's rows keep their source
// words (scripts read them), everything else is translated.
class RowDecliningTranslator final : public QTranslator {
public:
    explicit RowDecliningTranslator(const QTranslator& inner) : m_inner(inner) {}
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        if (qstrcmp(context, core::monitor_texts::kRowContext) == 0) {
            return {};
        }
        return m_inner.translate(context, source, disambiguation, n);
    }
    bool isEmpty() const override { return false; }

private:
    const QTranslator& m_inner;
};

// A passive module seen through the link monitor: its status chain, a frequency set with the
// status chain after it, a standard data block in a write frame, the two passive requests and
// their answers, and a long read of plain data.
void runWithMonitor(ConsoleFixture& f) {
    sim::ModuleState module;
    module.mode = sim::Mode::Passive;
    module.workForm = sim::WorkForm::PowerSaving;
    connectModule(f, module);
    ASSERT_TRUE(f.toolkit.trigger("linkMonitor"));
    ASSERT_TRUE(f.toolkit.trigger("cssetfreq"));
    f.toolkit.textBox("Form2", "Text1")->setText(QStringLiteral("434000"));
    f.toolkit.textBox("Form2", "Text2")->setText(QStringLiteral("433000"));
    ASSERT_TRUE(f.toolkit.pressEnter("Form2"));
    f.clock.advance(5s);
    ASSERT_TRUE(f.toolkit.click("main", "Command14"));
    f.clock.advance(3s);
    // The passive answers are parsed while the parser waits for a reply, as in a status pass.
    for (const char* button : {"Command1", "Command12"}) {
        f.state().reply_flag = true;
        ASSERT_TRUE(f.toolkit.click("main", button)) << button;
        f.clock.advance(3s);
    }
    // More than a cell of the window shows.
    f.port.inject(QByteArray("AB") + QByteArray(62, '\x01'));
    f.clock.advance(1s);
    f.console.monitorWindow().monitor().flush();
}

// Each row as kcon-cli prints it, with its kind.
std::vector<QString> rowTexts(ConsoleFixture& f) {
    std::vector<QString> texts;
    for (const core::MonitorRow& row : f.console.monitorWindow().monitor().rows()) {
        texts.push_back(core::rowText(row) + QLatin1Char(' ') + core::kindText(row.kind));
    }
    return texts;
}

class TranslatedRunTest : public ::testing::Test {
private:
    int m_argc = 1;
    char m_name[16] = "translation";
    char* m_argv[1] = {m_name};
    QCoreApplication m_application{m_argc, m_argv};
};

// The monitor's rows speak the window's language, every word of them; with their context
// declined (kcon-cli) they are the same in every language, while the window is still translated.
TEST_F(TranslatedRunTest, MonitorRowsHaveAContextOfTheirOwn) {
    std::vector<QString> untranslated;
    {
        ConsoleFixture f;
        runWithMonitor(f);
        untranslated = rowTexts(f);
    }
    ASSERT_GT(untranslated.size(), 30u);
    const std::vector<std::string> expectedSomewhere = {
        "设置频率 发射 434.000 MHz 接收 433.000 MHz",
        "工作模式 被动模式",
        "工作形式 省电形式",
        "被动写帧 地址",
        "判断内存（被动请求",
        "被动应答 地址",
        "读数据（被动请求",
        "|AB...",
        "...| 数据 数据"};
    for (const std::string& text : expectedSomewhere) {
        EXPECT_TRUE(std::any_of(
            untranslated.begin(), untranslated.end(),
            [&text](const QString& row) { return row.contains(QString::fromStdString(text)); }))
            << text;
    }

    PseudoTranslator pseudo;
    RowDecliningTranslator declining(pseudo);
    QCoreApplication::installTranslator(&declining);
    {
        ConsoleFixture f;
        runWithMonitor(f);
        EXPECT_EQ(rowTexts(f), untranslated);
        EXPECT_EQ(f.toolkit.window("monitor")->caption(),
                  QStringLiteral("⟦") + core::monitor_texts::kCaption.source() + "⟧");
    }
    QCoreApplication::removeTranslator(&declining);

    QCoreApplication::installTranslator(&pseudo);
    {
        ConsoleFixture f;
        runWithMonitor(f);
        const auto& rows = f.console.monitorWindow().monitor().rows();
        ASSERT_EQ(rows.size(), untranslated.size());
        for (const core::MonitorRow& row : rows) {
            for (const QString& text :
                 {row.meaning, core::directionText(row.direction), core::kindText(row.kind)}) {
                EXPECT_TRUE(text.startsWith(QStringLiteral("⟦")) &&
                            untranslatedPart(text).isEmpty())
                    << text.toStdString();
            }
        }
    }
    QCoreApplication::removeTranslator(&pseudo);
}

class PseudoTranslationTest : public ::testing::Test {
protected:
    PseudoTranslationTest() { QCoreApplication::installTranslator(&m_translator); }
    ~PseudoTranslationTest() override { QCoreApplication::removeTranslator(&m_translator); }

    // Every window's texts and every message, prompt and file picker so far.
    void expectEveryTextTranslated(const headless::HeadlessToolkit& toolkit, const char* when) {
        std::vector<std::pair<std::string, QString>> texts;
        for (const headless::HeadlessWindow* window : toolkit.windows()) {
            for (const QString& text : window->allTexts()) {
                texts.emplace_back(window->name(), text);
            }
        }
        for (const auto& message : toolkit.messages()) {
            texts.emplace_back("message box", message.text);
            texts.emplace_back("message box title", message.title);
        }
        for (const auto& prompt : toolkit.prompts()) {
            texts.emplace_back("prompt", prompt.prompt);
            texts.emplace_back("prompt title", prompt.title);
        }
        for (const auto& pick : toolkit.filePicks()) {
            texts.emplace_back("file picker", pick.title);
        }
        addMonitorRows(toolkit, texts);
        int checked = 0;
        for (const auto& [where, text] : texts) {
            const QString reason = untranslatedPart(text);
            EXPECT_TRUE(reason.isEmpty()) << when << ", " << where << ": \"" << text.toStdString()
                                          << "\": " << reason.toStdString();
            checked += text.isEmpty() ? 0 : 1;
        }
        EXPECT_GT(checked, 0) << when;
    }

private:
    // The link monitor's table, which its window's texts do not hold: the headers, each row's
    // tip and cells, all but the line's bytes as characters (data, whatever the language).
    static void addMonitorRows(const headless::HeadlessToolkit& toolkit,
                               std::vector<std::pair<std::string, QString>>& texts) {
        constexpr int kCharactersColumn = 6;
        const headless::HeadlessTable* table = toolkit.table("monitor", "Table1");
        if (table == nullptr) {
            return;
        }
        for (const QString& header : table->headers()) {
            texts.emplace_back("monitor column", header);
        }
        for (int row = 0; row < table->rowCount(); ++row) {
            texts.emplace_back("monitor row tip", table->rowTip(row));
            for (int column = 0; column < int(table->headers().size()); ++column) {
                if (column != kCharactersColumn) {
                    texts.emplace_back("monitor row", table->cellText(row, column));
                }
            }
        }
    }

    int m_argc = 1;
    char m_name[16] = "translation";
    char* m_argv[1] = {m_name};
    QCoreApplication m_application{m_argc, m_argv};
    PseudoTranslator m_translator;
};

TEST_F(PseudoTranslationTest, EveryWindowMenuAndMessageSpeaksThroughTheTranslation) {
    ConsoleFixture f;
    f.console.offerLanguages(Language::Chinese, [](Language) { return QString(); });
    f.console.showDemoNotice(
        {core::main_texts::kDemoContactMode, core::main_texts::kDemoContactSimulator.arg(1),
         core::main_texts::kDemoContactSettings.arg(9600).arg(core::texts::kChoiceNone)});
    connectModule(f);
    expectEveryTextTranslated(f.toolkit, "the set-up dialog and the status chain");

    // Every menu item, each window it opens read and then closed as by its cancel; the link
    // monitor, opened first, stays open and shows the rows of everything after it.
    const char* const items[] = {
        "linkMonitor",      "createUserData",    "modifyUserData",   "showUserData",
        "showStandardData", "cssetfreq",         "moudle_sett",      "moudle_set_comm",
        "stand_xinshi",     "indle_xinshi",      "idle_main",        "idle_cong",
        "set_baud",         "length48",          "productsetchange", "productsetchange",
        "fr1(1)",           "parityOdd",         "parityNone",       "helpver",
        "languageEnglish",  "receiveStatistics", "receiveLog",
    };
    for (const char* item : items) {
        f.toolkit.answerNextFilePick(std::nullopt);
        ASSERT_TRUE(f.toolkit.trigger(item)) << item;
        f.clock.advance(3s);
        expectEveryTextTranslated(f.toolkit, item);
        f.toolkit.cancelModalWindows();
        f.clock.advance(3s);
    }

    // The continuous send: its settings, its progress and its report.
    ASSERT_TRUE(f.toolkit.click("main", "Command13"));
    f.clock.advance(1s);
    ASSERT_TRUE(f.toolkit.click("dataset", "Command1"));
    f.clock.advance(5s);
    expectEveryTextTranslated(f.toolkit, "the continuous send");
    ASSERT_TRUE(f.toolkit.click("dataset", "Command3"));
    f.clock.advance(3s);
    expectEveryTextTranslated(f.toolkit, "the link report");

    // The lost port: its message and the set-up dialog again.
    f.port.failPort(QStringLiteral("unplugged"));
    f.clock.advance(3s);
    expectEveryTextTranslated(f.toolkit, "after the port was lost");
}

// A passive module: the link monitor's rows of its status chain, a set, a data block, the
// passive requests and their answers; then the passive-address dialog its mode offers.
TEST_F(PseudoTranslationTest, LinkMonitorRowsAndThePassiveAddressDialog) {
    ConsoleFixture f;
    runWithMonitor(f);
    f.clock.advance(200ms);
    ASSERT_GT(f.toolkit.table("monitor", "Table1")->rowCount(), 30);
    expectEveryTextTranslated(f.toolkit, "the link monitor");

    ASSERT_TRUE(f.toolkit.trigger("shenfen"));
    f.clock.advance(1s);
    ASSERT_TRUE(f.toolkit.window("addressme")->isShown());
    expectEveryTextTranslated(f.toolkit, "the passive-address dialog");
}

// The module profiles: the saved notice, the apply dialog with a differing field and another
// version, and the box after 确定.
TEST_F(PseudoTranslationTest, TheProfileDialogAndItsBox) {
    ConsoleFixture f;
    connectModule(f);
    const QString path = f.dataDir.filePath(QStringLiteral("golden.json"));
    f.toolkit.answerNextFilePick(path);
    ASSERT_TRUE(f.toolkit.trigger("saveProfile"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray text = file.readAll();
    text.replace("433925", "433950");
    ASSERT_TRUE(file.resize(0) && file.write(text) == text.size());
    file.close();
    f.toolkit.answerNextFilePick(path);
    ASSERT_TRUE(f.toolkit.trigger("applyProfile"));
    ASSERT_TRUE(f.toolkit.window("profileApply")->isShown());
    expectEveryTextTranslated(f.toolkit, "the profile dialog");
    ASSERT_TRUE(f.toolkit.click("profileApply", "Command1"));
    f.clock.advance(10s);
    ASSERT_FALSE(f.toolkit.messages().empty());
    EXPECT_EQ(f.toolkit.messages().back().title, config::profile_texts::kResultTitle.toString());
    expectEveryTextTranslated(f.toolkit, "the profile's box");
}

}  // namespace
}  // namespace kcon::testing
