// The set-up dialog's port numbers: the devices the machine lists, numbered in a stable order
// around the pinned ones, and the dialog that follows them while it is shown.

#include "console_fixture.h"

#include "core/main_window_texts.h"
#include "core/port_list.h"
#include "core/setup_dialog.h"
#include "core/texts.h"

#include <QDir>

#include <gmock/gmock.h>

#include <vector>

namespace kcon::testing {
namespace {

using headless::FakeSerialPort;
using platform::SerialDeviceInfo;
namespace texts = core::texts;
namespace main_texts = core::main_texts;

// Checks how serial devices become the set-up dialog's port numbers and what the dialog does with
// them. `numberPorts` puts pinned devices at their numbers, then USB adapters ordered by identity,
// then on-board ttyS ports in numeric order, and fills any number left with a ttyS port marked not
// found; `portMapOf` turns the choices back into the number-to-device map that opening uses. The
// `PortListDialog` fixture runs the whole console on a fake device enumeration, where `plugIn` and
// `pullOut` change both the listing and what the fake port can open. Those tests check that the
// list follows plugging only while the dialog is shown, that the choice stays on the same adapter
// as its number moves, and that losses name the device actually open.
SerialDeviceInfo adapter(const QString& device, const QString& description,
                         const QString& serial = {}, const QString& manufacturer = {}) {
    SerialDeviceInfo info;
    info.device = device;
    info.description = description;
    info.manufacturer = manufacturer;
    info.serialNumber = serial;
    // Every adapter gets the same vendor and product IDs, so adapters here differ only by
    // description, manufacturer, serial number and tty.
    info.vendorId = 0x10c4;
    info.productId = 0xea60;
    return info;
}

SerialDeviceInfo onBoard(const QString& device) {
    // Only a device path: an on-board item shows the tty name with no description.
    SerialDeviceInfo info;
    info.device = device;
    return info;
}

SerialDeviceInfo denied(SerialDeviceInfo info) {
    // An inaccessible device is still listed, with `kPortDeniedMark` after its description.
    info.accessible = false;
    return info;
}

// A module that answers at the set-up dialog's defaults.
sim::ModuleState moduleAtDialogDefaults() {
    sim::ModuleState state;
    state.speedCode = 3;  // 1200 bit/s
    return state;
}

platform::PortMap pins(std::initializer_list<std::pair<int, QString>> entries) {
    // A map pinning the given numbers to the given devices, as a user's pinned ports would.
    platform::PortMap map;
    for (const auto& [number, device] : entries) {
        map.setDevice(number, device);
    }
    return map;
}

QStringList itemTexts(const std::vector<core::PortChoice>& choices) {
    // The texts the combo box would show, one per choice in number order.
    QStringList items;
    for (const auto& choice : choices) {
        items << core::portItemText(choice);
    }
    return items;
}

const QString kCp = QStringLiteral("CP2102 USB to UART Bridge");
const QString kCh = QStringLiteral("USB Serial");
// Suffix of a number whose on-board device is not among those found.
const QString kNotFound = QStringLiteral("  ") + texts::kPortNotFoundMark;

struct NumberingCase {
    const char* name;
    platform::PortMap pinned;
    std::vector<SerialDeviceInfo> found;
    QStringList items;
};

TEST(PortNumbering, AdaptersFirstByIdentityThenOnBoardPortsAroundThePins) {
    // Worked example from the second case: Arduino's ttyACM0 comes before the two Silicon Labs
    // adapters, which are ordered by serial A1 then B2 whatever their ttys; ttyS2 precedes ttyS10
    // by number, not by text. Numbers 6 to 8 get fillers, where number n always names ttyS(n-1).
    // In the pinned case the pin at 10 extends the list past 8, with fillers for 5 to 9.
    const NumberingCase cases[] = {
        {"nothing found: today's numbers, none seen",
         {},
         {},
         {"1  ttyS0" + kNotFound, "2  ttyS1" + kNotFound, "3  ttyS2" + kNotFound,
          "4  ttyS3" + kNotFound, "5  ttyS4" + kNotFound, "6  ttyS5" + kNotFound,
          "7  ttyS6" + kNotFound, "8  ttyS7" + kNotFound}},
        {"adapters by maker, product and serial, whatever their tty; then ttyS in number order",
         {},
         {onBoard("/dev/ttyS10"), adapter("/dev/ttyUSB0", kCp, "B2", "Silicon Labs"),
          onBoard("/dev/ttyS2"), adapter("/dev/ttyACM0", "Modem", "", "Arduino"),
          adapter("/dev/ttyUSB1", kCp, "A1", "Silicon Labs")},
         {"1  ttyACM0  Modem", "2  ttyUSB1  " + kCp, "3  ttyUSB0  " + kCp, "4  ttyS2", "5  ttyS10",
          "6  ttyS5" + kNotFound, "7  ttyS6" + kNotFound, "8  ttyS7" + kNotFound}},
        {"two alike without serial numbers: told apart by their ttys",
         {},
         {adapter("/dev/ttyUSB10", kCh), adapter("/dev/ttyUSB2", kCh)},
         {"1  ttyUSB2  " + kCh, "2  ttyUSB10  " + kCh, "3  ttyS2" + kNotFound,
          "4  ttyS3" + kNotFound, "5  ttyS4" + kNotFound, "6  ttyS5" + kNotFound,
          "7  ttyS6" + kNotFound, "8  ttyS7" + kNotFound}},
        {"pins keep their numbers, a pinned device found once only; the rest fill around",
         pins({{1, "/dev/pts/4"}, {3, "/dev/ttyUSB0"}, {10, "/dev/ttyUSB7"}}),
         {adapter("/dev/ttyUSB0", kCp, "A1"), onBoard("/dev/ttyS0"),
          denied(adapter("/dev/ttyUSB1", kCh))},
         {"1  pts/4", "2  ttyUSB1  " + kCh + "  " + texts::kPortDeniedMark, "3  ttyUSB0  " + kCp,
          "4  ttyS0", "5  ttyS4" + kNotFound, "6  ttyS5" + kNotFound, "7  ttyS6" + kNotFound,
          "8  ttyS7" + kNotFound, "9  ttyS8" + kNotFound, "10  ttyUSB7"}},
        {"an on-board port listed under another number is not marked missing under its own",
         {},
         {onBoard("/dev/ttyS3")},
         {"1  ttyS3", "2  ttyS1" + kNotFound, "3  ttyS2" + kNotFound, "4  ttyS3",
          "5  ttyS4" + kNotFound, "6  ttyS5" + kNotFound, "7  ttyS6" + kNotFound,
          "8  ttyS7" + kNotFound}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 8 is the least number of entries; pins above it add more.
        const auto choices = core::numberPorts(c.pinned, c.found, 8);
        EXPECT_EQ(itemTexts(choices), c.items);
        // The device a number opens is the one its item names.
        const platform::PortMap map = core::portMapOf(choices);
        for (const auto& choice : choices) {
            EXPECT_EQ(map.deviceFor(choice.number), choice.device);
        }
    }
}

TEST(PortNumbering, AnAdapterKeepsItsNumberAndIdentityWhenReplugged) {
    // Adapter A1 sorts before B2, so it is number 1 both times, while its tty moves from ttyUSB1
    // to ttyUSB2.
    const auto before = core::numberPorts(
        {}, {adapter("/dev/ttyUSB0", kCp, "B2"), adapter("/dev/ttyUSB1", kCp, "A1")}, 8);
    // A1 comes back as ttyUSB2 after a re-plug; B2 is still there.
    const auto after = core::numberPorts(
        {}, {adapter("/dev/ttyUSB0", kCp, "B2"), adapter("/dev/ttyUSB2", kCp, "A1")}, 8);
    EXPECT_EQ(before[0].device, QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(after[0].device, QStringLiteral("/dev/ttyUSB2"));
    EXPECT_EQ(before[0].identity, after[0].identity);
    EXPECT_EQ(before[1].identity, after[1].identity);
    EXPECT_NE(before[0].identity, before[1].identity);
}

// The whole console with devices listed by a fake enumeration.
class PortListDialog : public ::testing::Test, public ConsoleFixture {
protected:
    // Only what is plugged in opens.
    PortListDialog() : ConsoleFixture(ListedPorts{}) {
        // Port number 1 with no device behind it cannot be opened, so only plugged-in devices
        // open.
        port.setPortAvailability(1, FakeSerialPort::Availability::Missing);
    }

    // Plugged in: listed, and the fake port opens it.
    void plugIn(const SerialDeviceInfo& device) {
        enumeration.plugIn(device);
        port.setDeviceAvailability(device.device, FakeSerialPort::Availability::Present);
    }
    void pullOut(const QString& device) {
        enumeration.pullOut(device);
        port.setDeviceAvailability(device, FakeSerialPort::Availability::Missing);
    }
    QString selectedItem() { return toolkit.comboBox("canshuset", "Combo3")->text(); }
    QStringList items() { return toolkit.comboBox("canshuset", "Combo3")->items(); }
    bool hintShown() { return toolkit.label("canshuset", "portHint")->isVisible(); }
    QString openedDevice() {
        // An empty string when nothing has been opened yet.
        return port.openAttempts().empty() ? QString() : port.openAttempts().back().device;
    }
};

TEST_F(PortListDialog, TheItemPickedIsTheDeviceOpened) {
    plugIn(onBoard("/dev/ttyS0"));
    plugIn(adapter("/dev/ttyUSB0", kCp, "A1"));
    attachModule(moduleAtDialogDefaults());
    start();
    // The adapter is number 1 though the on-board port was plugged in first, and with devices
    // found the not-found hint is hidden.
    EXPECT_EQ(items().mid(0, 2), (QStringList{"1  ttyUSB0  " + kCp, "2  ttyS0"}));
    EXPECT_FALSE(hintShown());

    ASSERT_TRUE(pickPort(2));
    ASSERT_TRUE(toolkit.click("canshuset", "Command1"));
    EXPECT_EQ(openedDevice(), QStringLiteral("/dev/ttyS0"));
    // The number picked, not the device, is kept as `portnum`, and the main window shows it as
    // COM2.
    EXPECT_EQ(state().portnum, QStringLiteral("2"));
    clock.advance(5s);
    EXPECT_EQ(mainText("Label12"), QStringLiteral("COM2"));
    EXPECT_EQ(mainText("contactPort"), main_texts::kContactPort.arg("/dev/ttyS0"));
    EXPECT_EQ(toolkit.label("main", "contactDirectory")->toolTip(),
              main_texts::kContactDataDirectory.arg(QDir(dataDir.path()).absolutePath()));
}

TEST_F(PortListDialog, ALossAfterTheNumbersMovedNamesTheDeviceThatWasOpen) {
    plugIn(onBoard("/dev/ttyS0"));
    start();
    ASSERT_TRUE(toolkit.click("canshuset", "Command3"));
    // Nineteen 500 ms steps with no module answering: the dialog stays up and the port stays open
    // on ttyS0.
    clock.advance(500ms * 19);  // nothing answers; the port stays open on ttyS0
    ASSERT_TRUE(setupShown());
    ASSERT_TRUE(port.isOpen());
    plugIn(adapter("/dev/ttyUSB0", kCp, "A1"));
    clock.advance(1s);
    // The new adapter takes number 1, pushing ttyS0 to number 2; the loss message must still name
    // ttyS0, the device that was open.
    ASSERT_EQ(items().front(), "1  ttyUSB0  " + kCp);

    port.failPort(QStringLiteral("unplugged"));
    clock.advance(10ms);
    ASSERT_FALSE(toolkit.messages().empty());
    EXPECT_EQ(toolkit.messages().back().text, texts::kPortLost.arg("/dev/ttyS0"));
}

TEST_F(PortListDialog, WhileShownTheListFollowsDevicesAndTheChoiceStaysOnItsDevice) {
    plugIn(adapter("/dev/ttyUSB0", kCp, "B2"));
    plugIn(onBoard("/dev/ttyS0"));
    start();
    ASSERT_TRUE(pickPort(1));
    EXPECT_EQ(selectedItem(), "1  ttyUSB0  " + kCp);

    // An adapter that sorts first moves the chosen one to number 2.
    plugIn(adapter("/dev/ttyUSB1", kCp, "A1"));
    clock.advance(1s);
    EXPECT_EQ(items().mid(0, 3),
              (QStringList{"1  ttyUSB1  " + kCp, "2  ttyUSB0  " + kCp, "3  ttyS0"}));
    EXPECT_EQ(selectedItem(), "2  ttyUSB0  " + kCp);

    // The chosen one leaves: the number stays chosen; it comes back: chosen again.
    pullOut("/dev/ttyUSB0");
    clock.advance(1s);
    EXPECT_EQ(selectedItem(), "2  ttyS0");
    plugIn(adapter("/dev/ttyUSB3", kCp, "B2"));
    clock.advance(1s);
    EXPECT_EQ(selectedItem(), "2  ttyUSB3  " + kCp);

    ASSERT_TRUE(toolkit.click("canshuset", "Command1"));
    EXPECT_EQ(openedDevice(), QStringLiteral("/dev/ttyUSB3"));
}

TEST_F(PortListDialog, TheDeviceIsListedOnlyWhileTheDialogIsShown) {
    plugIn(adapter("/dev/ttyUSB0", kCp, "A1"));
    attachModule(moduleAtDialogDefaults());
    start();
    ASSERT_TRUE(toolkit.click("canshuset", "Command1"));
    clock.advance(5s);
    ASSERT_FALSE(setupShown());
    // Once the dialog has closed, further time brings no new listings and the watch timer is
    // stopped.
    const int listings = enumeration.listings();
    clock.advance(10s);
    EXPECT_EQ(enumeration.listings(), listings);
    EXPECT_FALSE(toolkit.timer("canshuset.portWatch")->isActive());
}

TEST_F(PortListDialog, AfterALossTheSameAdapterIsChosenAgainWhenItReturns) {
    plugIn(adapter("/dev/ttyUSB0", kCh));
    plugIn(adapter("/dev/ttyUSB1", kCp, "A1"));
    attachModule(moduleAtDialogDefaults());
    start();
    // The two products differ, so the adapter with serial A1 is number 1 here.
    ASSERT_TRUE(pickPort(1));  // A1: adapters sort by product, then serial number
    ASSERT_EQ(selectedItem(), "1  ttyUSB1  " + kCp);
    ASSERT_TRUE(toolkit.click("canshuset", "Command1"));
    clock.advance(5s);
    ASSERT_EQ(mainText("Label27"), texts::kModuleWorking);
    EXPECT_EQ(mainText("contactPort"), main_texts::kContactPortDescribed.arg("/dev/ttyUSB1", kCp));

    // Unplugged: the loss is told, and the dialog lists what is left.
    pullOut("/dev/ttyUSB1");
    port.failPort(QStringLiteral("unplugged"));
    clock.advance(10ms);
    ASSERT_TRUE(setupShown());
    EXPECT_EQ(mainText("contactPort"), main_texts::kContactNoPort);
    EXPECT_EQ(items().front(), "1  ttyUSB0  " + kCh);

    // Plugged in again, it gets another tty; it is chosen again, and one 确定 reconnects.
    plugIn(adapter("/dev/ttyUSB2", kCp, "A1"));
    clock.advance(1s);
    EXPECT_EQ(selectedItem(), "1  ttyUSB2  " + kCp);
    ASSERT_TRUE(toolkit.click("canshuset", "Command1"));
    EXPECT_EQ(openedDevice(), QStringLiteral("/dev/ttyUSB2"));
    clock.advance(5s);
    EXPECT_EQ(mainText("Label27"), texts::kModuleWorking);
}

TEST_F(PortListDialog, NothingFoundIsSaidUnderTheListUntilADeviceAppears) {
    start();
    // With nothing listed, the hint is shown over eight fillers and the first filler is selected.
    EXPECT_TRUE(hintShown());
    EXPECT_EQ(toolkit.label("canshuset", "portHint")->text(), texts::kNoPortsFound);
    EXPECT_EQ(items().size(), 8);
    EXPECT_EQ(selectedItem(), "1  ttyS0" + kNotFound);

    // A number with nothing behind it still opens its on-board port: here it is missing, and
    // the prompt names it.
    toolkit.answerNextInput(QString());
    ASSERT_TRUE(toolkit.click("canshuset", "Command1"));
    ASSERT_EQ(toolkit.prompts().size(), 1u);
    EXPECT_EQ(toolkit.prompts()[0].prompt,
              texts::kPromptInvalidPort + texts::kMissingDevice.arg("/dev/ttyS0"));
}

TEST_F(PortListDialog, ADeviceAppearingHidesTheNothingFoundLine) {
    start();
    ASSERT_TRUE(hintShown());
    plugIn(adapter("/dev/ttyACM0", QStringLiteral("Modem")));
    clock.advance(1s);
    // The first device to appear hides the hint and becomes the selection at number 1.
    EXPECT_FALSE(hintShown());
    EXPECT_EQ(selectedItem(), QStringLiteral("1  ttyACM0  Modem"));
}

TEST(PortListPins, ThePinnedSimulatorIsNumberOneAndNamesItself) {
    platform::PortMap pinned;
    // Number 1 is pinned to a pseudo-terminal with its own description, so the adapter found is
    // numbered 2.
    pinned.setDevice(1, QStringLiteral("/dev/pts/7"), texts::kSimulatedModule);
    ConsoleFixture fixture{ConsoleFixture::ListedPorts{pinned}};
    fixture.enumeration.plugIn(adapter("/dev/ttyUSB0", kCp, "A1"));
    fixture.console.showDemoNotice({"demo", "simulated", "settings"});
    fixture.start();
    const auto* list = fixture.toolkit.comboBox("canshuset", "Combo3");
    EXPECT_EQ(list->text(), QStringLiteral("1  pts/7  ") + texts::kSimulatedModule);
    EXPECT_EQ(list->items().at(1), "2  ttyUSB0  " + kCp);
    EXPECT_FALSE(fixture.toolkit.label("canshuset", "portHint")->isVisible());
    ASSERT_TRUE(fixture.toolkit.click("canshuset", "Command1"));
    // Confirming opens the pinned device, not the adapter.
    EXPECT_EQ(fixture.port.openAttempts().back().device, QStringLiteral("/dev/pts/7"));
    // The demo's notice stays where the device in use would be named.
    EXPECT_EQ(fixture.mainText("contactPort"), QStringLiteral("demo"));
}

}  // namespace
}  // namespace kcon::testing
