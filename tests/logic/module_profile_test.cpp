// The module profile file: what it holds, how it is written, and every file that is refused
// (named by file, field and reason) before the module is touched.

#include "config/module_profile.h"
#include "config/profile_texts.h"
#include "core/texts.h"
#include "core/work_files.h"
#include "tests/logic/console_fixture.h"

#include <QFile>

#include <gmock/gmock.h>

namespace kcon::testing {
namespace {

namespace pt = config::profile_texts;
using config::ModuleProfile;
using config::ProfileError;

// Checks the module profile file end to end: the window saves the connected module's settings as
// JSON that matches the example kept in the README and the manual page, the parser reads it back
// to an equal profile, and only the settings the module has are written. Hand-written files need
// only what they set. Every refused file gives a `ProfileError` naming file, field and reason from
// `readProfile`, and the same text as a single warning from the window's apply action, with no
// dialog and no port write. `Connected` builds a console whose setup panel has already read a
// passive-mode, power-saving module; `readAll` and `writeFile` move bytes to and from files in its
// data directory.
QByteArray readAll(const QString& path) {
    QFile file(path);
    // An unopenable file reads as an empty array, so a missing file fails the later comparison
    // instead of stopping the test here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // QFile's WriteOnly truncates, so each refused case below fully replaces the previous case's
    // bytes in the same file.
    QFile file(path);
    // A failed fatal assertion here returns only from this helper; the calling test goes on with
    // whatever the file held.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A module in passive mode and the power-saving form, read into the window's panel.
struct Connected : ConsoleFixture {
    // The module is attached before `start()` so the console finds it. Picking 9600 and pressing
    // Command1 on the setup dialog connects, and the 5 s advance lets the panel read every
    // setting. The address "12" held by the module is what appears as the example's 18. Messages
    // are cleared so each test counts only its own.
    Connected() {
        sim::ModuleState module;
        module.mode = sim::Mode::Passive;
        module.address = QByteArrayLiteral("12");
        module.workForm = sim::WorkForm::PowerSaving;
        module.station = sim::Station::Slave;
        module.dataBits = sim::DataBits::Eight;
        attachModule(module);
        start();
        EXPECT_TRUE(toolkit.pick("canshuset", "Combo2", QStringLiteral("9600")));
        EXPECT_TRUE(toolkit.click("canshuset", "Command1"));
        clock.advance(5s);
        toolkit.clearMessages();
    }
    // Files live in the fixture's data directory, so each test writes into a fresh place.
    QString path(const char* name) const { return dataDir.filePath(QLatin1String(name)); }
};

// The example of the manual and the README, as the window saves it.
const char* const kExample = R"({
    "format": "kcon-profile",
    "format_version": 1,
    "version": "K47-V2.10-A",
    "saved_at": "2026-03-14T09:26:53.589+01:00",
    "device": "/dev/ttyUSB0",
    "settings": {
        "mode": "passive",
        "address": 18,
        "tx_frequency": 433925,
        "rx_frequency": 433875,
        "data_bits": 8,
        "speed": 9600,
        "work_form": "power-saving",
        "station": "slave"
    }
}
)";

TEST(ModuleProfileFile, SavesWhatStatusPrintsAndReadsItBack) {
    Connected c;
    // The next file dialog answers with this path, so the save goes there without user input.
    c.toolkit.answerNextFilePick(c.path("golden.json"));
    ASSERT_TRUE(c.toolkit.trigger("saveProfile"));
    const auto& pick = c.toolkit.filePicks().back();
    // `opening` false means a save dialog, not an open dialog, was shown.
    EXPECT_FALSE(pick.opening);
    EXPECT_EQ(pick.type, (ui::FileType{QStringLiteral("模块配置文件"), QStringLiteral("json")}));
    EXPECT_EQ(pick.suggestedName, QStringLiteral("module-profile.json"));

    // The same text as the example but for the moment and the device it was saved through.
    QByteArray saved = readAll(c.path("golden.json"));
    // The file is parsed first only to learn its own time and device, which differ from run to
    // run.
    const auto read = config::parseProfile(saved, QStringLiteral("golden.json"));
    ASSERT_TRUE(std::holds_alternative<ModuleProfile>(read));
    const ModuleProfile& profile = std::get<ModuleProfile>(read);
    // Both must be present, or the replacements below would dereference an empty optional.
    ASSERT_TRUE(profile.savedAt && profile.device);
    // Only these two values are swapped for the example's, so every other byte, including layout
    // and key order, must equal the example exactly.
    saved.replace(profile.savedAt->toUtf8(), "2026-03-14T09:26:53.589+01:00");
    saved.replace(profile.device->toUtf8(), "/dev/ttyUSB0");
    EXPECT_EQ(QString::fromUtf8(saved), QString::fromUtf8(kExample));
    // Writing the parsed profile again gives the saved file byte for byte, so reading and writing
    // round-trip without loss.
    EXPECT_EQ(config::profileJson(profile), readAll(c.path("golden.json")));
}

// The README shows the example as the window saves it, and so does the manual page.
TEST(ModuleProfileFile, TheDocumentedExampleIsWhatTheWindowSaves) {
    // KCON_SOURCE_DIR points at the source tree, so the documents are checked as they are kept,
    // not as installed.
    QFile readme(QStringLiteral(KCON_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // Takes the text after the first "```json" fence up to the next "```", so the README's first
    // JSON block must be the example.
    const QString block =
        text.section(QStringLiteral("```json\n"), 1).section(QStringLiteral("```"), 0, 0);
    EXPECT_EQ(block, QString::fromUtf8(kExample));

    QFile page(QStringLiteral(KCON_SOURCE_DIR "/packaging/man/kcon-cli.1"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // The example is the first `.RS` … `.RE` block after the PROFILE FILES heading of the manual
    // page.
    QString example = QString::fromUtf8(page.readAll())
                          .section(QStringLiteral(".SH PROFILE FILES"), 1)
                          .section(QStringLiteral(".RS\n"), 1)
                          .section(QStringLiteral(".RE\n"), 0, 0);
    // The manual page writes hyphens as the roff escape "\-", which is turned back into "-" before
    // comparing.
    example.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    EXPECT_EQ(example, QString::fromUtf8(kExample));
}

TEST(ModuleProfileFile, AModuleInActiveModeAndTheNormalFormSavesNoAddressOrStation) {
    ConsoleFixture c;
    c.attachModule();
    c.start();
    ASSERT_TRUE(c.toolkit.pick("canshuset", "Combo2", QStringLiteral("9600")));
    ASSERT_TRUE(c.toolkit.click("canshuset", "Command1"));
    c.clock.advance(5s);
    // With the module attached at its defaults, the status yields active mode and the normal form,
    // and `fields()` lists only the settings present, in a fixed order, with no address or
    // station.
    const ModuleProfile profile = config::profileFromStatus(
        core::statusValues(c.console.mainWindow(), c.console.state(), c.console.link()), {});
    using F = config::ProfileField;
    EXPECT_EQ(profile.fields(), (std::vector{F::Mode, F::TxFrequency, F::RxFrequency, F::DataBits,
                                             F::Speed, F::WorkForm}));
}

TEST(ModuleProfileFile, SavingAModuleNotWhollyReadSaysWhatIsMissing) {
    Connected c;
    // A set the module no longer hears: the re-read leaves the panel at "****".
    c.port.setResponder({});
    ASSERT_TRUE(c.toolkit.trigger("stand_xinshi"));
    c.clock.advance(5s);
    ASSERT_TRUE(c.toolkit.trigger("saveProfile"));
    // Saving an incomplete status gives exactly one message naming the missing "mode" setting, and
    // no file dialog is opened.
    ASSERT_EQ(c.toolkit.messages().size(), 1U);
    EXPECT_THAT(c.toolkit.messages().back().text.toStdString(), ::testing::HasSubstr("mode"));
    EXPECT_TRUE(c.toolkit.filePicks().empty());
}

TEST(ModuleProfileFile, AHandWrittenProfileNeedsOnlyWhatItSets) {
    // Only the three header keys are required; every setting left out keeps the default of a plain
    // `ModuleProfile`.
    const auto read = config::parseProfile(
        R"({"format": "kcon-profile", "format_version": 1,
            "settings": {"tx_frequency": 229100, "rx_frequency": 229125.0}})",
        QStringLiteral("line7.json"));
    ASSERT_TRUE(std::holds_alternative<ModuleProfile>(read));
    ModuleProfile expected;
    expected.txKhz = 229100;
    // 229125.0 is accepted as the integer 229125 because its fraction is zero, while 1.5 for the
    // address is refused below.
    expected.rxKhz = 229125;
    EXPECT_EQ(std::get<ModuleProfile>(read), expected);
}

// Each refused file: the window names file, field and reason, opens no dialog and writes
// nothing; the reader gives the same field and reason to kcon-cli.
TEST(ModuleProfileFile, RefusedFilesAreNamedByFileFieldAndReasonAndNothingIsWritten) {
    // Wraps a settings object in a valid header, so the only fault in the file is the one setting
    // under test.
    const auto profile = [](const char* settings) {
        return QByteArray(R"({"format": "kcon-profile", "format_version": 1, "settings": )") +
               settings + "}";
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        QString field;
        QString reason;  // exactly; empty: only the start is checked below
        // Used when the reason carries a variable tail, such as the parser's own message or the
        // name of the unknown field.
        QString reasonStart;
    };
    // The separator the reader puts between allowed values, so the expected "one of" lists are
    // built the same way.
    const QString list = pt::kListSeparator;
    // The malformed case must stay first: its bytes are parsed again after the loop through
    // `cases[0]`. The "too large" case appends `kMaxFileBytes` spaces to a valid profile, so the
    // file exceeds the limit by the length of that profile; it carries no field, like the
    // malformed and non-object cases.
    const std::vector<Case> cases = {
        {"malformed",
         "{\n  \"format\": \"kcon-profile\",\n  \"settings\": {\n}",
         {},
         {},
         QStringLiteral("不是 JSON：")},
        {"not an object", "[1, 2]", {}, pt::kNotAnObject, {}},
        {"another kind of file",
         R"({"format": "kcon-monitor", "format_version": 1, "settings": {}})",
         QStringLiteral("format"),
         pt::kNotProfile,
         {}},
        {"no format",
         R"({"format_version": 1, "settings": {}})",
         QStringLiteral("format"),
         pt::kMissingField,
         {}},
        {"a later format version",
         R"({"format": "kcon-profile", "format_version": 2, "settings": {}})",
         QStringLiteral("format_version"),
         pt::kUnsupportedFormat.arg(2),
         {}},
        {"no settings",
         R"({"format": "kcon-profile", "format_version": 1})",
         QStringLiteral("settings"),
         pt::kMissingField,
         {}},
        {"an unknown field",
         R"({"format": "kcon-profile", "format_version": 1, "comment": "x", "settings": {}})",
         QStringLiteral("comment"),
         {},
         QStringLiteral("未知字段")},
        {"an unknown setting",
         profile(R"({"parity": "mark"})"),
         QStringLiteral("settings.parity"),
         {},
         QStringLiteral("未知字段")},
        {"off the 25 kHz grid",
         profile(R"({"tx_frequency": 433930})"),
         QStringLiteral("settings.tx_frequency"),
         pt::kFrequencyGrid.arg(433930),
         {}},
        {"more than six digits",
         profile(R"({"rx_frequency": 1000000})"),
         QStringLiteral("settings.rx_frequency"),
         pt::kFrequencyRange,
         {}},
        {"a frequency in quotes",
         profile(R"({"tx_frequency": "433925"})"),
         QStringLiteral("settings.tx_frequency"),
         pt::kNotInteger,
         {}},
        {"a fraction",
         profile(R"({"address": 1.5})"),
         QStringLiteral("settings.address"),
         pt::kNotInteger,
         {}},
        {"an address in active mode",
         profile(R"({"mode": "active", "address": 5})"),
         QStringLiteral("settings.address"),
         pt::kAddressInActiveMode,
         {}},
        {"an address beyond 255",
         profile(R"({"address": 256})"),
         QStringLiteral("settings.address"),
         pt::kAddressRange,
         {}},
        {"a station in the normal form",
         profile(R"({"work_form": "normal", "station": "slave"})"),
         QStringLiteral("settings.station"),
         pt::kStationInNormalForm,
         {}},
        {"a speed not in the list",
         profile(R"({"speed": 115200})"),
         QStringLiteral("settings.speed"),
         pt::kNotOneOf.arg(QStringList{"1200", "2400", "4800", "9600", "14400", "19200", "28800",
                                       "38400", "57600"}
                               .join(list)),
         {}},
        {"seven data bits",
         profile(R"({"data_bits": 7})"),
         QStringLiteral("settings.data_bits"),
         pt::kNotOneOf.arg(QStringLiteral("8") + list + QStringLiteral("9")),
         {}},
        {"a word in capitals",
         profile(R"({"mode": "Passive"})"),
         QStringLiteral("settings.mode"),
         pt::kNotOneOf.arg(QStringLiteral("\"active\"") + list + QStringLiteral("\"passive\"")),
         {}},
        {"null",
         profile(R"({"station": null})"),
         QStringLiteral("settings.station"),
         pt::kNull,
         {}},
        {"too large",
         profile("{}") + QByteArray(core::kMaxFileBytes, ' '),
         {},
         core::texts::kFileTooLarge.arg(core::kMaxFileBytes),
         {}},
    };
    Connected c;
    // Port writes made while connecting; each refused apply must leave this count unchanged.
    const std::size_t writes = c.port.writes().size();
    for (const Case& refused : cases) {
        SCOPED_TRACE(refused.name);
        const QString path = c.path("refused.json");
        writeFile(path, refused.bytes);
        const auto read = config::readProfile(path);
        ASSERT_TRUE(std::holds_alternative<ProfileError>(read));
        const ProfileError& error = std::get<ProfileError>(read);
        // The error names the path exactly as it was given to `readProfile`.
        EXPECT_EQ(error.file, path);
        EXPECT_EQ(error.field, refused.field);
        if (refused.reason.isEmpty()) {
            EXPECT_TRUE(error.reason.startsWith(refused.reasonStart)) << error.reason.toStdString();
        } else {
            EXPECT_EQ(error.reason, refused.reason);
        }
        EXPECT_THAT(error.message().toStdString(), ::testing::HasSubstr(path.toStdString()));

        // Cleared before each apply, so the single message expected below belongs to this case
        // alone.
        c.toolkit.clearMessages();
        c.toolkit.answerNextFilePick(path);
        ASSERT_TRUE(c.toolkit.trigger("applyProfile"));
        ASSERT_EQ(c.toolkit.messages().size(), 1U);
        EXPECT_EQ(c.toolkit.messages().back().text, error.message());
        EXPECT_EQ(c.toolkit.messages().back().icon, ui::MessageIcon::Warning);
        // No "profileApply" window is created, so nothing about the refused file reaches the
        // module through a dialog.
        EXPECT_EQ(c.toolkit.window("profileApply"), nullptr);
        // The clock runs on so that any delayed write would already be counted before the check.
        c.clock.advance(5s);
        EXPECT_EQ(c.port.writes().size(), writes);
    }
    // The malformed file's place, for the person at the editor.
    const auto malformed = config::parseProfile(cases[0].bytes, QStringLiteral("x.json"));
    EXPECT_THAT(std::get<ProfileError>(malformed).reason.toStdString(),
                ::testing::EndsWith("（第 4 行第 2 列）"));
    // A path with no file is refused with the missing-file text rather than as empty or malformed
    // JSON.
    const auto missing = config::readProfile(c.path("none.json"));
    EXPECT_EQ(std::get<ProfileError>(missing).reason, core::texts::kFileMissing.toString());
}

}  // namespace
}  // namespace kcon::testing
