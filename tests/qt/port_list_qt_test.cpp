// The set-up dialog's port list on the real Qt widgets: each item names its number, device and
// description, and the list follows a device plugged in while the dialog is open.

#include "app/console.h"
#include "core/texts.h"
#include "platform/qt/qt_serial_port.h"
#include "platform/qt/thread_sleeper.h"
#include "qt_wait.h"
#include "tests/qstring_printer.h"
#include "ui/headless/fake_port_enumeration.h"
#include "ui/qt/qt_toolkit.h"

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

namespace kcon::testing {
namespace {

using namespace std::chrono_literals;

// Builds the enumeration record of one USB serial adapter; only the device path and the serial
// number vary, so two adapters made by it share description, maker and ids and differ by path and
// serial alone.
platform::SerialDeviceInfo usbAdapter(const QString& device, const QString& serial) {
    platform::SerialDeviceInfo info;
    info.device = device;
    info.description = QStringLiteral("CP2102 USB to UART Bridge");
    info.manufacturer = QStringLiteral("Silicon Labs");
    info.serialNumber = serial;
    info.vendorId = 0x10c4;
    info.productId = 0xea60;
    return info;
}

// Collects the item texts in display order, so that a whole list compares in one EXPECT_EQ.
QStringList itemsOf(const QComboBox& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i) {
        items << list.itemText(i);
    }
    return items;
}

TEST(QtPortList, ItemsShowNumberDeviceAndDescriptionAndFollowAPluggedDevice) {
    headless::FakePortEnumeration enumeration;
    enumeration.plugIn(usbAdapter(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("B2")));
    platform::SerialDeviceInfo onBoard;
    onBoard.device = QStringLiteral("/dev/ttyS0");
    enumeration.plugIn(onBoard);

    QTemporaryDir dataDir;
    qtui::QtToolkit toolkit;
    platform::QtSerialPort port;
    platform::ThreadSleeper sleeper;
    // The fake enumeration is handed in as the console's port source, so the set-up dialog lists
    // the plugged-in records rather than the machine's ports.
    app::Console console(toolkit, port, sleeper, dataDir.path(), {&enumeration, {}});
    console.start();
    ASSERT_TRUE(waitFor([] { return shownTopLevel("canshuset") != nullptr; }, 2s));
    auto* list = shownTopLevel("canshuset")->findChild<QComboBox*>(QStringLiteral("Combo3"));
    ASSERT_NE(list, nullptr);

    // An item whose device the enumeration does not report ends with two spaces and this mark.
    const QString notFound = QStringLiteral("  ") + core::texts::kPortNotFoundMark;
    // Only the first three items are compared: ttyUSB0 with its description, ttyS0 bare because
    // onBoard has no description set, and number 3 on ttyS2, which nothing plugged in backs.
    EXPECT_EQ(itemsOf(*list).mid(0, 3),
              (QStringList{QStringLiteral("1  ttyUSB0  CP2102 USB to UART Bridge"),
                           QStringLiteral("2  ttyS0"), "3  ttyS2" + notFound}));
    // The first item starts out chosen, and the port hint stays hidden.
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_FALSE(
        shownTopLevel("canshuset")->findChild<QLabel*>(QStringLiteral("portHint"))->isVisible());

    // Another adapter that sorts first: the choice moves with its device to number 2.
    enumeration.plugIn(usbAdapter(QStringLiteral("/dev/ttyUSB1"), QStringLiteral("A1")));
    // No call refreshes the list here: it follows plugIn by itself, and ttyUSB1 heading the list
    // within 3 s shows that it did.
    ASSERT_TRUE(
        waitFor([&] { return list->count() > 0 && list->itemText(0).contains("ttyUSB1"); }, 3s));
    // The new adapter takes number 1, and the choice stays on ttyUSB0 at its new number instead of
    // keeping index 0.
    EXPECT_EQ(list->currentText(), QStringLiteral("2  ttyUSB0  CP2102 USB to UART Bridge"));
}

}  // namespace
}  // namespace kcon::testing
