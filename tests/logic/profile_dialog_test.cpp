// The window's "按配置文件设置……" on the headless backend: the dialog lists the module beside the
// profile, 取消 writes nothing, 确定 writes what kcon-cli's console writes for the same profile
// and says in one box how it went.

#include "config/profile_dialog.h"
#include "config/profile_texts.h"
#include "core/texts.h"
#include "tests/logic/apply_bench.h"

#include <gmock/gmock.h>

namespace kcon::testing {
namespace {

namespace pt = config::profile_texts;
using config::ModuleProfile;

// Both the Window fixture and the ApplyBench that stands in for kcon-cli start from this module,
// so their frames can be compared byte for byte. Its address bytes "12" are what the dialog later
// shows as 18 (hex 12).
sim::ModuleState passiveSlave() {
    sim::ModuleState module;
    module.mode = sim::Mode::Passive;
    module.address = QByteArrayLiteral("12");
    module.workForm = sim::WorkForm::PowerSaving;
    module.station = sim::Station::Slave;
    return module;
}

// Picks 9600 in the canshuset dialog, clicks Command1, then lets 5 s of virtual time pass before
// clearing the messages. Later checks of toolkit.messages() therefore see only the boxes raised
// after construction.
struct Window : ConsoleFixture {
    explicit Window(sim::ModuleState module = passiveSlave()) {
        attachModule(module);
        start();
        EXPECT_TRUE(toolkit.pick("canshuset", "Combo2", QStringLiteral("9600")));
        EXPECT_TRUE(toolkit.click("canshuset", "Command1"));
        clock.advance(5s);
        toolkit.clearMessages();
    }

    // Builds a profile from the status values that the main window, console state and link show
    // now. Tests edit a copy of it, so only the fields they change differ from the module.
    ModuleProfile own() {
        return config::profileFromStatus(
            core::statusValues(console.mainWindow(), console.state(), console.link()), {});
    }

    // Opens the dialog on `profile`, saved to a file first.
    void open(const ModuleProfile& profile) {
        // The profile is saved to a file in dataDir and given as the answer to the next file pick.
        // Triggering applyProfile then opens exactly this file with no picker shown, and a failed
        // save or a dialog that did not open stops the test.
        const QString path = dataDir.filePath(QStringLiteral("line.json"));
        ASSERT_EQ(config::saveProfile(path, profile), QString());
        toolkit.answerNextFilePick(path);
        ASSERT_TRUE(toolkit.trigger("applyProfile"));
        const auto* dialog = toolkit.window("profileApply");
        ASSERT_TRUE(dialog != nullptr && dialog->isShown());
        // Counts the port writes made so far. framesSince() then holds only what 取消 or 确定 sends,
        // not the frames from the fixture's setup.
        writesBefore = port.writes().size();
    }
    // Reads the dialog label named "<field>.<part>", e.g. "tx_frequency.module" or "station.mark".
    QString cell(const char* field, const char* part) {
        return toolkit.label("profileApply", std::string(field) + "." + part)->text();
    }
    bool shown(const char* label) { return toolkit.label("profileApply", label)->isVisible(); }

    // 确定, then time until the one box comes.
    std::optional<headless::MessageBoxRecord> confirm() {
        EXPECT_TRUE(toolkit.click("profileApply", "Command1"));
        // Polls up to 600 times, 100 ms apart, so up to 60 s of virtual time, for a box titled
        // kResultTitle. Boxes with other titles are passed over, and std::nullopt means no result
        // box came.
        for (int i = 0; i < 600; ++i) {
            for (const auto& box : toolkit.messages()) {
                if (box.title == pt::kResultTitle.toString()) {
                    return box;
                }
            }
            clock.advance(100ms);
        }
        return std::nullopt;
    }
    // Copies the bytes of every write from writesBefore onward, in the order they were written.
    std::vector<QByteArray> framesSince() const {
        std::vector<QByteArray> frames;
        for (std::size_t i = writesBefore; i < port.writes().size(); ++i) {
            frames.push_back(port.writes()[i].bytes);
        }
        return frames;
    }

    std::size_t writesBefore = 0;
};

TEST(ProfileDialog, ListsTheModuleBesideTheProfileAndCancelWritesNothing) {
    Window w;
    ModuleProfile profile = w.own();
    profile.txKhz = 433950;
    // Without rxKhz the profile leaves the receive frequency alone, shown as （不改） with an empty
    // mark.
    profile.rxKhz.reset();
    profile.station = core::Station::Master;
    w.open(profile);

    const auto& pick = w.toolkit.filePicks().back();
    EXPECT_TRUE(pick.opening);
    EXPECT_EQ(pick.type->suffix, QStringLiteral("json"));
    EXPECT_EQ(w.toolkit.window("profileApply")->caption(), QStringLiteral("按配置文件设置"));

    EXPECT_EQ(w.cell("tx_frequency", "module"), QStringLiteral("433925 kHz"));
    EXPECT_EQ(w.cell("tx_frequency", "profile"), QStringLiteral("433950 kHz"));
    EXPECT_EQ(w.cell("tx_frequency", "mark"), pt::kWillWrite.toString());
    EXPECT_EQ(w.cell("rx_frequency", "profile"), QStringLiteral("（不改）"));
    EXPECT_EQ(w.cell("rx_frequency", "mark"), QString());
    EXPECT_EQ(w.cell("mode", "module"), QStringLiteral("被动模式"));
    EXPECT_EQ(w.cell("mode", "mark"), QString());
    EXPECT_EQ(w.cell("address", "module"), QStringLiteral("18（十六进制 12）"));
    EXPECT_EQ(w.cell("station", "module"), QStringLiteral("从站"));
    EXPECT_EQ(w.cell("station", "profile"), QStringLiteral("主站"));
    EXPECT_EQ(w.cell("station", "mark"), pt::kWillWrite.toString());
    EXPECT_FALSE(w.shown("Label3"));  // the versions agree
    EXPECT_FALSE(w.shown("Label4"));  // something differs

    // Command2 is 取消: the window hides, and after 10 s of virtual time neither a frame nor a
    // message box has come.
    ASSERT_TRUE(w.toolkit.click("profileApply", "Command2"));
    EXPECT_FALSE(w.toolkit.window("profileApply")->isShown());
    w.clock.advance(10s);
    EXPECT_TRUE(w.framesSince().empty());
    EXPECT_TRUE(w.toolkit.messages().empty());
}

TEST(ProfileDialog, OkWritesWhatKconCliWritesAndSaysWhatWasVerified) {
    const auto change = [](ModuleProfile& profile) {
        profile.txKhz = 433950;
        profile.address = 7;
        profile.station = core::Station::Master;
        profile.speed = 19200;
        profile.dataBits = core::DataBits::Nine;
    };
    ApplyBench cli(passiveSlave());
    ModuleProfile profile = cli.own();
    change(profile);
    // The kcon-cli path must reach Verified with this profile; its frames are then the expected
    // bytes for the window's 确定.
    ASSERT_EQ(cli.apply(profile).outcome, config::ApplyResult::Outcome::Verified);

    Window w;
    w.open(profile);
    const auto box = w.confirm();
    ASSERT_TRUE(box);
    EXPECT_EQ(w.framesSince(), cli.framesSince());
    EXPECT_EQ(box->icon, ui::MessageIcon::Information);
    // The box's lines are joined by \r: first the outcome, then the fields written, then every
    // field that a re-read found matching.
    EXPECT_EQ(box->text,
              QStringLiteral("模块已按配置文件设置，重读核对无误。\r"
                             "写入：发射频率、被动地址、主从站点、串口速率、数据位数\r"
                             "核对无误：工作模式、被动地址、发射频率、接收频率、数据位数、"
                             "串口速率、工作形式、主从站点"));
    // The panel shows the module in its new frame format, and the console goes on.
    EXPECT_EQ(w.mainText("Label100"), QStringLiteral("九位方式"));
    // A finished apply leaves the console running rather than quitting.
    EXPECT_FALSE(w.toolkit.isQuitting());
}

TEST(ProfileDialog, ASetTheModuleIgnoresIsNamedInTheBox) {
    Window w;
    // The module no longer takes frequencies.
    w.port.setResponder([&w](const headless::FakeSerialPort::Write& write) {
        // Writes starting with these bytes reach neither the module model nor get a reply. Every
        // other write goes to the model under the write's own line settings, and any reply is
        // injected 20 ms later.
        if (write.bytes.startsWith(QByteArray::fromHex("D7FF01"))) {
            return;
        }
        w.module->setLineSettings(simSettings(write.settings));
        const QByteArray reply = w.module->feed(write.bytes);
        if (!reply.isEmpty()) {
            w.port.injectAt(20ms, reply);
        }
    });
    ModuleProfile profile = w.own();
    profile.txKhz = 433950;
    w.open(profile);
    const auto box = w.confirm();
    ASSERT_TRUE(box);
    // With the transmit frequency not taken, the box is a Warning naming the field with both
    // values, while still listing it as written.
    EXPECT_EQ(box->icon, ui::MessageIcon::Warning);
    EXPECT_THAT(
        box->text.toStdString(),
        ::testing::HasSubstr("没有设置上：发射频率（模块 433925 kHz，配置文件 433950 kHz）"));
    EXPECT_THAT(box->text.toStdString(), ::testing::HasSubstr("写入：发射频率"));
}

TEST(ProfileDialog, AnotherVersionIsShownAndOkWritesNothing) {
    Window w;
    ModuleProfile profile = w.own();
    // The module reports K47-V2.10-A. The mode also changes and the address is dropped, so only
    // the version difference can explain why nothing is written below.
    profile.version = QStringLiteral("K47-V2.11-A");
    profile.mode = core::ModuleMode::Active;
    profile.address.reset();
    w.open(profile);
    // Label3 carries kVersionLine filled with the module's version first and the profile's second.
    EXPECT_TRUE(w.shown("Label3"));
    EXPECT_EQ(w.toolkit.label("profileApply", "Label3")->text(),
              pt::kVersionLine.arg(QStringLiteral("K47-V2.10-A"), QStringLiteral("K47-V2.11-A")));
    const auto box = w.confirm();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->icon, ui::MessageIcon::Warning);
    EXPECT_THAT(box->text.toStdString(), ::testing::HasSubstr("K47-V2.11-A"));
    EXPECT_TRUE(w.framesSince().empty());
}

TEST(ProfileDialog, AModuleThatMatchesSaysSoAndOkWritesNothing) {
    Window w;
    // The profile is the module's own, so no field differs: Label4 is shown, and 确定 writes no
    // frame and reports 写入：无 in an Information box.
    w.open(w.own());
    EXPECT_TRUE(w.shown("Label4"));
    const auto box = w.confirm();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->icon, ui::MessageIcon::Information);
    EXPECT_THAT(box->text.toStdString(), ::testing::HasSubstr("写入：无"));
    EXPECT_TRUE(w.framesSince().empty());
}

}  // namespace
}  // namespace kcon::testing
