#pragma once
// The LAN link: raw TCP, one line per command. Clients may come and go; each connection has its
// own parser and output.

#include "endpoint.h"

#include <map>
#include <memory>
#include <string>

namespace zem::sim {

class TcpServer;

class TcpConnection : public Endpoint {
public:
    TcpConnection(Simulator &sim, TcpServer &server, int id, int fd);
    ~TcpConnection() override;
    void pull() override;

private:
    void onEvent(short revents);
    void deliver(std::string_view bytes, bool endOfMessage) override;
    void flush();
    void shut(const char *why);

    TcpServer &server_;
    int id_;
    int fd_;
    std::string out_;
};

class TcpServer {
public:
    explicit TcpServer(Simulator &sim) : sim_(sim) {}
    ~TcpServer();
    TcpServer(const TcpServer &) = delete;
    TcpServer &operator=(const TcpServer &) = delete;

    bool listen(const std::string &host, int port, std::string &error);
    const std::string &address() const { return address_; }
    // Called by a connection that has closed; it is destroyed on the next loop turn.
    void forget(int id);

private:
    void onAccept();

    Simulator &sim_;
    int listenFd_ = -1;
    std::string address_;
    int nextId_ = 1;
    std::map<int, std::unique_ptr<TcpConnection>> connections_;
};

} // namespace zem::sim
