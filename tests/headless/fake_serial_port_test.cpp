/*
 * Tests FakeSerialPort on a VirtualClock: how open results follow the configured availability, how
 * each write records its time, line states and settings, and how injected bytes reach the listener
 * only when the clock runs due events. Further tests cover bytes lost on close, the order of
 * closing and failure notices, replies scripted with delays, and refused configure calls. The
 * fixture wires in a Listener that drains the port on each notice, so its arrivals show how bytes
 * were grouped into deliveries.
 */
#include "ui/headless/fake_serial_port.h"
#include "ui/headless/virtual_clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <vector>

using namespace std::chrono_literals;
using kcon::headless::FakeSerialPort;
using kcon::headless::VirtualClock;
using kcon::platform::LineSettings;
using kcon::platform::OpenError;
using kcon::platform::Parity;
using ::testing::ElementsAre;

namespace {

using Change = FakeSerialPort::LineChange;

// Logs what the port reports, with the bytes waiting at that moment.
class Listener : public kcon::platform::SerialPortListener {
public:
    explicit Listener(FakeSerialPort& port) : m_port(port) {}
    // Reads inside the notice, so each entry holds what a single notification delivered; 100 bytes
    // exceeds anything these tests inject.
    void bytesArrived() override { arrivals.push_back(m_port.read(100)); }
    void portFailed(const QString& reason) override { failures.push_back(reason); }

    std::vector<QByteArray> arrivals;
    std::vector<QString> failures;

private:
    FakeSerialPort& m_port;
};

class FakeSerialPortTest : public ::testing::Test {
protected:
    // The members are built in declaration order, clock then port then listener, so both exist
    // before the listener is attached.
    FakeSerialPortTest() { port.setListener(&listener); }

    VirtualClock clock;
    FakeSerialPort port{clock};
    Listener listener{port};
    // Baud rate, parity, data bits, stop bits: 4800 bps, mark parity, 8 data bits, 1 stop bit.
    const LineSettings mark4800{4800, Parity::Mark, 8, 1};
};

TEST_F(FakeSerialPortTest, AvailabilityDecidesTheOpenResult) {
    using A = FakeSerialPort::Availability;
    port.setPortAvailability(2, A::Missing);
    port.setPortAvailability(3, A::InUse);
    port.setPortAvailability(4, A::Faulty);
    const struct {
        int port;
        OpenError result;
    } cases[] = {{2, OpenError::InvalidPort}, {3, OpenError::PortInUse},
                 {4, OpenError::Other},       {9, OpenError::InvalidPort},  // never configured
                 {1, OpenError::None},        {1, OpenError::PortInUse}};   // already open here
    // The cases run in order: the first open of port 1 succeeds and the second finds it in use.
    // That makes 6 attempts but only one successful open.
    for (const auto& c : cases) {
        EXPECT_EQ(port.open(c.port, mark4800), c.result) << "port " << c.port;
    }
    EXPECT_EQ(port.openPort(), 1);
    EXPECT_EQ(port.openCount(), 1);
    EXPECT_EQ(port.openAttempts().size(), 6u);
    EXPECT_EQ(port.deviceFor(3), "/dev/fake3");
}

TEST_F(FakeSerialPortTest, WritesRecordTimeLinesAndSettings) {
    // No line is raised before open, so the DTR history starts with the rise at 0 ms when the port
    // opens.
    port.setDtr(true);  // closed: no line to drive
    ASSERT_EQ(port.open(1, mark4800), OpenError::None);
    clock.advance(100ms);
    port.setDtr(false);
    // This write is recorded at 100 ms with DTR low and the mark4800 settings.
    port.write(QByteArray::fromHex("D7FE"));
    clock.advance(50ms);
    port.setDtr(true);
    ASSERT_TRUE(port.configure({9600, Parity::None, 8, 1}));
    // Recorded at 150 ms, with DTR high again and the 9600 settings from the configure call just
    // before.
    port.write(QByteArray::fromHex("D7FF02"));
    port.close();
    // A write after close goes only into writesWhileClosed, not into writes or allWrittenBytes.
    port.write(QByteArray::fromHex("00"));

    ASSERT_EQ(port.writes().size(), 2u);
    const auto& first = port.writes()[0];
    EXPECT_EQ(first.time, 100ms);
    EXPECT_FALSE(first.dtr);
    EXPECT_TRUE(first.rts);
    EXPECT_EQ(first.settings, mark4800);
    const auto& second = port.writes()[1];
    EXPECT_EQ(second.time, 150ms);
    EXPECT_TRUE(second.dtr);
    EXPECT_EQ(second.settings.baudRate, 9600);
    EXPECT_EQ(port.allWrittenBytes(), QByteArray::fromHex("D7FED7FF02"));
    EXPECT_EQ(port.writesWhileClosed(), 1);
    // Opening raises the line, closing drops it.
    EXPECT_THAT(port.dtrHistory(), ElementsAre(Change{0ms, true}, Change{100ms, false},
                                               Change{150ms, true}, Change{150ms, false}));
}

TEST_F(FakeSerialPortTest, InjectedBytesReachTheListenerOnlyThroughTheEventLoop) {
    ASSERT_EQ(port.open(1, mark4800), OpenError::None);
    port.inject("ab");
    port.inject("c");
    EXPECT_EQ(port.bytesWaiting(), 3);
    EXPECT_TRUE(listener.arrivals.empty());

    // Both injections are delivered together, in one notice.
    clock.runDue();
    EXPECT_THAT(listener.arrivals, ElementsAre("abc"));  // one notice for the burst

    port.injectAt(20ms, "d");
    // sleep moves time past the 20 ms delivery without running it. bytesWaiting is 0 here, so
    // bytes from injectAt count only once their event has run, unlike plain inject.
    clock.sleep(50ms);  // a blocked handler: nothing arrives meanwhile
    EXPECT_EQ(port.bytesWaiting(), 0);
    clock.runDue();
    EXPECT_THAT(listener.arrivals, ElementsAre("abc", "d"));
}

TEST_F(FakeSerialPortTest, ClosedPortLosesWaitingBytesAndReceivesNothing) {
    ASSERT_EQ(port.open(1, mark4800), OpenError::None);
    port.inject("waiting");
    // Closing discards "waiting", and bytes injected while the port is closed are dropped, so
    // reopening delivers nothing.
    port.close();
    port.inject("while closed");
    ASSERT_EQ(port.open(1, mark4800), OpenError::None);
    clock.runDue();
    EXPECT_EQ(port.bytesWaiting(), 0);
    EXPECT_TRUE(listener.arrivals.empty());
    EXPECT_EQ(port.closeCount(), 1);
}

TEST_F(FakeSerialPortTest, FailedPortIsClosedBeforeTheListenerHears) {
    ASSERT_EQ(port.open(1, mark4800), OpenError::None);
    port.inject("lost");
    // The port closes and lowers DTR at once; the listener hears of it only through the event
    // loop, and the pending "lost" is never delivered.
    port.failPort("unplugged");
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.dtr());
    EXPECT_TRUE(listener.failures.empty());
    clock.runDue();
    EXPECT_THAT(listener.failures, ElementsAre("unplugged"));
    EXPECT_TRUE(listener.arrivals.empty());
}

TEST_F(FakeSerialPortTest, ResponderAnswersEachWriteAfterItsOwnDelay) {
    // The responder sees every write; it schedules a reply 30 ms after the D7FE write at 10 ms, so
    // the reply is due at 40 ms, which is why 39 ms shows nothing.
    port.setResponder([this](const FakeSerialPort::Write& write) {
        if (write.bytes == QByteArray::fromHex("D7FE")) {
            port.injectAt(30ms, QByteArray::fromHex("D7FD"));
        }
    });
    ASSERT_EQ(port.open(1, mark4800), OpenError::None);
    clock.advance(10ms);
    port.write(QByteArray::fromHex("D7FE"));
    port.write(QByteArray::fromHex("D7FF02"));  // no answer scripted
    clock.advance(29ms);
    EXPECT_TRUE(listener.arrivals.empty());
    clock.advance(1ms);
    EXPECT_THAT(listener.arrivals, ElementsAre(QByteArray::fromHex("D7FD")));
}

TEST_F(FakeSerialPortTest, RefusedConfigureKeepsTheSettings) {
    ASSERT_EQ(port.open(1, mark4800), OpenError::None);
    // The failure is one-shot: the first call is refused by it, the second because of 9 data bits,
    // and the third succeeds, having kept mark4800 until then.
    port.failNextConfigure();
    EXPECT_FALSE(port.configure({9600, Parity::None, 8, 1}));
    EXPECT_FALSE(port.configure({9600, Parity::None, 9, 1}));  // no such frame
    EXPECT_EQ(port.settings(), mark4800);
    EXPECT_TRUE(port.configure({9600, Parity::None, 8, 1}));
}

}  // namespace
