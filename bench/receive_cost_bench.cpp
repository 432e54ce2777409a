// What a received byte costs: the real console (the kcon program, on its Qt windows) beside
// picocom showing hex inside a detached tmux, CuteCom's hex output and GtkTerm's hexadecimal
// view, all fed the same floods through a pseudo-terminal. Run it through bench/receive_cost,
// which installs what it needs and starts it under Xvfb.
//
//   kcon_bench_receive_cost [--kcon PATH] [--seconds N] [--rates R,R,...]
//                           [--only console,picocom,cutecom,gtkterm] [--perf DIR]
//                           [--screenshot FILE]
//
// For each rate (bytes per second; 5760, 100000 and 1000000 by default, the first being the
// module's own line at 57600 bit/s) a writer on the master side sends random bytes for N seconds
// (5) on a fixed schedule: every millisecond the bytes due by then, so both programs get the
// same chunks. A reader that falls behind makes the writer wait (the pseudo-terminal's buffer
// is full); what it took in the N seconds is what it could take. CPU is user + system time from
// /proc/PID/stat, from the start of a flood until the program is idle again after it (so a
// backlog shown late is charged too); for picocom it is picocom plus the tmux server that keeps
// its screen, for the programs with windows the program plus the X server that draws them (its
// share is printed apart too). Peak resident sets are VmHWM (of the program, not the X server).
//
// The console is started with --port 1=<the pseudo-terminal>; its set-up dialog is confirmed
// with the Return key (xdotool), the bench answers the presence query as a module would and
// waits for the status queries to end, so that every flooded byte goes to the receive area.
// CuteCom and GtkTerm run with a throw-away home that holds their settings (the port at
// 57600 bit/s), with bench/pty_as_serial_port.cpp preloaded so that they take the
// pseudo-terminal for a serial port; xdotool ticks CuteCom's "Hex output" and opens its port,
// and picks GtkTerm's View > Hexadecimal. A program that is not installed is left out.
// --perf DIR records each of the console's floods with `perf record` (DWARF call graphs) into DIR.
// --screenshot FILE takes the screen (ImageMagick's import) halfway through the console's first
// flood, to look at the receive area as it streams; CuteCom's and GtkTerm's first floods go to
// FILE with "-cutecom" and "-gtkterm" before its extension.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
constexpr auto kWindowTimeout = 20s;  // a terminal's window appears and its port opens
constexpr std::size_t kRandomBytes = 1 << 20;
constexpr int kTerminalSpeed = 57600;  // what the terminals set their port to

const std::vector<std::string> kPrograms{"console", "picocom", "cutecom", "gtkterm"};

struct Options {
    std::string kcon;
    int seconds = 5;
    std::vector<long> rates{5760, 100000, 1000000};
    std::vector<std::string> programs = kPrograms;
    std::string perfDir;
    std::string screenshot;

    bool runs(const std::string& program) const {
        return std::find(programs.begin(), programs.end(), program) != programs.end();
    }
};

std::vector<std::string> splitList(const std::string& text, char separator = ',') {
    std::vector<std::string> items;
    std::stringstream list(text);
    for (std::string item; std::getline(list, item, separator);) {
        items.push_back(item);
    }
    return items;
}

void usage() {
    std::fprintf(stderr,
                 "usage: kcon_bench_receive_cost [--kcon PATH] [--seconds N] [--rates R,R,...]\n"
                 "                               [--only console,picocom,cutecom,gtkterm]\n"
                 "                               [--perf DIR] [--screenshot FILE]\n");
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
            for (const std::string& item : splitList(argv[++i])) {
                options.rates.push_back(std::atol(item.c_str()));
            }
        } else if (arg == "--only" && hasValue) {
            options.programs = splitList(argv[++i]);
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
        options.programs.empty() ||
        std::any_of(options.programs.begin(), options.programs.end(), [](const std::string& p) {
            return std::find(kPrograms.begin(), kPrograms.end(), p) == kPrograms.end();
        })) {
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

// `environment` holds NAME=VALUE entries set for the command only.
pid_t spawn(const std::vector<std::string>& command, bool quiet,
            const std::vector<std::string>& environment = {}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (quiet) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        for (const std::string& entry : environment) {
            ::putenv(const_cast<char*>(entry.c_str()));
        }
        execCommand(command);
    }
    return pid;
}

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    for (const std::string& dir : splitList(path != nullptr ? path : "", ':')) {
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// The X server that $DISPLAY names, from the lock file it keeps; -1 when unknown.
pid_t xServerPid() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] != ':') {
        return -1;
    }
    std::ifstream lock("/tmp/.X" + std::to_string(std::atoi(display + 1)) + "-lock");
    long pid = -1;
    lock >> pid;
    return pid > 0 ? pid_t(pid) : -1;
}

// Whether the process has the file open.
bool holdsOpen(pid_t pid, const std::string& file) {
    std::error_code error;
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
        if (std::filesystem::read_symlink(entry.path(), error) == file) {
            return true;
        }
    }
    return false;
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
    double cpu = 0;   // the program's, its helper's and the X server's
    double xCpu = 0;  // the X server's part
    double drainMs = 0;
};

// pids[0] is the program; xServer is -1 for a program without windows.
Figures measure(std::vector<pid_t> pids, pid_t xServer, const Pty& line, long rate, int seconds,
                const std::string& perfFile, const std::string& screenshot = {}) {
    const pid_t program = pids[0];
    if (xServer > 0) {
        pids.push_back(xServer);
    }
    waitIdle(pids, line.master);
    pid_t perf = -1;
    if (!perfFile.empty()) {
        perf = spawn({"perf", "record", "--call-graph", "dwarf,16384", "-F", "499", "-q", "-o",
                      perfFile, "-p", std::to_string(program)},
                     true);
        std::this_thread::sleep_for(500ms);
    }
    Figures figures;
    std::fprintf(stderr, "flooding at %ld B/s\n", rate);
    const double before = cpuSeconds(pids);
    const double xBefore = xServer > 0 ? cpuSeconds(xServer) : 0;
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
    figures.xCpu = xServer > 0 ? cpuSeconds(xServer) - xBefore : 0;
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
    std::string leftOut;  // why a terminal was not measured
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
        run.figures.push_back(measure({kcon}, xServerPid(), line, rate, options.seconds, perfFile,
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
            run.figures.push_back(measure({picocom, server}, -1, line, rate, options.seconds, {}));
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

// --- CuteCom and GtkTerm ---

// A home of its own for a terminal's settings, removed afterwards.
class ThrowAwayHome {
public:
    ThrowAwayHome() {
        char pattern[] = "/tmp/kcon-bench-home-XXXXXX";
        if (::mkdtemp(pattern) != nullptr) {
            path_ = pattern;
        }
    }
    ~ThrowAwayHome() {
        std::error_code ignored;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ignored);
        }
    }
    ThrowAwayHome(const ThrowAwayHome&) = delete;
    ThrowAwayHome& operator=(const ThrowAwayHome&) = delete;

    void write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path file = path_ + "/" + relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    // The terminal's environment: this home, and the preload that makes the pseudo-terminal
    // pass for a serial port.
    std::vector<std::string> environment() const {
        return {"HOME=" + path_, "XDG_CONFIG_HOME=" + path_ + "/.config",
                std::string("LD_PRELOAD=") + KCON_PTY_AS_SERIAL_PORT};
    }

private:
    std::string path_;
};

std::string settingsFile(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

struct Terminal {
    std::string program;                 // on the PATH
    std::string windowName;              // a regular expression for xdotool
    std::vector<std::string> arguments;  // after the program
    std::vector<std::string> keys;       // typed into its window: the hex view, the port opened
};

// The first visible window whose name matches, or "" after the timeout.
std::string waitWindow(const std::string& name, Clock::duration timeout) {
    const Clock::time_point end = Clock::now() + timeout;
    while (Clock::now() < end) {
        std::string windows;
        runCommand({"timeout", "5", "xdotool", "search", "--onlyvisible", "--name", name},
                   &windows);
        std::istringstream ids(windows);
        std::string id;
        if (ids >> id) {
            return id;
        }
        std::this_thread::sleep_for(200ms);
    }
    return {};
}

bool waitOpen(pid_t pid, const std::string& file, Clock::duration timeout) {
    const Clock::time_point end = Clock::now() + timeout;
    while (!holdsOpen(pid, file)) {
        if (Clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

std::string screenshotFor(const std::string& file, const std::string& program) {
    if (file.empty()) {
        return {};
    }
    const std::filesystem::path path(file);
    return (path.parent_path() / (path.stem().string() + "-" + program + path.extension().string()))
        .string();
}

Run runTerminal(const Options& options, const Terminal& terminal, const ThrowAwayHome& home,
                const Pty& line) {
    Run run;
    std::vector<std::string> command{terminal.program};
    command.insert(command.end(), terminal.arguments.begin(), terminal.arguments.end());
    const pid_t pid = spawn(command, true, home.environment());
    const std::string window = waitWindow(terminal.windowName, kWindowTimeout);
    if (window.empty()) {
        run.leftOut = "its window did not appear";
        stop(pid);
        return run;
    }
    // Without a window manager, focusing and then typing is what reaches the window.
    std::this_thread::sleep_for(1s);
    runCommand({"timeout", "5", "xdotool", "windowfocus", window});
    for (const std::string& key : terminal.keys) {
        runCommand({"timeout", "5", "xdotool", "key", key});
        std::this_thread::sleep_for(300ms);
    }
    if (!waitOpen(pid, line.path, kWindowTimeout)) {
        run.leftOut = "it did not open the pseudo-terminal";
        stop(pid);
        return run;
    }
    std::this_thread::sleep_for(1s);
    std::fprintf(stderr, "%s %d ready\n", terminal.program.c_str(), int(pid));
    for (const long rate : options.rates) {
        const bool first = run.figures.empty();
        run.figures.push_back(
            measure({pid}, xServerPid(), line, rate, options.seconds, {},
                    first ? screenshotFor(options.screenshot, terminal.program) : std::string()));
        std::this_thread::sleep_for(kBetweenFloods);
    }
    run.peakKb = peakKb(pid);
    run.ok = cpuSeconds(pid) >= 0;
    if (!run.ok) {
        run.leftOut = "it ended during the floods";
    }
    stop(pid);
    return run;
}

// CuteCom opens the device its session names; Alt+X ticks "Hex output", Alt+O opens.
Run runCuteCom(const Options& options) {
    Pty line;
    ThrowAwayHome home;
    const std::string speed = std::to_string(kTerminalSpeed);
    home.write(
        ".config/CuteCom/CuteCom5.conf",
        settingsFile({"[sessions]", "1\\BaudRate=" + speed, "1\\DataBits=8",
                      "1\\Device=" + line.path, "1\\FlowControl=0", "1\\OpenMode=3", "1\\Parity=0",
                      "1\\StopBits=1", "1\\autoReconnect=false", "1\\name=Default",
                      "1\\showCtrlCharacters=false", "1\\showTimestamp=false", "size=1"}));
    return runTerminal(options, {"cutecom", "CuteCom", {}, {"alt+x", "alt+o"}}, home, line);
}

// GtkTerm opens the port it is given at start (a settings file present skips its first-run
// box); its hexadecimal view is only in the View menu: F10 opens the menu bar at "File", View
// is the sixth menu and Hexadecimal its second item.
Run runGtkTerm(const Options& options) {
    Pty line;
    ThrowAwayHome home;
    home.write(".config/.gtktermrc", settingsFile({"[default]", "port\t= " + line.path,
                                                   "speed\t= " + std::to_string(kTerminalSpeed)}));
    const std::vector<std::string> hexView{"F10",   "Right", "Right", "Right", "Right",
                                           "Right", "Down",  "Down",  "Return"};
    return runTerminal(
        options,
        {"gtkterm", "^GTKTerm", {"-p", line.path, "-s", std::to_string(kTerminalSpeed)}, hexView},
        home, line);
}

double microsPerByte(const Figures& figures) {
    return figures.bytes > 0 ? 1e6 * figures.cpu / double(figures.bytes) : 0;
}

double xMicrosPerByte(const Figures& figures) {
    return figures.bytes > 0 ? 1e6 * figures.xCpu / double(figures.bytes) : 0;
}

struct Measured {
    std::string label;
    Run run;
};

void printTable(const Options& options, const std::vector<Measured>& measured) {
    std::printf(
        "%d s per rate; CPU = user + system from /proc, until idle after the flood, per byte;\n"
        "X = the X server's part of it; drain = busy after the flood\n",
        options.seconds);
    std::printf("%10s | %-14s %10s %9s %7s %9s | %10s\n", "rate B/s", "program", "took B/s",
                "us/byte", "X", "drain ms", "/ picocom");
    const Measured* picocom = nullptr;
    for (const Measured& m : measured) {
        if (m.label == "picocom+tmux" && m.run.ok) {
            picocom = &m;
        }
    }
    for (std::size_t i = 0; i < options.rates.size(); ++i) {
        for (const Measured& m : measured) {
            if (!m.run.ok || i >= m.run.figures.size()) {
                continue;
            }
            const Figures& f = m.run.figures[i];
            std::printf("%10ld | %-14s %10.0f %9.2f %7.2f %9.0f |", options.rates[i],
                        m.label.c_str(), double(f.bytes) / options.seconds, microsPerByte(f),
                        xMicrosPerByte(f), f.drainMs);
            const double reference = picocom != nullptr && i < picocom->run.figures.size()
                                         ? microsPerByte(picocom->run.figures[i])
                                         : 0;
            if (reference > 0) {
                std::printf(" %10.2f\n", microsPerByte(f) / reference);
            } else {
                std::printf(" %10s\n", "-");
            }
        }
    }
    for (const Measured& m : measured) {
        if (m.run.ok) {
            std::printf("%s peak RSS: %.1f MB\n", m.label.c_str(), double(m.run.peakKb) / 1024.0);
        } else {
            std::printf("%s: not measured (%s)\n", m.label.c_str(),
                        m.run.leftOut.empty() ? "it did not start" : m.run.leftOut.c_str());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parse(argc, argv);
    if (!options) {
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    randomBytes();
    std::vector<Measured> measured;
    bool failed = false;
    if (options->runs("console")) {
        measured.push_back({"console", runConsole(*options)});
        failed = failed || !measured.back().run.ok;
    }
    if (options->runs("picocom")) {
        measured.push_back({"picocom+tmux", runPicocom(*options)});
        failed = failed || !measured.back().run.ok;
    }
    // The terminals with windows are compared where they are installed; one that is absent or
    // could not be driven is named in the table, not a failure.
    const std::vector<std::pair<std::string, Run (*)(const Options&)>> terminals{
        {"cutecom", runCuteCom}, {"gtkterm", runGtkTerm}};
    for (const auto& terminal : terminals) {
        if (!options->runs(terminal.first)) {
            continue;
        }
        const std::string label = terminal.first == "cutecom" ? "CuteCom" : "GtkTerm";
        if (!onPath(terminal.first)) {
            Run absent;
            absent.leftOut = "not installed";
            measured.push_back({label, absent});
        } else {
            measured.push_back({label, terminal.second(*options)});
        }
    }
    printTable(*options, measured);
    return failed ? 1 : 0;
}
