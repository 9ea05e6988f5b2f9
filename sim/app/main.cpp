// zem-sim: a simulated ZEM-4410 power meter on TCP, a pty and a test GPIB bus, for the
// application's tests and demos. Usage in sim/README.md.

#include "control_server.h"
#include "event_loop.h"
#include "gpib_server.h"
#include "options.h"
#include "serial_port.h"
#include "simulator.h"
#include "tcp_server.h"
#include "wire_log.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <unistd.h>

using namespace zem::sim;

namespace {

// Self-pipe: the signal handler writes one byte to end 1, and the event loop watches end 0, so the
// loop is stopped from ordinary code rather than from inside the handler.
int signalPipe[2] = {-1, -1};

// Only write and errno are touched, and errno is restored so that a call the signal interrupted
// still sees its own error. The write result is ignored: if the non-blocking pipe is full, a
// wake-up is already pending.
extern "C" void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// Returns false only when the pipe cannot be made; the sigaction calls are not checked. SIGPIPE is
// ignored so that writing to a closed peer fails with an error instead of ending the process.
bool installSignals(EventLoop &loop)
{
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction sa{};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    loop.watch(signalPipe[0], POLLIN, [&loop](short) { loop.stop(); });
    return true;
}

// Written beside the final name and renamed, so a reader never sees half a file.
bool writeReadyFile(const std::string &path, const std::string &text)
{
    const std::string tmp = path + ".tmp";
    // The "e" mode flag opens the file close-on-exec.
    std::FILE *f = std::fopen(tmp.c_str(), "we");
    if (f == nullptr)
        return false;
    const bool ok = std::fputs(text.c_str(), f) >= 0;
    if (std::fclose(f) != 0 || !ok)
        return false;
    // The rename replaces the final name in one step, so the file is either absent or complete.
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

// Exit status 2 matches the command-line error path, so callers can write return fail(...).
int fail(const std::string &message)
{
    std::fprintf(stderr, "zem-sim: %s\n", message.c_str());
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::string error;
    // argv[0], the program name, is left out of the parsed arguments.
    const auto config = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!config) {
        std::fprintf(stderr, "zem-sim: %s\n%s", error.c_str(), usageText().c_str());
        return 2;
    }
    if (config->help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }

    EventLoop loop;
    if (!installSignals(loop))
        return fail("signal pipe");
    WireLog log;
    if (config->logPath && !log.open(*config->logPath, error))
        return fail(error);
    Simulator sim(loop, log);
    // Settings and faults are applied before any listener opens, so the first client already meets
    // the configured meter. A setting that fails stops start-up with its reason.
    for (const auto &[key, value] : config->settings)
        if (auto why = sim.instrument().applySetting(key, value))
            return fail(*why);
    for (const auto &rule : config->faults)
        if (!sim.addFault(rule, error))
            return fail(error);

    // Collects one "key=value" line per opened link, then the pid. The ready file is written only
    // after every requested listener has succeeded, so its presence means all links are up.
    std::string ready;
    std::unique_ptr<TcpServer> tcp;
    std::unique_ptr<SerialPort> serial;
    std::unique_ptr<GpibServer> gpib;
    std::unique_ptr<ControlServer> control;
    if (config->tcpHost) {
        tcp = std::make_unique<TcpServer>(sim);
        if (!tcp->listen(*config->tcpHost, config->tcpPort, error))
            return fail(error);
        ready += "tcp=" + tcp->address() + "\n";
    }
    if (config->serialName) {
        serial = std::make_unique<SerialPort>(sim, *config->serialName, config->dataRoot, config->pace);
        if (!serial->open(error))
            return fail(error);
        // The callback captures the unique_ptr by reference and runs on the control "replug"
        // command. It stays valid because the pointer is reset only after loop.run returns.
        sim.onReplug([&serial] { serial->replug(); });
        ready += "serial=" + serial->name() + " " + serial->slavePath() + "\n";
    }
    if (config->gpibSocket) {
        gpib = std::make_unique<GpibServer>(sim, config->gpibAddress);
        if (!gpib->listen(*config->gpibSocket, error))
            return fail(error);
        sim.onReplug([&gpib] { gpib->replug(); });
        ready += "gpib=" + *config->gpibSocket + "\n";
    }
    if (config->controlSocket) {
        control = std::make_unique<ControlServer>(sim);
        if (!control->listen(*config->controlSocket, error))
            return fail(error);
        ready += "control=" + *config->controlSocket + "\n";
    }
    ready += "pid=" + std::to_string(getpid()) + "\n";
    log.event("sim", "ready " + std::to_string(getpid()));
    if (config->readyFile && !writeReadyFile(*config->readyFile, ready))
        return fail(*config->readyFile + ": " + std::strerror(errno));

    // Blocks until SIGTERM or SIGINT stops the loop.
    loop.run();

    log.event("sim", "shutdown");
    // The links are closed here, before the ready file is removed.
    control.reset();
    gpib.reset();
    serial.reset(); // removes the COMn link
    tcp.reset();
    // A stale ready file would tell the next run's starter that it is up already.
    if (config->readyFile)
        std::remove(config->readyFile->c_str());
    return 0;
}
