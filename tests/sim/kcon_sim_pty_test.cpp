// kcon-sim as the console meets it: a separate process serving a pseudo-terminal whose slave
// the test configures with termios, as a serial port would be.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

// Passed to posix_spawn, so the simulator runs with the test's own environment.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// Long enough for a loaded machine to start a process and answer; a silent module is given the
// shorter window, as nothing is expected to come.
constexpr auto kAnswerWithin = 1000ms;
constexpr auto kSilenceFor = 300ms;
// Each read in firstLine may wait this long, because the simulator prints its slave path only once
// it has started.
constexpr auto kStartWithin = 5000ms;

// Reads until `wanted` bytes have come or the window has passed.
std::string readFor(int fd, std::chrono::milliseconds window, size_t wanted) {
    // The result can be shorter than `wanted` (an empty string means nothing came), and also
    // longer, since one read takes up to 64 bytes.
    std::string got;
    const auto end = std::chrono::steady_clock::now() + window;
    while (got.size() < wanted) {
        // Rounded up so that, for example, 0.4 ms left becomes a 1 ms poll rather than 0, which
        // would end the loop before the window has passed.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        // A poll timeout or error ends the read, and so does a window already used up.
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) {
            break;
        }
        char buffer[64];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // End of file (the writer closed) or an error such as EAGAIN on a non-blocking descriptor
        // ends the read with what has come so far.
        if (n <= 0) {
            break;
        }
        got.append(buffer, n);
    }
    return got;
}

// Runs the binary at KCON_SIM_PATH with its stdin and stdout on pipes; the destructor kills and
// reaps whatever is still running.
class SimProcess {
public:
    explicit SimProcess(std::vector<std::string> arguments) {
        // The path serves both as posix_spawn's file argument and as the child's argv[0].
        arguments.insert(arguments.begin(), KCON_SIM_PATH);
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        int in[2];
        int out[2];
        // O_CLOEXEC keeps the parent's pipe ends out of the child; only the dup2 copies on 0 and 1
        // stay open there, so closing m_stdin really gives the child end of file.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // On failure m_pid is -1 and started() reports false, but the descriptors are still stored
        // so the destructor closes them.
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            m_pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // The parent drops the child's ends; otherwise neither side would ever see end of file.
        close(in[0]);
        close(out[1]);
        m_stdin = in[1];
        m_stdout = out[0];
    }

    ~SimProcess() {
        // After a successful waitForExit m_pid is -1, so a process already reaped is not signalled
        // again.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        closeStdin();
        if (m_stdout >= 0) {
            close(m_stdout);
        }
    }

    bool started() const { return m_pid > 0; }

    // The simulator's first stdout line is the slave path; it is read until its newline and
    // returned without it, or as empty if output stops first.
    std::string firstLine() {
        std::string line = readFor(m_stdout, kStartWithin, 1);
        while (!line.empty() && line.back() != '\n') {
            const std::string more = readFor(m_stdout, kStartWithin, 1);
            if (more.empty()) {
                return {};
            }
            line += more;
        }
        return line.empty() ? line : line.substr(0, line.size() - 1);
    }

    void closeStdin() {
        if (m_stdin >= 0) {
            close(m_stdin);
            m_stdin = -1;
        }
    }

    // The exit status, or -1 if the process has not ended within a second.
    int waitForExit() {
        for (int i = 0; i < 100; ++i) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                // A signal death is reported as 128 plus the signal number, e.g. 137 for SIGKILL,
                // so it can never equal a clean exit status of 0.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            usleep(10'000);
        }
        return -1;
    }

    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
};

// Raw mode passes bytes unaltered; the parity bits are cleared before the requested ones are set,
// so an earlier call's parity never remains.
void configure(int fd, speed_t speed, tcflag_t parity) {
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    cfmakeraw(&t);
    cfsetspeed(&t, speed);
    t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    t.c_cflag |= parity;
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
}

TEST(KconSimPty, AnswersThePresenceQueryOnlyAtTheSettingsItListensAt) {
    constexpr tcflag_t kNone = 0;
    // In termios, PARENB with CMSPAR and PARODD selects mark parity.
    constexpr tcflag_t kMark = PARENB | PARODD | CMSPAR;
    struct Attempt {
        speed_t speed;
        tcflag_t parity;
        bool answers;
    };
    // The first case runs at the defaults and is stopped by SIGTERM; the second listens only at
    // 4800 mark and is stopped by closing its stdin.
    const struct {
        std::vector<std::string> arguments;
        std::vector<Attempt> attempts;
        bool endBySignal;
    } cases[] = {
        {{"--pty"}, {{B1200, kNone, true}}, true},
        {{"--pty", "--exit-on-stdin-eof", "--only-at", "4800,m,8,1"},
         {{B1200, kNone, false}, {B4800, kNone, false}, {B4800, kMark, true}},
         false},
    };
    for (const auto& c : cases) {
        // The last argument tells the two cases apart.
        SCOPED_TRACE(c.arguments.back());
        SimProcess sim(c.arguments);
        ASSERT_TRUE(sim.started());
        const std::string slave = sim.firstLine();
        ASSERT_FALSE(slave.empty());
        // O_NOCTTY keeps the pty from becoming the test's controlling terminal; O_NONBLOCK keeps
        // open and read from blocking.
        const int fd = open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0) << slave;
        for (const Attempt& attempt : c.attempts) {
            configure(fd, attempt.speed, attempt.parity);
            // The same descriptor is reconfigured between attempts, so each attempt differs only
            // in its line settings.
            ASSERT_EQ(write(fd, "\xD7\xFE", 2), 2);
            EXPECT_EQ(readFor(fd, attempt.answers ? kAnswerWithin : kSilenceFor, 2),
                      attempt.answers ? "\xD7\xFD" : "")
                << "attempt " << &attempt - c.attempts.data();
        }
        close(fd);
        if (c.endBySignal) {
            kill(sim.pid(), SIGTERM);
        } else {
            sim.closeStdin();
        }
        // Both ways of stopping have to end in exit status 0.
        EXPECT_EQ(sim.waitForExit(), 0);
    }
}

// Data echoed from the far end comes back after its delay; an answer to a frame in the same
// burst does not wait for it.
TEST(KconSimPty, EchoedDataFollowsTheAnswers) {
    SimProcess sim({"--pty", "--echo", "--echo-delay", "200"});
    ASSERT_TRUE(sim.started());
    const std::string slave = sim.firstLine();
    ASSERT_FALSE(slave.empty());
    const int fd = open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0) << slave;
    configure(fd, B1200, 0);
    // Plain data precedes the query in one write, yet the answer is expected first, since the 200
    // ms echo delay still falls within kAnswerWithin.
    ASSERT_EQ(write(fd, "\x01\x02\xD7\xFE", 4), 4);
    EXPECT_EQ(readFor(fd, kAnswerWithin, 4), std::string("\xD7\xFD\x01\x02", 4));
    close(fd);
    kill(sim.pid(), SIGTERM);
    EXPECT_EQ(sim.waitForExit(), 0);
}

}  // namespace
