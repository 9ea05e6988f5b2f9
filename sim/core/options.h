#pragma once
// zem-sim's command line (described in sim/README.md).

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zem::sim {

struct SimConfig {
    std::optional<std::string> tcpHost; // --tcp HOST:PORT
    int tcpPort = 0;
    std::optional<std::string> serialName; // --serial COMn
    std::string dataRoot;                  // --data-root DIR
    bool pace = true;                      // --no-pace turns it off
    std::optional<std::string> gpibSocket; // --gpib PATH
    int gpibAddress = 15;
    std::optional<std::string> controlSocket;
    std::optional<std::string> logPath;
    std::optional<std::string> readyFile;
    std::vector<std::pair<std::string, std::string>> settings; // --idn, --fw-date, --set K=V in order
    std::vector<std::string> faults;
    bool help = false;
};

// nullopt with `error` set when the command line is wrong.
std::optional<SimConfig> parseCommandLine(const std::vector<std::string> &args, std::string &error);

std::string usageText();

} // namespace zem::sim
