#pragma once
// The control socket: tests change faults and settings while the application runs. One text
// line in, one line ("ok" or "error <why>") out.

#include "event_loop.h"

#include <map>
#include <string>

namespace zem::sim {

class Simulator;

class ControlServer {
public:
    explicit ControlServer(Simulator &sim) : sim_(sim) {}
    ~ControlServer();
    ControlServer(const ControlServer &) = delete;
    ControlServer &operator=(const ControlServer &) = delete;

    bool listen(const std::string &path, std::string &error);

private:
    struct Client {
        std::string in;
        std::string out;
    };
    void onAccept();
    void onClient(int fd, short revents);
    void drop(int fd);

    Simulator &sim_;
    std::string path_;
    int listenFd_ = -1;
    std::map<int, Client> clients_;
};

} // namespace zem::sim
