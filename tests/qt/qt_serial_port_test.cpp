// QtSerialPort on real ttys: pseudo-terminal pairs stand in for the module's line.

#include "platform/qt/qt_serial_port.h"
#include "platform/qt/thread_sleeper.h"
#include "tests/qt/pty_pair.h"
#include "tests/qt/tty_speed.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <ostream>

namespace kcon::platform {
namespace {

using namespace std::chrono_literals;
using testing::PtyPair;

constexpr int kPtyPort = 1;
const LineSettings k9600N81{9600, Parity::None, 8, 1};

struct RecordingListener : SerialPortListener {
    void bytesArrived() override { ++arrivals; }
    void portFailed(const QString& reason) override { failures.push_back(reason); }
    int arrivals = 0;
    std::vector<QString> failures;
};

QByteArray everyByteValue() {
    QByteArray bytes;
    for (int value = 0; value < 256; ++value) {
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

class QtSerialPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pty.isOpen());
        PortMap ports;
        ports.setDevice(kPtyPort, m_pty.slavePath());
        m_port = std::make_unique<QtSerialPort>(ports);
        m_port->setListener(&m_listener);
    }

    PtyPair m_pty;
    RecordingListener m_listener;
    std::unique_ptr<QtSerialPort> m_port;
};

TEST(PortMapTest, NumbersStandForOnBoardPortsUnlessMapped) {
    PortMap ports;
    ports.setDevice(3, "/dev/ttyUSB0");
    EXPECT_EQ(ports.deviceFor(1), "/dev/ttyS0");
    EXPECT_EQ(ports.deviceFor(3), "/dev/ttyUSB0");
    EXPECT_EQ(ports.deviceFor(8), "/dev/ttyS7");
    EXPECT_EQ(ports.deviceFor(0), "");
}

TEST_F(QtSerialPortTest, BytesPassUnchangedBothWays) {
    ASSERT_EQ(m_port->open(kPtyPort, k9600N81), OpenError::None);
    const QByteArray all = everyByteValue();

    m_port->write(all);
    EXPECT_EQ(m_pty.read(all.size(), 2s).toHex(), all.toHex());

    QByteArray reversed = all;
    std::reverse(reversed.begin(), reversed.end());
    ASSERT_TRUE(m_pty.write(reversed));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_port->bytesWaiting() == all.size(); }, 2000));
    EXPECT_GT(m_listener.arrivals, 0);
    EXPECT_EQ(m_port->read(1).toHex(), reversed.left(1).toHex());
    EXPECT_EQ(m_port->bytesWaiting(), all.size() - 1);
    EXPECT_EQ(m_port->read(1000).toHex(), reversed.mid(1).toHex());
    EXPECT_EQ(m_port->bytesWaiting(), 0);
}

// Linux keeps a pseudo-terminal at eight bits without PARENB, so what reaches it of the
// framing is the stick (CMSPAR) and odd (PARODD) parity flags and the stop bits. Each case
// starts from mark parity, the one that leaves both flags set.
struct SettingsCase {
    LineSettings settings;
    tcflag_t parityFlags;
    bool twoStopBits;
};

void PrintTo(const SettingsCase& c, std::ostream* os) {
    *os << c.settings.baudRate << ',' << "NOEMS"[static_cast<int>(c.settings.parity)] << ','
        << c.settings.dataBits << ',' << c.settings.stopBits;
}

class LineSettingsTest : public QtSerialPortTest,
                         public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(LineSettingsTest, ReachThePseudoTerminal) {
    const SettingsCase& c = GetParam();
    ASSERT_EQ(m_port->open(kPtyPort, {9600, Parity::Mark, 8, 1}), OpenError::None);

    ASSERT_TRUE(m_port->configure(c.settings));

    termios tty{};
    ASSERT_EQ(::tcgetattr(m_pty.slaveFd(), &tty), 0);
    EXPECT_EQ(tty.c_cflag & (PARODD | CMSPAR), c.parityFlags);
    EXPECT_EQ((tty.c_cflag & CSTOPB) != 0, c.twoStopBits);
    EXPECT_EQ(testing::ttyOutputSpeed(m_pty.slaveFd()), c.settings.baudRate);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineSettingsTest,
    ::testing::Values(SettingsCase{{1200, Parity::None, 8, 1}, 0, false},
                      SettingsCase{{14400, Parity::Mark, 8, 1}, PARODD | CMSPAR, false},
                      SettingsCase{{28800, Parity::Space, 8, 1}, CMSPAR, false},
                      SettingsCase{{57600, Parity::Odd, 7, 2}, PARODD, true},
                      SettingsCase{{19200, Parity::Even, 8, 1}, 0, false}));

TEST_F(QtSerialPortTest, SettingsThePortCannotUseChangeNothing) {
    EXPECT_FALSE(m_port->configure(k9600N81));  // closed
    ASSERT_EQ(m_port->open(kPtyPort, k9600N81), OpenError::None);
    for (const LineSettings& bad :
         {LineSettings{0, Parity::None, 8, 1}, LineSettings{9600, Parity::None, 9, 1},
          LineSettings{9600, Parity::None, 8, 3}}) {
        EXPECT_FALSE(m_port->configure(bad));
    }
    EXPECT_EQ(testing::ttyOutputSpeed(m_pty.slaveFd()), 9600);
    EXPECT_TRUE(m_port->isOpen());
}

TEST_F(QtSerialPortTest, ModemLinesOfAPseudoTerminalAreIgnored) {
    ASSERT_EQ(m_port->open(kPtyPort, k9600N81), OpenError::None);

    m_port->setDtr(true);
    m_port->setRts(true);
    m_port->setDtr(false);

    EXPECT_TRUE(m_port->isOpen());
    m_port->write("\xD7\xFE");
    EXPECT_EQ(m_pty.read(2, 2s), QByteArray("\xD7\xFE"));
    EXPECT_TRUE(m_listener.failures.empty());
}

TEST_F(QtSerialPortTest, OpenFailuresSayWhy) {
    PortMap ports;
    ports.setDevice(2, "/dev/kcon-no-such-tty");
    ports.setDevice(3, "/dev/null");
    ports.setDevice(4, m_pty.slavePath());
    QtSerialPort port(ports);
    QtSerialPort holder(ports);
    ASSERT_EQ(holder.open(4, k9600N81), OpenError::None);

    EXPECT_EQ(port.open(0, k9600N81), OpenError::InvalidPort);
    EXPECT_EQ(port.open(2, k9600N81), OpenError::InvalidPort);
    EXPECT_EQ(port.open(3, k9600N81), OpenError::Other);
    EXPECT_EQ(port.open(4, k9600N81), OpenError::PortInUse);  // held by another port
    EXPECT_FALSE(port.isOpen());

    EXPECT_EQ(holder.open(4, k9600N81), OpenError::PortInUse);  // already open here
    EXPECT_TRUE(holder.isOpen());
    holder.close();
    EXPECT_EQ(port.open(4, k9600N81), OpenError::None);
}

// A device is one device whatever name it is opened by (a /dev/serial/by-id link or its own
// name): a second opener is told it is in use at once, root or not, rather than both reading
// half of each reply.
TEST_F(QtSerialPortTest, ADeviceHeldUnderOneNameIsInUseUnderAnother) {
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("link"));
    const QString secondLink = dir.filePath(QStringLiteral("second-link"));
    ASSERT_TRUE(QFile::link(m_pty.slavePath(), link));
    ASSERT_TRUE(QFile::link(link, secondLink));  // a link to the link
    const std::pair<QString, QString> rows[] = {
        {link, m_pty.slavePath()},
        {m_pty.slavePath(), link},
        {link, secondLink},
    };
    for (const auto& [held, opened] : rows) {
        SCOPED_TRACE(opened.toStdString());
        PortMap ports;
        ports.setDevice(1, held);
        ports.setDevice(2, opened);
        QtSerialPort holder(ports);
        QtSerialPort second(ports);
        ASSERT_EQ(holder.open(1, k9600N81), OpenError::None);
        EXPECT_EQ(second.open(2, k9600N81), OpenError::PortInUse);
        EXPECT_FALSE(second.isOpen());
        holder.close();
        EXPECT_EQ(second.open(2, k9600N81), OpenError::None);
    }
}

TEST_F(QtSerialPortTest, FarEndGoneClosesThePortAndReportsItOnce) {
    ASSERT_EQ(m_port->open(kPtyPort, k9600N81), OpenError::None);

    m_pty.closeMaster();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_listener.failures.empty(); }, 2000));
    EXPECT_FALSE(m_port->isOpen());
    EXPECT_TRUE(m_listener.failures.front().contains(m_pty.slavePath()));

    // A dead tty left open makes QSerialPort report the error on every turn of the event loop.
    const std::clock_t cpuBefore = std::clock();
    QTest::qWait(200);
    const double cpuSeconds = double(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
    EXPECT_EQ(m_listener.failures.size(), 1u);
    EXPECT_LT(cpuSeconds, 0.1);
    m_port->write("x");  // a closed port takes writes silently
    EXPECT_EQ(m_port->bytesWaiting(), 0);
}

TEST(ThreadSleeperTest, BlocksTheEventLoop) {
    ThreadSleeper sleeper;
    bool ticked = false;
    QTimer::singleShot(5, [&] { ticked = true; });
    QElapsedTimer elapsed;
    elapsed.start();

    sleeper.sleep(40ms);

    EXPECT_GE(elapsed.elapsed(), 40);
    EXPECT_FALSE(ticked);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticked; }, 1000));
}

}  // namespace
}  // namespace kcon::platform

namespace kcon::platform {
namespace {

// A flood while the console takes nothing (a message box is open): the port holds at most its
// bounded buffer, and the sender is held back rather than this process growing.
TEST_F(QtSerialPortTest, AFloodNobodyReadsStaysWithinTheReadBuffer) {
    ASSERT_EQ(m_port->open(kPtyPort, k9600N81), OpenError::None);
    const QByteArray chunk(64 * 1024, '\x55');
    qint64 sent = 0;
    bool heldBack = false;
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < 3000 && !heldBack) {
        const ssize_t written = ::write(m_pty.masterFd(), chunk.constData(), chunk.size());
        if (written > 0) {
            sent += written;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Held back for good: the buffer is full and the driver takes nothing more.
        heldBack = sent > QtSerialPort::kReadBufferBytes && written < 0 && errno == EAGAIN &&
                   m_port->bytesWaiting() >= QtSerialPort::kReadBufferBytes;
    }
    EXPECT_TRUE(heldBack) << "sent " << sent << ", waiting " << m_port->bytesWaiting();
    EXPECT_LE(m_port->bytesWaiting(), QtSerialPort::kReadBufferBytes);
    // Nothing was lost: what waits comes out, and the driver then hands over the rest.
    EXPECT_EQ(m_port->read(int(QtSerialPort::kReadBufferBytes)).size(),
              QtSerialPort::kReadBufferBytes);
}

}  // namespace
}  // namespace kcon::platform

namespace kcon::platform {
namespace {

// Takes every byte at each arrival, as the console's receive handler does.
struct ReadingListener : SerialPortListener {
    void bytesArrived() override {
        ++arrivals;
        received += port->read(port->bytesWaiting());
    }
    void portFailed(const QString& reason) override { failures.push_back(reason); }
    SerialPort* port = nullptr;
    int arrivals = 0;
    QByteArray received;
    std::vector<QString> failures;
};

// A stream is read once every few milliseconds rather than at every arrival: what the pauses
// hold back still comes, all of it and in order; a close and reopen in the middle of a pause
// leaves the new session reading; a far end gone during a pause is still reported.
TEST_F(QtSerialPortTest, AStreamReadInPausesLosesNothing) {
    ReadingListener listener;
    listener.port = m_port.get();
    m_port->setListener(&listener);
    ASSERT_EQ(m_port->open(kPtyPort, k9600N81), OpenError::None);
    QByteArray sent;
    const auto stream = [&](int chunks) {
        for (int i = 0; i < chunks; ++i) {
            const QByteArray chunk = QByteArray(3, static_cast<char>(sent.size() / 3 % 251));
            ASSERT_TRUE(m_pty.write(chunk));
            sent += chunk;
            QTest::qWait(1);
        }
    };

    stream(200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.received.size() == sent.size(); }, 2000));
    EXPECT_EQ(listener.received, sent);
    EXPECT_LT(listener.arrivals, 100) << "every arrival was read on its own";

    m_port->close();
    ASSERT_EQ(m_port->open(kPtyPort, k9600N81), OpenError::None);
    listener.received.clear();
    sent.clear();
    stream(50);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.received.size() == sent.size(); }, 2000));
    EXPECT_EQ(listener.received, sent);

    stream(5);
    m_pty.closeMaster();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listener.failures.empty(); }, 2000));
    EXPECT_FALSE(m_port->isOpen());
    QTest::qWait(50);
    EXPECT_EQ(listener.failures.size(), 1u);
}

}  // namespace
}  // namespace kcon::platform
