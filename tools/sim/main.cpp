// kcon-sim: one simulated K-series module on a pseudo-terminal or a real serial device.
//
// stdout carries exactly one line, and only with a pseudo-terminal: the slave's path, flushed
// at once so that a parent process can open it. Everything else goes to stderr.

#include "core/command_table.h"
#include "core/link_monitor.h"
#include "core/monitor_files.h"
#include "core/monitor_texts.h"
#include "simulation/link_impairment.h"
#include "simulation/module_model.h"
#include "simulation/sim_options.h"
#include "tools/sim/line_format.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace kcon::sim {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// After the console closes the slave, the master reports a hang-up until the slave is opened
// again; look again after this pause instead of spinning on it.
constexpr auto kHangupRetry = 50ms;
constexpr int kReadChunk = 4096;

int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 0;
    [[maybe_unused]] const auto ignored = ::write(g_signalPipe[1], &byte, 1);
}

void logLine(const QString& text) {
    std::fprintf(stderr, "kcon-sim: %s\n", text.toLocal8Bit().constData());
}

QString hex(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// What the simulator received and sent, as rows of the console's link monitor for a pcapng
// capture: received bytes go "PC→模块" as on the console's side, so the two captures compare.
class CaptureLog {
public:
    CaptureLog(const QString& path, const QString& device)
        : m_recorder(path, QStringLiteral("kcon-sim"), device),
          m_startEpoch(QDateTime::currentMSecsSinceEpoch()) {
        m_clock.start();
    }
    bool ok() const { return m_recorder.ok(); }
    const QString& error() const { return m_recorder.error(); }
    bool finish() { return m_recorder.finish(); }

    void received(const QByteArray& bytes) {
        const std::optional<QString> frame = core::describeFrame(bytes);
        add(core::RowDirection::ToModule, frame ? core::RowKind::Command : core::RowKind::Data,
            bytes, frame.value_or(core::monitor_texts::kReceivedData));
    }
    void sent(const QByteArray& bytes, bool reply) {
        add(core::RowDirection::FromModule, reply ? core::RowKind::Reply : core::RowKind::Data,
            bytes, reply ? kReply : core::monitor_texts::kReceivedData);
    }

private:
    void add(core::RowDirection direction, core::RowKind kind, const QByteArray& bytes,
             const QString& meaning) {
        core::MonitorRow row;
        row.number = ++m_rows;
        row.millis = m_clock.elapsed();
        row.gapMillis = m_rows == 1 ? 0 : row.millis - m_lastMillis;
        m_lastMillis = row.millis;
        row.epochMillis = m_startEpoch + row.millis;
        row.direction = direction;
        row.kind = kind;
        row.bytes = bytes;
        row.meaning = meaning;
        m_recorder.add(row);
    }

    const QString kReply = QStringLiteral("模块应答");
    core::PcapngRecorder m_recorder;
    QElapsedTimer m_clock;
    qint64 m_startEpoch;
    std::uint64_t m_rows = 0;
    qint64 m_lastMillis = 0;
};

bool setNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

class Simulator {
public:
    Simulator(const SimOptions& options, int fd, bool pty, CaptureLog* capture)
        : m_options(options),
          m_capture(capture),
          m_model(options.module),
          m_fd(fd),
          m_pty(pty),
          m_impairment(options.echoLoss, options.echoBitErrorRate,
                       options.seed.value_or(std::random_device{}())) {
        // A real device only passes bytes sent in its own format, so there is nothing to
        // match; on a pty the model has to judge from the settings the console applied.
        m_model.setMatchLineSettings(pty && !options.anySettings);
        m_model.setSilent(options.silent);
        m_model.setEchoData(options.echoData);
        scheduleNoise(Clock::now());
    }

    // Runs until a signal, the end of stdin (if asked for) or a line failure.
    int run() {
        for (;;) {
            const auto now = Clock::now();
            std::vector<pollfd> fds = {{g_signalPipe[0], POLLIN, 0}};
            const bool watchLine = now >= m_hangupUntil;
            if (watchLine) {
                fds.push_back({m_fd, short(POLLIN | (m_writeBlocked ? POLLOUT : 0)), 0});
            }
            const bool watchStdin = m_options.exitOnStdinEof;
            if (watchStdin) {
                fds.push_back({STDIN_FILENO, POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), timeoutMs(now)) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                logLine(QStringLiteral("poll: %1").arg(QString::fromLocal8Bit(strerror(errno))));
                return 1;
            }
            if (fds[0].revents != 0) {
                return 0;
            }
            if (watchStdin && fds.back().revents != 0 && stdinEnded()) {
                return 0;
            }
            if (watchLine && fds[1].revents != 0) {
                if (fds[1].revents & POLLOUT) {
                    m_writeBlocked = false;
                }
                if (!serviceLine(fds[1].revents)) {
                    return 1;
                }
            }
            sendBlockDue();
            if (!writeDue() || !sendNoise()) {
                return 1;
            }
        }
    }

private:
    struct Outgoing {
        Clock::time_point due;
        QByteArray bytes;
        // A real device has to follow the module to its new speed or data-bit mode, but only
        // once the reply has gone out in the old one.
        std::optional<LineSettings> switchAfter;
        bool reply = false;  // an answer to a frame, not data
    };

    int timeoutMs(Clock::time_point now) const {
        std::optional<Clock::time_point> wake;
        const auto consider = [&wake](Clock::time_point t) {
            if (!wake || t < *wake) {
                wake = t;
            }
        };
        if (now < m_hangupUntil) {
            consider(m_hangupUntil);
        }
        if (!m_queue.empty() && !m_writeBlocked) {
            consider(m_queue.front().due);
        }
        if (m_noiseAt) {
            consider(*m_noiseAt);
        }
        if (m_nextBlockAt) {
            consider(*m_nextBlockAt);
        }
        if (!wake) {
            return -1;
        }
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*wake - now);
        return int(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
    }

    bool stdinEnded() {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
    }

    bool serviceLine(short revents) {
        QByteArray burst;
        bool hungUp = revents & (POLLHUP | POLLERR);
        char buffer[kReadChunk];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0) {
                burst.append(buffer, n);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                break;
            }
            // A pty master reads EIO once no one holds the slave open.
            hungUp = true;
            break;
        }
        // What the console wrote just before closing still reached the module: a set takes
        // effect even though its reply has nobody to go to.
        if (!burst.isEmpty()) {
            handleBurst(burst);
        }
        if (hungUp) {
            if (!m_pty) {
                logLine(QStringLiteral("line hung up"));
                return false;
            }
            hangup();
        }
        return true;
    }

    // The console closed the port: what it had not read yet is gone with it, and a frame it
    // was writing will not be finished.
    void hangup() {
        if (m_connected && m_options.verbose) {
            logLine(QStringLiteral("console closed the line"));
        }
        m_connected = false;
        m_queue.clear();
        m_writeBlocked = false;
        m_replyStarted = false;
        m_model.resetInput();
        m_hangupUntil = Clock::now() + kHangupRetry;
    }

    void handleBurst(const QByteArray& burst) {
        const auto now = Clock::now();
        m_connected = true;
        // The far module's sending is heard once a console listens: blocks written into a pty
        // nobody has opened would greet it all at once.
        if (!m_options.sendBlock.isEmpty() && !m_nextBlockAt) {
            m_nextBlockAt = now + std::chrono::milliseconds(m_options.sendIntervalMs);
        }
        const LineSettings before = m_model.ownLineSettings();
        // The settings in force when the bytes arrive are the ones they were sent with: the
        // console applies settings before it writes, and waits for replies before changing
        // them again.
        QString heardAt;
        if (m_pty) {
            if (const auto line = readPtyLineSettings(m_fd)) {
                m_model.setLineSettings(*line);
                heardAt = m_model.answersAt(*line)
                              ? QString()
                              : QStringLiteral(" at %1: not heard, module listens at %2")
                                    .arg(toString(*line), toString(before));
            }
        }
        if (m_capture != nullptr) {
            m_capture->received(burst);
        }
        QByteArray echoed;
        const QByteArray reply = m_model.feed(burst, echoed);
        // The data of one burst is one block on the radio link: lost or damaged as a whole.
        bool lost = false;
        if (!echoed.isEmpty() && !m_impairment.isClean()) {
            const auto passed = m_impairment.pass(echoed);
            lost = !passed;
            echoed = passed.value_or(QByteArray());
        }
        const LineSettings after = m_model.ownLineSettings();
        if (m_options.verbose) {
            logLine(QStringLiteral("<- %1%2").arg(hex(burst), heardAt));
            if (!reply.isEmpty()) {
                logLine(QStringLiteral("-> %1").arg(hex(reply)));
            }
            if (!echoed.isEmpty()) {
                logLine(QStringLiteral("echo in %1 ms: %2")
                            .arg(m_options.echoDelayMs)
                            .arg(hex(echoed)));
            }
            if (lost) {
                logLine(QStringLiteral("echo lost"));
            }
            if (after != before) {
                logLine(QStringLiteral("module now listens at %1").arg(toString(after)));
            }
        }
        const bool switchDevice = !m_pty && after != before;
        if (!reply.isEmpty() || switchDevice) {
            enqueue({now + std::chrono::milliseconds(m_options.delayMs), reply,
                     switchDevice ? std::optional(after) : std::nullopt, true});
        }
        if (!echoed.isEmpty()) {
            enqueue({now + std::chrono::milliseconds(m_options.echoDelayMs), echoed, std::nullopt});
        }
    }

    // In due order; what falls due together goes in the order it came.
    void enqueue(Outgoing outgoing) {
        auto at = m_queue.end();
        while (at != m_queue.begin() && std::prev(at)->due > outgoing.due) {
            --at;
        }
        // A reply already half written stays first.
        if (at == m_queue.begin() && m_replyStarted && !m_queue.empty()) {
            ++at;
        }
        m_queue.insert(at, std::move(outgoing));
    }

    bool writeDue() {
        const auto now = Clock::now();
        while (!m_queue.empty() && !m_writeBlocked && m_queue.front().due <= now &&
               now >= m_hangupUntil) {
            Outgoing& front = m_queue.front();
            if (!front.bytes.isEmpty()) {
                const ssize_t n = ::write(m_fd, front.bytes.constData(), front.bytes.size());
                if (n < 0) {
                    if (errno == EAGAIN || errno == EINTR) {
                        m_writeBlocked = errno == EAGAIN;
                        continue;
                    }
                    if (m_pty) {
                        hangup();
                        return true;
                    }
                    logLine(
                        QStringLiteral("write: %1").arg(QString::fromLocal8Bit(strerror(errno))));
                    return false;
                }
                if (m_capture != nullptr && n > 0) {
                    m_capture->sent(front.bytes.left(n), front.reply);
                }
                front.bytes.remove(0, n);
                m_replyStarted = !front.bytes.isEmpty();
                continue;
            }
            if (front.switchAfter && !applyDeviceLineSettings(m_fd, *front.switchAfter)) {
                logLine(QStringLiteral("cannot switch the device to %1")
                            .arg(toString(*front.switchAfter)));
                return false;
            }
            m_queue.pop_front();
        }
        return true;
    }

    // One block of the far module's, on its schedule (which never drifts), held up by the
    // jitter, lost or damaged by the link. A module in passive mode keeps it in its memory for
    // the host to read instead of passing it on.
    void sendBlockDue() {
        const auto now = Clock::now();
        if (!m_nextBlockAt || now < *m_nextBlockAt) {
            return;
        }
        const auto slot = *m_nextBlockAt;
        const std::chrono::milliseconds interval(m_options.sendIntervalMs);
        while (*m_nextBlockAt <= now) {
            *m_nextBlockAt += interval;
        }
        if (!m_connected) {
            return;
        }
        const auto passed = m_impairment.pass(m_options.sendBlock);
        if (m_options.verbose) {
            logLine(passed ? QStringLiteral("send: %1").arg(hex(*passed))
                           : QStringLiteral("send: block lost"));
        }
        if (!passed) {
            return;
        }
        if (m_model.state().mode == Mode::Passive) {
            m_model.state().stored = *passed;
            return;
        }
        const auto jitter = std::chrono::milliseconds(
            std::uniform_int_distribution<int>(0, m_options.sendJitterMs)(m_sendRandom));
        enqueue({slot + jitter, *passed, std::nullopt});
    }

    void scheduleNoise(Clock::time_point from) {
        if (m_options.noisePerSecond <= 0) {
            return;
        }
        std::exponential_distribution<double> gap(m_options.noisePerSecond);
        m_noiseAt = from + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(gap(m_random)));
    }

    // Noise starts once the console has spoken: bytes written into a pty nobody has opened
    // yet would wait there and greet the console when it opens the port.
    bool sendNoise() {
        const auto now = Clock::now();
        if (!m_noiseAt || now < *m_noiseAt) {
            return true;
        }
        scheduleNoise(now);
        if (!m_connected || m_replyStarted) {
            return true;
        }
        const char byte = char(std::uniform_int_distribution<int>(0, 255)(m_random));
        const ssize_t written = ::write(m_fd, &byte, 1);
        if (written < 0 && errno != EAGAIN && errno != EINTR && !m_pty) {
            logLine(QStringLiteral("write: %1").arg(QString::fromLocal8Bit(strerror(errno))));
            return false;
        }
        if (written == 1 && m_capture != nullptr) {
            m_capture->sent(QByteArray(1, byte), false);
        }
        return true;
    }

    const SimOptions& m_options;
    CaptureLog* m_capture;  // null: nothing recorded
    ModuleModel m_model;
    int m_fd;
    bool m_pty;
    std::deque<Outgoing> m_queue;
    bool m_writeBlocked = false;
    bool m_replyStarted = false;  // a reply is half written: noise must not split it
    bool m_connected = false;
    Clock::time_point m_hangupUntil;
    std::optional<Clock::time_point> m_noiseAt;
    std::optional<Clock::time_point> m_nextBlockAt;  // the far module's next block, when sending
    std::mt19937 m_random{std::random_device{}()};
    LinkImpairment m_impairment;
    std::mt19937 m_sendRandom{std::uint32_t(m_options.seed.value_or(std::random_device{}()))};
};

bool installSignalHandlers() {
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0 &&
           sigaction(SIGHUP, &action, nullptr) == 0 && sigaction(SIGPIPE, &ignore, nullptr) == 0;
}

// Replaces a symlink left behind by an earlier run, but never a real file.
bool createLink(const QByteArray& target, const QByteArray& link) {
    struct stat status = {};
    if (::lstat(link.constData(), &status) == 0) {
        if (!S_ISLNK(status.st_mode)) {
            errno = EEXIST;  // said as "File exists"
            return false;
        }
        if (::unlink(link.constData()) != 0) {
            return false;
        }
    }
    return ::symlink(target.constData(), link.constData()) == 0;
}

void removeLink(const QByteArray& target, const QByteArray& link) {
    char pointsTo[4096];
    const ssize_t n = ::readlink(link.constData(), pointsTo, sizeof pointsTo);
    if (n > 0 && QByteArray(pointsTo, n) == target) {
        ::unlink(link.constData());
    }
}

int fail(const QString& what) {
    logLine(QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(strerror(errno))));
    return 1;
}

bool startCapture(const SimOptions& options, const QString& device,
                  std::unique_ptr<CaptureLog>& capture) {
    if (options.pcapng.isEmpty()) {
        return true;
    }
    capture = std::make_unique<CaptureLog>(options.pcapng, device);
    if (!capture->ok()) {
        logLine(
            QStringLiteral("--pcapng: cannot write %1: %2").arg(options.pcapng, capture->error()));
        return false;
    }
    return true;
}

int finishCapture(const SimOptions& options, CaptureLog* capture, int status) {
    if (capture != nullptr && !capture->finish()) {
        logLine(
            QStringLiteral("--pcapng: cannot write %1: %2").arg(options.pcapng, capture->error()));
        return 1;
    }
    return status;
}

int run(const SimOptions& options) {
    if (!installSignalHandlers()) {
        return fail(QStringLiteral("signal handlers"));
    }
    if (options.exitOnStdinEof) {
        setNonBlocking(STDIN_FILENO);
    }

    if (!options.devicePath.isEmpty()) {
        const QByteArray path = options.devicePath.toLocal8Bit();
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            return fail(options.devicePath);
        }
        const ModuleModel initial(options.module);
        if (!applyDeviceLineSettings(fd, initial.ownLineSettings())) {
            return fail(QStringLiteral("%1: cannot set %2")
                            .arg(options.devicePath, toString(initial.ownLineSettings())));
        }
        std::unique_ptr<CaptureLog> capture;
        if (!startCapture(options, options.devicePath, capture)) {
            ::close(fd);
            return 1;
        }
        Simulator simulator(options, fd, false, capture.get());
        const int status = simulator.run();
        ::close(fd);
        return finishCapture(options, capture.get(), status);
    }

    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        return fail(QStringLiteral("pseudo-terminal"));
    }
    char slave[256];
    if (::ptsname_r(master, slave, sizeof slave) != 0 || !makePtyRaw(master) ||
        !setNonBlocking(master)) {
        return fail(QStringLiteral("pseudo-terminal"));
    }
    const QByteArray slavePath(slave);
    const QByteArray linkPath = options.linkPath.toLocal8Bit();
    if (!linkPath.isEmpty() && !createLink(slavePath, linkPath)) {
        return fail(QStringLiteral("link %1").arg(options.linkPath));
    }
    std::printf("%s\n", slave);
    std::fflush(stdout);
    if (options.verbose) {
        const ModuleModel initial(options.module);
        logLine(QStringLiteral("module on %1, listening at %2")
                    .arg(QString::fromLocal8Bit(slavePath), toString(initial.ownLineSettings())));
    }

    std::unique_ptr<CaptureLog> capture;
    if (!startCapture(options, QString::fromLocal8Bit(slavePath), capture)) {
        return 1;
    }
    Simulator simulator(options, master, true, capture.get());
    const int status = simulator.run();
    if (!linkPath.isEmpty()) {
        removeLink(slavePath, linkPath);
    }
    ::close(master);
    return finishCapture(options, capture.get(), status);
}

}  // namespace
}  // namespace kcon::sim

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    // --version with a value sets the module's version text; alone at the end it asks for the
    // program's.
    if (arguments.size() > 1 && arguments.back() == QStringLiteral("--version")) {
        std::printf("kcon-sim %s\n", KCON_VERSION);
        return 0;
    }
    const kcon::sim::ParsedOptions parsed = kcon::sim::parseSimOptions(arguments);
    if (!parsed.error.isEmpty()) {
        std::fprintf(stderr, "kcon-sim: %s\n%s", parsed.error.toLocal8Bit().constData(),
                     "Try 'kcon-sim --help'.\n");
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(kcon::sim::simUsage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    return kcon::sim::run(parsed.options);
}
