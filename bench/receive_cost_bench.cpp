// What a received byte costs: the real console (the kcon program, on its Qt windows) beside
// picocom showing hex inside a detached tmux, both fed the same floods through a
// pseudo-terminal. Run it through bench/receive_cost, which installs what it needs and starts
// it under Xvfb.
//
//   kcon_bench_receive_cost [--kcon PATH] [--seconds N] [--rates R,R,...] [--only console|picocom]
//                           [--perf DIR] [--screenshot FILE]
//
// For each rate (bytes per second; 5760, 100000 and 1000000 by default, the first being the
// module's own line at 57600 bit/s) a writer on the master side sends random bytes for N seconds
// (5) on a fixed schedule: every millisecond the bytes due by then, so both programs get the
// same chunks. A reader that falls behind makes the writer wait (the pseudo-terminal's buffer
// is full); what it took in the N seconds is what it could take. CPU is user + system time from
// /proc/PID/stat, from the start of a flood until the program is idle again after it (so a
// backlog shown late is charged too); for picocom it is picocom plus the tmux server that keeps
// its screen. Peak resident sets are VmHWM.
//
// The console is started with --port 1=<the pseudo-terminal>; its set-up dialog is confirmed
// with the Return key (xdotool), the bench answers the presence query as a module would and
// waits for the status queries to end, so that every flooded byte goes to the receive area.
// --perf DIR records each of the console's floods with `perf record` (DWARF call graphs) into DIR.
// --screenshot FILE takes the screen (ImageMagick's import) halfway through the console's first
// flood, to look at the receive area as it streams.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kTick = 1ms;            // the writer's schedule
constexpr auto kIdleWindow = 300ms;    // no CPU used for this long: idle
constexpr auto kMostDrain = 20s;       // a reader still busy after this is reported as such
constexpr auto kSetupTimeout = 20s;    // the console's start, up to its presence query
constexpr auto kStatusQuiet = 1500ms;  // no query for this long: the status pass is over
constexpr auto kBetweenFloods = 1s;
constexpr std::size_t kRandomBytes = 1 << 20;

struct Options {
    std::string kcon;
    int seconds = 5;
    std::vector<long> rates{5760, 100000, 1000000};
    bool console = true;
    bool picocom = true;
    std::string perfDir;
    std::string screenshot;
};

void usage() {
    std::fprintf(stderr,
                 "usage: kcon_bench_receive_cost [--kcon PATH] [--seconds N] [--rates R,R,...]\n"
                 "                               [--only console|picocom] [--perf DIR]\n"
                 "                               [--screenshot FILE]\n");
}

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    const std::string self = argv[0];
    const auto slash = self.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : self.substr(0, slash);
    options.kcon = dir + "/../kcon";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            usage();
            std::exit(0);
        } else if (arg == "--kcon" && hasValue) {
            options.kcon = argv[++i];
        } else if (arg == "--seconds" && hasValue) {
            options.seconds = std::atoi(argv[++i]);
        } else if (arg == "--rates" && hasValue) {
            options.rates.clear();
            std::stringstream list(argv[++i]);
            for (std::string item; std::getline(list, item, ',');) {
                options.rates.push_back(std::atol(item.c_str()));
            }
        } else if (arg == "--only" && hasValue) {
            const std::string which = argv[++i];
            options.console = which == "console";
            options.picocom = which == "picocom";
        } else if (arg == "--perf" && hasValue) {
            options.perfDir = argv[++i];
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshot = argv[++i];
        } else {
            usage();
            return std::nullopt;
        }
    }
    if (options.seconds < 1 || options.rates.empty() ||
        std::any_of(options.rates.begin(), options.rates.end(), [](long r) { return r < 1; }) ||
        (!options.console && !options.picocom)) {
        usage();
        return std::nullopt;
    }
    return options;
}

// --- processes ---

long clockTicks() {
    static const long ticks = ::sysconf(_SC_CLK_TCK);
    return ticks;
}

// User + system CPU of a process in seconds, its threads included; -1 when it is gone.
double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return -1;
    }
    // The command name may hold spaces; the fields after it are counted from its ')'.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0;
    unsigned long long stime = 0;
    for (int index = 3; rest >> field; ++index) {
        if (index == 14) {
            utime = std::stoull(field);
        } else if (index == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return double(utime + stime) / double(clockTicks());
}

double cpuSeconds(const std::vector<pid_t>& pids) {
    double total = 0;
    for (const pid_t pid : pids) {
        total += std::max(0.0, cpuSeconds(pid));
    }
    return total;
}

long peakKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

// In a forked child: becomes the command, or ends the child when it cannot be run.
[[noreturn]] void execCommand(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& part : command) {
        argv.push_back(const_cast<char*>(part.c_str()));
    }
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

pid_t spawn(const std::vector<std::string>& command, bool quiet) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (quiet) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        execCommand(command);
    }
    return pid;
}

int runCommand(const std::vector<std::string>& command, std::string* output = nullptr) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        // A daemon it starts (the tmux server) would hold the pipe open for good.
        ::dup2(output != nullptr ? fds[1] : null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        execCommand(command);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (output != nullptr) {
        *output = text;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void stop(pid_t pid) {
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        for (int i = 0; i < 50 && ::waitpid(pid, nullptr, WNOHANG) == 0; ++i) {
            std::this_thread::sleep_for(20ms);
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

// --- the line ---

struct Pty {
    Pty() {
        termios raw{};
        ::cfmakeraw(&raw);
        char name[256] = {};
        if (::openpty(&master, &slave, name, &raw, nullptr) == 0) {
            path = name;
            ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
            ::fcntl(master, F_SETFD, FD_CLOEXEC);
            ::fcntl(slave, F_SETFD, FD_CLOEXEC);
        }
    }
    ~Pty() {
        ::close(master);
        ::close(slave);  // held open so that a reader's close never hangs the line up
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    // Everything the reader wrote, dropped.
    std::string drain() const {
        std::string bytes;
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) {
            bytes.append(buffer, size_t(n));
        }
        return bytes;
    }

    int master = -1;
    int slave = -1;
    std::string path;
};

const std::vector<char>& randomBytes() {
    static const std::vector<char> bytes = [] {
        std::mt19937 generator(47);
        std::vector<char> made(kRandomBytes);
        for (char& byte : made) {
            byte = static_cast<char>(generator() & 0xFF);
        }
        return made;
    }();
    return bytes;
}

// Sends `rate` bytes per second for `duration` on the fixed schedule; returns the bytes the
// reader took.
long long flood(int master, long rate, std::chrono::seconds duration) {
    const std::vector<char>& bytes = randomBytes();
    std::size_t at = 0;
    long long sent = 0;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + duration;
    for (long long tick = 1;; ++tick) {
        const Clock::time_point due = start + tick * kTick;
        if (due > end) {
            break;
        }
        std::this_thread::sleep_until(due);
        const auto owed = static_cast<long long>(
            std::floor(double(rate) * std::chrono::duration<double>(tick * kTick).count()));
        long long chunk = owed - sent;
        while (chunk > 0 && Clock::now() < end) {
            const std::size_t piece = std::min<std::size_t>(size_t(chunk), bytes.size() - at);
            const ssize_t n = ::write(master, bytes.data() + at, piece);
            if (n > 0) {
                sent += n;
                chunk -= n;
                at = (at + size_t(n)) % bytes.size();
            } else if (errno == EAGAIN) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
                pollfd descriptor{master, POLLOUT, 0};
                ::poll(&descriptor, 1, int(std::max<long long>(1, left.count())));
            } else {
                return sent;
            }
        }
        // A reader that fell behind gets the same chunks later, not one huge one.
        if (Clock::now() >= end) {
            break;
        }
    }
    return sent;
}

// Waits until the processes have used no CPU for kIdleWindow; returns how long that took.
Clock::duration waitIdle(const std::vector<pid_t>& pids, int master) {
    const Clock::time_point start = Clock::now();
    double last = cpuSeconds(pids);
    Clock::time_point quietSince = Clock::now();
    while (Clock::now() - start < kMostDrain) {
        std::this_thread::sleep_for(50ms);
        pollfd descriptor{master, POLLIN, 0};
        if (::poll(&descriptor, 1, 0) > 0) {
            char buffer[4096];
            while (::read(master, buffer, sizeof buffer) > 0) {
            }
        }
        const double now = cpuSeconds(pids);
        if (now > last) {
            last = now;
            quietSince = Clock::now();
        } else if (Clock::now() - quietSince >= kIdleWindow) {
            return quietSince - start;
        }
    }
    return Clock::now() - start;
}

struct Figures {
    long long bytes = 0;
    double cpu = 0;
    double drainMs = 0;
};

Figures measure(const std::vector<pid_t>& pids, const Pty& line, long rate, int seconds,
                const std::string& perfFile, const std::string& screenshot = {}) {
    waitIdle(pids, line.master);
    pid_t perf = -1;
    if (!perfFile.empty()) {
        perf = spawn({"perf", "record", "--call-graph", "dwarf,16384", "-F", "499", "-q", "-o",
                      perfFile, "-p", std::to_string(pids[0])},
                     true);
        std::this_thread::sleep_for(500ms);
    }
    Figures figures;
    std::fprintf(stderr, "flooding at %ld B/s\n", rate);
    const double before = cpuSeconds(pids);
    std::thread shot;
    if (!screenshot.empty()) {
        shot = std::thread([&screenshot, seconds] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500 * seconds));
            runCommand({"import", "-window", "root", screenshot});
        });
    }
    figures.bytes = flood(line.master, rate, std::chrono::seconds(seconds));
    if (shot.joinable()) {
        shot.join();
    }
    figures.drainMs =
        std::chrono::duration<double, std::milli>(waitIdle(pids, line.master)).count();
    figures.cpu = cpuSeconds(pids) - before;
    if (perf > 0) {
        ::kill(perf, SIGINT);
        ::waitpid(perf, nullptr, 0);
    }
    return figures;
}

// --- the console ---

bool readFor(const Pty& line, const std::string& wanted, Clock::duration timeout) {
    std::string seen;
    const Clock::time_point end = Clock::now() + timeout;
    while (Clock::now() < end) {
        pollfd descriptor{line.master, POLLIN, 0};
        ::poll(&descriptor, 1, 50);
        seen += line.drain();
        if (seen.find(wanted) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void waitQuiet(const Pty& line, Clock::duration quiet) {
    Clock::time_point last = Clock::now();
    const Clock::time_point end = last + kSetupTimeout;
    while (Clock::now() - last < quiet && Clock::now() < end) {
        pollfd descriptor{line.master, POLLIN, 0};
        ::poll(&descriptor, 1, 50);
        if (!line.drain().empty()) {
            last = Clock::now();
        }
    }
}

struct Run {
    std::vector<Figures> figures;
    long peakKb = -1;
    bool ok = false;
};

Run runConsole(const Options& options) {
    Run run;
    Pty line;
    const pid_t kcon = spawn({options.kcon, "--port", "1=" + line.path}, true);
    // The set-up dialog comes 50 ms after the main window; Return presses its OK.
    bool confirmed = false;
    const Clock::time_point end = Clock::now() + kSetupTimeout;
    while (!confirmed && Clock::now() < end) {
        std::string windows;
        runCommand({"timeout", "5", "xdotool", "search", "--name", "^参数设置$"}, &windows);
        std::istringstream ids(windows);
        std::string id;
        if (ids >> id) {
            // Without a window manager, focusing and then typing is what reaches the dialog.
            runCommand({"timeout", "5", "xdotool", "windowfocus", id});
            runCommand({"timeout", "5", "xdotool", "key", "Return"});
            confirmed = readFor(line, "\xD7\xFE", 3s);
        } else {
            std::this_thread::sleep_for(100ms);
        }
    }
    if (!confirmed) {
        std::fprintf(stderr, "the console sent no presence query (is xdotool there?)\n");
        stop(kcon);
        return run;
    }
    // The presence reply starts the status pass; its queries go unanswered.
    const char presence[] = {'\xD7', '\xFD'};
    if (::write(line.master, presence, sizeof presence) != sizeof presence) {
        stop(kcon);
        return run;
    }
    waitQuiet(line, kStatusQuiet);
    std::fprintf(stderr, "console %d ready\n", int(kcon));
    for (const long rate : options.rates) {
        const std::string perfFile = options.perfDir.empty() ? std::string()
                                                             : options.perfDir + "/console-" +
                                                                   std::to_string(rate) + ".data";
        const bool first = run.figures.empty();
        run.figures.push_back(measure({kcon}, line, rate, options.seconds, perfFile,
                                      first ? options.screenshot : std::string()));
        std::this_thread::sleep_for(kBetweenFloods);
    }
    run.peakKb = peakKb(kcon);
    run.ok = cpuSeconds(kcon) >= 0;
    stop(kcon);
    return run;
}

// --- picocom in tmux ---

Run runPicocom(const Options& options) {
    Run run;
    Pty line;
    const std::string socket = "kcon-bench-" + std::to_string(::getpid());
    const std::string command =
        "exec picocom -q --nolock -b 57600 "
        "--imap spchex,tabhex,crhex,lfhex,8bithex,nrmhex " +
        line.path;
    if (runCommand({"tmux", "-L", socket, "-f", "/dev/null", "new-session", "-d", "-x", "120", "-y",
                    "40", command}) != 0) {
        std::fprintf(stderr, "tmux did not start\n");
        return run;
    }
    std::string pids;
    runCommand({"tmux", "-L", socket, "display-message", "-p", "#{pid} #{pane_pid}"}, &pids);
    std::istringstream fields(pids);
    pid_t server = -1;
    pid_t picocom = -1;
    fields >> server >> picocom;
    std::this_thread::sleep_for(1s);  // picocom opens and sets up the line
    if (server > 0 && picocom > 0 && cpuSeconds(picocom) >= 0) {
        for (const long rate : options.rates) {
            run.figures.push_back(measure({picocom, server}, line, rate, options.seconds, {}));
            std::this_thread::sleep_for(kBetweenFloods);
        }
        run.peakKb = peakKb(picocom) + peakKb(server);
        run.ok = true;
    } else {
        std::fprintf(stderr, "picocom did not start\n");
    }
    runCommand({"tmux", "-L", socket, "kill-server"});
    return run;
}

double microsPerByte(const Figures& figures) {
    return figures.bytes > 0 ? 1e6 * figures.cpu / double(figures.bytes) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parse(argc, argv);
    if (!options) {
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    randomBytes();
    Run console;
    Run picocom;
    if (options->console) {
        console = runConsole(*options);
    }
    if (options->picocom) {
        picocom = runPicocom(*options);
    }
    std::printf("%d s per rate; CPU = user + system from /proc; drain = busy after the flood\n",
                options->seconds);
    std::printf("%10s | %12s %10s %9s | %12s %10s %9s | %6s\n", "rate B/s", "console B/s",
                "us/byte", "drain ms", "picocom B/s", "us/byte", "drain ms", "ratio");
    for (std::size_t i = 0; i < options->rates.size(); ++i) {
        const double seconds = options->seconds;
        std::printf("%10ld |", options->rates[i]);
        double ours = 0;
        double theirs = 0;
        if (console.ok && i < console.figures.size()) {
            const Figures& f = console.figures[i];
            ours = microsPerByte(f);
            std::printf(" %12.0f %10.2f %9.0f |", double(f.bytes) / seconds, ours, f.drainMs);
        } else {
            std::printf(" %12s %10s %9s |", "-", "-", "-");
        }
        if (picocom.ok && i < picocom.figures.size()) {
            const Figures& f = picocom.figures[i];
            theirs = microsPerByte(f);
            std::printf(" %12.0f %10.2f %9.0f |", double(f.bytes) / seconds, theirs, f.drainMs);
        } else {
            std::printf(" %12s %10s %9s |", "-", "-", "-");
        }
        if (ours > 0 && theirs > 0) {
            std::printf(" %6.2f\n", ours / theirs);
        } else {
            std::printf(" %6s\n", "-");
        }
    }
    if (console.ok) {
        std::printf("console peak RSS: %.1f MB\n", double(console.peakKb) / 1024.0);
    }
    if (picocom.ok) {
        std::printf("picocom + tmux server peak RSS: %.1f MB\n", double(picocom.peakKb) / 1024.0);
    }
    return (options->console && !console.ok) || (options->picocom && !picocom.ok) ? 1 : 0;
}
