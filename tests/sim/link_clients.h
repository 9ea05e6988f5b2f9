#pragma once
// The application's side of the links, reduced to what the tests need: a TCP socket and a raw
// serial port, with reads that wait on a deadline.

#include <chrono>
#include <string>
#include <string_view>
#include <termios.h>
#include <vector>

namespace zem::test {

using Clock = std::chrono::steady_clock;

class LinkClient {
public:
    explicit LinkClient(int fd = -1) : fd_(fd) {}
    ~LinkClient();
    LinkClient(LinkClient &&other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    LinkClient &operator=(LinkClient &&other) noexcept;

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void close();

    bool send(std::string_view bytes);
    // What arrived until `terminator` was seen or the time ran out.
    std::string readUntil(std::string_view terminator, std::chrono::milliseconds timeout);
    // Everything that arrives within the time, as the reads delivered it.
    struct Chunk {
        std::string bytes;
        Clock::time_point at;
    };
    std::vector<Chunk> readChunks(std::size_t total, std::chrono::milliseconds timeout);
    // True when the other end went away (EOF, hang-up, EIO) within the time.
    bool waitClosed(std::chrono::milliseconds timeout);

private:
    int fd_;
};

LinkClient connectTcp(int port);
// Opened as an application opens a COM port: raw, 8N1, no modem control, the given speed.
LinkClient openSerial(const std::string &path, speed_t speed);

} // namespace zem::test
