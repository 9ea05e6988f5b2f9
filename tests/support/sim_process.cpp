/*
 * Runs zem-sim as a child process for one test and gives the test its ports, control socket and
 * wire log. The constructor makes a private temporary folder, and every socket, the log, the
 * output file and the ready file live in it. start() builds the command line, forks and execs the
 * simulator, then polls the ready file until it shows a pid line, taking the TCP port and pty path
 * from it. stop() sends SIGTERM, falls back to SIGKILL and records how the process ended. The log
 * helpers re-read and parse the whole log file on every call, and the wait helpers poll it every 5
 * ms.
 */
#include "sim_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef ZEM_SIM_PATH
#error "ZEM_SIM_PATH must name the zem-sim executable"
#endif
#ifndef ZEM_GPIB_LIB_DIR
#error "ZEM_GPIB_LIB_DIR must name the folder of the test libgpib.so.0"
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Short enough that socket paths fit a sockaddr_un.
fs::path temporaryBase()
{
    // TMPDIR is used only when it is set, not empty, shorter than 60 characters and a directory.
    // The folder name plus "zem-sim-XXXXXX" and "control.sock" must still fit in sun_path, so
    // anything else falls back to /tmp.
    const char *tmp = std::getenv("TMPDIR");
    if (tmp != nullptr && *tmp != '\0' && std::strlen(tmp) < 60 && fs::is_directory(tmp))
        return tmp;
    return "/tmp";
}

// Polling interval shared by the ready-file wait, the stop grace period and the wire-log waits.
constexpr auto pollStep = std::chrono::milliseconds(5);

// Reads the whole file; a file that cannot be opened gives an empty string rather than an error.
std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

SimProcess::SimProcess(SimOptions o) : options_(std::move(o))
{
    // mkdtemp fills in the XXXXXX in place. When it fails, dir_ stays empty and start() refuses to
    // run.
    std::string pattern = (temporaryBase() / "zem-sim-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr)
        dir_ = pattern;
    dataRoot_ = options_.dataRoot.empty() ? dir_ / "data" : options_.dataRoot;
}

SimProcess::~SimProcess()
{
    // Stops the child before removing the folder, since its sockets and log are inside it. The
    // error_code overload keeps remove_all from throwing in a destructor.
    stop();
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

std::string SimProcess::executable() { return ZEM_SIM_PATH; }
std::string SimProcess::gpibLibraryDir() { return ZEM_GPIB_LIB_DIR; }

fs::path SimProcess::comPortLink() const { return dataRoot_ / "ports" / options_.comPort; }
// An empty path means GPIB is off, and arguments() never passes it then.
std::string SimProcess::gpibSocket() const { return options_.gpib ? (dir_ / "gpib.sock").string() : std::string(); }
std::string SimProcess::controlSocket() const { return (dir_ / "control.sock").string(); }
std::string SimProcess::wireLogPath() const { return (dir_ / "wire.log").string(); }
std::string SimProcess::output() const { return readFile(dir_ / "zem-sim.out"); }

void SimProcess::exportGpibEnvironment() const { ::setenv("ZEM_SIM_GPIB", gpibSocket().c_str(), 1); }

// tcpPort_ is 0 before the first run, so the simulator picks a free port on 127.0.0.1. After a run
// it holds the port taken from the ready file, so a restart binds that same port again. extraArgs
// come last.
std::vector<std::string> SimProcess::arguments() const
{
    std::vector<std::string> args{executable()};
    if (options_.tcp)
        args.insert(args.end(), {"--tcp", "127.0.0.1:" + std::to_string(tcpPort_)});
    if (options_.serial)
        args.insert(args.end(), {"--serial", options_.comPort, "--data-root", dataRoot_.string()});
    if (options_.gpib)
        args.insert(args.end(), {"--gpib", gpibSocket(), "--gpib-address", std::to_string(options_.gpibAddress)});
    if (!options_.pace)
        args.emplace_back("--no-pace");
    if (!options_.idn.empty())
        args.insert(args.end(), {"--idn", options_.idn});
    if (!options_.fwDate.empty())
        args.insert(args.end(), {"--fw-date", options_.fwDate});
    for (const auto &fault : options_.faults)
        args.insert(args.end(), {"--fault", fault});
    args.insert(args.end(), {"--control", controlSocket(), "--log", wireLogPath(), "--ready-file",
                             (dir_ / "ready").string()});
    args.insert(args.end(), options_.extraArgs.begin(), options_.extraArgs.end());
    return args;
}

bool SimProcess::start(std::chrono::milliseconds timeout)
{
    error_.clear();
    if (dir_.empty()) {
        error_ = "no temporary folder";
        return false;
    }
    if (pid_ > 0) {
        error_ = "already running";
        return false;
    }
    std::error_code ec;
    // Removes a ready file left by a previous run, so the wait loop below cannot accept it as this
    // run's.
    fs::remove(dir_ / "ready", ec);

    // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
    const std::vector<std::string> args = arguments();
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    // O_APPEND lets output from successive runs accumulate in one file that output() reads.
    const int out = ::open((dir_ / "zem-sim.out").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out < 0) {
        error_ = "cannot create zem-sim.out";
        return false;
    }
    // The parent's pid is taken before fork so the child can compare it with getppid().
    const pid_t parent = getpid();
    const bool dieWithParent = options_.dieWithParent;

    const pid_t pid = fork();
    if (pid == 0) {
        if (dieWithParent) {
            // PR_SET_PDEATHSIG only takes effect from this call on. If the parent already died
            // between fork and prctl, getppid() differs and the child quits.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(127);
        }
        sigset_t none;
        sigemptyset(&none);
        // The signal mask is inherited across fork and exec, so it is cleared here; otherwise a
        // blocked SIGTERM from stop() would never reach the simulator.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        const int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0)
            dup2(devnull, 0);
        dup2(out, 1);
        dup2(out, 2);
        // Descriptors of the test (an open port, a socket) must not live on in the simulator.
        syscall(SYS_close_range, 3U, ~0U, 0U);
        execv(argv[0], argv.data());
        // Reached only when execv fails. The parent then sees an early exit and reports the
        // output.
        _exit(127);
    }
    ::close(out);
    if (pid < 0) {
        error_ = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    pid_ = pid;

    const auto deadline = Clock::now() + timeout;
    // A ready file without a pid= line is read again on the next round. A child that exits first
    // is reaped at once and ends the wait with its output in error_.
    while (Clock::now() < deadline) {
        if (fs::exists(dir_ / "ready") && readReadyFile())
            return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            exitedCleanly_ = false;
            error_ = "zem-sim exited before it was ready: " + output();
            return false;
        }
        std::this_thread::sleep_for(pollStep);
    }
    error_ = "zem-sim was not ready in time: " + output();
    // On timeout, stop() terminates and reaps the child so no process outlives the failed start.
    stop();
    return false;
}

bool SimProcess::readReadyFile()
{
    std::istringstream in(readFile(dir_ / "ready"));
    std::string line;
    bool sawPid = false;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        if (key == "tcp")
            tcpPort_ = std::atoi(value.substr(value.rfind(':') + 1).c_str());
        else if (key == "serial")
            ptyPath_ = value.substr(value.find(' ') + 1);
        else if (key == "pid")
            sawPid = true;
    }
    return sawPid;
}

bool SimProcess::running()
{
    if (pid_ <= 0)
        return false;
    int status = 0;
    // Reaps a child that has ended, so exitedCleanly() reflects the run even without stop().
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        exitedCleanly_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return false;
    }
    return true;
}

void SimProcess::stop()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    int status = 0;
    pid_t reaped = 0;
    // waitpid with WNOHANG returns 0 while the child runs. After a 3 s grace period, SIGKILL and a
    // blocking wait follow. A -1 from waitpid also leaves the loop, and the run then counts as
    // unclean.
    while ((reaped = waitpid(pid_, &status, WNOHANG)) == 0) {
        if (Clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            reaped = waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(pollStep);
    }
    // Only a normal exit with status 0 is clean; death by a signal, SIGKILL included, is not.
    exitedCleanly_ = reaped == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    pid_ = -1;
}

std::string SimProcess::controlReply(const std::string &line)
{
    const std::string path = controlSocket();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path and its terminating NUL must fit in sun_path; otherwise the reply is empty, as for
    // no answer.
    if (path.size() >= sizeof addr.sun_path)
        return {};
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return {};
    std::string reply;
    const std::string request = line + "\n";
    // MSG_NOSIGNAL turns a peer that has closed into a failed send instead of a SIGPIPE that would
    // end the test process.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        const auto deadline = Clock::now() + std::chrono::seconds(3);
        // Reads until a LF arrives or 3 s have passed in total; the remaining time is recomputed
        // for each poll.
        while (reply.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            pollfd p{fd, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
                break;
            char buffer[512];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            reply.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    const auto eol = reply.find('\n');
    // Only the first line is returned, without its LF. A reply that never finished its line gives
    // "".
    return eol == std::string::npos ? std::string() : reply.substr(0, eol);
}

bool SimProcess::control(const std::string &line) { return controlReply(line) == "ok"; }

std::vector<WireEntry> SimProcess::wireLog() const
{
    std::vector<WireEntry> entries;
    std::istringstream in(readFile(wireLogPath()));
    std::string line;
    while (std::getline(in, line)) {
        // <seconds> <link> <dir> <text>; the text may be empty and the blank before it with it.
        const auto s1 = line.find(' ');
        const auto s2 = s1 == std::string::npos ? s1 : line.find(' ', s1 + 1);
        // A line needs at least a time, a link and a direction character; shorter lines are
        // skipped.
        if (s2 == std::string::npos || s2 + 1 >= line.size())
            continue;
        WireEntry e;
        e.seconds = std::atof(line.substr(0, s1).c_str());
        e.link = line.substr(s1 + 1, s2 - s1 - 1);
        e.dir = line[s2 + 1];
        // For "1.25 tcp < *IDN?", s1 is 4 and s2 is 8, so dir is '<' and the text starts at index
        // 11. For "1.25 tcp <", the text is empty.
        e.text = s2 + 3 <= line.size() ? line.substr(s2 + 3) : std::string();
        entries.push_back(std::move(e));
    }
    return entries;
}

// Keeps the log's order. An empty link matches every link; empty texts, such as the blank line
// after each command, appear only with withEmpty.
std::vector<std::string> SimProcess::received(const std::string &link, bool withEmpty) const
{
    std::vector<std::string> lines;
    for (const WireEntry &e : wireLog())
        if (e.dir == '<' && (link.empty() || e.link == link) && (withEmpty || !e.text.empty()))
            lines.push_back(e.text);
    return lines;
}

std::vector<std::string> SimProcess::sent(const std::string &link) const
{
    std::vector<std::string> lines;
    for (const WireEntry &e : wireLog())
        if (e.dir == '>' && (link.empty() || e.link == link))
            lines.push_back(e.text);
    return lines;
}

bool SimProcess::waitUntil(const std::function<bool(const std::vector<WireEntry> &)> &condition,
                           std::chrono::milliseconds timeout) const
{
    const auto deadline = Clock::now() + timeout;
    // The condition is checked at least once, even with a zero timeout, and once more after the
    // deadline is reached.
    while (true) {
        if (condition(wireLog()))
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pollStep);
    }
}

bool SimProcess::waitForLog(const std::string &link, char dir, const std::string &contains,
                            std::chrono::milliseconds timeout) const
{
    return waitUntil(
        [&](const std::vector<WireEntry> &log) {
            for (const WireEntry &e : log)
                if (e.dir == dir && (link.empty() || e.link == link) && e.text.find(contains) != std::string::npos)
                    return true;
            return false;
        },
        timeout);
}

// Matches the whole text exactly, on any link.
bool SimProcess::waitForReceived(const std::string &text, std::chrono::milliseconds timeout) const
{
    return waitUntil(
        [&](const std::vector<WireEntry> &log) {
            for (const WireEntry &e : log)
                if (e.dir == '<' && e.text == text)
                    return true;
            return false;
        },
        timeout);
}
