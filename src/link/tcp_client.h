#pragma once
// The meter's LAN link: a raw IPv4 TCP connection to the meter's command port. Plain blocking-free
// socket calls, so the main thread and the polling worker can each use the connection in turn (the
// acquisition cycle's flags decide who may), and a wait for data is always bounded. Each call is
// safe against a call from the other thread; the wait for data holds no lock while it waits.

#include <mutex>
#include <string>

class TcpClient {
public:
    TcpClient() = default;
    ~TcpClient();
    TcpClient(const TcpClient &) = delete;
    TcpClient &operator=(const TcpClient &) = delete;

    // Connects within timeoutMs; false with errorString() set on failure. host must be a dotted
    // IPv4 address.
    bool connectTo(const std::string &host, unsigned short port, int timeoutMs);
    // True while the socket is open and the meter has not closed its side. Data still waiting does
    // not count as closed.
    bool isConnected();
    // Closes gracefully: waiting data is dropped, the sending side is shut, then the socket closed.
    void disconnect();

    // Writes the line followed by CR LF, as a write-line operation does. False when the write failed.
    bool writeLine(const std::string &line);
    bool write(const std::string &bytes);
    // Waits up to timeoutMs for data to be readable; true when some is buffered.
    bool waitForData(int timeoutMs);
    // Takes everything buffered (by this object and by the system) without waiting.
    std::string readAll();
    // Drops everything buffered.
    void discardInput() { (void)readAll(); }
    bool hasData();

    const std::string &errorString() const { return error_; }
    const std::string &host() const { return host_; }

private:
    void closeSocket();
    void drainSocket();

    mutable std::mutex mutex_;
    int fd_ = -1;
    bool peerClosed_ = false;
    std::string host_;
    std::string error_;
    std::string buffer_;
};
