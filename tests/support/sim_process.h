#pragma once
// Starts zem-sim for a test, tells the test where its links are, drives its faults through the
// control socket and reads its wire log. Each instance has its own temporary folder for sockets,
// log and ready file, removed again by the destructor together with the process.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// Every member has an initializer so designated initializers ({.faults = {...}}) compile
// cleanly under -Wextra.
struct SimOptions {
    bool tcp = true; // on 127.0.0.1:0
    bool serial = false;
    std::string comPort = "COM1";
    std::filesystem::path dataRoot{}; // empty: a "data" folder in the instance's temporary folder
    bool gpib = false;
    int gpibAddress = 15;
    std::string idn{}, fwDate{};     // empty = zem-sim's defaults
    std::vector<std::string> faults{}; // --fault rules
    std::vector<std::string> extraArgs{};
    bool pace = true;          // false passes --no-pace
    bool dieWithParent = true; // zem-sim gets SIGTERM if the thread that started it ends
};

// One line of the wire log.
struct WireEntry {
    double seconds = 0;
    std::string link; // tcp, serial, gpib (sim for the simulator's own events)
    char dir = 0;     // '<' received, '>' sent, '!' event
    std::string text;
};

class SimProcess {
public:
    explicit SimProcess(SimOptions o);
    ~SimProcess(); // terminates and reaps zem-sim, removes its temp files
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // Starts zem-sim and waits for its ready file. After stop() it starts the meter again on the
    // same TCP port and COM name (a meter switched back on).
    bool start(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    void stop(); // terminate now (a meter switched off); SIGTERM, then SIGKILL after 3 s
    bool running();

    int tcpPort() const { return tcpPort_; }
    std::string ptyPath() const { return ptyPath_; }
    std::filesystem::path comPortLink() const; // DATA_ROOT/ports/COMn, what the application opens
    std::filesystem::path dataRoot() const { return dataRoot_; }
    std::string gpibSocket() const;
    std::string controlSocket() const;
    std::string wireLogPath() const;
    std::filesystem::path tempDir() const { return dir_; }
    pid_t pid() const { return pid_; }
    // How the last run ended: true when zem-sim exited with status 0 (its answer to SIGTERM).
    // A sanitizer report or a crash in the simulator shows up here.
    bool exitedCleanly() const { return exitedCleanly_; }

    // Sets ZEM_SIM_GPIB in this process so the test GPIB library reaches this simulator.
    void exportGpibEnvironment() const;

    bool control(const std::string &line);                 // true when zem-sim answered "ok"
    std::string controlReply(const std::string &line);     // the answer itself, "" if none came

    std::vector<WireEntry> wireLog() const;
    // '<' lines in order; link "" for every link; empty lines only when asked for.
    std::vector<std::string> received(const std::string &link = "", bool withEmpty = false) const;
    std::vector<std::string> sent(const std::string &link = "") const;
    bool waitForReceived(const std::string &text, std::chrono::milliseconds timeout) const;
    // Waits for a log line with that link (or any when empty), direction and text containing
    // `contains`.
    bool waitForLog(const std::string &link, char dir, const std::string &contains,
                    std::chrono::milliseconds timeout) const;

    // Waits until the condition holds for the wire log as it is then.
    bool waitUntil(const std::function<bool(const std::vector<WireEntry> &)> &condition,
                   std::chrono::milliseconds timeout) const;

    // Why start() failed, with what zem-sim printed.
    const std::string &lastError() const { return error_; }
    std::string output() const;

    static std::string executable();
    static std::string gpibLibraryDir();

private:
    std::vector<std::string> arguments() const;
    bool readReadyFile();

    SimOptions options_;
    std::filesystem::path dir_;
    std::filesystem::path dataRoot_;
    pid_t pid_ = -1;
    bool exitedCleanly_ = false;
    int tcpPort_ = 0;
    std::string ptyPath_;
    std::string error_;
};
