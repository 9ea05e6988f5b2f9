/*
 * Test-side endpoints for the simulator's links. Each LinkClient owns a single file descriptor. A
 * move hands it over and leaves -1 behind, and close or destruction releases it. Every read polls
 * against one deadline fixed at entry, so the timeout bounds the whole call rather than each read.
 * connectTcp and openSerial return an invalid client (fd -1) when opening fails.
 */
#include "link_clients.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zem::test {

namespace {
int msLeft(Clock::time_point deadline)
{
    // Rounding up turns, say, 0.4 ms left into 1 ms instead of a zero poll. A passed deadline
    // clamps to 0, so poll returns at once.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}
} // namespace

LinkClient::~LinkClient() { close(); }

LinkClient &LinkClient::operator=(LinkClient &&other) noexcept
{
    // A self-move would otherwise close the descriptor it is about to keep.
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void LinkClient::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // Resetting to -1 makes a second close, or the destructor after close, do nothing.
    fd_ = -1;
}

bool LinkClient::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        // A short write only removes what was written, and the loop sends the rest. An interrupted
        // write is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string LinkClient::readUntil(std::string_view terminator, std::chrono::milliseconds timeout)
{
    std::string got;
    const auto deadline = Clock::now() + timeout;
    // Searching the whole buffer finds a terminator split across two reads. Bytes after the
    // terminator stay in the result. A timeout, EOF or read error returns whatever has arrived.
    while (got.find(terminator) == std::string::npos) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, msLeft(deadline)) <= 0)
            break;
        char buffer[1024];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

std::vector<LinkClient::Chunk> LinkClient::readChunks(std::size_t total, std::chrono::milliseconds timeout)
{
    std::vector<Chunk> chunks;
    std::size_t have = 0;
    const auto deadline = Clock::now() + timeout;
    while (have < total) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, msLeft(deadline)) <= 0)
            break;
        char buffer[1024];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0)
            break;
        // Each chunk is stamped when its read completes, so callers can see the timing of arrival.
        chunks.push_back({std::string(buffer, static_cast<std::size_t>(n)), Clock::now()});
        have += static_cast<std::size_t>(n);
    }
    return chunks;
}

bool LinkClient::waitClosed(std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    while (true) {
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, msLeft(deadline));
        if (r <= 0)
            return false;
        // A hang-up or error ends the wait at once. Otherwise any data is read, discarded and the
        // wait goes on.
        if (p.revents & (POLLHUP | POLLERR))
            return true;
        char buffer[256];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return true;
    }
}

LinkClient connectTcp(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    // The client always connects to loopback on the given port.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0)
        return LinkClient(fd);
    if (fd >= 0)
        ::close(fd);
    return LinkClient();
}

LinkClient openSerial(const std::string &path, speed_t speed)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return LinkClient();
    termios tio{};
    tcgetattr(fd, &tio);
    // Raw mode turns off line editing and echo. CLOCAL ignores modem lines, and CREAD enables the
    // receiver.
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    tcsetattr(fd, TCSANOW, &tio);
    return LinkClient(fd);
}

} // namespace zem::test
